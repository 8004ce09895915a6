#pragma once

#include <functional>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"

namespace game::automation {

// What the driver needs of the game: the application the host launches, the scene of level n,
// and a way to make the game-wide state what a fresh process has. Tests give their own.
struct GameHooks {
    std::function<std::unique_ptr<qb::Application>()> makeApp;
    // Null for a number with no level.
    std::function<qb::RefPtr<qb::Scene>(int level)> makeLevel;
    // Called before every boot and every direct launch of a level.
    std::function<void()> freshProcess;
    // Called once the store is ready, before a level is launched directly: sets up what the
    // screens before it would have (the sound setting, the current level).
    std::function<void(int level)> enterLevel;

    // The game's own: its application delegate and its level registry.
    static GameHooks game();
};

}  // namespace game::automation
