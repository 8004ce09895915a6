#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <variant>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace qb {

namespace {

enum class Phase { Began, Moved, Ended, Cancelled };

struct TouchEvent {
    Phase phase;
    std::vector<Touch> touches;
};
struct KeyEvent {
    bool pressed;
    KeyCode key;
};
using Event = std::variant<TouchEvent, KeyEvent, Acceleration>;

// A touch between its began and its end.
struct TouchState {
    Touch touch;
    std::vector<RefPtr<TouchListener>> claimers;
    bool swallowed = false;
};

// The listeners of one event, front to back. Each entry is retained, so a callback that removes
// listeners or destroys nodes cannot pull one out from under the loop; removal clears the
// listener's node, which is what `usable` checks.
struct Order {
    std::vector<RefPtr<Listener>> touchable;  // visible subtrees only
    std::vector<RefPtr<Listener>> all;
};

bool usable(const Listener& l) {
    return l.node() && l.node()->isActive() && l.isEnabled();
}

// Listeners leave the callbacks they do not need empty.
template <typename Fn, typename Arg>
void callIfSet(const Fn& fn, const Arg& arg) {
    if (fn) {
        fn(arg);
    }
}

}  // namespace

struct EventDispatcher::Impl {
    std::unordered_map<const Node*, std::vector<RefPtr<Listener>>> byNode;
    std::vector<Event> queue;
    std::map<int, TouchState> touches;
    bool accelEnabled = false;
    // While dispatching: whether the screen has asked for another (the rest is dropped).
    const std::function<bool()>* leaving = nullptr;

    bool isLeaving() const { return leaving && *leaving && (*leaving)(); }

    void appendOwn(const Node& n, bool visible, Order& out) const {
        auto it = byNode.find(&n);
        if (it == byNode.end()) {
            return;
        }
        for (const auto& l : it->second) {
            out.all.push_back(l);
            if (visible) {
                out.touchable.push_back(l);
            }
        }
    }

    // Appends back to front (drawing order); one node's listeners keep the order they were
    // added in once the list is turned around.
    void collect(const Node& n, bool visible, bool own, Order& out) const {
        visible = visible && n.isVisible();
        const auto& kids = n.sortedChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) {
            collect(*kids[i], visible, true, out);
        }
        if (own) {
            Order mine;
            appendOwn(n, visible, mine);
            out.all.insert(out.all.end(), mine.all.rbegin(), mine.all.rend());
            out.touchable.insert(out.touchable.end(), mine.touchable.rbegin(),
                                 mine.touchable.rend());
        }
        for (; i < kids.size(); ++i) {
            collect(*kids[i], visible, true, out);
        }
    }

    // Front to back, the root's own listeners last even behind its z < 0 children.
    Order orderUnder(Node* root) const {
        Order o;
        if (!root) {
            return o;
        }
        collect(*root, true, false, o);
        std::reverse(o.touchable.begin(), o.touchable.end());
        std::reverse(o.all.begin(), o.all.end());
        appendOwn(*root, root->isVisible(), o);
        return o;
    }

    static void toMulti(const Order& o, Phase phase, const std::vector<Touch>& ts) {
        if (ts.empty()) {
            return;
        }
        for (const auto& l : o.touchable) {
            auto* m = dynamic_cast<MultiTouchListener*>(l.get());
            if (!m || !usable(*m)) {
                continue;
            }
            callIfSet(phase == Phase::Began   ? m->onBegan
                      : phase == Phase::Moved ? m->onMoved
                      : phase == Phase::Ended ? m->onEnded
                                              : m->onCancelled,
                      ts);
        }
    }

    // Returns whether the touch went on past the single-touch listeners.
    bool began(const Order& o, Touch t) {
        t.start = t.previous = t.location;
        if (auto old = touches.find(t.id); old != touches.end()) {
            // The platform lost the end of the previous touch with this id.
            TouchState stale = std::move(old->second);
            touches.erase(old);
            for (auto& c : stale.claimers) {
                if (usable(*c)) {
                    callIfSet(c->onCancelled, stale.touch);
                }
            }
        }
        TouchState st;
        st.touch = t;
        for (const auto& l : o.touchable) {
            auto* s = dynamic_cast<TouchListener*>(l.get());
            if (!s || !usable(*s) || !s->onBegan) {
                continue;
            }
            if (s->onBegan(t)) {
                st.claimers.emplace_back(s);
                if (s->swallow) {
                    st.swallowed = true;
                    break;
                }
            }
        }
        bool passes = !st.swallowed;
        touches[t.id] = std::move(st);
        return passes;
    }

    // Moves, ends and cancels go to the claimers only. Returns the touch as the multi-touch
    // listeners should see it, or nothing when it was swallowed or is unknown.
    std::optional<Touch> followUp(Phase phase, const Touch& in) {
        auto it = touches.find(in.id);
        if (it == touches.end()) {
            return std::nullopt;
        }
        TouchState& st = it->second;
        st.touch.previous = st.touch.location;
        st.touch.location = in.location;
        Touch t = st.touch;
        bool swallowed = st.swallowed;
        // Copied: a callback may cancel or restart touches.
        auto claimers = st.claimers;
        if (phase != Phase::Moved) {
            touches.erase(it);
        }
        std::vector<TouchListener*> gone;
        for (auto& c : claimers) {
            if (!c->node() || !c->node()->isRunning()) {
                gone.push_back(c.get());  // it left the stage: this touch is no longer its
                continue;
            }
            if (!usable(*c)) {
                continue;
            }
            callIfSet(phase == Phase::Moved   ? c->onMoved
                      : phase == Phase::Ended ? c->onEnded
                                              : c->onCancelled,
                      t);
        }
        if (phase == Phase::Moved && !gone.empty()) {
            if (auto again = touches.find(in.id); again != touches.end()) {
                std::erase_if(again->second.claimers, [&](const RefPtr<TouchListener>& c) {
                    return std::find(gone.begin(), gone.end(), c.get()) != gone.end();
                });
            }
        }
        if (swallowed) {
            return std::nullopt;
        }
        return t;
    }

    void deliver(Node* root, const TouchEvent& e) {
        Order o = orderUnder(root);
        std::vector<Touch> passed;
        for (const Touch& t : e.touches) {
            // A finger of this event may have asked for another screen; the others are dropped.
            if (isLeaving()) {
                return;
            }
            if (e.phase == Phase::Began) {
                if (began(o, t)) {
                    passed.push_back(touches[t.id].touch);
                }
            } else if (auto p = followUp(e.phase, t)) {
                passed.push_back(*p);
            }
        }
        if (isLeaving()) {
            return;
        }
        toMulti(o, e.phase, passed);
    }

    void deliver(Node* root, const KeyEvent& e) const {
        Order o = orderUnder(root);
        for (const auto& l : o.all) {
            auto* k = dynamic_cast<KeyListener*>(l.get());
            if (!k || !usable(*k)) {
                continue;
            }
            callIfSet(e.pressed ? k->onPressed : k->onReleased, e.key);
        }
    }

    void deliver(Node* root, const Acceleration& a) const {
        if (!accelEnabled) {
            return;
        }
        Order o = orderUnder(root);
        for (const auto& l : o.all) {
            auto* k = dynamic_cast<AccelListener*>(l.get());
            if (k && usable(*k)) {
                callIfSet(k->onReading, a);
            }
        }
    }
};

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    for (auto& [node, ls] : impl_->byNode) {
        for (auto& l : ls) {
            l->node_ = nullptr;
        }
    }
}

Listener* EventDispatcher::add(Node* node, RefPtr<Listener> l) {
    if (!node || !l) {
        log::warn("addListener: null node or listener ignored");
        return nullptr;
    }
    if (l->node_) {
        log::warn("addListener: the listener already hangs on a node; ignored");
        return nullptr;
    }
    l->node_ = node;
    impl_->byNode[node].push_back(l);
    return l.get();
}

void EventDispatcher::remove(Listener* l) {
    if (!l || !l->node_) {
        return;
    }
    auto it = impl_->byNode.find(l->node_);
    l->node_ = nullptr;
    if (it == impl_->byNode.end()) {
        return;
    }
    // Held until the end of this call: erasing may drop the last reference.
    RefPtr<Listener> keep(l);
    std::erase_if(it->second, [l](const RefPtr<Listener>& x) { return x.get() == l; });
    if (it->second.empty()) {
        impl_->byNode.erase(it);
    }
}

void EventDispatcher::removeAll(Node* node) {
    auto it = impl_->byNode.find(node);
    if (it == impl_->byNode.end()) {
        return;
    }
    auto ls = std::move(it->second);
    impl_->byNode.erase(it);
    for (auto& l : ls) {
        l->node_ = nullptr;
    }
}

int EventDispatcher::listenerCount() const {
    size_t n = 0;
    for (auto& [node, ls] : impl_->byNode) {
        n += ls.size();
    }
    return static_cast<int>(n);
}

void EventDispatcher::touchesBegan(std::vector<Touch> touches) {
    impl_->queue.emplace_back(TouchEvent{Phase::Began, std::move(touches)});
}
void EventDispatcher::touchesMoved(std::vector<Touch> touches) {
    impl_->queue.emplace_back(TouchEvent{Phase::Moved, std::move(touches)});
}
void EventDispatcher::touchesEnded(std::vector<Touch> touches) {
    impl_->queue.emplace_back(TouchEvent{Phase::Ended, std::move(touches)});
}
void EventDispatcher::touchesCancelled(std::vector<Touch> touches) {
    impl_->queue.emplace_back(TouchEvent{Phase::Cancelled, std::move(touches)});
}
void EventDispatcher::keyPressed(KeyCode key) {
    impl_->queue.emplace_back(KeyEvent{true, key});
}
void EventDispatcher::keyReleased(KeyCode key) {
    impl_->queue.emplace_back(KeyEvent{false, key});
}
void EventDispatcher::acceleration(const Acceleration& a) {
    if (impl_->accelEnabled) {
        impl_->queue.emplace_back(a);
    }
}

void EventDispatcher::setAccelerometerEnabled(bool enabled) {
    impl_->accelEnabled = enabled;
}
bool EventDispatcher::accelerometerEnabled() const {
    return impl_->accelEnabled;
}

void EventDispatcher::dispatch(Node* root, bool blocked, const std::function<bool()>& leaving) {
    // Taken out first: input queued by a callback waits for the next tick.
    auto queue = std::move(impl_->queue);
    impl_->queue.clear();
    if (blocked) {
        cancelTouches(root);
        return;
    }
    impl_->leaving = &leaving;
    for (const Event& e : queue) {
        if (impl_->isLeaving()) {
            break;
        }
        std::visit([&](const auto& ev) { impl_->deliver(root, ev); }, e);
    }
    impl_->leaving = nullptr;
}

void EventDispatcher::cancelTouches(Node* root) {
    if (impl_->touches.empty()) {
        return;
    }
    TouchEvent all{Phase::Cancelled, {}};
    for (auto& [id, st] : impl_->touches) {
        all.touches.push_back(st.touch);
    }
    impl_->deliver(root, all);
    impl_->touches.clear();
}

}  // namespace qb
