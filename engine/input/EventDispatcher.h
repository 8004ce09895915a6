#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/AccelListener.h"
#include "engine/input/InputTypes.h"
#include "engine/input/KeyListener.h"
#include "engine/input/Listener.h"
#include "engine/input/MultiTouchListener.h"
#include "engine/input/TouchListener.h"

namespace qb {

class Node;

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
    // input is dropped and claimed touches are cancelled. Once `leaving` answers true (the screen
    // has asked the stage for another), the rest of the queue is dropped: it was meant for a
    // screen that is on its way out.
    void dispatch(Node* root, bool blocked, const std::function<bool()>& leaving = {});
    // Ends every touch in progress: its claimers and the multi-touch listeners under `root` get
    // onCancelled, then the touches are forgotten (later moves of those ids go nowhere). The
    // stage calls it before it changes scenes, while the old ones are still on the stage.
    void cancelTouches(Node* root);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qb
