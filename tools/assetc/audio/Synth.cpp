/*
 * Renders voices one at a time into a shared buffer of doubles, which grows to fit the latest
 * sound. For each sample the pitch is worked out first, then the oscillator, filters, envelope and
 * pan follow. Once all voices are summed, render() fixes the length, folds a loop's tail back to
 * its start, applies the score's gain and soft clipping, and fades the end of a one-shot. Clipping
 * must follow the summing and folding, because only then is the final level known.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "OnePole.h"
#include "Prng.h"

namespace assetc {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kEndFade = 0.01;  // seconds faded out at the end of a one-shot sound
constexpr double kKnee = 0.6;      // below this the mix passes untouched
constexpr double kCeiling = 0.95;  // headroom for the overshoot that lossy encoding adds

// Band-limits the steps of saw and square so high notes do not alias into a hiss.
double polyBlep(double t, double dt) {
    // `t` is the phase since the step and `dt` the phase per sample. The correction runs from -1
    // to 0 just after the step and from 0 to 1 just before it. The frequency cap in addVoice()
    // keeps dt at or below 0.45, so the two ranges cannot overlap.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double oscillator(Wave wave, double phase, double dt, double duty, Prng& noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        case Wave::Triangle:
            return 1.0 - 4.0 * std::abs(phase - 0.5);
        case Wave::Saw:
            return 2.0 * phase - 1.0 - polyBlep(phase, dt);
        case Wave::Square: {
            double s = phase < duty ? 1.0 : -1.0;
            // Phase since the falling edge, wrapped into 0..1: with duty 0.5, phase 0.2 gives 0.7.
            double fall = phase - duty + (phase < duty ? 1.0 : 0.0);
            return s + polyBlep(phase, dt) - polyBlep(fall, dt);
        }
        case Wave::Noise:
            return noise.bipolar();
    }
    return 0.0;
}

// Attack, decay towards the sustain level, hold, then release from wherever the level is.
double envelope(const Instrument& s, double t, double held) {
    auto level = [&](double u) {
        if (u < s.attack) {
            return u / s.attack;
        }
        double d = u - s.attack;
        if (s.decay <= 0.0) {
            return s.sustain;
        }
        // After one `decay` about 2% of the distance to the sustain level is left, since exp(-4)
        // is 0.018.
        return s.sustain + (1.0 - s.sustain) * std::exp(-4.0 * d / s.decay);
    };
    if (t < held) {
        return level(t);
    }
    if (s.release <= 0.0) {
        return 0.0;
    }
    double r = 1.0 - (t - held) / s.release;
    // Starting from level(held) avoids a jump when a note ends during its attack. Squaring makes
    // the fall quick at first: halfway through, a quarter of the level remains.
    return r <= 0.0 ? 0.0 : level(held) * r * r;
}

// Smooth above the knee, so loud chords round off instead of cracking.
float softClip(double x) {
    double a = std::abs(x);
    if (a <= kKnee) {
        return static_cast<float>(x);
    }
    // Value and slope both match the straight part at the knee, and the result approaches
    // kCeiling: an input of 1.0 comes out near 0.885.
    double y = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
    return static_cast<float>(x < 0 ? -y : y);
}

}  // namespace

void Synth::addVoice(const Voice& v, const Score& score, std::uint32_t seed,
                     std::vector<double>& mix) {
    const Instrument& s = v.sound;
    const double rate = score.rate;
    const int channels = score.channels;
    const size_t first = static_cast<size_t>(std::llround(v.start * rate));
    const size_t count = static_cast<size_t>(std::ceil((v.length + s.release) * rate));
    // A glide time of 0 means the glide lasts as long as the note; the 1 ms floor prevents
    // division by zero.
    const double glideTime = s.glideTime > 0.0 ? s.glideTime : std::max(v.length, 1e-3);
    const double total = std::max(v.length + s.release, 1e-3);
    const double nyquistGuard = rate * 0.45;
    // Equal-power panning: the squares of the two gains add up to 1, so the centre gives 0.707 on
    // each side. Mono ignores pan.
    const double left = channels == 2 ? std::sqrt(0.5 * (1.0 - s.pan)) : 1.0;
    const double right = std::sqrt(0.5 * (1.0 + s.pan));

    // Only ever grows, so a short voice cannot cut off an earlier, longer one.
    mix.resize(std::max(mix.size(), (first + count) * channels), 0.0);
    Prng noise(seed);
    OnePole low1, low2, high;
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / rate;
        double semis = s.glide * std::min(1.0, t / glideTime);
        if (s.vibratoDepth > 0.0) {
            semis += s.vibratoDepth * std::sin(kTwoPi * s.vibratoRate * t);
        }
        double freq = std::min(v.freq * std::pow(2.0, semis / 12.0), nyquistGuard);
        double dt = freq / rate;
        double x = oscillator(s.wave, phase, dt, s.duty, noise);
        // Adding up steps, instead of computing phase from t, keeps the wave continuous while
        // glide and vibrato change the frequency.
        phase += dt;
        phase -= std::floor(phase);
        // The cutoff moves by equal ratios: from 400 to 1600 it is at 800 halfway. Two stages in
        // series give a steeper slope than one.
        if (s.cutoffFrom > 0.0) {
            double cut =
                s.cutoffFrom * std::pow(s.cutoffTo / s.cutoffFrom, std::min(1.0, t / total));
            cut = std::min(cut, nyquistGuard);
            x = low2.lowpass(low1.lowpass(x, cut, rate), cut, rate);
        }
        if (s.highpass > 0.0) {
            x = high.highpass(x, s.highpass, rate);
        }
        double out = x * envelope(s, t, v.length) * s.gain;
        size_t at = (first + i) * channels;
        mix[at] += out * left;
        if (channels == 2) {
            mix[at + 1] += out * right;
        }
    }
}

std::vector<float> Synth::render(const Score& score) {
    const int channels = score.channels;
    std::vector<double> mix;
    for (size_t i = 0; i < score.voices.size(); ++i) {
        // Each voice draws its own noise, so adding one sound never changes another.
        addVoice(score.voices[i], score, score.seed * 2654435761u + static_cast<std::uint32_t>(i),
                 mix);
    }
    size_t frames = mix.size() / channels;
    if (score.lengthSeconds > 0.0) {
        frames = static_cast<size_t>(std::llround(score.lengthSeconds * score.rate));
    } else {
        frames += static_cast<size_t>(kEndFade * score.rate);
    }
    const size_t length = frames * channels;
    // Must run before the resize, which discards the tail. The modulo lets a tail longer than the
    // loop wrap more than once.
    if (score.loop) {
        for (size_t i = length; i < mix.size(); ++i) {
            mix[i % length] += mix[i];
        }
    }
    mix.resize(length, 0.0);

    std::vector<float> pcm(length);
    for (size_t i = 0; i < length; ++i) {
        pcm[i] = softClip(mix[i] * score.gain);
    }
    if (!score.loop) {
        // The minimum keeps the index below from going under zero in very short sounds. f = 0 is
        // the last frame, so the sound ends at exactly zero.
        size_t fade = std::min(frames, static_cast<size_t>(kEndFade * score.rate));
        for (size_t f = 0; f < fade; ++f) {
            float k = static_cast<float>(f) / static_cast<float>(fade);
            for (int c = 0; c < channels; ++c) {
                pcm[(frames - 1 - f) * channels + c] *= k;
            }
        }
    }
    return pcm;
}

}  // namespace assetc
