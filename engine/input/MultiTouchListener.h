#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/InputTypes.h"
#include "engine/input/Listener.h"

namespace qb {

// Multi touch: per event, the touches that no single-touch listener swallowed, in the order the
// platform gave them.
class MultiTouchListener : public Listener {
public:
    static RefPtr<MultiTouchListener> create() { return makeRef<MultiTouchListener>(); }
    std::function<void(const std::vector<Touch>&)> onBegan;
    std::function<void(const std::vector<Touch>&)> onMoved;
    std::function<void(const std::vector<Touch>&)> onEnded;
    std::function<void(const std::vector<Touch>&)> onCancelled;
};

}  // namespace qb
