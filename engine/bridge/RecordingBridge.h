#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/bridge/PlatformBridge.h"

namespace qb {

struct BridgeMessage {
    std::string name;
    Value value;
    // The stage's frame and game time when it was sent; 0 when there was no stage.
    uint64_t frame = 0;
    double time = 0;
};

// Keeps every message, for tests and the game's trace.
class RecordingBridge : public PlatformBridge {
public:
    using Listener = std::function<void(const BridgeMessage&)>;

    void send(const std::string& name, const Value& value) override;

    const std::vector<BridgeMessage>& messages() const { return messages_; }
    void clear() { messages_.clear(); }
    // How many messages of that name were sent.
    int count(const std::string& name) const;
    // The last message of that name, or null.
    const BridgeMessage* last(const std::string& name) const;
    void setListener(Listener listener) { listener_ = std::move(listener); }

private:
    std::vector<BridgeMessage> messages_;
    Listener listener_;
};

}  // namespace qb
