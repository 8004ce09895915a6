#pragma once

#include "engine/actions/InstantAction.h"
#include "engine/scene/Node.h"

namespace qb {

// Makes the node invisible, taking no time.
class Hide : public InstantAction {
public:
    static RefPtr<Hide> create() { return RefPtr<Hide>(new Hide()); }

protected:
    void fire() override { target_->setVisible(false); }

private:
    Hide() = default;
};

}  // namespace qb
