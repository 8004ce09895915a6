#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/SpriteFrame.h"

// Frame names and frame lists of the loaded sheets, as the levels name them: by a printed
// pattern with one number: kusi%d.png and 3 make kusi3.png.
namespace game::kit {

using FrameList = std::vector<qb::RefPtr<qb::SpriteFrame>>;

// The pattern with `n` in place of its one %d, written in place: showing a frame by number each
// animation step allocates nothing. A name longer than the room goes to the heap.
class FrameName {
public:
    FrameName(std::string_view pattern, int n);
    std::string_view view() const {
        return long_.empty() ? std::string_view(room_.data(), size_) : long_;
    }

private:
    std::array<char, 48> room_;
    std::size_t size_ = 0;
    std::string long_;
};

// The same as a string.
std::string frameName(std::string_view pattern, int n);

// Shows frame n of the pattern on a sprite or an image view; false (logged, the picture kept)
// when no loaded sheet has it.
bool showFrame(qb::FrameTarget& target, std::string_view pattern, int n);
bool showFrame(qb::FrameTarget& target, std::string_view name);

// The frame after `n` when cycling 1..count: count wraps round to 1.
int nextFrame(int n, int count);

// Frames first..last of the pattern. When any is missing the list is empty and one error line,
// beginning with `owner`, names every missing frame: a level fails its build on it.
FrameList frameList(std::string_view owner, std::string_view pattern, int last, int first = 1);

}  // namespace game::kit
