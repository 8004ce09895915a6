/*
 * Builds a window-centred sprite and enlarges it only when its width falls short of the window's.
 */
#include "game/common/Background.h"

#include "engine/scene/Stage.h"

namespace game {

qb::RefPtr<qb::Sprite> Background::create(std::string_view path, Fit fit) {
    qb::Size win = qb::Stage::get().winSize();
    auto bg = qb::Sprite::create(path);
    bg->setPosition(win.width / 2, win.height / 2);
    float w = bg->contentSize().width;
    // The zero check guards the division below; 800 in a 1000-wide window gives 1.25.
    if (w > 0 && w < win.width) {
        float factor = win.width / w;
        if (fit == Fit::Uniform) {
            bg->setScale(factor);
        } else {
            bg->setScaleX(factor);
        }
    }
    return bg;
}

}  // namespace game
