/*
 * Formats numbered frame names and resolves them in the stage's frame cache. FrameName does the
 * formatting for the numbered showFrame, frameName and frameList, so they treat a pattern alike.
 * The sheets must be loaded before a lookup, since a missing frame is only logged and reported to
 * the caller.
 */
#include "game/kit/Frames.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"

namespace game::kit {

FrameName::FrameName(std::string_view pattern, int n) {
    std::size_t at = pattern.find("%d");
    // Without a %d, `at` is npos and this takes the whole pattern; the number is then dropped.
    std::string_view before = pattern.substr(0, at);
    std::string_view after;
    // Room for any 32-bit int (at most 11 characters with the sign), so to_chars cannot run out.
    char digits[16];
    std::size_t count = 0;
    if (at != std::string_view::npos) {
        after = pattern.substr(at + 2);
        count = static_cast<std::size_t>(
            std::to_chars(std::begin(digits), std::end(digits), n).ptr - digits);
    }
    std::size_t size = before.size() + count + after.size();
    if (size > room_.size()) {
        long_.reserve(size);
        long_.append(before).append(digits, count).append(after);
        // size_ stays 0 here, as view() picks long_ whenever it is not empty.
        return;
    }
    char* out = std::copy(before.begin(), before.end(), room_.data());
    out = std::copy_n(digits, count, out);
    std::copy(after.begin(), after.end(), out);
    size_ = size;
}

std::string frameName(std::string_view pattern, int n) {
    return std::string(FrameName(pattern, n).view());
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
    return showFrame(target, FrameName(pattern, n).view());
}

int nextFrame(int n, int count) {
    // Using >= also brings a number beyond `count` back to 1.
    return n >= count ? 1 : n + 1;
}

FrameList frameList(std::string_view owner, std::string_view pattern, int last, int first) {
    const qb::SpriteFrameCache& cache = qb::Stage::get().frames();
    FrameList frames;
    std::string missing;
    // The loop goes on after a miss so that the log line can name them all.
    for (int i = first; i <= last; ++i) {
        FrameName name(pattern, i);
        if (auto frame = cache.frame(name.view())) {
            frames.push_back(std::move(frame));
        } else {
            missing.append(missing.empty() ? "" : ", ").append(name.view());
        }
    }
    if (!missing.empty()) {
        qb::log::error(std::string(owner) + ": no loaded sheet has the frames " + missing);
        frames.clear();
    }
    return frames;
}

}  // namespace game::kit
