#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/input/InputTypes.h"
#include "engine/input/Listener.h"

namespace qb {

// Single touch: onBegan returns whether the listener claims the touch; only a claimer gets the
// touch's moves and its end. A claimer that swallows stops the touch going further back.
class TouchListener : public Listener {
public:
    static RefPtr<TouchListener> create() { return makeRef<TouchListener>(); }
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallow = false;
};

}  // namespace qb
