#include "game/automation/Trace.h"

#include <cmath>

namespace game::automation {

std::string TraceEvent::toJson() const {
    // Ordered by hand so the three common keys come first and lines compare by eye.
    std::string out = "{\"frame\":" + std::to_string(frame);
    // Milliseconds are as fine as a 1/60 s clock needs, and keep the text stable.
    out += ",\"t\":" + nlohmann::json(std::round(t * 1000) / 1000).dump();
    out += ",\"type\":" + nlohmann::json(type).dump();
    for (const auto& [key, value] : fields.items()) {
        out += "," + nlohmann::json(key).dump() + ":" + value.dump();
    }
    out += "}";
    return out;
}

bool Trace::writeTo(const std::string& path, std::string& error) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*file) {
        error = "cannot write the trace file " + path;
        return false;
    }
    file_ = std::move(file);
    for (const auto& e : events_) {
        *file_ << e.toJson() << '\n';
    }
    return true;
}

void Trace::add(uint64_t frame, double t, std::string type, nlohmann::json fields) {
    TraceEvent e{frame, t, std::move(type), std::move(fields)};
    if (file_) {
        *file_ << e.toJson() << '\n';
        file_->flush();
    }
    events_.push_back(std::move(e));
    if (listener_) {
        listener_(events_.back());
    }
}

std::string Trace::tail(size_t n) const {
    std::string out;
    size_t from = events_.size() > n ? events_.size() - n : 0;
    for (size_t i = from; i < events_.size(); ++i) {
        out += "  " + events_[i].toJson() + "\n";
    }
    return out;
}

}  // namespace game::automation
