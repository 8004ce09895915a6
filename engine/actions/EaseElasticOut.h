#pragma once

#include "engine/actions/Ease.h"
#include "engine/actions/Easing.h"

namespace qb {

// A spring that overshoots and settles; `period` is the length of one swing (fraction of the
// whole).
struct EaseElasticOut {
    static RefPtr<Ease> create(RefPtr<IntervalAction> action, float period = 0.3f) {
        return Ease::create(std::move(action),
                            [period](float t) { return easing::elasticOut(t, period); });
    }
};

}  // namespace qb
