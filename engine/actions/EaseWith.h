/*
 * Turns a plain curve function, given as a template argument, into a factory for eased actions, so
 * each alias below is a type of its own without any state.
 */
#pragma once

#include "engine/actions/Ease.h"
#include "engine/actions/Easing.h"

namespace qb {

// A named easing over a fixed curve: EaseSineIn::create(action).
template <float (*F)(float)>
struct EaseWith {
    // A null action yields null, as Ease::create refuses it.
    static RefPtr<Ease> create(RefPtr<IntervalAction> action) {
        return Ease::create(std::move(action), F);
    }
};

using EaseSineIn = EaseWith<easing::sineIn>;
using EaseSineOut = EaseWith<easing::sineOut>;
using EaseSineInOut = EaseWith<easing::sineInOut>;
using EaseBounceIn = EaseWith<easing::bounceIn>;
using EaseBounceOut = EaseWith<easing::bounceOut>;
using EaseBackOut = EaseWith<easing::backOut>;

}  // namespace qb
