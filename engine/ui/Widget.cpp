/*
 * Tracks one finger at a time and turns its touches into handler events. syncListener() creates or
 * removes the listener as the widget enters, exits or is switched on or off; heldId_ holds the
 * finger from touchBegan() to touchEnded(), with -1 meaning none. Subclasses follow the hold
 * through onHoldChanged(), while outside code gets its events through report().
 */
#include "engine/ui/Widget.h"

namespace qb {

RefPtr<Widget> Widget::create() {
    return RefPtr<Widget>(new Widget());
}

Widget::Widget() {
    setAnchor({0.5f, 0.5f});
}

Widget::~Widget() = default;

Widget* Widget::findIn(const Node* root, std::string_view name) {
    return root && !name.empty() ? dynamic_cast<Widget*>(root->findByName(name)) : nullptr;
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    syncListener();
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) {
        listener_->swallow = swallow;
    }
}

void Widget::onEnter() {
    Node::onEnter();
    // Comes after the base call because syncListener() reads isRunning().
    syncListener();
}

void Widget::onExit() {
    Node::onExit();
    syncListener();
}

bool Widget::acceptsTouches() const {
    return touchEnabled_ && isVisibleInTree();
}

// The listener exists only while it can act, so a layout full of pictures adds nothing to the
// dispatcher's work.
void Widget::syncListener() {
    bool want = isRunning() && touchEnabled_;
    if (want && !listener_) {
        listener_ = TouchListener::create();
        listener_->swallow = swallow_;
        listener_->onBegan = [this](const Touch& t) { return touchBegan(t); };
        listener_->onMoved = [this](const Touch& t) { touchMoved(t); };
        listener_->onEnded = [this](const Touch& t) { touchEnded(t, false); };
        listener_->onCancelled = [this](const Touch& t) { touchEnded(t, true); };
        addListener(listener_);
    } else if (!want && listener_) {
        removeListener(listener_.get());
        listener_.reset();
        // Losing the listener in mid-touch ends the hold through the hook alone; the handler gets
        // no Canceled event.
        dropHold();
    }
}

void Widget::dropHold() {
    if (heldId_ >= 0) {
        heldId_ = -1;
        onHoldChanged(false);
    }
}

bool Widget::touchBegan(const Touch& t) {
    // A second finger is refused while the first is held.
    if (isHeld() || !acceptsTouches() || !hitTest(t.location)) {
        return false;
    }
    heldId_ = t.id;
    onHoldChanged(true);
    report(TouchEventType::Began);
    return true;
}

void Widget::touchMoved(const Touch& t) {
    if (t.id != heldId_) {
        return;
    }
    // Called on every move, not just when the finger crosses the edge.
    onHoldChanged(acceptsTouches() && hitTest(t.location));
    report(TouchEventType::Moved);
}

void Widget::touchEnded(const Touch& t, bool cancelled) {
    if (t.id != heldId_) {
        return;
    }
    // Hidden or disabled while held: the release no longer counts as a press.
    bool inside = !cancelled && acceptsTouches() && hitTest(t.location);
    // Let go before reporting, so the handler already sees isHeld() as false.
    dropHold();
    report(inside ? TouchEventType::Ended : TouchEventType::Canceled);
}

void Widget::report(TouchEventType type) {
    if (!handler_) {
        return;
    }
    // The handler may remove this widget, disable it or replace the handler itself.
    RefPtr<Widget> self(this);
    // These locals keep the widget, the listener whose callback is running and the called function
    // alive until the handler returns.
    RefPtr<TouchListener> listener = listener_;
    TouchHandler handler = handler_;
    handler(this, type);
}

}  // namespace qb
