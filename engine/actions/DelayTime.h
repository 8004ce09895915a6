#pragma once

#include "engine/actions/IntervalAction.h"

namespace qb {

// Does nothing for a while (a pause inside a sequence).
class DelayTime : public IntervalAction {
public:
    static RefPtr<DelayTime> create(float duration) {
        return RefPtr<DelayTime>(new DelayTime(duration));
    }
    void update(float) override {}

private:
    explicit DelayTime(float duration) : IntervalAction(duration) {}
};

}  // namespace qb
