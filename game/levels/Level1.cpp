/*
 * Runs a 3 by 3 swapping puzzle whose result is then played out as a walk across a bridge. Two
 * parallel grids hold the state, one of sprites and one of kind numbers; a pair of taps animates a
 * swap, levelCallback books it in both grids, and the check on each update removes lines of three.
 * Go ends that phase: it stops the check, starts the walk timer and, unless the grid passes, a
 * timer for the collapse. From then on renMove hands off success at the left edge, while
 * renDiaoLuoSchedule stops the walk and hands off failure.
 */
#include "game/levels/Level1.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Menu.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"
#include "game/common/UiSounds.h"
#include "game/kit/Frames.h"

namespace game {

namespace {

constexpr const char* kForeground = "level/1/bg1_closeScene.png";
constexpr const char* kBridge = "level/1/qiao1.png";
const std::string kFallSound = "sounds/falldownscreem.mp3";
constexpr int kGoMenuTag = 200;
// Tag of the breathing loop, so Go can end it without touching a running swap.
constexpr int kBreathTag = 1;
// callbackTo's code when a swap has ended.
constexpr int kSwapDone = 0;

constexpr float kSwapSeconds = 0.3f;
constexpr float kWalkInterval = 0.02f;
// Moved per timer tick whatever time has passed, so 1.5 every 0.02 seconds makes about 75 units a
// second when the ticks come on time.
constexpr float kWalkStep = 1.5f;
constexpr float kCollapseDelay = 7.0f;
// Equals the length of the collapse animation, eight frames of 0.1 seconds, so the persons drop as
// its last picture ends. A change to kCollapse or its pace needs a change here too.
constexpr float kFallDelay = 0.8f;
constexpr float kFallSeconds = 0.3f;
constexpr float kFallDepth = 300;

// Kind per slot, [column][row], row 0 at the top.
constexpr int kStartGrid[3][3] = {{1, 3, 3}, {3, 1, 2}, {1, 1, 3}};

struct KindFrames {
    const char* breath;  // printf pattern of the breathing frames 1 and 2
    const char* walk;    // and of the walk frames 1..walkFrames
    int walkFrames;
};
// Indexed by kind minus 1, since kind 0 means an empty slot. A fourth kind also needs
// breathFrames_ and walkFrames_ to grow, because loadKindFrames fills one entry of each per row.
constexpr KindFrames kKinds[] = {
    {"renhuxi%d.png", "renwalk%d.png", 4},
    {"ren1huxi%d.png", "ren1walk%d.png", 5},
    {"ren2huxi%d.png", "ren2walk%d.png", 5},
};

// The bridge's collapse: frames cut from the top-left of these pictures, 800 wide.
struct BridgeFrame {
    int image;
    float height;
};
constexpr BridgeFrame kCollapse[] = {{1, 320}, {2, 320}, {1, 320}, {2, 320},
                                     {1, 320}, {6, 270}, {7, 287}, {8, 270}};

}  // namespace

bool Level1::buildLevel() {
    qb::Stage& stage = qb::Stage::get();
    // The sheet is added first because loadKindFrames looks up its frames by name. Both must
    // succeed before initLevelScene runs, as it takes the front of the breathing lists, which must
    // not be empty.
    if (!stage.frames().addSheet(kSheet) || !loadKindFrames()) {
        return false;
    }
    qb::Size win = stage.winSize();
    addForeground(kForeground, 1);

    bridgeSprite = qb::Sprite::create(kBridge);
    bridgeSprite->setName("bridge");
    bridgeSprite->setPosition(win.width * 0.5f, bridgeSprite->contentSize().height * 0.45f);
    bridgeSprite->setScale(backgroundScale());
    addChild(bridgeSprite, 0);

    goButton = qb::MenuItem::createWithFrameNames("continue.png", "",
                                                  [this](qb::MenuItem* item) { goGame(item); });
    goButton->setName("Button_go");
    goButton->setPosition(win.width * 0.5f, win.height * 0.5f);
    goButton->setScaleX(-1);
    auto menu = qb::Menu::create({goButton});
    menu->setPosition(0, 0);
    addChild(menu, 3, kGoMenuTag);

    initLevelScene();
    scheduleUpdate();
    return true;
}

bool Level1::loadKindFrames() {
    for (std::size_t k = 0; k < std::size(kKinds); ++k) {
        breathFrames_[k] = kit::frameList("Level1", kKinds[k].breath, 2);
        walkFrames_[k] = kit::frameList("Level1", kKinds[k].walk, kKinds[k].walkFrames);
        // frameList gives an empty list when even one frame is missing, so this test catches
        // partial sets as well.
        if (breathFrames_[k].empty() || walkFrames_[k].empty()) {
            return false;
        }
    }
    return true;
}

void Level1::initLevelScene() {
    qb::Size win = qb::Stage::get().winSize();
    for (int col = 0; col < kSize; ++col) {
        for (int row = 0; row < kSize; ++row) {
            // The opening grid has no full line: its rows read 1 3 1, 3 1 1 and 3 2 3, so nothing
            // vanishes before the first swap.
            int kind = kStartGrid[col][row];
            personKinds[col][row] = kind;
            persons[col][row] = qb::Sprite::createWithFrame(breathFrames_[kind - 1].front());
        }
    }
    // Every slot is laid out on the cell of the first person, whatever the others measure.
    qb::Size cell = persons[0][0]->contentSize();
    for (int col = 0; col < kSize; ++col) {
        for (int row = 0; row < kSize; ++row) {
            qb::Sprite* person = persons[col][row].get();
            person->setAnchor({0, 0});
            // Packs the columns against the right edge and leaves one cell free below the bottom
            // row. With a window 800 wide and a cell of 80 by 100, column 0 row 0 stands at 560,
            // 300 and column 2 row 2 at 720, 100.
            person->setPosition(win.width - (kSize - col) * cell.width,
                                (kSize - row) * cell.height);
            namePerson(col, row);
            addChild(persons[col][row], 0);

            // Gives 0.0 to 9.9 seconds in tenths; a draw ending in 37 gives 3.7. The pause is
            // inside the repeated sequence, so it comes before every breath and keeps the persons
            // out of step.
            float pause = static_cast<float>(breathRandom() % 100) / 10.0f;
            auto loop = qb::RepeatForever::create(qb::Sequence::create(
                qb::DelayTime::create(pause),
                qb::Animate::create(breathFrames_[personKinds[col][row] - 1], 0.2f, true)));
            loop->setTag(kBreathTag);
            person->runAction(loop);
        }
    }
}

void Level1::namePerson(int column, int row) {
    if (persons[column][row]) {
        persons[column][row]->setName("person_" + std::to_string(column) + "_" +
                                      std::to_string(row));
    }
}

bool Level1::touchDown(const qb::Touch& touch) {
    // A touch during a swap hits nobody.
    if (started || swapping) {
        return false;
    }
    qb::Vec2 at = toNodeSpace(touch.location);
    for (int col = 0; col < kSize; ++col) {
        for (int row = 0; row < kSize; ++row) {
            qb::Sprite* person = persons[col][row].get();
            // Position and size make the picture's box only because the anchor is the lower-left
            // corner. Emptied slots are skipped, so a person cannot be swapped into a gap.
            if (!person || !qb::Rect(person->position(), person->contentSize()).contains(at)) {
                continue;
            }
            if (!hasSelection) {
                hasSelection = true;
                selectedColumn = col;
                selectedRow = row;
            } else if (std::abs(row - selectedRow) == 1 || std::abs(col - selectedColumn) == 1) {
                changeRen(col, row, selectedColumn, selectedRow);
                // Only the flag is cleared. The selected column and row must stay until
                // levelCallback has used them, and touches are refused meanwhile, so nothing
                // overwrites them.
                hasSelection = false;
            } else {
                selectedColumn = col;
                selectedRow = row;
            }
            return false;
        }
    }
    return false;
}

void Level1::changeRen(int column, int row, int otherColumn, int otherRow) {
    swapTarget = {column, row};
    qb::Sprite* tapped = persons[column][row].get();
    qb::Sprite* selected = persons[otherColumn][otherRow].get();
    qb::Vec2 tappedAt = tapped->position();
    // Only the tapped person carries the call-back, so the grids are exchanged once. Both moves
    // take the same time, and until they end the grids still describe the old places.
    tapped->runAction(qb::Sequence::create(qb::MoveTo::create(kSwapSeconds, selected->position()),
                                           callBack(kSwapDone)));
    selected->runAction(qb::MoveTo::create(kSwapSeconds, tappedAt));
    swapping = true;
}

void Level1::levelCallback(qb::Node*, int) {
    auto [col, row] = swapTarget;
    // Sprites and kinds must change places together, since removal and the walk frames look up a
    // sprite's kind by its slot. The next check then sees any line the swap has made.
    std::swap(persons[col][row], persons[selectedColumn][selectedRow]);
    std::swap(personKinds[col][row], personKinds[selectedColumn][selectedRow]);
    namePerson(col, row);
    namePerson(selectedColumn, selectedRow);
    selectedColumn = -1;
    selectedRow = -1;
    swapping = false;
}

void Level1::update(float) {
    check();
}

// Works on the kinds alone and changes them in place. The returned mask is how check learns which
// sprites to take away, as their kinds are already 0 by then.
Level1::Grid<bool> Level1::clearLines(Grid<int>& kinds) {
    Grid<bool> cleared{};
    auto clearIfFull = [&](int c0, int r0, int dc, int dr) {
        int kind = kinds[c0][r0];
        // Without the test for 0, three empty slots would count as a line. The start slot and step
        // describe the line: 2, 0, 0, 1 reads column 2 downwards, and 0, 2, 1, 0 reads row 2 to
        // the right.
        if (kind == 0 || kinds[c0 + dc][r0 + dr] != kind ||
            kinds[c0 + 2 * dc][r0 + 2 * dr] != kind) {
            return;
        }
        for (int i = 0; i < kSize; ++i) {
            kinds[c0 + i * dc][r0 + i * dr] = 0;
            cleared[c0 + i * dc][r0 + i * dr] = true;
        }
    };
    for (int col = 0; col < kSize; ++col) {
        clearIfFull(col, 0, 0, 1);
    }
    for (int row = 0; row < kSize; ++row) {
        clearIfFull(0, row, 1, 0);
    }
    return cleared;
}

void Level1::check() {
    Grid<bool> cleared = clearLines(personKinds);
    for (int col = 0; col < kSize; ++col) {
        for (int row = 0; row < kSize; ++row) {
            if (cleared[col][row]) {
                removePerson(col, row);
            }
        }
    }
}

void Level1::removePerson(int column, int row) {
    if (persons[column][row]) {
        persons[column][row]->removeFromParent();
        persons[column][row] = nullptr;
    }
    personKinds[column][row] = 0;
}

void Level1::goGame(qb::MenuItem*) {
    // The hint box holds the level still, its own buttons included.
    if (started || panelOpen) {
        return;
    }
    started = true;
    // Ends the clearing of lines, so nobody vanishes once the walk has begun.
    unscheduleUpdate();
    goButton->setVisible(false);
    for (int col = 0; col < kSize; ++col) {
        for (int row = 0; row < kSize; ++row) {
            qb::Sprite* person = persons[col][row].get();
            if (!person) {
                continue;
            }
            // The breath would flash its frames over the stride; a swap under way moves on.
            person->stopActionByTag(kBreathTag);
            person->runAction(qb::RepeatForever::create(
                qb::Animate::create(walkFrames_[personKinds[col][row] - 1], 0.08f)));
        }
    }
    schedule("renMove", kWalkInterval, [this](float dt) { renMove(dt); });
    if (!isPass()) {
        scheduleOnce("qiaoSchedule", kCollapseDelay, [this](float dt) { qiaoSchedule(dt); });
    }
}

void Level1::renMove(float) {
    for (int col = 0; col < kSize; ++col) {
        for (int row = 0; row < kSize; ++row) {
            qb::Sprite* person = persons[col][row].get();
            if (!person) {
                continue;
            }
            person->setPositionX(person->positionX() - kWalkStep);
            if (person->positionX() <= 0) {
                // The first across ends the level; walkers level with it hand off nothing more.
                callbackToSucOrFail(this, kSuccess);
                return;
            }
        }
    }
}

// Passing needs the top and bottom rows empty and the middle row full. The start grid allows it:
// of four 1s, four 3s and one 2, clearing three 1s and three 3s leaves one of each kind.
bool Level1::isPass() const {
    for (int col = 0; col < kSize; ++col) {
        if (personKinds[col][0] != 0 || personKinds[col][1] == 0 || personKinds[col][2] != 0) {
            return false;
        }
    }
    return true;
}

void Level1::qiaoSchedule(float) {
    qb::TextureCache& textures = qb::Stage::get().textures();
    std::vector<qb::RefPtr<qb::SpriteFrame>> frames;
    for (const BridgeFrame& f : kCollapse) {
        std::string path = kit::frameName("level/1/qiao%d.png", f.image);
        // A picture that cannot be had is left out, which shortens the animation but does not move
        // the fall, since that runs on its own timer.
        if (auto texture = textures.get(path)) {
            frames.push_back(qb::SpriteFrame::create(texture, {0, 0, 800, f.height}, path));
        }
    }
    bridgeSprite->runAction(qb::Animate::create(frames, 0.1f));
    scheduleOnce("renDiaoLuoSchedule", kFallDelay, [this](float dt) { renDiaoLuoSchedule(dt); });
}

void Level1::renDiaoLuoSchedule(float) {
    // Must use the name goGame scheduled the walk under. If the walk went on, a person reaching
    // the left edge during the fall would hand off a success as well.
    unschedule("renMove");
    // There is always a first faller to carry the failure: the grid starts with a single person of
    // kind 2, who can never be part of a line of three.
    bool handOffQueued = false;
    for (int col = 0; col < kSize; ++col) {
        for (int row = 0; row < kSize; ++row) {
            qb::Sprite* person = persons[col][row].get();
            if (!person) {
                continue;
            }
            person->stopAllActions();
            auto fall = qb::EaseSineIn::create(qb::MoveBy::create(kFallSeconds, {0, -kFallDepth}));
            if (handOffQueued) {
                person->runAction(fall);
                continue;
            }
            // The first faller carries the failure, so the level hands it off once.
            handOffQueued = true;
            person->runAction(qb::Sequence::create(fall, handOffAction(kFailure)));
        }
    }
    UiSounds::effect(kFallSound);
}

}  // namespace game
