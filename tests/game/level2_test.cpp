/*
 * Plays Level 2 on a headless host by tapping widgets by name and advancing time, then reads the
 * result from the level, its widgets, the sounds played and the outcome. Most tests call a begin
 * step first, since the level pointer is null until then, and those that spell words must switch
 * the lamp on before the keypad opens. Two strands are covered: the word held in the letter slots,
 * which opens the door and hands the level off, and the walker, whose patrol is checked against
 * time and against touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/ImageView.h"
#include "game/frame/SucFaiPauLayer.h"
#include "game/levels/Level2.h"
#include "tests/support/LevelFixture.h"

namespace game::test {
namespace {

constexpr const char* kRight = "sounds/diandui.mp3";
constexpr const char* kWrong = "sounds/diancuole.mp3";
// A point of the door's wooden lower panel, in front of the hill of the garden beyond.
constexpr qb::Vec2 kBehindTheDoor{120, 144};

// Level 2 on the headless host with the real built layout and sheet.
class Level2Test : public LevelFixture {
protected:
    void begin() { level = start<Level2>(); }
    bool keyboardOpen() { return widget("Panel_keyboard").isVisible(); }
    qb::ImageView* slot(int n) { return &widget<qb::ImageView>("Image_" + std::to_string(n)); }
    // Lamp on, keyboard open.
    void openKeyboard() {
        tap("Button_deng1");
        tap("Button_openkey");
        // A fatal assertion leaves only this helper, so the calling test still runs on after a
        // failure here.
        ASSERT_TRUE(keyboardOpen());
    }
    // Each character a key: a letter, '<' delete, '!' yes.
    void type(const std::string& keys) {
        for (char k : keys) {
            tap(k == '<' ? "delete" : k == '!' ? "yes" : std::string(1, k));
            expectSlotsFromTheFirst();
        }
    }
    // The slots in use are 1..k.
    void expectSlotsFromTheFirst() {
        // Set at the first hidden slot, so a visible one after it fails: with 1 and 2 shown, 3
        // hidden and 4 shown, the check fails at 4.
        bool gap = false;
        for (int n = 1; n <= Level2::kSlots; ++n) {
            if (!slot(n)->isVisible()) {
                gap = true;
            } else {
                EXPECT_FALSE(gap) << "slot " << n << " in use after an empty one";
            }
        }
    }
    // Counts what is displayed, not what is remembered: a hidden slot still holds its letter in
    // its tag.
    int shown() {
        int k = 0;
        for (int n = 1; n <= Level2::kSlots; ++n) {
            k += slot(n)->isVisible() ? 1 : 0;
        }
        return k;
    }
    qb::Vec2 walkerAt() { return level->walkerSprite()->position(); }

    Level2* level = nullptr;
};

TEST_F(Level2Test, TheKeyboardOpensOnlyInTheLightAndTheDarkClosesIt) {
    struct Case {
        const char* what;
        std::vector<const char*> taps;
        bool lit, open;
    };
    // The last case lights the lamp, opens the keyboard, darkens the room, which closes it, and
    // lights the lamp again: lit is true but open stays false.
    const Case cases[] = {
        {"the keypad in the dark", {"Button_openkey"}, false, false},
        {"lamp on, keypad", {"Button_deng1", "Button_openkey"}, true, true},
        {"the other switch works as well", {"Button_deng2", "Button_openkey"}, true, true},
        {"the keypad again closes it",
         {"Button_deng1", "Button_openkey", "Button_openkey"},
         true,
         false},
        {"lamp off closes it", {"Button_deng1", "Button_openkey", "Button_deng2"}, false, false},
        {"lamp on again leaves it closed",
         {"Button_deng1", "Button_openkey", "Button_deng1", "Button_deng1"},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        EXPECT_FALSE(keyboardOpen());
        for (const char* name : c.taps) {
            tap(name);
        }
        EXPECT_EQ(level->lightOn, c.lit);
        EXPECT_EQ(frameOf("Image_dengguan"), c.lit ? "dengguangkai.png" : "dengguan.png");
        EXPECT_EQ(keyboardOpen(), c.open);
    }
}

TEST_F(Level2Test, TheWordCountsTheLettersTheSlotsRemember) {
    struct Case {
        const char* what;
        const char* keys;  // a letter, '<' delete, '!' yes
        bool opens;
    };
    // The word is read from all four slots, hidden or not. In "OPE<N!" the delete hides slot 3 and
    // N overwrites its E, so the slots start O P N and spell a wrong word. In "ABCN!OPE!" the
    // first yes hides the slots, O P E replace A B C, and the N left in slot 4 completes the word.
    const Case cases[] = {
        {"O P E N", "OPEN!", true},
        {"a fifth letter is ignored", "OPENX!", true},
        {"delete hides a slot but keeps its letter", "OPEN<!", true},
        {"all deleted, the letters still count", "OPEN<<<<!", true},
        {"the next letter goes into the slot just emptied", "OPE<N!", false},
        {"retyped after deleting", "OPEN<<EN!", true},
        {"a wrong word, then the first three", "ABCN!OPE!", true},
        {"the slots the layout gives spell nothing", "!", false},
        {"a wrong word", "DOOR!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        begin();
        openKeyboard();
        type(c.keys);
        EXPECT_EQ(shown(), 0) << "yes clears the display";
        EXPECT_EQ(level->hasHandedOff(), c.opens);
        EXPECT_EQ(widget("Image_door").isVisible(), !c.opens);
        // The hand-off is visible on the level at once, but the outcome is read only after a tick
        // has run.
        hs().ticks(1);
        EXPECT_EQ(outcome(), c.opens ? 1 : 0);
        // An exact count needs the tally to start anew for each case: later losing cases expect 0
        // after earlier ones have played the sound.
        EXPECT_EQ(effectsPlayed(kRight), c.opens ? 1 : 0);
        if (!c.opens) {
            EXPECT_GE(effectsPlayed(kWrong), 1);
        }
    }
}

TEST_F(Level2Test, LettersFillTheLowestEmptySlotAndShowTheirFrame) {
    begin();
    openKeyboard();
    type("OPENX");
    const char* frames[] = {"oo.png", "pp.png", "ee.png", "nn.png"};
    for (int n = 1; n <= Level2::kSlots; ++n) {
        EXPECT_EQ(slot(n)->pictureName(), frames[n - 1]) << n;
        EXPECT_EQ(slot(n)->tag(), Level2::kAnswer[n - 1]) << n;
    }
    // Hides slots 4 and 3, in that order, so Z lands in slot 3 while slot 4 stays hidden with its
    // N.
    type("<<");
    EXPECT_EQ(shown(), 2);
    type("Z");
    EXPECT_EQ(slot(3)->pictureName(), "zz.png");
    EXPECT_EQ(slot(4)->tag(), Level2::kAnswer[3]) << "a hidden slot keeps its letter";
}

TEST_F(Level2Test, WrongWordBuzzesAndTheSameWordBuzzesAgain) {
    begin();
    openKeyboard();
    type("DOOR!");
    EXPECT_EQ(effectsPlayed(kWrong), 1);
    // The display is empty by now, but the slots still remember D O O R, so yes alone judges the
    // same word again.
    type("!");
    EXPECT_EQ(effectsPlayed(kWrong), 2);
    EXPECT_FALSE(level->hasHandedOff());
    EXPECT_TRUE(keyboardOpen());
}

TEST_F(Level2Test, TheSnapshotShowsTheGardenWhereTheDoorWas) {
    qb::HeadlessOptions options;
    // The test reads pixels back, so it needs a renderer that really draws.
    options.renderer = qb::SdlRenderer::createSoftware(960, 540);
    ASSERT_TRUE(options.renderer);
    level = start<Level2>(std::move(options));
    openKeyboard();
    type("OPEN!");
    hs().ticks(1);
    auto* overlay = dynamic_cast<SucFaiPauLayer*>(top());
    ASSERT_NE(overlay, nullptr);
    // Only the frozen picture: the lower panel of the door, or the green hill behind it.
    overlay->overlayLayer->setVisible(false);
    // Draws a frame without the overlay layer, otherwise the pixels read below would still include
    // it.
    hs().ticks(1);
    qb::Renderer& r = stage().renderer();
    qb::Vec2 p = r.designToPixels().apply(kBehindTheDoor);
    qb::Color4 seen = r.readPixels().at(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_GT(seen.g, seen.r + 30) << "the door is still in the snapshot";
}

TEST_F(Level2Test, TheWalkerPatrolsAndTurnsAtBothEnds) {
    begin();
    qb::Sprite* walker = level->walkerSprite();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->name(), "walker");
    EXPECT_EQ(walker->tag(), Level2::kWalkerTag);
    EXPECT_EQ(walker->localZOrder(), 3);
    qb::Size size = walker->contentSize();
    qb::Vec2 home{hs().win().width - 1.5f * size.width, 0.8f * size.height};
    // One tick ran already; the legs end at 1.8 s and 4.6 s.
    struct Step {
        double until;
        float dx;
        float scaleX;
    };
    // The left leg covers 150 in 1.8 s and the way back takes 2.8 s. At 1.7 s he is 150 * 1.7 /
    // 1.8 = 141.7 left of home; at 4.5 s, 0.1 s short of home, 150 * 0.1 / 2.8 = 5.4 remain. The
    // scale flips to -1 while he walks right. Times must ascend, as the loop advances by their
    // differences.
    const Step steps[] = {{1.7, -141.7f, 1},
                          {1.9, -150 + 150 * 0.1f / 2.8f, -1},
                          {4.5, -5.4f, -1},
                          {4.7, -150 * 0.1f / 1.8f, 1}};
    double now = stage().time();
    for (const Step& s : steps) {
        hs().seconds(s.until - now);
        now = s.until;
        SCOPED_TRACE("at " + std::to_string(now));
        EXPECT_NEAR(walkerAt().x, home.x + s.dx, 3);
        EXPECT_FLOAT_EQ(walkerAt().y, home.y);
        EXPECT_EQ(walker->scaleX(), s.scaleX);
    }
}

TEST_F(Level2Test, HoldingTheWalkerFreezesHimUntilThatFingerLifts) {
    begin();
    openKeyboard();
    qb::Sprite* walker = level->walkerSprite();
    hs().seconds(0.5);
    qb::Vec2 at = walkerAt();
    hs().press(at, 0);
    EXPECT_TRUE(level->holdingWalker);
    // Read after the press, so that a step taken while the touch is delivered does not count as
    // movement during the hold.
    qb::Vec2 held = walkerAt();
    const qb::SpriteFrame* frame = walker->spriteFrame();

    hs().seconds(1.0);
    EXPECT_EQ(walkerAt().x, held.x) << "his steps stand still";
    EXPECT_EQ(walker->spriteFrame(), frame) << "and so does his walk";

    // Keys work while he is held, and another finger lifting does not let him go.
    hs().tap(centre("A"), 1);
    hs().tap({hs().win().width * 0.5f, 20}, 2);
    EXPECT_TRUE(slot(1)->isVisible());
    EXPECT_EQ(slot(1)->tag(), Level2::kFirstLetterTag);
    hs().seconds(0.5);
    EXPECT_TRUE(level->holdingWalker);
    EXPECT_EQ(walkerAt().x, held.x);

    hs().release(at, 0);
    EXPECT_FALSE(level->holdingWalker);
    hs().seconds(0.3);
    // On the left leg he covers about 83 a second, so 0.3 s gives some 25, well over the 10 asked
    // for. The hold lasted 1.5 s without using up the leg, so he still heads left.
    EXPECT_LT(walkerAt().x, held.x - 10) << "he walks on from where he stopped";
    EXPECT_NE(walker->spriteFrame(), frame);
}

TEST_F(Level2Test, ATouchBesideTheWalkerLeavesHimWalking) {
    begin();
    qb::Vec2 at = walkerAt();
    qb::Size size = level->walkerSprite()->contentSize();
    // Half his height above his position plus 4 is just past his upper edge, a near miss.
    hs().press({at.x, at.y + size.height * 0.5f + 4}, 0);
    EXPECT_FALSE(level->holdingWalker);
    hs().seconds(0.5);
    EXPECT_LT(walkerAt().x, at.x - 10);
    hs().release({at.x, at.y + size.height}, 0);
}

}  // namespace
}  // namespace game::test
