#pragma once

namespace qb {

// Messages to the host platform. (Filled in by the bridge work.)
class PlatformBridge {
public:
    virtual ~PlatformBridge() = default;
};

}  // namespace qb
