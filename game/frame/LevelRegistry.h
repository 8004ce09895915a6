#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace game {

using LevelFactory = qb::RefPtr<qb::Scene> (*)();

// The factory of level n (1..16), or null for a level not built yet and for any other n.
LevelFactory levelFactory(int n);

// A fresh scene of level n. Null when the level is not built yet or its factory fails (one log
// line says which); the caller then stays where it is.
qb::RefPtr<qb::Scene> createLevel(int n);

}  // namespace game
