#pragma once

namespace qb {

class Stage;

// What an application may ask of the host that runs it: the stage, and control of the frame
// loop ("animation"). The desktop window and the headless host both implement it.
class Host {
public:
    virtual ~Host() = default;

    virtual Stage& stage() = 0;

    // While the animation is stopped no tick runs: timers, actions, input and drawing stand
    // still, and resume where they stopped when it starts again.
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual bool isAnimating() const = 0;

    // Ends the main loop at the start of the next tick.
    virtual void end() = 0;
};

}  // namespace qb
