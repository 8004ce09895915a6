/*
 * Translates SDL key codes into the game's keys through one stateless switch; WindowInput uses it
 * for both presses and releases, so the two halves of a keystroke always name the same game key.
 */
#include "engine/platform/sdl/SdlKeyCode.h"

#include <SDL_keycode.h>

namespace qb {

KeyCode keyCodeOf(int32_t sdlKey) {
    switch (sdlKey) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK:
            return KeyCode::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        default:
            return KeyCode::Unknown;
    }
}

}  // namespace qb
