/*
 * Drives the main menu on a headless stage and checks what it leaves in the store, the recorded
 * audio, the bridge messages and the scene stack. The menu cases fill the store first if they need
 * saved values, then call open(), then send taps or keys or let frames pass. Order matters there,
 * because the menu takes its sound state from the store when it comes up. The last part uses
 * another fixture to measure the backgrounds of three screens at four window sizes, with a new
 * stage for each pairing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/RecordingAudio.h"
#include "engine/bridge/RecordingBridge.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Button.h"
#include "game/app/loadingScene.h"
#include "game/common/Global.h"
#include "game/screens/LevelWorld.h"
#include "game/screens/MainMenu.h"
#include "tests/support/FrameFixture.h"
#include "tests/support/ScreenFixture.h"

namespace {

using game::Global;
using game::MainMenu;
using Kind = qb::AudioEvent::Kind;

// Adds lookups for the menu's sound state to the screen fixture; the stage, the store and the
// input helpers come from the base.
class MenuTest : public qb::test::ScreenFixture {
protected:
    // Makes a new menu the running scene and then notes the stage time in builtAt, so a delay can
    // be measured from the moment the menu was up. The result is a plain pointer that keeps
    // nothing alive, so use it only while that menu is on the stage.
    MainMenu* open() {
        auto menu = MainMenu::create();
        EXPECT_NE(menu, nullptr);
        MainMenu* m = hs.run(menu);
        builtAt = now();
        return m;
    }
    qb::Button* soundButton() { return dynamic_cast<qb::Button*>(find("Button_sound")); }
    // Hands out the bare pointer from the stage's frame cache. Tests compare it with shownFrame()
    // by identity, which works because the button takes its pictures from the same cache.
    qb::SpriteFrame* frame(const char* name) { return hs.stage().frames().frame(name).get(); }
    // Counts the sound that key presses make. The sound button plays sounds/btn.mp3 instead, so
    // taps on it do not enter this count.
    int clicks() { return hs.audio().count(Kind::EffectPlay, "sounds/btnclick.ogg"); }
    double builtAt = 0;
};

// With nothing stored, the menu writes its own defaults: "1" for the sound and a true marker under
// _IS_LOCKED_MAINMENU. The cases below that start from a saved sound set this marker themselves,
// so that their value is used and not the default.
TEST_F(MenuTest, AFreshStoreTurnsSoundOnAndPlaysTheMenuMusic) {
    MainMenu* menu = open();
    EXPECT_EQ(store().getString("Sound"), "1");
    EXPECT_TRUE(store().getBool("_IS_LOCKED_MAINMENU"));
    EXPECT_TRUE(menu->menuSoundOn);
    EXPECT_TRUE(Global::getGlobalInstance()->soundOn);
    EXPECT_EQ(hs.audio().currentMusic(), "sounds/main.mp3");
    EXPECT_TRUE(hs.audio().musicLooping());
}

// One stored text and the sound state it has to lead to.
struct SavedSound {
    const char* saved;
    bool on;
};

class MenuSavedSoundTest : public MenuTest, public testing::WithParamInterface<SavedSound> {};

// One saved value has to decide four things together: the global flag, the music, both volumes and
// the button's picture. The rows fit a numeric reading in which anything but zero is on: "2"
// counts as on, while "off" has no digits and counts as off.
TEST_P(MenuSavedSoundTest, DecidesMusicVolumesAndPicture) {
    store().setBool("_IS_LOCKED_MAINMENU", true);
    store().setString("Sound", GetParam().saved);
    bool on = GetParam().on;
    open();
    EXPECT_EQ(Global::getGlobalInstance()->soundOn, on);
    // An empty name means that no music was started at all, which differs from music started at
    // volume 0.
    EXPECT_EQ(hs.audio().currentMusic(), on ? "sounds/main.mp3" : "");
    EXPECT_EQ(hs.audio().musicVolume(), on ? 1.0f : 0.0f);
    EXPECT_EQ(hs.audio().effectsVolume(), on ? 1.0f : 0.0f);
    EXPECT_EQ(soundButton()->shownFrame(), frame(on ? "sound.png" : "sound1.png"));
}

INSTANTIATE_TEST_SUITE_P(Values, MenuSavedSoundTest,
                         testing::Values(SavedSound{"1", true}, SavedSound{"0", false},
                                         SavedSound{"off", false}, SavedSound{"2", true}));

TEST_F(MenuTest, SoundButtonSwitchesThroughTheVolumesAndSavesAtOnce) {
    open();
    // Taken after open(), because building the menu may flush too. Only the difference made by the
    // tap is of interest.
    int flushes = store().flushCount();
    tapNode("Button_sound");
    EXPECT_EQ(store().getString("Sound"), "0");
    // Exactly one flush for one tap: the choice is on its way to storage before the player can
    // leave, and it is not written twice.
    EXPECT_EQ(store().flushCount(), flushes + 1);
    EXPECT_FALSE(Global::getGlobalInstance()->soundOn);
    EXPECT_EQ(hs.audio().musicVolume(), 0.0f);
    EXPECT_EQ(hs.audio().effectsVolume(), 0.0f);
    // Silenced, not stopped.
    EXPECT_EQ(hs.audio().currentMusic(), "sounds/main.mp3");
    EXPECT_EQ(soundButton()->shownFrame(), frame("sound1.png"));

    tapNode("Button_sound");
    EXPECT_EQ(store().getString("Sound"), "1");
    EXPECT_TRUE(Global::getGlobalInstance()->soundOn);
    EXPECT_EQ(hs.audio().musicVolume(), 1.0f);
    EXPECT_EQ(hs.audio().effectsVolume(), 1.0f);
    // The click plays either way: with sound off the volume silences it.
    EXPECT_EQ(hs.audio().count(Kind::EffectPlay, "sounds/btn.mp3"), 2);
}

// Started with sound off, the button gives the volumes back at once but starts no music: the
// menu stays quiet until the level map starts its own.
TEST_F(MenuTest, SoundTurnedOnAfterAQuietStartWaitsForTheMapsMusic) {
    store().setBool("_IS_LOCKED_MAINMENU", true);
    store().setString("Sound", "0");
    MainMenu* menu = open();
    ASSERT_FALSE(hs.audio().isMusicPlaying());
    tapNode("Button_sound");
    EXPECT_TRUE(menu->menuSoundOn);
    EXPECT_TRUE(Global::getGlobalInstance()->soundOn);
    EXPECT_EQ(store().getString("Sound"), "1");
    EXPECT_EQ(hs.audio().musicVolume(), 1.0f);
    EXPECT_EQ(hs.audio().effectsVolume(), 1.0f);
    EXPECT_EQ(soundButton()->shownFrame(), frame("sound.png"));
    // Gives a delayed start three seconds to show itself; a check right after the tap would miss
    // it.
    hs.seconds(3);
    EXPECT_FALSE(hs.audio().isMusicPlaying()) << "switching sound on starts no music";

    tapNode("Button_play");
    waitFade();
    ASSERT_EQ(runningName(), "LevelWorld");
    EXPECT_TRUE(hs.audio().isMusicPlaying());
    EXPECT_EQ(hs.audio().currentMusic(), "sounds/main.mp3");
    EXPECT_TRUE(hs.audio().musicLooping());
}

// The second menu finds "0" in the store next to the marker the first one wrote, so it has to keep
// the choice and not fall back to the default "1".
TEST_F(MenuTest, SoundOffPersistsIntoTheNextMenu) {
    open();
    tapNode("Button_sound");
    hs.run(MainMenu::create());
    EXPECT_FALSE(Global::getGlobalInstance()->soundOn);
    EXPECT_EQ(hs.audio().musicVolume(), 0.0f);
}

TEST_F(MenuTest, MainMenuMessageAfterOnePointTwoSeconds) {
    open();
    hs.seconds(1.1);
    EXPECT_EQ(hs.bridge().count("mainMenu"), 0);
    hs.seconds(0.2);
    const qb::BridgeMessage* m = hs.bridge().last("mainMenu");
    ASSERT_NE(m, nullptr);
    // The message can only go out on a frame, so it may be up to one frame of 1/60 s away from 1.2
    // s. The extra 1e-6 absorbs rounding in the summed frame times.
    EXPECT_NEAR(m->time - builtAt, 1.2, 1.0 / 60 + 1e-6);
    EXPECT_EQ(m->value.toJson(), R"({"test_message":"Hello from your game!"})");
}

TEST_F(MenuTest, LogoDropsInThenFloatsAroundItsRestingPlace) {
    open();
    qb::Node* logo = find("Image_logo");
    float h = logo->contentSize().height;
    // The resting height hangs from the top edge by 0.7 of the logo's own height. In a window 640
    // high, a logo 100 high would rest at 640 - 70 = 570.
    float rest = hs.win().height - 0.7f * h;
    hs.ticks(35);  // with the tick it arrived in: 0.6 s of the entrance
    EXPECT_NEAR(logo->positionY(), rest, 0.001);
    float lo = rest, hi = rest;
    // Samples two seconds frame by frame to find the highest and lowest point of the float. A
    // frame may fall just beside a turning point, hence the tolerance of 0.05 around the 1.5 units
    // each way.
    for (int i = 0; i < 120; ++i) {
        hs.ticks(1);
        lo = std::min(lo, logo->positionY());
        hi = std::max(hi, logo->positionY());
    }
    EXPECT_NEAR(hi, rest + 1.5f, 0.05);
    EXPECT_NEAR(lo, rest - 1.5f, 0.05);
    EXPECT_FLOAT_EQ(logo->positionX(), hs.win().width / 2);
}

TEST_F(MenuTest, PlayFadesToTheLevelMap) {
    open();
    tapNode("Button_play");
    waitFade();
    EXPECT_EQ(runningName(), "LevelWorld");
    // The count of one shows that the map replaced the menu; a pushed map would leave two scenes.
    EXPECT_EQ(hs.stage().sceneCount(), 1);
}

TEST_F(MenuTest, BackKeyOpensTheDialogOnceAndEveryKeyClicks) {
    open();
    // Enter makes the click but opens nothing, so the sound belongs to any key press and the
    // dialog to the back key alone.
    hs.key(qb::KeyCode::Enter);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(runningName(), "MainMenu");

    hs.key(qb::KeyCode::Back);
    hs.ticks(1);  // the push takes effect at the next tick
    EXPECT_EQ(clicks(), 2);
    EXPECT_TRUE(Global::getGlobalInstance()->exitDialogOpen);
    EXPECT_EQ(runningName(), "ExitLayer");
    EXPECT_EQ(hs.stage().sceneCount(), 2);
}

TEST_F(MenuTest, BackKeyWithTheDialogAlreadyOpenOnlyClicks) {
    MainMenu* menu = open();
    // Set by hand, with no dialog on the stage, to show that the menu goes by this flag and not by
    // the scenes it sees.
    Global::getGlobalInstance()->exitDialogOpen = true;
    hs.key(qb::KeyCode::Back);
    hs.ticks(1);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(running(), menu);
    EXPECT_EQ(hs.stage().sceneCount(), 1);
    EXPECT_EQ(hs.bridge().count("exit"), 0);
}

// The loading scene's, the menu's and the map's backgrounds: on a window wider than the picture
// it is widened on both axes to the window's width, so no edge shows; on a narrower one it is
// left as it is. Either way it is centred and covers the whole window.
class FrontBackgroundTest : public game::test::FrameFixture {};

TEST_F(FrontBackgroundTest, WidenedToAnUltraWideWindowAndNeverShrunk) {
    struct Screen {
        const char* what;
        const char* picture;
        // A plain function pointer, so the lambdas in the table must capture nothing. Each wraps
        // its screen in a pointer to the common scene type.
        qb::RefPtr<qb::Scene> (*make)();
        bool grey;
    };
    const Screen screens[] = {
        {"loading", "loading/loadingBG.jpg",
         [] { return qb::RefPtr<qb::Scene>(game::loadingScene::create()); }, false},
        {"menu", "bg/bg.jpg", [] { return qb::RefPtr<qb::Scene>(MainMenu::create()); }, false},
        {"map", "bg/bg.jpg", [] { return qb::RefPtr<qb::Scene>(game::LevelWorld::create()); },
         true},
    };
    struct Window {
        qb::Size pixels;
        bool widened;
    };
    // The two middle rows enclose the switch: 2560 / 1080 is about 2.370 and gets widened, 1680 /
    // 720 is about 2.333 and does not.
    const Window windows[] = {
        {{5120, 1440}, true},  // 32:9
        {{2560, 1080}, true},  // 64:27, just wider than the picture
        {{1680, 720}, false},  // 21:9
        {{1024, 768}, false},  // 4:3
    };
    for (const Screen& screen : screens) {
        for (const Window& window : windows) {
            SCOPED_TRACE(std::string(screen.what) + " at " +
                         std::to_string(static_cast<int>(window.pixels.width)) + "x" +
                         std::to_string(static_cast<int>(window.pixels.height)));
            // The stage must be replaced before the screen is made, since the window's size goes
            // into the layout.
            fresh();
            qb::HeadlessOptions options;
            options.framePixels = window.pixels;
            useStage(std::move(options));
            qb::Scene* scene = hs().run(screen.make());
            // The cached texture identifies the background: among the scene's direct children, the
            // sprite that draws from this very texture is taken.
            qb::Texture* texture = stage().textures().get(screen.picture).get();
            qb::Sprite* bg = nullptr;
            for (auto& child : scene->children()) {
                auto* sprite = dynamic_cast<qb::Sprite*>(child.get());
                if (sprite && sprite->spriteFrame() &&
                    sprite->spriteFrame()->texture() == texture) {
                    bg = sprite;
                }
            }
            ASSERT_NE(bg, nullptr) << "no background " << screen.picture;
            qb::Size win = hs().win();
            float w = bg->contentSize().width;
            // Checks the table against the real picture first. If the picture's size changes, the
            // test stops here and does not compare against a wrong factor.
            ASSERT_EQ(w < win.width, window.widened) << "picture " << w << " wide";
            // One factor serves both axes. A picture 1200 wide in a window 1500 wide would get
            // 1500 / 1200 = 1.25, in height as well.
            float factor = window.widened ? win.width / w : 1.0f;
            EXPECT_FLOAT_EQ(bg->scaleX(), factor);
            EXPECT_FLOAT_EQ(bg->scaleY(), factor);
            EXPECT_EQ(bg->position(), qb::Vec2(win.width / 2, win.height / 2));
            qb::Rect box = bg->worldBox();
            EXPECT_LE(box.minX(), 0.01f);
            EXPECT_GE(box.maxX(), win.width - 0.01f);
            EXPECT_LE(box.minY(), 0.01f);
            EXPECT_GE(box.maxY(), win.height - 0.01f);
            EXPECT_EQ(bg->color(), screen.grey ? qb::Color3::grey() : qb::Color3::white());
        }
    }
}

}  // namespace
