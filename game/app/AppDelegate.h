#pragma once

#include "engine/platform/Application.h"

namespace game {

// The one application object: runs the loading scene at launch and stops the frame loop while
// the game is in the background.
class AppDelegate : public qb::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace game
