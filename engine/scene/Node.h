#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace qb {

class Action;
class Renderer;
class Scene;
class Listener;

using TimerFn = std::function<void(float dt)>;
// Pass as `times` to fire a timer until it is unscheduled.
inline constexpr unsigned kForever = UINT_MAX;

// A node of the scene graph. Positions are in the parent's space, origin at its lower-left
// corner, y up; rotation is in degrees, clockwise-positive; a negative scale mirrors. Opacity
// (0-255) and colour cascade to the children. Children draw in z order, ties in order of arrival.
//
// "On the stage" (between onEnter and onExit) and "paused" are independent; the node's own timers,
// actions and listeners run only while it is on the stage and not paused. Pausing a node never
// pauses its children.
class Node : public Ref {
public:
    static RefPtr<Node> create();

    // --- geometry ---
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }

    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a) { anchor_ = a; }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }

    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uniform scale; reading it when x and y differ gives x.
    float scale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }

    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // Parent space <- node space.
    Affine nodeToParent() const;
    // World (the scene's space, design units) <- node space.
    Affine nodeToWorld() const;
    Affine worldToNode() const { return nodeToWorld().inverse(); }
    Vec2 toNodeSpace(Vec2 world) const { return worldToNode().apply(world); }
    Vec2 toWorldSpace(Vec2 local) const { return nodeToWorld().apply(local); }
    // The node's box (0,0)-(content size) in its parent's space.
    Rect boundingBox() const;
    // The node's box in world space.
    Rect worldBox() const;
    // Whether a world point falls inside the node's own box (edges included).
    bool hitTest(Vec2 world) const;

    // --- look ---
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Visible itself and through all of its ancestors.
    bool isVisibleInTree() const;
    uint8_t opacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    Color3 color() const { return color_; }
    virtual void setColor(Color3 c) { color_ = c; }

    // --- identity ---
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // Class name for tools and the trace ("MainMenu", "Level3", ...).
    virtual std::string_view className() const { return "Node"; }

    // --- tree ---
    void addChild(RefPtr<Node> child);
    void addChild(RefPtr<Node> child, int z);
    void addChild(RefPtr<Node> child, int z, int tag);
    void removeChild(Node* child);
    void removeFromParent();
    void removeAllChildren();
    Node* parent() const { return parent_; }
    const std::vector<RefPtr<Node>>& children() const { return children_; }
    Node* childByTag(int tag) const;
    Node* childByName(std::string_view name) const;
    // Searches below this node (not the node itself): its children first, then each child's
    // subtree in turn.
    Node* findByName(std::string_view name) const;
    // The visible node of that name drawn last in this subtree, the node itself included (the
    // one a finger on it would meet first); hidden subtrees are passed over. Null when none.
    Node* frontMostVisible(std::string_view name);
    int localZOrder() const { return z_; }
    // Re-sorts among the siblings; the node counts as newly arrived among equals.
    void setLocalZOrder(int z);
    Scene* scene() const;
    // Children sorted by (z, arrival): the drawing order.
    const std::vector<RefPtr<Node>>& sortedChildren() const;

    // --- stage ---
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Timers, actions and listeners of this node may run.
    bool isActive() const { return running_ && !paused_; }

    // --- scheduling (delegates to the stage's scheduler) ---
    // Calls update(dt) once every tick.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float) {}
    // A named timer: fires `times` times (kForever: until unscheduled), the first time after
    // `delay` (or after `interval` when delay < 0). Re-scheduling a live name changes its
    // interval and keeps it running.
    void schedule(std::string_view name, float interval, TimerFn fn, unsigned times = kForever,
                  float delay = -1);
    void scheduleOnce(std::string_view name, float delay, TimerFn fn);
    void unschedule(std::string_view name);
    // Stops every timer and the per-frame update.
    void unscheduleAll();
    bool isScheduled(std::string_view name) const;

    // --- actions (delegates to the stage's action manager) ---
    Action* runAction(RefPtr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    int runningActionCount() const;
    // Pauses or resumes this node's actions alone, apart from pause().
    void pauseActions();
    void resumeActions();

    // --- listeners (delegates to the stage's event dispatcher) ---
    Listener* addListener(RefPtr<Listener> listener);
    void removeListener(Listener* listener);
    void removeAllListeners();

    // --- drawing ---
    // Draws this node and its subtree; `parentToWorld` and `parentColor` carry the cascade.
    void visit(Renderer& r, const Affine& parentToWorld, Color4 parentColor);
    // Draws the node itself; `color` already holds the cascaded tint and opacity.
    virtual void draw(Renderer&, const Affine& /*nodeToWorld*/, Color4 /*color*/) {}

    // Live nodes in the process (leak checks).
    static long liveCount();

protected:
    Node();
    ~Node() override;

private:
    void sortChildren() const;
    void insertChild(RefPtr<Node> child, int z);

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3 color_;
    int tag_ = -1;
    std::string name_;
    int z_ = 0;
    uint64_t arrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    bool paused_ = false;
};

}  // namespace qb
