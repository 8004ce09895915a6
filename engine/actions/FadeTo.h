#pragma once

#include <cstdint>

#include "engine/actions/IntervalAction.h"

namespace qb {

// Changes the node's opacity from its value at the start to a fixed one (0-255).
class FadeTo : public IntervalAction {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, uint8_t to) : IntervalAction(duration), to_(to) {}

private:
    float from_ = 0;
    uint8_t to_;
};

}  // namespace qb
