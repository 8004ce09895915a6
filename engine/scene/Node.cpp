/*
 * Implements the scene tree: ownership of children, transforms, entering and leaving the stage,
 * and drawing. Parents own their children, which point back without owning. Children are sorted
 * only when their order is needed, by z and then by arrival. Timers, actions and listeners live in
 * the current stage's services, keyed by the node, so the methods for them only forward there.
 * Drawing passes the world transform and the tint down from parent to child.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"
#include "engine/schedule/Scheduler.h"

namespace qb {

namespace {
std::atomic<long> gLiveNodes{0};
// One rising counter for all nodes; a later number lies in front among siblings of equal z.
uint64_t gArrival = 0;

// For calls that start something: without a stage the request is lost, so it is logged. The
// stopping calls stay silent, having nothing to stop.
Stage* stageOrWarn(const char* what) {
    Stage* s = Stage::current();
    if (!s) {
        log::warn(std::string(what) + " without a stage: ignored");
    }
    return s;
}
}  // namespace

RefPtr<Node> Node::create() {
    return RefPtr<Node>(new Node());
}

Node::Node() {
    ++gLiveNodes;
}

Node::~Node() {
    if (Stage* s = Stage::current()) {
        // The services know this node by its address, so its entries must go before the memory
        // does.
        s->scheduler().unscheduleAll(this);
        // Not stopAll: stopping an action may call back into this half-destroyed node.
        s->actions().removeTarget(this);
        s->input().removeAll(this);
    }
    // A child may outlive its parent through another reference, and must not keep a pointer to it.
    for (auto& c : children_) {
        c->parent_ = nullptr;
    }
    --gLiveNodes;
}

long Node::liveCount() {
    return gLiveNodes.load();
}

// --- geometry ---

Affine Node::nodeToParent() const {
    // translate(position) * rotate(clockwise) * scale * translate(-anchor in points)
    float rad = -rotation_ * std::numbers::pi_v<float> / 180.0f;
    // The angle was negated because rotation_ is clockwise in degrees, while the matrix turns
    // counter-clockwise.
    float cs = std::cos(rad), sn = std::sin(rad);
    if (rotation_ == 0) {
        cs = 1;
        sn = 0;
    }
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // Puts the anchor point on the position. Size 100 x 50, anchor (0.5, 0.5), scale 2 and
    // position (200, 100) give tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorld() const {
    Affine t = nodeToParent();
    // Each ancestor's transform goes on the left, so the node's own is applied first. Nothing is
    // cached: the cost grows with depth.
    for (const Node* p = parent_; p; p = p->parent_) {
        t = p->nodeToParent() * t;
    }
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParent().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::worldBox() const {
    return nodeToWorld().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

bool Node::hitTest(Vec2 world) const {
    // Testing in the node's own space keeps the check exact for rotated and scaled nodes, where a
    // world box would be too large.
    Vec2 p = toNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).contains(p);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) {
            return false;
        }
    }
    return true;
}

// --- tree ---

void Node::addChild(RefPtr<Node> child) {
    addChild(std::move(child), 0);
}

void Node::addChild(RefPtr<Node> child, int z, int tag) {
    if (child) {
        // A null child is passed on, for the next overload to log.
        child->setTag(tag);
    }
    addChild(std::move(child), z);
}

void Node::addChild(RefPtr<Node> child, int z) {
    if (!child) {
        log::warn("addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        log::warn("addChild: the node already has a parent; ignored");
        return;
    }
    // Passed as a copy, since `child` is used again below. It is already in the list with its
    // parent set when onEnter runs, so that code can look up the tree.
    insertChild(child, z);
    if (running_) {
        child->onEnter();
    }
}

void Node::insertChild(RefPtr<Node> child, int z) {
    child->parent_ = this;
    child->z_ = z;
    // The new child lands in front of siblings with the same z.
    child->arrival_ = ++gArrival;
    children_.push_back(std::move(child));
    childrenDirty_ = true;
}

void Node::removeChild(Node* child) {
    auto holds = [child](const RefPtr<Node>& c) { return c.get() == child; };
    auto it = std::find_if(children_.begin(), children_.end(), holds);
    // A node that is not a direct child is left alone.
    if (it == children_.end()) {
        return;
    }
    RefPtr<Node> keep = *it;  // alive until the end of this call
    // The parent link is still set here, so onExit can reach the rest of the tree.
    if (running_) {
        child->onExit();
    }
    // Timers and actions end with removal, even if the node never ran. Listeners are not removed
    // here, which is why a menu can enter again with the one it has.
    child->unscheduleAll();
    child->stopAllActions();
    child->parent_ = nullptr;
    // Find again: onExit may have changed the list.
    it = std::find_if(children_.begin(), children_.end(), holds);
    if (it != children_.end()) {
        children_.erase(it);
    }
}

void Node::removeFromParent() {
    if (parent_) {
        parent_->removeChild(this);
    }
}

void Node::removeAllChildren() {
    // removeChild edits the list, so the loop walks a copy. A child added by some onExit meanwhile
    // is not in the copy and stays.
    auto copy = children_;
    for (auto& c : copy) {
        removeChild(c.get());
    }
}

Node* Node::childByTag(int tag) const {
    // Among equal tags the first in the list's present order wins, and that order can change when
    // the children are sorted.
    for (auto& c : children_) {
        if (c->tag_ == tag) {
            return c.get();
        }
    }
    return nullptr;
}

Node* Node::childByName(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

Node* Node::findByName(std::string_view name) const {
    // All direct children are tried before any deeper node, so a near match beats one further down
    // an earlier branch. The node itself is not considered.
    for (auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    for (auto& c : children_) {
        if (Node* n = c->findByName(name)) {
            return n;
        }
    }
    return nullptr;
}

Node* Node::frontMostVisible(std::string_view name) {
    // A hidden node hides its whole subtree from the search, as it does when drawing.
    if (!visible_) {
        return nullptr;
    }
    // In drawing order: children below, the node, children above; the last found wins.
    Node* found = nullptr;
    const auto& kids = sortedChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) {
        if (Node* n = kids[i]->frontMostVisible(name)) {
            found = n;
        }
    }
    if (name_ == name) {
        found = this;
    }
    for (; i < kids.size(); ++i) {
        if (Node* n = kids[i]->frontMostVisible(name)) {
            found = n;
        }
    }
    return found;
}

void Node::setLocalZOrder(int z) {
    z_ = z;
    // A fresh arrival number even for an unchanged z: of siblings A and B, both at 0, setting A to
    // 0 again brings it in front of B.
    arrival_ = ++gArrival;
    if (parent_) {
        parent_->childrenDirty_ = true;
    }
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_) {
        n = n->parent_;
    }
    // Null when the topmost node is not a Scene, as in a tree not yet attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::sortChildren() const {
    if (!childrenDirty_) {
        return;
    }
    std::stable_sort(children_.begin(), children_.end(),
                     [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                         // z decides first, so z 0 with arrival 9 comes before z 1 with arrival 5;
                         // arrival only settles ties.
                         return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
                     });
    childrenDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::sortedChildren() const {
    // The caller gets the live list, not a copy, so adding or removing children while walking it
    // invalidates the walk.
    sortChildren();
    return children_;
}

// --- stage ---

void Node::onEnter() {
    // Set before the children enter: a child added by one of their onEnter calls is not in the
    // copy below, but addChild sees a running parent and enters it.
    running_ = true;
    auto copy = children_;
    for (auto& c : copy) {
        // Skips a child that an earlier sibling's onEnter has removed.
        if (c->parent_ == this) {
            c->onEnter();
        }
    }
}

void Node::onExit() {
    auto copy = children_;
    for (auto& c : copy) {
        // A child removed during this loop had its onExit from removeChild, as running_ is still
        // true, and is skipped here.
        if (c->parent_ == this) {
            c->onExit();
        }
    }
    running_ = false;
}

// --- scheduling ---

void Node::scheduleUpdate() {
    if (Stage* s = stageOrWarn("scheduleUpdate")) {
        s->scheduler().scheduleUpdate(this);
    }
}

void Node::unscheduleUpdate() {
    if (Stage* s = Stage::current()) {
        s->scheduler().unscheduleUpdate(this);
    }
}

void Node::schedule(std::string_view name, float interval, TimerFn fn, unsigned times,
                    float delay) {
    if (Stage* s = stageOrWarn("schedule")) {
        s->scheduler().schedule(this, name, interval, std::move(fn), times, delay);
    }
}

void Node::scheduleOnce(std::string_view name, float delay, TimerFn fn) {
    // Interval 0 and one firing leave the delay as the only wait.
    schedule(name, 0, std::move(fn), 1, delay);
}

void Node::unschedule(std::string_view name) {
    if (Stage* s = Stage::current()) {
        s->scheduler().unschedule(this, name);
    }
}

void Node::unscheduleAll() {
    if (Stage* s = Stage::current()) {
        s->scheduler().unscheduleAll(this);
    }
}

bool Node::isScheduled(std::string_view name) const {
    Stage* s = Stage::current();
    return s && s->scheduler().isScheduled(this, name);
}

// --- actions ---

Action* Node::runAction(RefPtr<Action> action) {
    Stage* s = stageOrWarn("runAction");
    // Without a stage the action is dropped and the caller gets null.
    return s ? s->actions().run(this, std::move(action)) : nullptr;
}

void Node::stopAllActions() {
    if (Stage* s = Stage::current()) {
        s->actions().stopAll(this);
    }
}

void Node::stopAction(Action* action) {
    if (Stage* s = Stage::current()) {
        s->actions().stop(action);
    }
}

void Node::stopActionByTag(int tag) {
    if (Stage* s = Stage::current()) {
        s->actions().stopByTag(this, tag);
    }
}

int Node::runningActionCount() const {
    Stage* s = Stage::current();
    return s ? s->actions().count(this) : 0;
}

void Node::pauseActions() {
    if (Stage* s = Stage::current()) {
        s->actions().pauseTarget(this);
    }
}

void Node::resumeActions() {
    if (Stage* s = Stage::current()) {
        s->actions().resumeTarget(this);
    }
}

// --- listeners ---

Listener* Node::addListener(RefPtr<Listener> listener) {
    Stage* s = stageOrWarn("addListener");
    // The result is a plain pointer for later removal, null without a stage.
    return s ? s->input().add(this, std::move(listener)) : nullptr;
}

void Node::removeListener(Listener* listener) {
    if (Stage* s = Stage::current()) {
        s->input().remove(listener);
    }
}

void Node::removeAllListeners() {
    if (Stage* s = Stage::current()) {
        s->input().removeAll(this);
    }
}

// --- drawing ---

void Node::visit(Renderer& r, const Affine& parentToWorld, Color4 parentColor) {
    if (!visible_) {
        return;
    }
    // The parent's transform comes ready-made, so a full draw computes each node's own matrix once
    // instead of climbing to the root.
    Affine world = parentToWorld * nodeToParent();
    Color3 tint = Color3{parentColor.r, parentColor.g, parentColor.b} * color_;
    // Opacities multiply down the tree, rounding down: 128 under a parent at 128 gives 128 * 128 /
    // 255 = 64.
    Color4 mine(tint, static_cast<uint8_t>(parentColor.a * opacity_ / 255));
    // Drawing calls no game code, so the list cannot change under us.
    sortChildren();
    size_t i = 0;
    // Children with negative z are drawn first and lie behind the node's own picture; those from 0
    // up follow it and cover it.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) {
        children_[i]->visit(r, world, mine);
    }
    draw(r, world, mine);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(r, world, mine);
    }
}

}  // namespace qb
