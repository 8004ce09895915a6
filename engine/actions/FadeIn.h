#pragma once

#include "engine/actions/FadeTo.h"

namespace qb {

// Fades to fully opaque from the opacity the node has at the start.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration) { return RefPtr<FadeIn>(new FadeIn(duration)); }

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

}  // namespace qb
