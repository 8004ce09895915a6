/*
 * Makes a scene that owns its screen's name, since className returns a view into that string.
 */
#include "game/screens/ScreenHolder.h"

#include <utility>

namespace game {

qb::RefPtr<ScreenHolder> ScreenHolder::create(std::string screenName) {
    return qb::RefPtr<ScreenHolder>(new ScreenHolder(std::move(screenName)));
}

ScreenHolder::ScreenHolder(std::string screenName) : screenName_(std::move(screenName)) {}

}  // namespace game
