#pragma once

// Easing curves: each maps progress t to eased progress, 0 -> 0 and 1 -> 1 exactly. Back and
// elastic overshoot in between. Inputs outside [0, 1] (one easing inside another) are allowed.
namespace qb::easing {

float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float backOut(float t);
// `period`: the length of one swing as a fraction of the whole; 0.3 is a lively spring.
float elasticOut(float t, float period);

}  // namespace qb::easing
