#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace game {

// The playable levels: 1..kLevelCount. The table of factories lives with the levels
// (game/levels/LevelRegistry.cpp); the screens that open a level need only this header.
inline constexpr int kLevelCount = 16;

using LevelFactory = qb::RefPtr<qb::Scene> (*)();

// The factory of level n (1..16), or null for a level not built yet and for any other n.
LevelFactory levelFactory(int n);

// A fresh scene of level n. Null when the level is not built yet or its factory fails (one log
// line says which); the caller then stays where it is.
qb::RefPtr<qb::Scene> createLevel(int n);

// Has the files that the builds of levels first..last read (the HUD's and the level's layouts,
// the sheets they list, a sheet a level loads itself) read and parsed ahead, off the thread
// that draws (qb::LayoutLoader::prepare): the map does it for the page it shows, so that the
// build at a slot's tap takes them ready. Replaces what an earlier call prepared.
void prepareLevels(int first, int last);

}  // namespace game
