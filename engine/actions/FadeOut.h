#pragma once

#include "engine/actions/FadeTo.h"

namespace qb {

// Fades to fully transparent from the opacity the node has at the start.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration) { return RefPtr<FadeOut>(new FadeOut(duration)); }

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

}  // namespace qb
