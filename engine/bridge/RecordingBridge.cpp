#include "engine/bridge/RecordingBridge.h"

#include <algorithm>

#include "engine/scene/Stage.h"

namespace qb {

void RecordingBridge::send(const std::string& name, const Value& value) {
    BridgeMessage m{name, value, 0, 0};
    if (const Stage* stage = Stage::current()) {
        m.frame = stage->frame();
        m.time = stage->time();
    }
    messages_.push_back(std::move(m));
    if (listener_) {
        listener_(messages_.back());
    }
}

int RecordingBridge::count(const std::string& name) const {
    return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                          [&](const BridgeMessage& m) { return m.name == name; }));
}

const BridgeMessage* RecordingBridge::last(const std::string& name) const {
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
        if (it->name == name) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace qb
