#pragma once

#include "engine/bridge/PlatformBridge.h"

namespace qb {

// The desktop has no host to talk to: every message becomes one log line (tag "bridge"),
// `message <name> <value as JSON>`.
class DesktopBridge : public PlatformBridge {
public:
    void send(const std::string& name, const Value& value) override;

    static std::string lineFor(const std::string& name, const Value& value);
};

}  // namespace qb
