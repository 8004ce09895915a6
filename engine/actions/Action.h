#pragma once

#include "engine/core/Ref.h"

namespace qb {

class Node;

// Something that changes a node over time. An action runs on one node at a time; starting it
// again restarts it from the beginning. stop() is called when it finishes or is stopped; after
// it, target() is null.
class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }

    Node* target() const { return target_; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = -1;

private:
    friend class ActionManager;
    // Held by the action manager: running on some node now.
    bool managed_ = false;
};

}  // namespace qb
