#pragma once

#include <map>
#include <memory>
#include <optional>

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

namespace game::kit {

// The fingers that are down now and where each is, heard even while the hint box pauses the
// level. A paused level hears no finger, not even one lifted, so a drag or a hold that was under
// way when the box opened cannot know by itself whether its finger is still there when the box
// has gone. The watcher hangs on a child of the level, which the box does not pause, and takes
// nothing from the level's own listener.
//
//   fingers.watch(*this);                                // when the level is built
//   if (!fingers.isDown(dragFinger)) letGo();            // onHintClosed
class FingerWatch {
public:
    void watch(qb::Node& level);

    bool isDown(int id) const { return fingers_->count(id) != 0; }
    // Where that finger is now; nothing when it is not down.
    std::optional<qb::Vec2> where(int id) const;

private:
    // Shared with the listener, which may outlive this object by a moment.
    std::shared_ptr<std::map<int, qb::Vec2>> fingers_ = std::make_shared<std::map<int, qb::Vec2>>();
};

}  // namespace game::kit
