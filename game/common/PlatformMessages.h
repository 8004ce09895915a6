#pragma once

#include "engine/core/Value.h"

namespace game {

// Every message the game sends to its host, with its exact name and value. Screens call these
// instead of naming messages themselves, so the host's contract is written down in one place.
class PlatformMessages {
public:
    // {"test_message": "Hello from your game!"}, made once for every message that carries it.
    static const qb::Value& standardMap();

    static void loading();
    static void loadingScene();
    static void mainMenu();
    static void selectLevel();
    static void level();
    static void pause();
    static void sucPauseFai();
    static void showLongTimeUnControlAd();
    static void ingame();
    static void exit();
    // The exit dialog's mode goes back to the host so it knows which dialog closed.
    static void exitNo(int mode);
    static void more();
};

}  // namespace game
