#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/input/InputTypes.h"
#include "engine/input/Listener.h"

namespace qb {

// Key presses and releases (the back key is KeyCode::Back).
class KeyListener : public Listener {
public:
    static RefPtr<KeyListener> create() { return makeRef<KeyListener>(); }
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;
};

}  // namespace qb
