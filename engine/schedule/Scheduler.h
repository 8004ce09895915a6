#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"

namespace qb {

// Per-frame updates and named timers, keyed by node. Timers catch up: one firing per elapsed
// interval, several in one tick if needed. A node's entries advance only while the node is
// active (on the stage and not paused); otherwise they stand still. Callbacks may schedule,
// unschedule and remove nodes while being called.
//
// Entries run in the order they were scheduled; an entry scheduled during a tick first runs on
// the next one. A timer callback receives its interval as dt (interval 0: the time since it last
// ran). The node is kept alive while its own callback runs.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    // Re-scheduling a live name changes its interval only: its callback, the time it has waited
    // and the firings it has left stay as they are. times 0 schedules nothing. Scheduling
    // allocates nothing while the scheduler has room (a few dozen timers, names of up to 32
    // characters, callbacks small enough for std::function to hold in place).
    void schedule(Node* target, std::string_view name, float interval, TimerFn fn, unsigned times,
                  float delay);
    void unschedule(Node* target, std::string_view name);
    // Timers and the per-frame update of the node.
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, std::string_view name) const;
    // Live timers and updates of every node (leak checks).
    int entryCount() const;

    // The two steps of a tick: every active node's update(dt), then the timers.
    void runUpdates(float dt);
    void runTimers(float dt);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace qb
