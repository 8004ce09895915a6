#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game::automation {

// One thing the game did that a script or a test may want to see.
struct TraceEvent {
    uint64_t frame = 0;
    double t = 0;  // seconds of game time since the run began
    // "message", "sound", "music", "scene", "store", "log" or "outcome".
    std::string type;
    nlohmann::json fields = nlohmann::json::object();

    // One line of JSON: {"frame":..,"t":..,"type":..,<fields>}.
    std::string toJson() const;
};

// The events of one run, in order, kept for the expectations and written to a file as JSON
// lines when one is given. It lives as long as the run, across restarts of the game.
class Trace {
public:
    using Listener = std::function<void(const TraceEvent&)>;

    // False (with `error` set) when the file cannot be opened for writing.
    bool writeTo(const std::string& path, std::string& error);

    void add(uint64_t frame, double t, std::string type, nlohmann::json fields);

    const std::vector<TraceEvent>& events() const { return events_; }
    // The last `n` events as JSON lines, for failure reports.
    std::string tail(size_t n) const;
    void setListener(Listener listener) { listener_ = std::move(listener); }

private:
    std::vector<TraceEvent> events_;
    std::unique_ptr<std::ofstream> file_;
    Listener listener_;
};

}  // namespace game::automation
