/*
 * Keeps a map from touch id to last location, filled by a listener on a child node and read by
 * where() and isDown(). watch() must run first, or no finger is ever recorded.
 */
#include "game/kit/FingerWatch.h"

#include "engine/input/TouchListener.h"

namespace game::kit {

void FingerWatch::watch(qb::Node& level) {
    auto watcher = qb::Node::create();
    level.addChild(watcher, -1);
    auto listener = qb::TouchListener::create();
    // The lambdas hold the shared map, not `this`, so a late touch event never reaches a destroyed
    // object.
    auto fingers = fingers_;
    listener->onBegan = [fingers](const qb::Touch& t) {
        (*fingers)[t.id] = t.location;
        return true;  // claimed, so that its moves and its end come here too; never swallowed
    };
    listener->onMoved = [fingers](const qb::Touch& t) { (*fingers)[t.id] = t.location; };
    listener->onEnded = [fingers](const qb::Touch& t) { fingers->erase(t.id); };
    listener->onCancelled = listener->onEnded;
    watcher->addListener(listener);
}

std::optional<qb::Vec2> FingerWatch::where(int id) const {
    auto finger = fingers_->find(id);
    if (finger == fingers_->end()) {
        return std::nullopt;
    }
    return finger->second;
}

}  // namespace game::kit
