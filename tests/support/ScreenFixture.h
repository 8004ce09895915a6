#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Widget.h"
#include "game/common/Global.h"
#include "tests/support/BuiltAssets.h"
#include "tests/support/HeadlessStage.h"

namespace qb::test {

// The game's screens on the headless host with the real built assets and a fresh process state
// (Global as at start, an empty store).
class ScreenFixture : public testing::Test {
protected:
    static constexpr int kFadeTicks = 24;  // 0.4 s at 60 ticks a second

    void SetUp() override { game::Global::getGlobalInstance()->reset(); }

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

private:
    BuiltAssets assets_;  // declared first: the stage below goes before the root is put back

protected:
    HeadlessStage hs;
};

}  // namespace qb::test
