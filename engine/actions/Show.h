#pragma once

#include "engine/actions/InstantAction.h"
#include "engine/scene/Node.h"

namespace qb {

// Makes the node visible, taking no time.
class Show : public InstantAction {
public:
    static RefPtr<Show> create() { return RefPtr<Show>(new Show()); }

protected:
    void fire() override { target_->setVisible(true); }

private:
    Show() = default;
};

}  // namespace qb
