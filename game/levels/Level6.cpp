#include "game/levels/Level6.h"

#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/scene/Stage.h"
#include "game/common/Global.h"
#include "game/common/UiSounds.h"
#include "game/kit/Boxes.h"
#include "game/kit/WidgetFinder.h"

namespace game {

namespace {
const std::string kHitSound = "sounds/beida.mp3";
constexpr int kSleeperFrames = 4;
constexpr int kSymbolFrames = 6;
}  // namespace

qb::Rect Level6::newspaperStrip() const {
    qb::Vec2 at = kit::centreOf(kit::boxOf(*reader));
    float h = reader->contentSize().height;
    return {at.x - 5, at.y - 0.5f * h + 15, 5, 0.5f * h - 15};
}

qb::Rect Level6::sleeperArea() const {
    qb::Vec2 at = kit::centreOf(kit::boxOf(*sleeper));
    qb::Size s = sleeper->contentSize();
    return {at.x - 0.5f * s.width + 20, at.y + 20, 0.5f * s.width, s.height - 20};
}

bool Level6::buildLevel() {
    kit::WidgetFinder find(*levelRoot, params().layout);
    reader = find.as<qb::ImageView>("Image_kanbaozhi");
    sleeper = find.as<qb::ImageView>("Image_shuijiao");
    symbol = find.as<qb::ImageView>("Image_fuhao");
    scissors = find.as<qb::ImageView>("Image_jiandao");
    stone = find.as<qb::ImageView>("Image_stone");
    if (!find.complete()) {
        return false;
    }
    sleeperFrames = kit::frameList(className(), "ren2shuijiao%d.png", kSleeperFrames);
    symbolFrames = kit::frameList(className(), "shuijiao%d.png", kSymbolFrames);
    cutPaper = kit::frameList(className(), "ren1baozhi2.png", 1);
    wokenFrame = kit::frameList(className(), "ren2xing.png", 1);
    if (sleeperFrames.empty() || symbolFrames.empty() || cutPaper.empty() || wokenFrame.empty()) {
        return false;
    }

    // Everyone stands from the left by the reader's width; only the scissors keep to the right
    // edge, so a wider window lays them further from the paper.
    qb::Size win = qb::Stage::get().winSize();
    float rw = reader->contentSize().width;
    qb::Size s = sleeper->contentSize();
    reader->setPosition(1.5f * rw, 0.5f * reader->contentSize().height + 30);
    sleeper->setPosition(1.8f * rw + s.width, 0.5f * s.height + 50);
    symbol->setPositionX(1.8f * rw + s.width);
    scissors->setPosition(win.width - scissors->contentSize().width,
                          scissors->contentSize().height);
    stone->setPosition(2.1f * rw, 1.2f * stone->contentSize().height);

    // A hold whose finger was lifted behind the hint box ends when the box goes.
    fingers.watch(*this);
    schedule("fuhao", kFrameInterval, [this](float dt) { fuhao(dt); });
    return true;
}

void Level6::fuhao(float) {
    sleeperFrame = kit::nextFrame(sleeperFrame, kSleeperFrames);
    if (!awake) {
        symbolFrame = kit::nextFrame(symbolFrame, kSymbolFrames);
    }
    sleeper->setSpriteFrame(sleeperFrames[sleeperFrame - 1]);
    if (!awake) {
        symbol->setSpriteFrame(symbolFrames[symbolFrame - 1]);
    }
}

bool Level6::touchDown(const qb::Touch& touch) {
    touchStart = touch.location;
    scissorsHome = scissors->position();
    stoneHome = stone->position();
    if (kit::inside(kit::boxOf(*scissors), touchStart)) {
        dragTarget = kScissors;
    } else if (kit::inside(kit::boxOf(*stone), touchStart)) {
        dragTarget = kStone;
    } else if (kit::inside(kit::boxOf(*symbol), touchStart)) {
        dragTarget = kSymbol;
        // A second finger on the bubble leaves the hold with the first.
        if (!holdingSymbol) {
            holdSymbol(touch.id);
        }
    }
    // A touch on nothing goes on with whatever was touched last, from where it lies now.
    return true;
}

void Level6::touchMove(const qb::Touch& touch) {
    qb::Vec2 by = touch.location - touchStart;
    switch (dragTarget) {
        case kScissors:
            scissors->setPosition(scissorsHome + by);
            if (kit::meets(kit::boxOf(*scissors), newspaperStrip())) {
                reader->setSpriteFrame(cutPaper.front());
            }
            break;
        case kStone:
            stone->setPosition(stoneHome + by);
            if (!awake && kit::meets(kit::boxOf(*stone), sleeperArea())) {
                wake();
            }
            break;
        case kSymbol:
            // A hold is its own finger's: another finger moving about neither ends it nor
            // starts a second one.
            if (holdingSymbol && touch.id != holdingFinger) {
                break;
            }
            if (!kit::inside(kit::boxOf(*symbol), touch.location)) {
                letGoOfSymbol();
            } else if (!holdingSymbol) {
                holdSymbol(touch.id);
            }
            break;
        default:
            break;
    }
}

void Level6::touchUp(const qb::Touch& touch) {
    if (holdingSymbol && touch.id == holdingFinger) {
        letGoOfSymbol();
    }
}

void Level6::holdSymbol(int finger) {
    holdingSymbol = true;
    holdingFinger = finger;
    succeedIn(kHoldSeconds);
}

void Level6::letGoOfSymbol() {
    holdingSymbol = false;
    cancelSuccess();
}

void Level6::wake() {
    // Only the level's own timers stop; the "level" message still goes out when it is due.
    unschedule("fuhao");
    letGoOfSymbol();
    symbol->setVisible(false);
    sleeper->setSpriteFrame(wokenFrame.front());
    awake = true;
    failIn(kWokenSeconds);
    if (Global::getGlobalInstance()->soundOn) {
        qb::Stage::get().audio().stopMusic();
        UiSounds::effect(kHitSound);
    }
}

void Level6::onHintClosed() {
    if (!holdingSymbol) {
        return;
    }
    std::optional<qb::Vec2> finger = fingers.where(holdingFinger);
    if (!finger || !kit::inside(kit::boxOf(*symbol), *finger)) {
        letGoOfSymbol();
    }
}

}  // namespace game
