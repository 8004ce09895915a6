#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
//
// A message is kept flat (its name and its value written out as bytes) in room reserved when the
// recorder is made, so that sending one allocates nothing until that room is full (the bench
// counts every allocation of a frame, and the game sends from its screens' timers); messages()
// reads them back into values when asked.
class RecordingBridge : public PlatformBridge {
public:
    using Listener = std::function<void(const BridgeMessage&)>;

    // Room kept from the start: this many messages, this many bytes of names and values.
    static constexpr size_t kRoomMessages = 256;
    static constexpr size_t kRoomBytes = 16 * 1024;

    RecordingBridge();

    void send(const std::string& name, const Value& value) override;

    // Every message so far, read back now: a list got earlier is not brought up to date by
    // later sends until messages() is asked again.
    const std::vector<BridgeMessage>& messages() const;
    void clear();
    // How many messages of that name were sent.
    int count(std::string_view name) const;
    // The last message of that name, or null.
    const BridgeMessage* last(std::string_view name) const;
    // Handed each message as it is sent (a copy is made for it).
    void setListener(Listener listener) { listener_ = std::move(listener); }

private:
    struct Record {
        size_t at;  // its name's first byte in bytes_; the value follows the name
        size_t nameSize;
        uint64_t frame;
        double time;
    };

    std::string_view nameOf(const Record& r) const { return {bytes_.data() + r.at, r.nameSize}; }

    std::vector<Record> records_;
    std::vector<char> bytes_;
    // The records read back so far, in order.
    mutable std::vector<BridgeMessage> read_;
    Listener listener_;
};

}  // namespace qb
