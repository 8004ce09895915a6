/*
 * Plays interface sounds through the stage's audio; effect, and buttonClick through it, stay
 * silent while the global soundOn flag is off, the other two do not look at it.
 */
#include "game/common/UiSounds.h"

#include "engine/audio/Audio.h"
#include "engine/scene/Stage.h"
#include "game/common/Global.h"

namespace game {

void UiSounds::effect(const std::string& path) {
    if (Global::getGlobalInstance()->soundOn) {
        qb::Stage::get().audio().playEffect(path);
    }
}

void UiSounds::buttonClick() {
    effect(kButton);
}

void UiSounds::buttonClickUnchecked() {
    qb::Stage::get().audio().playEffect(kButton);
}

void UiSounds::keyClick() {
    qb::Stage::get().audio().playEffect(kKeyClick);
}

}  // namespace game
