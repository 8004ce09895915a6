/*
 * Draws a scene once into a window-sized target and turns that target into a grey, centred sprite.
 * take() may return null and coverSprite() passes null on, so a caller needs to check only the
 * final sprite.
 */
#include "game/common/Snapshot.h"

#include "engine/core/Color.h"
#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"

namespace game {

qb::RefPtr<qb::RenderTexture> Snapshot::take(qb::Node& scene) {
    qb::Size win = qb::Stage::get().winSize();
    auto target =
        qb::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    // The visit has to lie between begin() and end() to land in the target.
    if (target) {
        target->begin();
        target->visit(scene);
        target->end();
    }
    return target;
}

qb::RefPtr<qb::Sprite> Snapshot::coverSprite(const qb::RefPtr<qb::RenderTexture>& snapshot,
                                             bool flipped) {
    if (!snapshot) {
        return nullptr;
    }
    qb::Size win = qb::Stage::get().winSize();
    auto sprite = snapshot->sprite();
    sprite->setPosition(win.width / 2, win.height / 2);
    sprite->setFlipY(flipped);
    sprite->setColor(qb::Color3::grey());
    return sprite;
}

}  // namespace game
