#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Texture.h"

namespace qb {

// On a machine without a tilt sensor, the keys that stand in for it, in a small tip at the foot
// of the window while the game listens to the tilt. The host draws it over every screen; it is
// never part of the game's own pictures or snapshots.
class TiltTip {
public:
    static constexpr const char* kText = "Arrow keys tilt  \u00b7  S shakes";

    // Makes its picture the first time (from the assets' font); draws nothing when that failed.
    void draw(Renderer& renderer, Size win);

private:
    RefPtr<Texture> text_;
    Size size_;
    bool tried_ = false;
};

}  // namespace qb
