#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/AssetRoot.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Widget.h"
#include "game/app/Global.h"
#include "tests/support/HeadlessStage.h"

namespace qb::test {

// The game's screens on the headless host with the real built assets and a fresh process state
// (Global as at start, an empty store).
class ScreenFixture : public testing::Test {
protected:
    static constexpr int kFadeTicks = 24;  // 0.4 s at 60 ticks a second

    void SetUp() override {
        previousRoot_ = assets::root();
        assets::setRoot(QB_BINARY_DIR "/assets");
        game::Global::getGlobalInstance()->reset();
    }
    void TearDown() override { assets::setRoot(previousRoot_); }

    KeyValueStore& store() { return hs.stage().store(); }
    Scene* running() { return hs.stage().runningScene(); }
    std::string runningName() {
        Scene* s = running();
        return s ? std::string(s->className()) : std::string("(none)");
    }
    // A node by name in the running scene; fails the test when there is none.
    Node* find(std::string_view name) {
        Node* n = running() ? running()->findByName(name) : nullptr;
        EXPECT_NE(n, nullptr) << "no node " << name << " in " << runningName();
        return n;
    }
    static Vec2 centreOf(const Node& n) {
        Rect box = n.worldBox();
        return {box.midX(), box.midY()};
    }
    void tapNode(std::string_view name) {
        if (Node* n = find(name)) {
            hs.tap(centreOf(*n));
        }
    }
    // Long enough for a fade to end and the new scene to take input.
    void waitFade() { hs.ticks(kFadeTicks + 2); }
    // Game time on the stage now.
    double now() { return hs.stage().time(); }

    HeadlessStage hs;

private:
    std::string previousRoot_;
};

}  // namespace qb::test
