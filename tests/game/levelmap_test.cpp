/*
 * Opens the level map over a prepared store and drives it with taps, drags and keys, checking
 * pages, slots, saved values, sounds, messages and log lines. The map reads the store while it is
 * being built, so a test writes slots and page first and calls open afterwards. Touches then
 * either turn a page, which is saved, or open a slot's level through a fade. Sound, the bridge and
 * the log are recorded, which lets a test also prove that something did not happen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/StorixFileUtils.h"
#include "game/screens/LevelWorld.h"
#include "tests/support/ScreenFixture.h"

namespace {

using game::Global;
using game::LevelWorld;
using game::StorixFileUtils;
using Kind = qb::AudioEvent::Kind;

// Twenty-four slots lie on six pages of four. The helpers prepare the store, open the map and read
// back what it shows.
class LevelMapTest : public qb::test::ScreenFixture {
protected:
    LevelWorld* open() {
        auto map = LevelWorld::create();
        EXPECT_NE(map, nullptr);
        LevelWorld* m = hs.run(map);
        // Taken right after the map starts running, as the zero point for the message that is
        // timed from the opening.
        builtAt = now();
        return m;
    }
    void openSlots(std::initializer_list<int> slots) {
        // Without this marker the map treats the store as new and resets it on opening, so the
        // slots written below would be lost. All 24 are closed first, which means slot 1 must be
        // listed too if it is to be open.
        store().setBool("_IS_LOCKed", true);
        for (int n = 1; n <= 24; ++n) {
            store().setString(StorixFileUtils::levelKey(n), "0");
        }
        for (int n : slots) {
            store().setString(StorixFileUtils::levelKey(n), "1");
        }
    }
    bool isOpen(LevelWorld* map, int n) {
        qb::Widget* s = map->slot(n);
        // An open slot shows two signs, full colour and no lock picture. A slot with just one of
        // them counts as closed.
        return s->color() == qb::Color3::white() && !s->find("Image_locked")->isVisible();
    }
    // A drag across the map's free band above the slots, `dx` long.
    void dragBy(float dx) {
        qb::Vec2 from{hs.win().width / 2, 420};
        hs.press(from);
        // The finger stops halfway before the release, so the map sees a real move as well as the
        // end point. For dx -101 it goes to -50.5 and lifts at -101.
        hs.drag(from + qb::Vec2{dx / 2, 0});
        hs.release(from + qb::Vec2{dx, 0});
        hs.seconds(0.6);  // the pages' slide
    }
    std::string shownIndicator(int k) {
        // The number must be that of an existing indicator, 1 to 6, because the result of the cast
        // is used directly.
        return dynamic_cast<qb::ImageView*>(find("Image_index" + std::to_string(k)))->pictureName();
    }
    int clicks() { return hs.audio().count(Kind::EffectPlay, "sounds/btn.mp3"); }
    double builtAt = 0;
};

TEST_F(LevelMapTest, AFreshStoreOpensOnlySlotOneOnPageOne) {
    LevelWorld* map = open();
    EXPECT_TRUE(store().getBool("_IS_LOCKed"));
    EXPECT_EQ(store().getString("Page"), "1");
    EXPECT_EQ(map->currentPage, 1);
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(store().getString(StorixFileUtils::levelKey(n)), n == 1 ? "1" : "0") << n;
        EXPECT_EQ(isOpen(map, n), n == 1) << n;
    }
    // Tags run three ahead of slot numbers: slot 1 has 4, and slot 17, checked further down, has
    // 20.
    EXPECT_EQ(map->slot(1)->tag(), 4);
    EXPECT_EQ(map->slot(2)->color(), qb::Color3::grey());
    EXPECT_EQ(shownIndicator(1), "index.png");
    EXPECT_EQ(shownIndicator(2), "index1.png");
    EXPECT_EQ(hs.audio().currentMusic(), "sounds/main.mp3");
}

// The saved page and the open slots are there to be overruled: once the marker is gone, both go
// back to their starting values.
TEST_F(LevelMapTest, DeletingTheMarkerLocksAllButSlotOneAgain) {
    openSlots({1, 2, 5, 9});
    store().setString("Page", "3");
    store().remove("_IS_LOCKed");
    LevelWorld* map = open();
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(isOpen(map, n), n == 1) << n;
    }
    EXPECT_EQ(map->currentPage, 1);
}

TEST_F(LevelMapTest, ReopensOnTheSavedPageWithSlotsInTwoColumns) {
    openSlots({1, 2, 3});
    store().setString("Page", "3");
    LevelWorld* map = open();
    float w = hs.win().width;
    EXPECT_EQ(map->currentPage, 3);
    for (int p = 1; p <= 6; ++p) {
        // Pages stand side by side, one window width apart, with the current one at 0. On page 3,
        // page 1 is at -2w and page 6 at 3w.
        EXPECT_FLOAT_EQ(map->page(p)->positionX(), (p - 3) * w) << p;
    }
    EXPECT_EQ(shownIndicator(3), "index.png");
    EXPECT_TRUE(isOpen(map, 3));
    EXPECT_FALSE(isOpen(map, 4));
    // The columns lie 0.7 of a slot's width to either side of the middle, so 0.4 of a width is
    // left free between two neighbours.
    float offset = 0.7f * map->slot(1)->contentSize().width;
    EXPECT_FLOAT_EQ(map->slot(9)->positionX(), w / 2 - offset);
    EXPECT_FLOAT_EQ(map->slot(10)->positionX(), w / 2 + offset);
    EXPECT_FLOAT_EQ(find("Image_index1")->positionX(), w / 2 - 100);
    EXPECT_FLOAT_EQ(find("Image_index6")->positionX(), w / 2 + 100);
}

TEST_F(LevelMapTest, DragsTurnAtMostOnePageAndOnlyBeyondOneHundred) {
    struct Case {
        const char* page;
        float dx;
        // The limit itself does not count: -100 stays and -101 turns. A drag of -600 still turns
        // one page, and pages 1 and 6 have nothing beyond them to turn to.
        int after;
    } cases[] = {
        {"1", -100, 1}, {"1", -101, 2}, {"1", -600, 2}, {"3", 100, 3},
        {"3", 101, 2},  {"1", 300, 1},  {"6", -300, 6}, {"4", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("page ") + c.page + ", dx " + std::to_string(c.dx));
        // The first case has to use page 1, because opening a store without the marker resets the
        // page. That opening writes the marker, so the later cases keep the page given here.
        store().setString("Page", c.page);
        LevelWorld* map = open();
        int before = StorixFileUtils::toNumber(c.page);
        // Counted after opening, so that writes made while the map is built are not taken for the
        // drag's.
        int writes = store().flushCount();
        dragBy(c.dx);
        EXPECT_EQ(map->currentPage, c.after);
        float w = hs.win().width;
        for (int p = 1; p <= 6; ++p) {
            EXPECT_NEAR(map->page(p)->positionX(), (p - c.after) * w, 0.01) << p;
        }
        EXPECT_EQ(shownIndicator(c.after), "index.png");
        // A turn, or a long drag at an end, saves the page; a short one saves nothing.
        bool saved = std::abs(c.dx) > 100;
        EXPECT_EQ(store().flushCount(), writes + (saved ? 1 : 0));
        EXPECT_EQ(store().getString("Page"), std::to_string(saved ? c.after : before));
    }
}

TEST_F(LevelMapTest, PagesFollowTheFingerDuringADrag) {
    LevelWorld* map = open();
    qb::Vec2 from{hs.win().width / 2, 420};
    hs.press(from);
    hs.drag(from + qb::Vec2{-70, 30});
    // The pages move by the finger's -70 while it is still down, and its 30 upwards is ignored.
    // The later release is within the limit of 100, so no page turns.
    EXPECT_FLOAT_EQ(map->page(1)->positionX(), -70);
    EXPECT_FLOAT_EQ(map->page(2)->positionX(), hs.win().width - 70);
    EXPECT_FLOAT_EQ(map->page(1)->positionY(), 0);
    hs.release(from + qb::Vec2{-70, 30});
}

TEST_F(LevelMapTest, ADragThatStartsOnASlotTurnsThePageWithoutOpeningIt) {
    // Slot 1 is open, slot 2 locked: neither may keep the drag from the map.
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        qb::LogCapture log;
        LevelWorld* map = open();
        qb::Vec2 on = centreOf(*map->slot(n));
        hs.press(on);
        hs.drag(on + qb::Vec2{-150, 0});
        hs.release(on + qb::Vec2{-150, 0});
        EXPECT_EQ(map->currentPage, 2);
        EXPECT_FALSE(log.contains("level 1"));
        EXPECT_EQ(clicks(), 0);
        // The drag has saved page 2; the next round needs page 1 again, where both slots lie.
        store().setString("Page", "1");
    }
}

TEST_F(LevelMapTest, SelectLevelMessageAfterTenSeconds) {
    open();
    hs.seconds(9.9);
    EXPECT_EQ(hs.bridge().count("selectLevel"), 0);
    // The two waits add up to 10.1 s, so the message must come between them. Its time may be off
    // by one frame of 1/60 s, with a little more for rounding.
    hs.seconds(0.2);
    const qb::BridgeMessage* m = hs.bridge().last("selectLevel");
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->time - builtAt, 10, 1.0 / 60 + 1e-6);
    EXPECT_EQ(m->value.toJson(), R"({"test_message":"Hello from your game!"})");
}

TEST_F(LevelMapTest, BackButtonFadesToTheMenu) {
    open();
    tapNode("Button_back");
    EXPECT_EQ(clicks(), 1);
    waitFade();
    EXPECT_EQ(runningName(), "MainMenu");
}

TEST_F(LevelMapTest, LockedSlotsTakeNoTaps) {
    qb::LogCapture log;
    LevelWorld* map = open();
    hs.tap(centreOf(*map->slot(2)));
    // Two ticks give a wrongly accepted tap time to show itself as a change of scene.
    hs.ticks(2);
    EXPECT_EQ(running(), map);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), 1);
}

TEST_F(LevelMapTest, OpenSlotsBeyondTheLastLevelDoNothingButLog) {
    openSlots({1, 17});
    store().setString("Page", "5");
    qb::LogCapture log;
    LevelWorld* map = open();
    EXPECT_TRUE(isOpen(map, 17));
    EXPECT_EQ(map->slot(17)->tag(), 20);
    hs.tap(centreOf(*map->slot(17)));
    hs.ticks(2);
    EXPECT_EQ(running(), map);
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), 1);
    EXPECT_TRUE(log.contains("slot 17 has no level"));
}

TEST_F(LevelMapTest, ALevelThatCannotBeMadeLeavesTheMapWithOneLogLine) {
    int n = 1;
    // Looks for the first of the 16 levels that has no factory. If there is none, n ends at 17 and
    // the test has nothing to try.
    while (n <= 16 && game::levelFactory(n)) {
        ++n;
    }
    if (n > 16) {
        GTEST_SKIP() << "every level is built";
    }
    openSlots({1, n});
    // Four slots make a page, so slot 4 gives 3 / 4 + 1 = 1 and slot 5 gives 4 / 4 + 1 = 2.
    int page = (n - 1) / 4 + 1;
    store().setString("Page", std::to_string(page));
    LevelWorld* map = open();
    Global::getGlobalInstance()->setCurrentLevel(5);
    // Capturing starts after the map has opened, so that the three lines counted below belong to
    // the tap alone.
    qb::LogCapture log;
    hs.tap(centreOf(*map->slot(n)));
    hs.ticks(2);
    EXPECT_EQ(running(), map);
    EXPECT_EQ(hs.stage().sceneCount(), 1);
    EXPECT_EQ(log.lineCount(), 3) << log.text();  // TouchBegan, TouchEnded and why
    EXPECT_TRUE(log.contains("level " + std::to_string(n)));
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), 5);
    // The map still turns its pages and shows its indicators.
    dragBy(page < 6 ? -150 : 150);
    EXPECT_EQ(shownIndicator(map->currentPage), "index.png");
    EXPECT_NE(map->currentPage, page);
    // The frames must still be loaded: clearing the caches before knowing that the level can be
    // made would leave the map without its indicator pictures.
    EXPECT_NE(hs.stage().frames().frame("index.png"), nullptr);
}

TEST_F(LevelMapTest, AnOpenSlotStartsItsLevelThroughAFade) {
    if (!game::levelFactory(1)) {
        GTEST_SKIP() << "level 1 is not built yet";
    }
    open();
    // A value other than 1 makes the change visible. The level's number is set by the tap itself,
    // before the fade has ended.
    Global::getGlobalInstance()->setCurrentLevel(9);
    tapNode("level1");
    EXPECT_EQ(Global::getGlobalInstance()->getCurrentLevel(), 1);
    waitFade();
    EXPECT_EQ(runningName(), "Level1");
}

// Once a slot has opened its level the map takes no more touches: the caches are cleared for the
// level, and a page turn would ask for indicator frames that are gone.
TEST_F(LevelMapTest, AfterASlotOpensItsLevelTheMapTakesNoMoreTouches) {
    if (!game::levelFactory(1)) {
        GTEST_SKIP() << "level 1 is not built yet";
    }
    qb::LogCapture log;
    LevelWorld* map = open();
    qb::Vec2 on = centreOf(*map->slot(1));
    // A finger rests on slot 1 while another comes and goes 200 units to its right: when the
    // first lifts, the slot reports its tap and the map measures a long drag from the second.
    hs.press(on, 1);
    hs.press(on + qb::Vec2{200, 0}, 2);
    hs.release(on + qb::Vec2{200, 0}, 2);
    hs.release(on, 1);
    // From the second finger's start to the first one's lift is -200, well past the limit, so a
    // map that still listened would now be on page 2.
    EXPECT_EQ(map->currentPage, 1);
    EXPECT_FALSE(log.contains("no loaded sheet")) << log.text();
    waitFade();
    EXPECT_EQ(runningName(), "Level1");
}

TEST_F(LevelMapTest, WithSoundOffTheMapPlaysNothing) {
    // Switched off before the map opens, since the music would start with it.
    Global::getGlobalInstance()->soundOn = false;
    open();
    EXPECT_EQ(hs.audio().count(Kind::MusicPlay), 0);
    tapNode("Button_back");
    EXPECT_EQ(clicks(), 0);
}

// The back key during a drag takes the touch away; the pages settle as if the finger had lifted
// there, and "no" brings back a map whose page stands square.
TEST_F(LevelMapTest, ADragCutShortByTheExitDialogSettlesThePages) {
    struct Case {
        const char* what;
        float dx;
        int after;
    } cases[] = {{"a short drag", -60, 1}, {"a drag past a turn", -160, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelWorld* map = open();
        qb::Vec2 from{hs.win().width / 2, 420};
        hs.press(from);
        hs.drag(from + qb::Vec2{c.dx, 0});
        hs.key(qb::KeyCode::Back);
        hs.ticks(1);
        ASSERT_EQ(runningName(), "ExitLayer");
        tapNode("exit_no");
        hs.ticks(1);
        // The same map object comes back, so the dialog was laid over it and did not replace it.
        // The pages then get 0.7 s to settle.
        ASSERT_EQ(running(), map);
        hs.seconds(0.7);
        EXPECT_EQ(map->currentPage, c.after);
        EXPECT_NEAR(map->page(c.after)->positionX(), 0, 0.01);
        // The finger lifts after its touch was already taken away. In the second case this would
        // otherwise measure -160 again and turn to page 3.
        hs.release(from + qb::Vec2{c.dx, 0});
        hs.seconds(0.7);
        EXPECT_EQ(map->currentPage, c.after) << "the lost finger's lifting changes nothing";
    }
}

TEST_F(LevelMapTest, BackKeyOpensTheDialogUnlessOneIsOpen) {
    LevelWorld* map = open();
    Global::getGlobalInstance()->exitDialogOpen = true;
    hs.key(qb::KeyCode::Back);
    hs.ticks(1);
    EXPECT_EQ(running(), map);
    Global::getGlobalInstance()->exitDialogOpen = false;
    hs.key(qb::KeyCode::Back);
    hs.ticks(1);
    EXPECT_EQ(runningName(), "ExitLayer");
    // Both presses of the key make the sound, including the first, which opens no dialog because
    // the flag says that one is already open.
    EXPECT_EQ(hs.audio().count(Kind::EffectPlay, "sounds/btnclick.ogg"), 2);
}

}  // namespace
