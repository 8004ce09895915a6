/*
 * Turns the names gathered by failed lookups into one log line and a verdict.
 */
#include "game/kit/WidgetFinder.h"

#include "engine/core/Log.h"

namespace game::kit {

bool WidgetFinder::complete() const {
    if (missing_.empty()) {
        return true;
    }
    qb::log::error(layout_ + ": no widget " + missing_);
    return false;
}

}  // namespace game::kit
