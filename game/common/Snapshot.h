#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace qb {
class Node;
}

namespace game {

// The frozen picture of a screen that the exit dialog and the result overlay lie over.
class Snapshot {
public:
    // A render target of the window (W x H, rounded down to whole pixels) with `scene` drawn
    // into it once, untinted. Null, logged by the engine, when nothing can be drawn.
    static qb::RefPtr<qb::RenderTexture> take(qb::Node& scene);

    // The snapshot as a cover shows it: centred on the window, tinted grey, flipped vertically
    // when `flipped` (targets keep their rows bottom-up, so covers always ask for it). Null for
    // a null snapshot: the cover then simply shows no picture.
    static qb::RefPtr<qb::Sprite> coverSprite(const qb::RefPtr<qb::RenderTexture>& snapshot,
                                              bool flipped);
};

}  // namespace game
