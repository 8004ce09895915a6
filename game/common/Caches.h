#pragma once

namespace game {

// The engine's texture and sprite-frame caches, as the screens leave them behind.
class Caches {
public:
    // Drops every cached texture and sprite frame. Done on the way into a level and from the
    // overlay back to the map, so the next screen loads only its own sheets.
    static void clear();
};

}  // namespace game
