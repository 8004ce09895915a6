#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/Listener.h"

namespace qb {

class Node;

// One finger, in design units (world space). Hosts fill in the id and the location; the
// dispatcher keeps where the touch began and where it was at the event before.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previous;
    Vec2 start;
};

enum class KeyCode { Unknown = 0, Back /* the Escape code */, Enter, Space, Left, Right, Up, Down };

struct Acceleration {
    double x = 0, y = 0, z = 0;  // in g
    double timestamp = 0;
};

// Single touch: onBegan returns whether the listener claims the touch; only a claimer gets the
// touch's moves and its end. A claimer that swallows stops the touch going further back.
class TouchListener : public Listener {
public:
    static RefPtr<TouchListener> create() { return makeRef<TouchListener>(); }
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallow = false;
};

// Multi touch: per event, the touches that no single-touch listener swallowed, in the order the
// platform gave them.
class MultiTouchListener : public Listener {
public:
    static RefPtr<MultiTouchListener> create() { return makeRef<MultiTouchListener>(); }
    std::function<void(const std::vector<Touch>&)> onBegan;
    std::function<void(const std::vector<Touch>&)> onMoved;
    std::function<void(const std::vector<Touch>&)> onEnded;
    std::function<void(const std::vector<Touch>&)> onCancelled;
};

class KeyListener : public Listener {
public:
    static RefPtr<KeyListener> create() { return makeRef<KeyListener>(); }
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;
};

class AccelListener : public Listener {
public:
    static RefPtr<AccelListener> create() { return makeRef<AccelListener>(); }
    std::function<void(const Acceleration&)> onReading;
};

// Holds every listener and delivers queued input once a tick. Touches travel front to back in
// drawing order (a scene's own listeners last) and skip invisible subtrees; keys and readings go
// to every active listener. A listener acts only while its node is active and it is enabled.
//
// Listeners are kept until removed or until their node is destroyed, so a pushed-over scene finds
// its listeners again when it comes back. A listener's callbacks must not hold a RefPtr to its
// own node, or the node can never be destroyed.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // A listener hangs on one node; adding one that already hangs somewhere is refused (null).
    Listener* add(Node* node, RefPtr<Listener> listener);
    void remove(Listener* listener);
    void removeAll(Node* node);
    int listenerCount() const;

    // Input from the host, delivered at the next tick.
    void touchesBegan(std::vector<Touch> touches);
    void touchesMoved(std::vector<Touch> touches);
    void touchesEnded(std::vector<Touch> touches);
    void touchesCancelled(std::vector<Touch> touches);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    void acceleration(const Acceleration& a);

    // Readings reach listeners only while the game has enabled the accelerometer.
    void setAccelerometerEnabled(bool enabled);
    bool accelerometerEnabled() const;

    // Delivers the queue to the listeners under `root`. While `blocked` (a transition), queued
    // input is dropped and claimed touches are cancelled.
    void dispatch(Node* root, bool blocked);
    // Ends every touch in progress: its claimers and the multi-touch listeners under `root` get
    // onCancelled, then the touches are forgotten (later moves of those ids go nowhere). The
    // stage calls it before it changes scenes, while the old ones are still on the stage.
    void cancelTouches(Node* root);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qb
