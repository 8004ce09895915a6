#pragma once

#include "engine/actions/InstantAction.h"
#include "engine/scene/Node.h"

namespace qb {

// Takes the node out of its parent (which stops its actions and timers), taking no time.
class RemoveSelf : public InstantAction {
public:
    static RefPtr<RemoveSelf> create() { return RefPtr<RemoveSelf>(new RemoveSelf()); }

protected:
    void fire() override { target_->removeFromParent(); }

private:
    RemoveSelf() = default;
};

}  // namespace qb
