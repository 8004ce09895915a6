#include "game/kit/Frames.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"

namespace game::kit {

std::string frameName(std::string_view pattern, int n) {
    std::string name(pattern);
    std::size_t at = name.find("%d");
    if (at != std::string::npos) {
        name.replace(at, 2, std::to_string(n));
    }
    return name;
}

bool showFrame(qb::FrameTarget& target, std::string_view name) {
    auto frame = qb::Stage::get().frames().frame(name);
    if (!frame) {
        qb::log::error("no loaded sheet has the frame " + std::string(name));
        return false;
    }
    target.setSpriteFrame(std::move(frame));
    return true;
}

bool showFrame(qb::FrameTarget& target, std::string_view pattern, int n) {
    return showFrame(target, frameName(pattern, n));
}

int nextFrame(int n, int count) {
    return n >= count ? 1 : n + 1;
}

FrameList frameList(std::string_view owner, std::string_view pattern, int last, int first) {
    const qb::SpriteFrameCache& cache = qb::Stage::get().frames();
    FrameList frames;
    std::string missing;
    for (int i = first; i <= last; ++i) {
        std::string name = frameName(pattern, i);
        if (auto frame = cache.frame(name)) {
            frames.push_back(std::move(frame));
        } else {
            missing += (missing.empty() ? "" : ", ") + name;
        }
    }
    if (!missing.empty()) {
        qb::log::error(std::string(owner) + ": no loaded sheet has the frames " + missing);
        frames.clear();
    }
    return frames;
}

}  // namespace game::kit
