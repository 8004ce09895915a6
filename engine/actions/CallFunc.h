#pragma once

#include <functional>

#include "engine/actions/InstantAction.h"

namespace qb {

// Calls back once, taking no time: with the node it runs on and a small number saying which
// animation ended, or plainly.
class CallFunc : public InstantAction {
public:
    using NodeDataFn = std::function<void(Node* node, int data)>;

    static RefPtr<CallFunc> create(NodeDataFn fn, int data);
    static RefPtr<CallFunc> create(std::function<void()> fn);

protected:
    void fire() override;

private:
    CallFunc() = default;
    NodeDataFn withNode_;
    std::function<void()> plain_;
    int data_ = 0;
};

}  // namespace qb
