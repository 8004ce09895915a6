#pragma once

#include "engine/actions/Action.h"

namespace qb {

// Runs every node's actions once a tick. A node's actions advance only while the node is active
// and its actions are not paused on their own (pauseTarget).
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    Action* run(Node* target, RefPtr<Action> action);
    void stop(Action* action);
    void stopByTag(Node* target, int tag);
    void stopAll(Node* target);
    int count(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace qb
