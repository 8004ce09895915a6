#pragma once

#include "engine/platform/Host.h"

namespace qb {

// The game's side of the host: the host calls these on its main thread. The host is attached
// before launch, so every callback may use host(); it is not detached, so host() is not for use
// once the host is gone.
class Application {
public:
    Application() = default;
    virtual ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The stage exists and is empty; run the first scene here. False stops the host.
    virtual bool applicationDidFinishLaunching() = 0;
    // The game usually stops the animation here and starts it again in the next.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    Host& host() const { return *host_; }
    bool hasHost() const { return host_ != nullptr; }
    // Called by the host that runs the application.
    void attachHost(Host* host) { host_ = host; }

private:
    Host* host_ = nullptr;
};

}  // namespace qb
