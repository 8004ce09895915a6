/*
 * Stores each sent message as bytes in one shared buffer, with a record of where it starts and
 * when it was sent. messages() later decodes the records it has not yet read into a cached list,
 * which last() searches, while count() compares names in the raw bytes. The put and take helpers
 * must mirror each other field by field, or reading goes out of step.
 */
#include "engine/bridge/RecordingBridge.h"

#include <algorithm>
#include <cstring>

#include "engine/scene/Stage.h"

namespace qb {

namespace {

// A value as bytes: a tag, then an int's four bytes, a text's length and bytes, or a map's
// entry count and each key (length, bytes) and value in turn.
enum Tag : char { kInt = 'i', kText = 't', kMap = 'm' };

template <typename T>
void put(std::vector<char>& out, const T& v) {
    const char* p = reinterpret_cast<const char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

void putText(std::vector<char>& out, const std::string& s) {
    put(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

void putValue(std::vector<char>& out, const Value& v) {
    if (v.isMap()) {
        out.push_back(kMap);
        put(out, static_cast<uint32_t>(v.asMap().size()));
        for (const auto& [key, inner] : v.asMap()) {
            putText(out, key);
            putValue(out, inner);
        }
    } else if (v.isText()) {
        out.push_back(kText);
        putText(out, v.asText());
    } else {
        out.push_back(kInt);
        put(out, v.asInt());
    }
}

template <typename T>
T take(const char*& p) {
    T v;
    // Copied out rather than cast, as p may not be aligned for T.
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

std::string takeText(const char*& p) {
    auto size = take<uint32_t>(p);
    std::string s(p, size);
    p += size;
    return s;
}

Value takeValue(const char*& p) {
    switch (*p++) {
        case kMap: {
            Value::Map map;
            for (auto n = take<uint32_t>(p); n > 0; --n) {
                // Read in its own statement: argument evaluation order is unspecified, and the
                // key's bytes come before the value's.
                std::string key = takeText(p);
                map.emplace(std::move(key), takeValue(p));
            }
            return map;
        }
        case kText:
            return takeText(p);
        default:
            return take<int>(p);
    }
}

}  // namespace

RecordingBridge::RecordingBridge() {
    records_.reserve(kRoomMessages);
    bytes_.reserve(kRoomBytes);
}

void RecordingBridge::send(const std::string& name, const Value& value) {
    // The start is an offset, which stays right when bytes_ grows and moves. A two-letter name
    // with an int, sent first, takes 2 + 1 + 4 = 7 bytes, so the next record starts at 7.
    Record r{bytes_.size(), name.size(), 0, 0};
    if (const Stage* stage = Stage::current()) {
        r.frame = stage->frame();
        r.time = stage->time();
    }
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    putValue(bytes_, value);
    records_.push_back(r);
    if (listener_) {
        listener_(BridgeMessage{name, value, r.frame, r.time});
    }
}

const std::vector<BridgeMessage>& RecordingBridge::messages() const {
    // Starts where the previous call stopped, so records already decoded are not decoded again.
    for (size_t i = read_.size(); i < records_.size(); ++i) {
        const Record& r = records_[i];
        const char* p = bytes_.data() + r.at + r.nameSize;
        read_.push_back(BridgeMessage{std::string(nameOf(r)), takeValue(p), r.frame, r.time});
    }
    return read_;
}

void RecordingBridge::clear() {
    records_.clear();
    bytes_.clear();
    // Must empty together with the records, as messages() resumes at its size.
    read_.clear();
}

int RecordingBridge::count(std::string_view name) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [&](const Record& r) { return nameOf(r) == name; }));
}

// The pointer goes into the cached list, so clear(), or a later messages() that adds to it, can
// invalidate it.
const BridgeMessage* RecordingBridge::last(std::string_view name) const {
    const auto& all = messages();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->name == name) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace qb
