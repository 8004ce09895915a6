#include "game/automation/Recorder.h"

#include <cstdio>
#include <fstream>

namespace game::automation {

namespace {

// Nine significant digits give back the very same float.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string fingersText(const Driver::InputNote& n) {
    std::string out;
    for (const auto& [id, at] : n.fingers) {
        out += " " + std::to_string(id) + " " + num(at.x) + " " + num(at.y);
    }
    return out;
}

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

Recorder::~Recorder() {
    driver_.setInputListener(nullptr);
    driver_.setTickListener(nullptr);
}

void Recorder::emit(const std::string& line) {
    flushAccel();
    if (idle_ > 0) {
        lines_.push_back("frames " + std::to_string(idle_));
        idle_ = 0;
    }
    lines_.push_back(line);
}

void Recorder::flushAccel() {
    if (accelTicks_ == 0) {
        return;
    }
    // Whole ticks in seconds that round back to the same count.
    lines_.push_back(accelLine_ + " for " + num(accelTicks_ / 60.0));
    accelTicks_ = 0;
}

void Recorder::onTick() {
    using K = Driver::InputNote::Kind;
    std::vector<Driver::InputNote> notes;
    notes.swap(pending_);
    if (notes.empty()) {
        if (accelTicks_ > 0) {
            flushAccel();
        }
        ++idle_;
        return;
    }
    if (notes.size() == 1 && notes[0].kind == K::Accel) {
        const auto& a = notes[0].accel;
        std::string line = "accel " + num(a[0]) + " " + num(a[1]) + " " + num(a[2]);
        if (accelTicks_ > 0 && line != accelLine_) {
            flushAccel();
        }
        if (accelTicks_ == 0 && idle_ > 0) {
            lines_.push_back("frames " + std::to_string(idle_));
            idle_ = 0;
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
    exact_ = exact_ && notes.size() == 1;
    for (const auto& n : notes) {
        if (n.kind == K::Key) {
            emit("key " + Script::keyName(n.key));
        } else if (n.kind == K::Accel) {
            emit("accel " + num(n.accel[0]) + " " + num(n.accel[1]) + " " + num(n.accel[2]) +
                 " for " + num(1 / 60.0));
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
    if (accelTicks_ > 0) {
        out += accelLine_ + " for " + num(accelTicks_ / 60.0) + "\n";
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
