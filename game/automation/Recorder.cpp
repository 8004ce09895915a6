/*
 * Turns the input a driver receives into script lines, one tick at a time. Input calls only queue
 * notes; the tick listener then drains the queue, so one batch is what arrived for one tick. Idle
 * ticks and repeated accelerometer readings are counted and written as a single line once
 * something else happens. At most one of those two counts is above zero at a time, which keeps the
 * lines in order.
 */
#include "game/automation/Recorder.h"

#include <cstdio>
#include <fstream>

namespace game::automation {

namespace {

// Nine significant digits give back the very same float.
std::string num(double v) {
    // The longest result, such as -1.23456789e-308, takes 16 characters, so it fits.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Each finger adds " id x y" with a leading space, so the text can follow the phase word directly:
// " 0 10 20 1 30.5 40".
std::string fingersText(const Driver::InputNote& n) {
    std::string out;
    for (const auto& [id, at] : n.fingers) {
        out.append(" ").append(std::to_string(id));
        out.append(" ").append(num(at.x));
        out.append(" ").append(num(at.y));
    }
    return out;
}

std::string accelText(const Driver::InputNote& n) {
    return "accel " + num(n.accel[0]) + " " + num(n.accel[1]) + " " + num(n.accel[2]);
}

// A run of `ticks` equal readings as one line.
std::string accelRun(const std::string& reading, int ticks) {
    // Whole ticks in seconds that round back to the same count.
    return reading + " for " + num(ticks / 60.0);
}

// Anything but Down and Move gives "up", so callers must sort out Key and Accel first.
const char* phaseWord(Driver::InputNote::Kind k) {
    using K = Driver::InputNote::Kind;
    return k == K::Down ? "down" : k == K::Move ? "move" : "up";
}

}  // namespace

Recorder::Recorder(Driver& driver, std::string start) : driver_(driver) {
    qb::Size px = driver.framePixels();
    lines_.push_back("# recorded session; replays tick for tick with --script");
    lines_.push_back("size " + std::to_string(static_cast<int>(px.width)) + "x" +
                     std::to_string(static_cast<int>(px.height)));
    lines_.push_back(std::move(start));
    driver_.setInputListener([this](const Driver::InputNote& n) { pending_.push_back(n); });
    driver_.setTickListener([this] { onTick(); });
}

// Both listeners capture this, so they must go before the recorder does; the driver has to outlive
// it.
Recorder::~Recorder() {
    driver_.setInputListener(nullptr);
    driver_.setTickListener(nullptr);
}

// Open runs happened before this line, so they are written first.
void Recorder::emit(const std::string& line) {
    flushAccel();
    flushIdle();
    lines_.push_back(line);
}

void Recorder::flushAccel() {
    if (accelTicks_ == 0) {
        return;
    }
    lines_.push_back(accelRun(accelLine_, accelTicks_));
    accelTicks_ = 0;
}

void Recorder::flushIdle() {
    if (idle_ > 0) {
        lines_.push_back("frames " + std::to_string(idle_));
        idle_ = 0;
    }
}

void Recorder::onTick() {
    using K = Driver::InputNote::Kind;
    std::vector<Driver::InputNote> notes;
    notes.swap(pending_);
    if (notes.empty()) {
        flushAccel();
        ++idle_;
        return;
    }
    if (notes.size() == 1 && notes[0].kind == K::Accel) {
        std::string line = accelText(notes[0]);
        if (line != accelLine_) {
            flushAccel();
        }
        // A new run starts here, so the idle ticks before it are written now: three idle ticks,
        // then two equal readings, give "frames 3" and one accel line.
        if (accelTicks_ == 0) {
            flushIdle();
        }
        accelLine_ = line;
        ++accelTicks_;
        return;
    }
    bool tap = notes.size() == 2 && notes[0].kind == K::Down && notes[1].kind == K::Up &&
               notes[0].fingers.size() == 1 && notes[1].fingers.size() == 1 &&
               notes[0].fingers[0].first == 0 && notes[1].fingers[0].first == 0 &&
               notes[0].fingers[0].second == notes[1].fingers[0].second;
    if (tap) {
        qb::Vec2 at = notes[0].fingers[0].second;
        emit("tap " + num(at.x) + " " + num(at.y));
        return;
    }
    // Each note gets its own line, and an input call on the driver runs a tick, so two notes from
    // one tick replay over two. Once false, it stays false here.
    exact_ = exact_ && notes.size() == 1;
    for (const auto& n : notes) {
        if (n.kind == K::Key) {
            emit("key " + Script::keyName(n.key));
        } else if (n.kind == K::Accel) {
            emit(accelRun(accelText(n), 1));
        } else {
            emit(phaseWord(n.kind) + fingersText(n));
        }
    }
}

std::string Recorder::script() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l + "\n";
    }
    // Adds the open run without closing it, so recording can go on after this call.
    if (accelTicks_ > 0) {
        out += accelRun(accelLine_, accelTicks_) + "\n";
    }
    if (idle_ > 0) {
        out += "frames " + std::to_string(idle_) + "\n";
    }
    return out;
}

bool Recorder::save(const std::string& path, std::string& error) const {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    out << script();
    if (!out.good()) {
        error = "cannot write the recording " + path;
        return false;
    }
    return true;
}

}  // namespace game::automation
