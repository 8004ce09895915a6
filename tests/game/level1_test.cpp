#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "game/levels/Level1.h"
#include "tests/support/LevelFixture.h"

namespace {

using game::Level1;

struct Slot {
    int col, row;
};

std::string nameOf(Slot s) {
    return "person_" + std::to_string(s.col) + "_" + std::to_string(s.row);
}

class Level1Test : public game::test::LevelFixture {
protected:
    void begin(qb::Size pixels = {960, 540}) { level = start<Level1>(pixels); }
    qb::Size cell() const { return qb::Stage::get().frames().frame("renhuxi1.png")->size(); }
    // Taps the middle of a slot's box, whoever stands there.
    void tapSlot(Slot s) {
        float w = qb::Stage::get().winSize().width;
        qb::Size c = cell();
        tap({w - (3 - s.col) * c.width + c.width / 2, (3 - s.row) * c.height + c.height / 2});
    }
    void swapAndSettle(Slot a, Slot b) {
        tapSlot(a);
        tapSlot(b);
        seconds(0.4);
    }
    void tapGo() { tap("Button_go"); }
    // Column 1's top and middle trade: the top row turns blue and vanishes.
    void emptyTopRow() { swapAndSettle({1, 0}, {1, 1}); }
    void startASwap() {
        tapSlot({0, 0});
        tapSlot({1, 1});
    }

    struct Look {
        qb::Sprite* sprite;
        std::string name;
        qb::Vec2 at;
    };
    std::vector<Look> everyone() const {
        std::vector<Look> all;
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                if (qb::Sprite* s = level->personAt(c, r)) {
                    all.push_back({s, s->name(), s->position()});
                }
            }
        }
        return all;
    }

    Level1* level = nullptr;
};

// The first tap selects, the second swaps when the rows or the columns differ by exactly one.
TEST_F(Level1Test, SwapsPairsWhoseRowOrColumnDiffersByOne) {
    struct Case {
        const char* what;
        std::vector<Slot> taps;
        bool swaps;
        Slot a, b;  // the pair that trades places
    };
    const Case cases[] = {
        {"diagonal neighbours", {{0, 0}, {1, 1}}, true, {0, 0}, {1, 1}},
        {"two columns apart, rows one apart", {{0, 0}, {2, 1}}, true, {0, 0}, {2, 1}},
        {"two rows apart, columns one apart", {{0, 0}, {1, 2}}, true, {0, 0}, {1, 2}},
        {"side by side", {{1, 1}, {2, 1}}, true, {1, 1}, {2, 1}},
        {"the selected person again keeps the selection",
         {{0, 0}, {0, 0}, {1, 1}},
         true,
         {0, 0},
         {1, 1}},
        {"two away both ways moves the selection", {{0, 0}, {2, 2}, {1, 2}}, true, {2, 2}, {1, 2}},
        {"two away both ways", {{0, 0}, {2, 2}}, false, {}, {}},
        {"two away in one column", {{0, 0}, {0, 2}}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Sprite* first = c.swaps ? level->personAt(c.a.col, c.a.row) : nullptr;
        qb::Sprite* second = c.swaps ? level->personAt(c.b.col, c.b.row) : nullptr;
        std::vector<Look> before = everyone();
        for (Slot s : c.taps) {
            tapSlot(s);
        }
        seconds(0.4);
        ASSERT_EQ(everyone().size(), 9u) << "no line may form in these cases";
        for (const Look& was : before) {
            qb::Vec2 now = was.sprite->position();
            if (was.sprite == first || was.sprite == second) {
                Slot to = was.sprite == first ? c.b : c.a;
                qb::Sprite* partner = was.sprite == first ? second : first;
                EXPECT_EQ(was.sprite->name(), nameOf(to));
                EXPECT_EQ(level->personAt(to.col, to.row), was.sprite);
                for (const Look& other : before) {
                    if (other.sprite == partner) {
                        EXPECT_EQ(now.x, other.at.x) << was.name;
                        EXPECT_EQ(now.y, other.at.y) << was.name;
                    }
                }
            } else {
                EXPECT_EQ(was.sprite->name(), was.name);
                EXPECT_EQ(now.x, was.at.x) << was.name;
                EXPECT_EQ(now.y, was.at.y) << was.name;
            }
        }
    }
}

TEST_F(Level1Test, TapsOnEmptySlotsDuringASwapAndAfterGoDoNothing) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        // (2, 1) is level with (1, 0) and next to (2, 2): a pair that would trade if the first
        // tap counted.
        std::vector<Slot> taps;
    };
    const Case cases[] = {
        {"an empty slot", [this] { emptyTopRow(); }, {{1, 0}, {2, 1}}},
        {"during a swap", [this] { startASwap(); }, {{2, 1}, {2, 2}}},
        {"after Go", [this] { tapGo(); }, {{2, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        qb::Sprite* watched[] = {level->personAt(2, 1), level->personAt(2, 2)};
        float heights[] = {watched[0]->positionY(), watched[1]->positionY()};
        c.setUp();
        for (Slot s : c.taps) {
            tapSlot(s);
        }
        seconds(0.4);
        EXPECT_EQ(level->personAt(2, 1), watched[0]);
        EXPECT_EQ(level->personAt(2, 2), watched[1]);
        EXPECT_EQ(watched[0]->name(), "person_2_1");
        EXPECT_EQ(watched[1]->name(), "person_2_2");
        EXPECT_EQ(watched[0]->positionY(), heights[0]);
        EXPECT_EQ(watched[1]->positionY(), heights[1]);
    }
}

TEST_F(Level1Test, ColumnsGoFirstAndTakeTheSharedPersonWithThem) {
    struct Case {
        const char* what;
        Level1::Grid<int> kinds;  // [column][row]
        Level1::Grid<int> left;
    };
    const Case cases[] = {
        {"a column and a row through one person: the row no longer counts",
         {{{1, 3, 2}, {1, 1, 1}, {1, 3, 3}}},
         {{{1, 3, 2}, {0, 0, 0}, {1, 3, 3}}}},
        {"a row alone", {{{3, 1, 2}, {3, 1, 1}, {3, 2, 1}}}, {{{0, 1, 2}, {0, 1, 1}, {0, 2, 1}}}},
        {"empty slots make no line",
         {{{0, 1, 2}, {0, 3, 1}, {0, 2, 1}}},
         {{{0, 1, 2}, {0, 3, 1}, {0, 2, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level1::Grid<int> kinds = c.kinds;
        Level1::clearLines(kinds);
        EXPECT_EQ(kinds, c.left);
    }
}

// The solution's second swap is still running when Go comes: the grid is judged as it was (the
// bottom row full), the swap ends with a line of three that no check removes, and the bridge falls.
TEST_F(Level1Test, GoDuringASwapJudgesTheGridBeforeIt) {
    begin();
    swapAndSettle({1, 0}, {1, 1});
    tapSlot({1, 1});
    tapSlot({1, 2});
    ASSERT_TRUE(level->isSwapping());
    tapGo();
    ASSERT_TRUE(level->isStarted());
    double go = stage().time();
    seconds(0.4);
    EXPECT_FALSE(level->isSwapping());
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(level->personKind(col, 2), 3) << "column " << col;
        EXPECT_NE(level->personAt(col, 2), nullptr);
    }
    ASSERT_TRUE(until(9, [&] { return outcome() == 2; }));
    EXPECT_NEAR(stage().time() - go, 8.1, 0.05);
}

// The untouched grid against the width of the screen: the first walker needs (W - 3 pw) / 75 s.
// From 16:10 on the bridge gives way first; on 4:3 the three walkers of column 0 reach the edge
// together before the collapse, and the level hands off one success.
TEST_F(Level1Test, UntouchedGridFailsFromSixteenByTenAndWinsOnFourByThree) {
    struct Case {
        qb::Size pixels;
        int outcome;
    };
    const Case cases[] = {{{1024, 768}, 1}, {{1280, 800}, 2}, {{960, 540}, 2}, {{1260, 540}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.pixels.width)) + "x" +
                     std::to_string(static_cast<int>(c.pixels.height)));
        begin(c.pixels);
        float walk = (qb::Stage::get().winSize().width - 3 * cell().width) / 75;
        EXPECT_EQ(walk > 7.8f, c.outcome == 2) << "walk of " << walk << " s";
        tapGo();
        ASSERT_TRUE(until(9, [&] { return outcome() == c.outcome; }));
        seconds(1);
        EXPECT_EQ(qb::Stage::get().scenes().size(), 2u) << "one hand-off, one overlay";
    }
}

// After Go the hint box stops the level's timers (the walk, the pending collapse or fall) but not
// what already runs on its children: the strides, the bridge giving way, the fall and the
// failure handed off at its end.
TEST_F(Level1Test, TheHintBoxAfterGoStopsTheTimersButNotTheRunningAnimations) {
    struct Case {
        const char* what;
        bool middleRowLeft;
        double openAt;  // seconds after Go
        double openFor;
        bool strides, bridgeMoves, falls;  // seen while the box is open
        int outcome;
        bool delayed;  // the outcome comes as much later as the box stood open
    };
    const Case cases[] = {
        {"walking onto a bridge that will give way", false, 3, 2, true, false, false, 2, true},
        {"walking the middle row across", true, 3, 2, true, false, false, 1, true},
        {"while the bridge gives way", false, 7.2, 1.5, true, true, false, 2, true},
        {"while they fall", false, 7.9, 1, false, false, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin();
        if (c.middleRowLeft) {
            emptyTopRow();
            swapAndSettle({1, 1}, {1, 2});
        }
        tapGo();
        double go = stage().time();
        qb::Sprite& bridge = dynamic_cast<qb::Sprite&>(find("bridge"));
        seconds(c.openAt - (stage().time() - go));
        tap("Button_prompt");
        ASSERT_TRUE(level->panelOpen);
        double opened = stage().time();

        std::vector<Look> before = everyone();
        std::vector<qb::SpriteFrame*> frames;
        for (const Look& p : before) {
            frames.push_back(p.sprite->spriteFrame());
        }
        qb::SpriteFrame* bridgeFrame = bridge.spriteFrame();
        bool strode = false, bridgeMoved = false, fell = false, walked = false;
        for (int i = 0; i < static_cast<int>(c.openFor * 60) && outcome() == 0; ++i) {
            hs().ticks(1);
            for (std::size_t k = 0; k < before.size(); ++k) {
                qb::Sprite* p = before[k].sprite;
                strode = strode || p->spriteFrame() != frames[k];
                walked = walked || p->positionX() != before[k].at.x;
                fell = fell || p->positionY() < before[k].at.y - 1;
            }
            bridgeMoved = bridgeMoved || bridge.spriteFrame() != bridgeFrame;
        }
        EXPECT_FALSE(walked) << "the walk is a timer of the level";
        EXPECT_EQ(strode, c.strides);
        EXPECT_EQ(bridgeMoved, c.bridgeMoves);
        EXPECT_EQ(fell, c.falls);

        double stood = 0;
        if (outcome() == 0) {
            tap("Button_close");
            ASSERT_TRUE(until(1, [&] { return !level->panelOpen; }));
            stood = stage().time() - opened;
        }
        ASSERT_TRUE(until(12, [&] { return outcome() != 0; }));
        EXPECT_EQ(outcome(), c.outcome);
        double due = c.outcome == 1 ? (hs().win().width - 3 * cell().width) / 75 : 8.1;
        EXPECT_NEAR(stage().time() - go, due + (c.delayed ? stood : 0), 0.1);
    }
}

}  // namespace
