/*
 * Makes a node that takes the stage's window size once, at construction, and keeps the default
 * size without a stage.
 */
#include "engine/scene/Layer.h"

#include "engine/scene/Stage.h"

namespace qb {

RefPtr<Layer> Layer::create() {
    return RefPtr<Layer>(new Layer());
}

Layer::Layer() {
    if (Stage* s = Stage::current()) {
        setContentSize(s->winSize());
    }
}

}  // namespace qb
