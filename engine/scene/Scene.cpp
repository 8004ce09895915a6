/*
 * Creates scenes sized to the current stage's window, read once at construction.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Stage.h"

namespace qb {

RefPtr<Scene> Scene::create() {
    return RefPtr<Scene>(new Scene());
}

Scene::Scene() {
    if (Stage* s = Stage::current()) {
        setContentSize(s->winSize());
    }
}

}  // namespace qb
