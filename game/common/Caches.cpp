/*
 * Empties the texture and sprite-frame caches held by the stage, textures first, in one call.
 */
#include "game/common/Caches.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"

namespace game {

void Caches::clear() {
    qb::Stage& stage = qb::Stage::get();
    stage.textures().clear();
    stage.frames().clear();
}

}  // namespace game
