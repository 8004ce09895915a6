/*
 * Checks the exit dialog from its opening to its closing: the snapshot behind it, the row of
 * items, the messages sent to the host and the return of the covered screen. ExitTest opens the
 * dialog with the back key over the main menu in SetUp, so its tests begin with the dialog on top
 * and one click already recorded. The last fixture repeats the closing over the level map, a level
 * and its result overlays. Input given to the host takes effect on a tick, which is why ticks
 * stand between an action and its checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/scene/Sprite.h"
#include "game/common/Global.h"
#include "game/common/Snapshot.h"
#include "game/frame/LevelShell.h"
#include "game/screens/ExitLayer.h"
#include "game/screens/LevelWorld.h"
#include "game/screens/MainMenu.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/ScreenFixture.h"

namespace {

using game::ExitLayer;
using game::Global;
using Kind = qb::AudioEvent::Kind;

// The dialog opened by the back key over the main menu, as a player meets it.
class ExitTest : public qb::test::ScreenFixture {
protected:
    // A fatal failure here keeps gtest from running the test body, so no test goes on to look for
    // items in a dialog that did not open.
    void SetUp() override {
        ScreenFixture::SetUp();
        menu = hs.run(game::MainMenu::create());
        hs.key(qb::KeyCode::Back);
        hs.ticks(1);
        ASSERT_EQ(runningName(), "ExitLayer");
    }
    int clicks() { return hs.audio().count(Kind::EffectPlay, "sounds/btnclick.ogg"); }
    game::MainMenu* menu = nullptr;
};

TEST_F(ExitTest, OpensOverAGreyUprightSnapshotAndTellsTheHost) {
    EXPECT_TRUE(Global::getGlobalInstance()->exitDialogOpen);
    EXPECT_EQ(hs.bridge().count("exit"), 1);
    EXPECT_EQ(hs.bridge().last("exit")->value.toJson(),
              R"({"test_message":"Hello from your game!"})");
    // The snapshot is expected as the first child, so that the dialog after it is drawn on top.
    auto* picture = dynamic_cast<qb::Sprite*>(running()->children().front().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isFlipY());
    EXPECT_EQ(picture->color(), qb::Color3::grey());
    EXPECT_EQ(picture->contentSize(), qb::Size(853, 480));
    EXPECT_EQ(picture->position(), qb::Vec2(hs.win().width / 2, hs.win().height / 2));
    EXPECT_FALSE(menu->isRunning());
}

TEST_F(ExitTest, ItemsStandInARowNoYesMore) {
    qb::Node* no = find("exit_no");
    qb::Node* yes = find("exit_yes");
    qb::Node* more = find("exit_more");
    ASSERT_TRUE(no && yes && more);
    // Two parents up from an item is the box the row is laid out in. Both outer items keep 0.65 of
    // the width of "more" from their edge: for a width of 100 they are placed 65 in from the left
    // and from the right.
    qb::Size bg = yes->parent()->parent()->contentSize();
    float wm = more->contentSize().width;
    EXPECT_EQ(no->position(), qb::Vec2(0.65f * wm, bg.height / 6));
    EXPECT_EQ(yes->position(), qb::Vec2(bg.width / 2, bg.height / 6));
    EXPECT_EQ(more->position(), qb::Vec2(bg.width - 0.65f * wm, bg.height / 6));
}

TEST_F(ExitTest, NoAndTheBackKeyCloseItWithModeOne) {
    struct Case {
        const char* how;
        bool byKey;
    } cases[] = {{"no", false}, {"back key", true}, {"no again", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (runningName() != "ExitLayer") {
            hs.key(qb::KeyCode::Back);
            hs.ticks(1);
        }
        // Read after the dialog has been reopened, since the opening back key clicks as well. Read
        // earlier, the second and third cases would count two clicks instead of one.
        int before = clicks();
        int sent = hs.bridge().count("exitNo");
        if (c.byKey) {
            hs.key(qb::KeyCode::Back);
        } else {
            tapNode("exit_no");
        }
        hs.ticks(1);
        EXPECT_EQ(running(), menu);
        EXPECT_FALSE(Global::getGlobalInstance()->exitDialogOpen);
        EXPECT_EQ(clicks(), before + 1);
        ASSERT_EQ(hs.bridge().count("exitNo"), sent + 1);
        EXPECT_EQ(hs.bridge().last("exitNo")->value.toJson(), R"({"message":1})");
        EXPECT_EQ(hs.stage().sceneCount(), 1);
    }
}

TEST_F(ExitTest, NoAndTheBackKeyInOneTickCloseOnlyTheDialog) {
    qb::Node* no = find("exit_no");
    hs.host().touchDown(0, centreOf(*no));
    hs.ticks(1);
    // The lift and the key reach the dialog in the same tick. If both were taken as a close,
    // "exitNo" would be sent twice and the menu underneath could be closed too.
    hs.host().touchUp(0, centreOf(*no));
    hs.host().keyTap(qb::KeyCode::Back);
    hs.ticks(2);
    EXPECT_EQ(running(), menu);
    EXPECT_EQ(hs.bridge().count("exitNo"), 1);
}

TEST_F(ExitTest, MoreIsSentEachTimeAndTheDialogStays) {
    for (int i = 1; i <= 3; ++i) {
        tapNode("exit_more");
        hs.ticks(1);
        EXPECT_EQ(hs.bridge().count("more"), i);
    }
    EXPECT_EQ(hs.bridge().last("more")->value.toJson(),
              R"({"test_message":"Hello from your game!"})");
    EXPECT_EQ(runningName(), "ExitLayer");
    EXPECT_TRUE(Global::getGlobalInstance()->exitDialogOpen);
}

TEST_F(ExitTest, YesEndsTheMainLoop) {
    tapNode("exit_yes");
    hs.ticks(1);
    EXPECT_TRUE(hs.host().hasEnded());
    EXPECT_EQ(clicks(), 2);  // the back key's and the item's
}

TEST_F(ExitTest, TheCoveredScreensTimerWaitsWhileTheDialogIsOpen) {
    // Opened after one tick of the menu's 1.2 s timer; three seconds under the dialog.
    hs.seconds(3);
    EXPECT_EQ(hs.bridge().count("mainMenu"), 0);
    tapNode("exit_no");
    // The menu's timer had run for one tick before the dialog opened. With 1.0 s more it is still
    // short of 1.2 s, and the next 0.3 s take it past. Had it counted under the dialog, the
    // message would have come already.
    hs.seconds(1.0);
    EXPECT_EQ(hs.bridge().count("mainMenu"), 0);
    hs.seconds(0.3);
    EXPECT_EQ(hs.bridge().count("mainMenu"), 1);
}

using ExitOpenTest = qb::test::ScreenFixture;

TEST_F(ExitOpenTest, OpenOverIsGuardedAndANullSnapshotStillGivesADialog) {
    auto covered = qb::Scene::create();
    hs.run(covered);
    EXPECT_TRUE(ExitLayer::openOver(covered.get()));
    // No tick lies between the two calls, so the guard has to hold from the moment the first one
    // returns. Two scenes afterwards, not three, confirm it.
    EXPECT_FALSE(ExitLayer::openOver(covered.get()));
    hs.ticks(1);
    EXPECT_EQ(hs.stage().sceneCount(), 2);

    auto bare = ExitLayer::scene(nullptr, true, 1);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->className(), "ExitLayer");
    // Without a snapshot there is no picture node, which leaves the dialog as the single child.
    EXPECT_EQ(bare->children().size(), 1u);
}

// The dialog over each screen that opens it: its mode is 1, and "no" or its own back key sends
// that mode and gives the same screen back, running.
class ExitOverEveryScreenTest : public game::test::LevelFixture {};

TEST_F(ExitOverEveryScreenTest, ItsModeIsOneAndNoGivesTheCoveredScreenBack) {
    struct Case {
        const char* what;
        int outcome;  // -1: the level map; 0: a level playing; 1, 2: its result over it
    } cases[] = {
        {"the level map", -1},
        {"a level", 0},
        {"a success overlay", 1},
        {"a failure overlay", 2},
    };
    for (const Case& c : cases) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byKey ? ", closed by the back key" : ", no"));
            fresh();
            if (c.outcome < 0) {
                hs().run(game::LevelWorld::create());
            } else {
                game::LevelShell* level = start(3);
                ASSERT_NE(level, nullptr);
                if (c.outcome > 0) {
                    // The hand-off is given a tick to put the result overlay on top, so the scene
                    // noted as covered below is the overlay and not the level under it.
                    level->handOff(c.outcome);
                    hs().ticks(1);
                    ASSERT_EQ(outcome(), c.outcome);
                }
            }
            qb::Scene* covered = top();
            key(qb::KeyCode::Back);
            ASSERT_EQ(topName(), "ExitLayer");
            game::ExitLayer* dialog = nullptr;
            for (auto& child : top()->children()) {
                dialog = dialog ? dialog : dynamic_cast<game::ExitLayer*>(child.get());
            }
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->mode, 1);
            EXPECT_FALSE(covered->isRunning());

            if (byKey) {
                key(qb::KeyCode::Back);
            } else {
                FrameFixture::tap("exit_no");
            }
            EXPECT_EQ(top(), covered);
            EXPECT_TRUE(covered->isRunning());
            EXPECT_FALSE(Global::getGlobalInstance()->exitDialogOpen);
            ASSERT_EQ(hs().bridge().count("exitNo"), 1);
            EXPECT_EQ(hs().bridge().last("exitNo")->value.toJson(), R"({"message":1})");
        }
    }
}

}  // namespace
