/*
 * Checks that a scene given to run() becomes the running scene at the following tick and not
 * during the call.
 */
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace qb {

TEST(Stage, RunsASceneFromTheNextTick) {
    Stage stage({960, 540});
    auto scene = Scene::create();
    stage.run(scene);
    EXPECT_EQ(stage.runningScene(), nullptr);
    stage.tick(1.0f / 60);
    EXPECT_EQ(stage.runningScene(), scene.get());
    EXPECT_TRUE(scene->isRunning());
}

}  // namespace qb
