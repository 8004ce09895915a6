#include "engine/input/EventDispatcher.h"

// Placeholder until the dispatcher lands: input goes nowhere.
namespace qb {
struct EventDispatcher::Impl {};
EventDispatcher::EventDispatcher() : impl_(new Impl) {}
EventDispatcher::~EventDispatcher() {
    delete impl_;
}
Listener* EventDispatcher::add(Node* node, RefPtr<Listener> l) {
    l->node_ = node;
    return l.get();
}
void EventDispatcher::remove(Listener*) {}
void EventDispatcher::removeAll(Node*) {}
void EventDispatcher::touchesBegan(std::vector<Touch>) {}
void EventDispatcher::touchesMoved(std::vector<Touch>) {}
void EventDispatcher::touchesEnded(std::vector<Touch>) {}
void EventDispatcher::touchesCancelled(std::vector<Touch>) {}
void EventDispatcher::keyPressed(KeyCode) {}
void EventDispatcher::keyReleased(KeyCode) {}
void EventDispatcher::acceleration(const Acceleration&) {}
void EventDispatcher::setAccelerometerEnabled(bool) {}
bool EventDispatcher::accelerometerEnabled() const {
    return false;
}
void EventDispatcher::dispatch(Node*, bool) {}
}  // namespace qb
