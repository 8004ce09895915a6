#pragma once

namespace game {

// What the result overlay shows: the outcome a level hands off, or the pause.
inline constexpr int kSuccess = 1;
inline constexpr int kFailure = 2;
inline constexpr int kPause = 3;

}  // namespace game
