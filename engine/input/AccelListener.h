#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/input/InputTypes.h"
#include "engine/input/Listener.h"

namespace qb {

// Accelerometer readings, delivered only while the accelerometer is enabled.
class AccelListener : public Listener {
public:
    static RefPtr<AccelListener> create() { return makeRef<AccelListener>(); }
    std::function<void(const Acceleration&)> onReading;
};

}  // namespace qb
