#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/automation/Driver.h"

namespace game::automation {

// Writes the input a driver receives as a script that replays it tick for tick. Attach it right
// after the driver has booted (or launched a level); it takes over the driver's input and tick
// listeners.
//
// Every tick's input becomes one line: a lone touch event gives down / move / up (several
// fingers in one event stay one line), a press and release in the same place gives tap, a key
// gives key, and a run of equal readings gives one accel line. Ticks without input become frames.
class Recorder {
public:
    // `start` is the line that started the game ("boot", "level 3").
    Recorder(Driver& driver, std::string start);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The script so far, ending with the idle frames since the last input.
    std::string script() const;
    bool save(const std::string& path, std::string& error) const;
    // False once a tick held input that no single line says (the script then spreads it over
    // several ticks).
    bool exact() const { return exact_; }

private:
    void onTick();
    void flushAccel();
    void flushIdle();
    void emit(const std::string& line);

    Driver& driver_;
    std::vector<std::string> lines_;
    std::vector<Driver::InputNote> pending_;
    uint64_t idle_ = 0;
    // A run of equal accelerometer readings, one a tick.
    std::string accelLine_;
    int accelTicks_ = 0;
    bool exact_ = true;
};

}  // namespace game::automation
