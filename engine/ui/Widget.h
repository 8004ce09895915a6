#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Node.h"

namespace qb {

class Widget;

enum class TouchEventType { Began, Moved, Ended, Canceled };

// Began when a touch starts inside the widget; Moved while it is held; Ended when it is released
// inside; Canceled when it is released outside or the platform cancels it.
using TouchHandler = std::function<void(Widget* sender, TouchEventType type)>;

// A node of a layout: found by name, carries a tag and a user-data string, and, while touch
// enabled, takes the touches that begin inside its box. A widget that takes a touch claims it
// and, unless told otherwise, swallows it, so nothing behind it sees that finger.
//
// The widget's listener hangs on the widget itself: pausing a parent or the scene leaves it live.
class Widget : public Node {
public:
    static RefPtr<Widget> create();
    std::string_view className() const override { return "Widget"; }

    const std::string& userData() const { return userData_; }
    void setUserData(std::string data) { userData_ = std::move(data); }

    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool enabled);
    void setTouchHandler(TouchHandler handler) { handler_ = std::move(handler); }
    // Off: the listeners behind see the touches this widget takes too (a slot on a page that
    // drags).
    bool swallowsTouches() const { return swallow_; }
    void setSwallowTouches(bool swallow);
    // A touch that began inside is still down (whether or not the finger is inside now).
    bool isHeld() const { return heldId_ >= 0; }

    // The first widget of that name anywhere below this one (not this one itself); an empty
    // name finds nothing.
    Widget* find(std::string_view name) const { return findIn(this, name); }
    template <class T>
    T* findAs(std::string_view name) const {
        return dynamic_cast<T*>(find(name));
    }
    // The same search below any node (a layer, a scene).
    static Widget* findIn(const Node* root, std::string_view name);
    template <class T>
    static T* findIn(const Node* root, std::string_view name) {
        return dynamic_cast<T*>(findIn(root, name));
    }

    void onEnter() override;
    void onExit() override;

protected:
    Widget();
    ~Widget() override;

    // Whether a touch may begin on this widget now.
    virtual bool acceptsTouches() const;
    // The held finger went inside (true) or outside (false), or was let go (false).
    virtual void onHoldChanged(bool /*inside*/) {}

private:
    void syncListener();
    void dropHold();
    bool touchBegan(const Touch& t);
    void touchMoved(const Touch& t);
    void touchEnded(const Touch& t, bool cancelled);
    void report(TouchEventType type);

    std::string userData_;
    bool touchEnabled_ = false;
    bool swallow_ = true;
    TouchHandler handler_;
    RefPtr<TouchListener> listener_;
    int heldId_ = -1;
};

}  // namespace qb
