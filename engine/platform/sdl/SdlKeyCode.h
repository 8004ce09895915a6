#pragma once

#include <cstdint>

#include "engine/input/EventDispatcher.h"

namespace qb {

// The game's key for an SDL key code (SDL_Keycode): Escape, Backspace and the Android back
// button are all the back key; keys the game does not use are Unknown.
KeyCode keyCodeOf(int32_t sdlKey);

}  // namespace qb
