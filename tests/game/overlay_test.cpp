/*
 * Puts the result and pause overlay over a small test level and follows what it does to the store,
 * the sound, the host messages and the scene stack. cover() is the common way in: it runs the
 * level, brings up the overlay for one outcome and returns it. From there a test presses a button
 * or key, or lets time pass, and then checks which scene is on top and how many are stacked. Table
 * tests call fresh() in each pass, so one outcome's saved slots and sounds do not reach the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/storage/FileStore.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/LoadingBar.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/StorixFileUtils.h"
#include "game/frame/SucFaiPauLayer.h"
#include "game/screens/LevelWorld.h"
#include "tests/game/TestLevel.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/ScratchFolder.h"

namespace game::test {
namespace {

using Kind = qb::AudioEvent::Kind;

// Outcomes are plain numbers in these tests: 1 shows the success panel, 2 the failure panel and 3
// the pause panel.
class OverlayTest : public FrameFixture {
protected:
    // A level on the stage with the overlay of `outcome` pushed over it.
    SucFaiPauLayer* cover(int outcome, int row = 3) {
        level_ = hs().run(TestLevel::create(row));
        // A pause comes from the player, so it goes through the real button. The results have no
        // button and are handed off by the level.
        if (outcome == game::kPause) {
            tap("Button_pause");
        } else {
            level_->handOff(outcome);
            // The hand-off only asks for the overlay; it reaches the stage on the next tick, and
            // top() would still be the level without this one.
            hs().ticks(1);
        }
        EXPECT_EQ(topName(), "SucFaiPauLayer");
        return static_cast<SucFaiPauLayer*>(top());
    }
    // The first level the registry can build, or 0.
    static int anyBuiltLevel() {
        for (int n = 1; n <= 16; ++n) {
            if (levelFactory(n)) {
                return n;
            }
        }
        return 0;
    }
    // A plain pointer to the level of the last cover() call. It does not keep the level alive, so
    // it is good only until that scene leaves the stage.
    TestLevel* level_ = nullptr;
};

TEST_F(OverlayTest, OnlyASuccessOpensTheNextSlotAndAtOnce) {
    struct Case {
        int outcome;
        const char* panel;
    };
    for (Case c : {Case{1, "Panel_suc"}, Case{2, "Panel_fai"}, Case{3, "Panel_pause"}}) {
        SCOPED_TRACE(c.outcome);
        fresh();
        // Level 6 is the one being played, so a success has to write Level7.
        Global::getGlobalInstance()->setCurrentLevel(6);
        SucFaiPauLayer* overlay = cover(c.outcome);
        EXPECT_EQ(overlay->outcome, c.outcome);
        for (const char* panel : {"Panel_suc", "Panel_fai", "Panel_pause"}) {
            EXPECT_EQ(widget(panel)->isVisible(), std::string(panel) == c.panel) << panel;
        }
        qb::KeyValueStore& store = stage().store();
        // The default "none" tells a slot that was never written from one stored as locked with
        // "0".
        EXPECT_EQ(store.getString("Level7", "none"), c.outcome == 1 ? "1" : "none");
        EXPECT_EQ(store.getString("Level6", "none"), "none") << "winning locks nothing";
    }
}

// Winning writes the next slot open whatever it held before, and no other slot changes: the
// map built next shows the won slot and the next one open, and one further on still open.
TEST_F(OverlayTest, WinningOpensTheNextSlotWhateverItHeldAndLocksNothing) {
    struct Case {
        const char* what;
        const char* next;  // null: never written
    } cases[] = {
        {"already open", "1"}, {"open under another number", "2"}, {"locked", "0"},
        {"damaged", "x"},      {"never written", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        qb::KeyValueStore& store = stage().store();
        store.setBool("_IS_LOCKed", true);
        // Slots 1 to 5 and slot 8 start open, the others locked. Slot 8 lies beyond a locked one
        // on purpose: it shows that winning level 5 does not close later slots.
        for (int n = 1; n <= 24; ++n) {
            store.setString(StorixFileUtils::levelKey(n), n <= 5 || n == 8 ? "1" : "0");
        }
        if (c.next) {
            store.setString("Level6", c.next);
        } else {
            // Removes what the loop above wrote, since this row needs a slot with no entry at all.
            store.remove("Level6");
        }
        Global::getGlobalInstance()->setCurrentLevel(5);
        cover(1);
        EXPECT_EQ(store.getString("Level6"), "1");
        EXPECT_EQ(store.getString("Level5"), "1");
        EXPECT_EQ(store.getString("Level8"), "1");

        tap("Button_menu", "Panel_suc");
        settle();
        auto* map = dynamic_cast<LevelWorld*>(top());
        ASSERT_NE(map, nullptr) << topName();
        for (int n : {5, 6, 8}) {
            // On the map an open slot carries its number plus 3 as its tag, so slots 5, 6 and 8
            // have the tags 8, 9 and 11.
            EXPECT_EQ(map->slot(n)->tag(), n + 3) << "slot " << n;
            EXPECT_FALSE(map->slot(n)->find("Image_locked")->isVisible()) << "slot " << n;
        }
        // Slot 7 stays locked: a win opens one slot, not all up to the next open one.
        EXPECT_TRUE(map->slot(7)->find("Image_locked")->isVisible());
    }
}

// Leaving through the back key and "yes" ends the game at once; the slot a success opened is on
// the disk by then, and a failure leaves nothing there.
TEST_F(OverlayTest, BackAndYesOnAResultKeepWhatTheResultSaved) {
    struct Case {
        int outcome;
        const char* next;  // on the disk afterwards
    };
    for (Case c : {Case{1, "1"}, Case{2, "none"}}) {
        SCOPED_TRACE(c.outcome);
        fresh();
        std::string folder = qb::test::scratchFolder("overlay-").string();
        qb::HeadlessOptions options;
        // A store on real files in a folder of its own, because the question is what outlives the
        // game and not what it holds in memory.
        options.store = std::make_unique<qb::FileStore>(folder);
        useStage(std::move(options));
        Global::getGlobalInstance()->setCurrentLevel(6);
        cover(c.outcome);
        key(qb::KeyCode::Back);
        ASSERT_EQ(topName(), "ExitLayer");
        tap("exit_yes");
        ASSERT_TRUE(hs().host().hasEnded());
        EXPECT_TRUE(Global::getGlobalInstance()->exitDialogOpen) << "it ends with the dialog open";

        // A second store on the same folder knows only what was written to disk, so a value that
        // the running stage merely kept in memory would show up as "none".
        qb::FileStore onDisk(folder);
        EXPECT_EQ(onDisk.getString("Level7", "none"), c.next);
        std::filesystem::remove_all(folder);
    }
}

TEST_F(OverlayTest, OutcomeSoundsAndMusic) {
    struct Case {
        int outcome;
        bool soundOn;
        const char* effect;  // null: none
        bool musicStops;
    };
    // The two results stop the music whether sound is on or off, and play their effect only with
    // sound on. A pause leaves the music alone and has no effect of its own.
    const Case cases[] = {
        {1, true, "sounds/win.mp3", true}, {2, true, "sounds/failure.mp3", true},
        {3, true, nullptr, false},         {1, false, nullptr, true},
        {2, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outcome) + (c.soundOn ? " on" : " off"));
        fresh();
        Global::getGlobalInstance()->soundOn = c.soundOn;
        // With sound off the level starts no music, so it is started by hand here. Otherwise there
        // would be nothing for the overlay to stop in those rows.
        stage().audio().playMusic("sounds/bg3.mp3", true);
        cover(c.outcome);
        EXPECT_EQ(hs().audio().isMusicPlaying(), !c.musicStops);
        // Adding both counts also catches the wrong effect playing beside the right one.
        EXPECT_EQ(hs().audio().count(Kind::EffectPlay, "sounds/win.mp3") +
                      hs().audio().count(Kind::EffectPlay, "sounds/failure.mp3"),
                  c.effect ? 1 : 0);
        if (c.effect) {
            EXPECT_EQ(hs().audio().count(Kind::EffectPlay, c.effect), 1);
        }
    }
}

TEST_F(OverlayTest, TellsTheHostWhatItShowsAfterOneSecond) {
    struct Case {
        int outcome;
        const char* message;
    };
    for (Case c : {Case{1, "sucPauseFai"}, Case{2, "sucPauseFai"}, Case{3, "pause"}}) {
        SCOPED_TRACE(c.outcome);
        fresh();
        cover(c.outcome);
        // Drops what the level and the way in have sent, so that the counts below belong to the
        // overlay.
        hs().bridge().clear();
        // The overlay came on the stage two ticks ago (tap) or one (hand-off); 58 frames are
        // safely short of the second.
        hs().ticks(57);
        EXPECT_EQ(hs().bridge().messages().size(), 0u);
        // Three more ticks make 61 or 62 frames on the stage, just past the 60 that one second
        // takes.
        hs().ticks(3);
        ASSERT_EQ(hs().bridge().messages().size(), 1u);
        EXPECT_EQ(hs().bridge().messages()[0].name, c.message);
        EXPECT_EQ(hs().bridge().messages()[0].value, qb::Value(0));
        // Five further seconds show that the message is sent once and does not repeat.
        hs().seconds(5);
        EXPECT_EQ(hs().bridge().count(c.message), 1);
    }
}

TEST_F(OverlayTest, AdMessageAfterTenQuietSecondsAndPostponedByATouch) {
    cover(2);
    double built = stage().time();
    hs().seconds(5);
    hs().tap({20, 20});  // the free area: no button there
    double touched = stage().time();
    // By now 14.5 s have passed since the overlay came up but only 9.5 s since the touch, so a
    // countdown that ignored touches would have fired.
    hs().seconds(9.5);
    EXPECT_EQ(hs().bridge().count("showLongTimeUnControlAd"), 0) << "postponed by the touch";
    hs().seconds(1);
    ASSERT_EQ(hs().bridge().count("showLongTimeUnControlAd"), 1);
    const qb::BridgeMessage* ad = hs().bridge().last("showLongTimeUnControlAd");
    // Measured from the touch, with two frames of room: one for the touch to arrive and one for
    // the timer to land on a frame.
    EXPECT_NEAR(ad->time - touched, 10, 2.0 / 60);
    EXPECT_GT(ad->time - built, 14);
    EXPECT_EQ(ad->value, qb::Value(0));
    // Long enough for two more rounds of ten seconds, had the countdown started again by itself.
    hs().seconds(25);
    EXPECT_EQ(hs().bridge().count("showLongTimeUnControlAd"), 1) << "once until a new touch";
}

TEST_F(OverlayTest, TheBarFillsAfterTheSuccessPictureHasLanded) {
    SucFaiPauLayer* overlay = cover(1);
    ASSERT_NE(overlay->bar(), nullptr);
    EXPECT_FLOAT_EQ(overlay->bar()->percent(), 1);
    // Half a second for the picture to land, then two seconds of filling. The wide bounds only ask
    // that the bar is on its way, not at which speed.
    hs().seconds(0.5 + 2.0);
    float midway = overlay->bar()->percent();
    EXPECT_GT(midway, 30);
    EXPECT_LT(midway, 70);
    hs().seconds(2.5);
    EXPECT_FLOAT_EQ(overlay->bar()->percent(), 100);
    // A full bar must also end its timer, or it would go on running for as long as the overlay
    // stands.
    EXPECT_FALSE(overlay->isScheduled("barIncrease"));
}

TEST_F(OverlayTest, PauseOverlaysWayBackIntoTheLevel) {
    struct Case {
        bool byBackKey;
        int ingame;
        int clicks;
    };
    // Both ways lead back to the same level, but only the continue button clicks and sends
    // "ingame" to the host.
    for (Case c : {Case{false, 1, 1}, Case{true, 0, 0}}) {
        SCOPED_TRACE(c.byBackKey ? "back key" : "continue");
        fresh();
        cover(3);
        // The tap on the pause button has already been recorded; clearing leaves only the sounds
        // of the way back.
        hs().audio().clearEvents();
        if (c.byBackKey) {
            key(qb::KeyCode::Back);
        } else {
            tap("Button_continue", "Panel_pause");
        }
        EXPECT_EQ(top(), level_);
        EXPECT_EQ(stage().sceneCount(), 1);
        EXPECT_EQ(hs().bridge().count("ingame"), c.ingame);
        EXPECT_EQ(hs().audio().count(Kind::EffectPlay), c.clicks);
        EXPECT_FALSE(Global::getGlobalInstance()->exitDialogOpen);
    }
}

// Over a result the back key asks about leaving, while over a pause it resumes the level. Other
// keys do nothing here and make no click, unlike in the menu.
TEST_F(OverlayTest, BackKeyOnAResultOpensTheExitDialogOverIt) {
    cover(1);
    key(qb::KeyCode::Enter);
    EXPECT_EQ(topName(), "SucFaiPauLayer");
    EXPECT_EQ(hs().audio().count(Kind::EffectPlay, "sounds/btnclick.ogg"), 0);
    key(qb::KeyCode::Back);
    EXPECT_EQ(topName(), "ExitLayer");
    // The level, the overlay and the dialog are stacked, as neither of the upper two replaces what
    // it covers.
    EXPECT_EQ(stage().sceneCount(), 3);
    key(qb::KeyCode::Back);  // the dialog's own: "no"
    EXPECT_EQ(topName(), "SucFaiPauLayer");
}

TEST_F(OverlayTest, LeavingForANewScreenReleasesTheCoveredLevel) {
    struct Case {
        int outcome;
        const char* button;
        const char* panel;
    };
    const Case cases[] = {{1, "Button_menu", "Panel_suc"},
                          {2, "Button_menu", "Panel_fai"},
                          {3, "Button_menu", "Panel_pause"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.button);
        fresh();
        long nodesBefore = qb::Node::liveCount();
        cover(c.outcome);
        tap(c.button, c.panel);
        settle();
        EXPECT_EQ(topName(), "LevelWorld");
        EXPECT_EQ(stage().sceneCount(), 1);
        // The map brings nodes of its own, so the count cannot return to where it was. The room of
        // 400 is for those; a count beyond it means that old screens are still held.
        EXPECT_LT(qb::Node::liveCount(), nodesBefore + 400);
    }
}

TEST_F(OverlayTest, NextAndRetryBuildTheLevelInPlaceOfBoth) {
    int n = anyBuiltLevel();
    if (n == 0 || n == 16) {
        GTEST_SKIP() << "no level in the registry yet";
    }
    struct Case {
        int outcome;
        const char* button;
        const char* panel;
        int expectLevel;
    };
    const Case cases[] = {{2, "Button_retry", "Panel_fai", n},
                          {3, "Button_retry", "Panel_pause", n},
                          {1, "Button_next", "Panel_suc", n}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " " + c.button);
        fresh();
        // Retry builds the current level and next the one after it. With n = 3 a success is
        // therefore played on level 2, so that all three rows end on level 3.
        Global::getGlobalInstance()->setCurrentLevel(c.outcome == 1 ? n - 1 : n);
        cover(c.outcome, 3);
        tap(c.button, c.panel);
        settle();
        EXPECT_EQ(topName(), "Level" + std::to_string(c.expectLevel));
        EXPECT_EQ(stage().sceneCount(), 1);
    }
}

TEST_F(OverlayTest, AnUnbuiltLevelKeepsTheOverlay) {
    // Searches downwards for the highest number without a builder; if there is none, the case
    // cannot be shown and is skipped.
    int n = 16;
    while (n >= 1 && levelFactory(n)) {
        --n;
    }
    if (n < 1) {
        GTEST_SKIP() << "every level is built";
    }
    Global::getGlobalInstance()->setCurrentLevel(n);
    cover(2);
    // Starts after cover(), so that the single expected line is the one from the failed retry.
    qb::LogCapture logged;
    tap("Button_retry", "Panel_fai");
    settle();
    EXPECT_EQ(topName(), "SucFaiPauLayer");
    EXPECT_EQ(logged.lineCount(), 1) << logged.text();
    // A failed retry must leave the current level as it was, because the overlay stays and its
    // buttons can be pressed again.
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), n);
}

TEST_F(OverlayTest, NextAfterTheLastLevelGoesToTheMap) {
    Global::getGlobalInstance()->setCurrentLevel(16);
    cover(1);
    // A win opens the following slot even past the last level, here 17. The next button has
    // nothing to build there and shows the map.
    EXPECT_EQ(stage().store().getString("Level17", ""), "1");
    tap("Button_next", "Panel_suc");
    settle();
    EXPECT_EQ(topName(), "LevelWorld");
    EXPECT_EQ(stage().sceneCount(), 1);
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), 16);
}

TEST_F(OverlayTest, OnLevelTwelveAFreeTouchSlidesToTheMenu) {
    // Level 11 is the counterexample: the same touches leave its overlay, and the level under it,
    // on the stage.
    for (int current : {12, 11}) {
        SCOPED_TRACE(current);
        fresh();
        Global::getGlobalInstance()->setCurrentLevel(current);
        cover(2);
        hs().tap({20, 20});
        hs().tap({20, 20});  // a second touch while leaving changes nothing
        settle();
        EXPECT_EQ(topName(), current == 12 ? "MainMenu" : "SucFaiPauLayer");
        EXPECT_EQ(stage().sceneCount(), current == 12 ? 1 : 2);
    }
    // Its buttons still act.
    fresh();
    Global::getGlobalInstance()->setCurrentLevel(12);
    cover(2);
    tap("Button_menu", "Panel_fai");
    settle();
    EXPECT_EQ(topName(), "LevelWorld");
}

TEST_F(OverlayTest, ShowsTheSnapshotUprightAndGrey) {
    qb::HeadlessOptions options;
    options.framePixels = {960, 540};
    // A software renderer really draws, so the frame can be read back as pixels.
    options.renderer = qb::SdlRenderer::createSoftware(960, 540);
    ASSERT_TRUE(options.renderer);
    useStage(std::move(options));
    qb::Renderer& r = stage().renderer();

    cover(2);
    // Hide the overlay's panels, so only the frozen picture shows.
    static_cast<SucFaiPauLayer*>(top())->overlayLayer->setVisible(false);
    hs().ticks(1);
    qb::Image frame = r.readPixels();
    qb::Size win = hs().win();
    auto pixel = [&](qb::Vec2 design) {
        // Design coordinates go through the renderer's own transform, so the probe stays right
        // whatever scale or offset the window has.
        qb::Vec2 p = r.designToPixels().apply(design);
        return frame.at(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    qb::Color4 marker = pixel(TestLevel::kMarkerAt);
    // The same spot reflected in the horizontal middle line. The marker's colour would be found
    // there if the snapshot were drawn upside down.
    qb::Color4 mirrored = pixel({TestLevel::kMarkerAt.x, win.height - TestLevel::kMarkerAt.y});
    // The magenta placeholder, greyed: 255 * 166 / 255 on red and blue.
    EXPECT_NEAR(marker.r, 166, 2);
    EXPECT_NEAR(marker.g, 0, 2);
    EXPECT_NEAR(marker.b, 166, 2);
    EXPECT_FALSE(mirrored.r > 150 && mirrored.g < 10 && mirrored.b > 150) << "upside down";
}

}  // namespace
}  // namespace game::test
