#include "engine/schedule/Scheduler.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/schedule/TimeTolerance.h"

namespace qb {

namespace {

struct Timer {
    Node* target;  // null once the timer is over; it is then dropped after the current pass
    std::string name;
    TimerFn fn;
    double interval;
    double firstWait;
    double elapsed = 0;
    unsigned times;
    unsigned fired = 0;
    bool waiting = true;
};

}  // namespace

struct Scheduler::Impl {
    // Timers live behind pointers so that one being called stays put while its callback
    // schedules others; dead entries are swept only when no pass is running.
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<Node*> updates;  // null once unscheduled
    int passes = 0;
    bool dirty = false;

    Timer* find(const Node* target, std::string_view name) const {
        for (const auto& t : timers) {
            if (t->target == target && t->name == name) {
                return t.get();
            }
        }
        return nullptr;
    }

    void retire(Timer& t) {
        t.target = nullptr;
        dirty = true;
    }

    void sweep() {
        if (passes > 0 || !dirty) {
            return;
        }
        dirty = false;
        // Moving the dead out first: destroying a callback may release a node, whose destructor
        // comes back here to unschedule.
        std::vector<std::unique_ptr<Timer>> dead;
        ++passes;
        for (auto& t : timers) {
            if (!t->target) {
                dead.push_back(std::move(t));
            }
        }
        std::erase(timers, nullptr);
        std::erase(updates, nullptr);
        dead.clear();
        --passes;
        sweep();
    }

    // Calls the timer once; false when the timer is over (finished, unscheduled, node gone).
    bool fire(Timer& t, double dt) {
        ++t.fired;
        if (t.times != kForever && t.fired >= t.times) {
            // Retired before the call, so the callback may schedule the same name afresh.
            retire(t);
        }
        t.fn(static_cast<float>(dt));
        return t.target != nullptr;
    }

    void advance(Timer& t, double dt) {
        t.elapsed += dt;
        if (t.waiting) {
            if (!timeReached(t.elapsed, t.firstWait)) {
                return;
            }
            t.waiting = false;
            if (t.interval > 0) {
                t.elapsed = timeAfter(t.elapsed, t.firstWait);
                if (!fire(t, t.interval)) {
                    return;
                }
            }
        }
        if (t.interval <= 0) {
            fire(t, std::exchange(t.elapsed, 0));
            return;
        }
        // The callback may change the interval (re-scheduling itself); the loop follows it.
        while (t.interval > 0 && timeReached(t.elapsed, t.interval)) {
            t.elapsed = timeAfter(t.elapsed, t.interval);
            if (!fire(t, t.interval)) {
                return;
            }
        }
    }
};

Scheduler::Scheduler() : impl_(new Impl) {}

Scheduler::~Scheduler() {
    delete impl_;
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) {
        return;
    }
    auto& u = impl_->updates;
    if (std::find(u.begin(), u.end(), target) == u.end()) {
        u.push_back(target);
    }
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : impl_->updates) {
        if (u == target) {
            u = nullptr;
            impl_->dirty = true;
        }
    }
    impl_->sweep();
}

void Scheduler::schedule(Node* target, std::string name, float interval, TimerFn fn, unsigned times,
                         float delay) {
    if (!target || !fn) {
        log::warn("schedule '" + name + "': no node or no callback; ignored");
        return;
    }
    if (times == 0) {
        return;
    }
    double every = std::max(0.0f, interval);
    if (Timer* live = impl_->find(target, name)) {
        live->interval = every;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->name = std::move(name);
    t->fn = std::move(fn);
    t->interval = every;
    t->firstWait = delay < 0 ? every : delay;
    t->times = times;
    impl_->timers.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, std::string_view name) {
    if (Timer* t = impl_->find(target, name)) {
        impl_->retire(*t);
        impl_->sweep();
    }
}

void Scheduler::unscheduleAll(Node* target) {
    if (!target) {
        return;
    }
    for (auto& t : impl_->timers) {
        if (t->target == target) {
            impl_->retire(*t);
        }
    }
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const Node* target, std::string_view name) const {
    return target && impl_->find(target, name);
}

int Scheduler::entryCount() const {
    auto live = [](const auto& v, auto alive) {
        return static_cast<int>(std::count_if(v.begin(), v.end(), alive));
    };
    return live(impl_->timers, [](const auto& t) { return t->target != nullptr; }) +
           live(impl_->updates, [](const Node* n) { return n != nullptr; });
}

void Scheduler::runUpdates(float dt) {
    auto& im = *impl_;
    ++im.passes;
    // Updates added during the pass wait for the next tick.
    for (size_t i = 0, n = im.updates.size(); i < n; ++i) {
        Node* node = im.updates[i];
        if (node && node->isActive()) {
            RefPtr<Node> keep(node);
            node->update(dt);
        }
    }
    --im.passes;
    im.sweep();
}

void Scheduler::runTimers(float dt) {
    auto& im = *impl_;
    ++im.passes;
    for (size_t i = 0, n = im.timers.size(); i < n; ++i) {
        Timer& t = *im.timers[i];
        if (t.target && t.target->isActive()) {
            RefPtr<Node> keep(t.target);
            im.advance(t, dt);
        }
    }
    --im.passes;
    im.sweep();
}

}  // namespace qb
