#include "engine/schedule/Scheduler.h"

// Placeholder until the scheduler lands: nothing is scheduled.
namespace qb {
struct Scheduler::Impl {};
Scheduler::Scheduler() : impl_(new Impl) {}
Scheduler::~Scheduler() {
    delete impl_;
}
void Scheduler::scheduleUpdate(Node*) {}
void Scheduler::unscheduleUpdate(Node*) {}
void Scheduler::schedule(Node*, std::string, float, TimerFn, unsigned, float) {}
void Scheduler::unschedule(Node*, std::string_view) {}
void Scheduler::unscheduleAll(Node*) {}
bool Scheduler::isScheduled(const Node*, std::string_view) const {
    return false;
}
void Scheduler::runUpdates(float) {}
void Scheduler::runTimers(float) {}
}  // namespace qb
