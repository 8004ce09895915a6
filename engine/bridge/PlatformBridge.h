#pragma once

#include <string>

#include "engine/core/Value.h"

namespace qb {

// Messages to the host platform (advertisements, the more-games page, the exit dialog). The game
// only sends: the call returns at once and nothing comes back.
class PlatformBridge {
public:
    virtual ~PlatformBridge() = default;

    // `value` is an integer or a map of text to integer / text.
    virtual void send(const std::string& name, const Value& value) = 0;
};

}  // namespace qb
