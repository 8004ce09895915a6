#include "engine/schedule/Scheduler.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/schedule/TimeTolerance.h"

namespace qb {

namespace {

// Timer names are short words, kept in the timer itself so that scheduling one allocates nothing
// (a longer name goes to the heap).
class TimerName {
public:
    void assign(std::string_view name) {
        if (name.size() <= room_.size()) {
            long_.clear();
            size_ = name.size();
            std::copy(name.begin(), name.end(), room_.begin());
        } else {
            long_.assign(name);
        }
    }
    std::string_view view() const {
        return long_.empty() ? std::string_view(room_.data(), size_) : std::string_view(long_);
    }

private:
    std::array<char, 32> room_{};
    size_t size_ = 0;
    std::string long_;
};

struct Timer {
    // Null once the timer is over; it is then dropped after the current pass.
    Node* target = nullptr;
    TimerName name;
    TimerFn fn;
    double interval = 0;
    double firstWait = 0;
    double elapsed = 0;
    unsigned times = 0;
    unsigned fired = 0;
    bool waiting = true;
};

// Timers and updates a stage has room for from the start; past these the tables grow.
constexpr size_t kTimerRoom = 32;
constexpr size_t kUpdateRoom = 32;

}  // namespace

struct Scheduler::Impl {
    // Timers live behind pointers so that one being called stays put while its callback
    // schedules others; dead entries are swept only when no pass is running. A swept timer is
    // kept for the next one scheduled: made once, a timer is never freed before the scheduler.
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<std::unique_ptr<Timer>> spare;
    std::vector<Node*> updates;  // null once unscheduled
    size_t made = 0;             // timers ever made; spare has room for all of them
    int passes = 0;
    bool dirty = false;

    Impl() {
        timers.reserve(kTimerRoom);
        updates.reserve(kUpdateRoom);
        spare.reserve(kTimerRoom);
        while (spare.size() < kTimerRoom) {
            spare.push_back(std::make_unique<Timer>());
        }
        made = spare.size();
    }

    Timer* find(const Node* target, std::string_view name) const {
        for (const auto& t : timers) {
            if (t->target == target && t->name.view() == name) {
                return t.get();
            }
        }
        return nullptr;
    }

    // A timer to fill in: a spare one, or a new one when none is left.
    std::unique_ptr<Timer> fresh() {
        if (!spare.empty()) {
            std::unique_ptr<Timer> t = std::move(spare.back());
            spare.pop_back();
            *t = Timer{};
            return t;
        }
        spare.reserve(++made);
        return std::make_unique<Timer>();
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
        // The dead go to the spares before their callbacks are dropped: dropping one may release
        // a node, whose destructor comes back here to unschedule (and finds the tables whole).
        size_t firstDead = spare.size();
        ++passes;
        for (auto& t : timers) {
            if (!t->target) {
                spare.push_back(std::move(t));
            }
        }
        std::erase(timers, nullptr);
        std::erase(updates, nullptr);
        // Each callback is moved out before it is dropped, so a timer scheduled meanwhile may
        // take its spare (the loop reads the size afresh).
        for (size_t i = firstDead; i < spare.size(); ++i) {
            TimerFn dropped = std::exchange(spare[i]->fn, nullptr);
        }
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

void Scheduler::schedule(Node* target, std::string_view name, float interval, TimerFn fn,
                         unsigned times, float delay) {
    if (!target || !fn) {
        log::warn("schedule '" + std::string(name) + "': no node or no callback; ignored");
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
    std::unique_ptr<Timer> t = impl_->fresh();
    t->target = target;
    t->name.assign(name);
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
