#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"

namespace game {

// A screen's background picture: centred on the window and, when narrower than the window,
// widened to fill it (a wider picture is never shrunk).
class Background {
public:
    enum class Fit {
        Uniform,       // scaled on both axes
        StretchWidth,  // stretched horizontally only
    };

    static qb::RefPtr<qb::Sprite> create(std::string_view path, Fit fit = Fit::Uniform);
};

}  // namespace game
