#pragma once

#include "engine/actions/Action.h"

namespace qb {

// Runs every node's actions once a tick. A node's actions advance only while the node is active
// and its actions are not paused on their own (pauseTarget). Actions step in the order they were
// run; one run during a tick first steps on the next. A finished action is stopped and dropped.
// Action call-backs may stop actions, run new ones and remove nodes; the node is kept alive while
// its own actions step.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the node; null (and nothing runs) when either is missing or the action
    // is already running somewhere.
    Action* run(Node* target, RefPtr<Action> action);
    void stop(Action* action);
    // Stops every action of the node with that tag.
    void stopByTag(Node* target, int tag);
    // Stops the node's actions and forgets its action pause.
    void stopAll(Node* target);
    // Drops a node that is being destroyed: its actions are let go without being stopped, since
    // stopping may call back into the node.
    void removeTarget(Node* target);
    int count(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace qb
