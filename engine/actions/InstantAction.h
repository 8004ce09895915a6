#pragma once

#include "engine/actions/IntervalAction.h"

namespace qb {

// An action of no duration: it does its one thing the first time it is updated.
class InstantAction : public IntervalAction {
public:
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        fired_ = false;
    }
    void update(float) override {
        if (!fired_ && target_) {
            fired_ = true;
            fire();
        }
    }

protected:
    InstantAction() : IntervalAction(0) {}
    virtual void fire() = 0;

private:
    bool fired_ = false;
};

}  // namespace qb
