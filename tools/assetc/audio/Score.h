#pragma once

#include <cstdint>
#include <vector>

namespace assetc {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// How one sound is made: the oscillator, its envelope and what shapes it over time. A score's
// instruments, its tracks' overrides and its one-off effects all come down to this.
struct Instrument {
    Wave wave = Wave::Sine;
    double attack = 0.005;      // seconds
    double decay = 0.1;         // seconds to fall to the sustain level
    double sustain = 0.7;       // level held while the note is down, 0..1
    double release = 0.08;      // seconds to fall silent after the note ends
    double hold = 0.9;          // part of a note's written duration that it is held down
    double vibratoRate = 0.0;   // Hz
    double vibratoDepth = 0.0;  // semitones
    double cutoffFrom = 0.0;    // low-pass cut-off in Hz at the start; 0 leaves it open
    double cutoffTo = 0.0;      // ... and at the end of the sound
    double highpass = 0.0;      // Hz; 0 leaves the lows alone
    double glide = 0.0;         // semitones the pitch drifts by
    double glideTime = 0.0;     // seconds the drift takes; 0 spreads it over the held note
    double tone = 261.63;       // Hz of a pitch-less hit
    double duty = 0.5;          // of the square wave
    double gain = 1.0;
    double pan = 0.0;  // -1 left .. +1 right, used by two-channel scores
};

// One sound placed on the timeline.
struct Voice {
    Instrument sound;
    double start = 0.0;   // seconds
    double length = 0.0;  // seconds held before the release
    double freq = 0.0;    // Hz at the start
};

struct Score {
    double tempo = 0.0;          // beats per minute; 0 until the score names one
    int meter = 4;               // beats per bar
    double lengthSeconds = 0.0;  // 0: as long as the sounds last
    int rate = 44100;
    int channels = 1;
    bool loop = false;
    double gain = 1.0;
    std::uint32_t seed = 1;
    std::vector<Voice> voices;
};

}  // namespace assetc
