/*
 * Keeps tightly packed copies of picture parts in one fixed block, found again through a hash
 * table. A request first looks for a kept copy; a miss must pass the frame's copy budget and then
 * the room check, which may empty everything, before its rows are copied in behind the last ones.
 * Room is given back only all at once, by clear().
 */
#include "engine/render/CompactParts.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qb {

namespace {

// A part's rows start on a cache line of their own.
constexpr size_t kLinePixels = 16;

size_t mixed(size_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

// At most half the slots are ever taken: 300 parts give 600, rounded up to 1024. The power of two
// lets find() wrap with a mask.
CompactParts::CompactParts(size_t pixels, size_t mostParts, size_t pixelsAFrame)
    : block_(pixels > 0 ? new uint32_t[pixels]() : nullptr),
      capacity_(pixels),
      slots_(std::bit_ceil(2 * std::max<size_t>(mostParts, 1))),
      mostParts_(mostParts),
      pixelsAFrame_(pixelsAFrame) {}

// Returns the part's slot, or the free one where it belongs; the probe ends only because free
// slots remain.
CompactParts::Slot* CompactParts::find(const void* picture, uint64_t version,
                                       const PixelRect& part) {
    size_t h = mixed(reinterpret_cast<uintptr_t>(picture), version);
    for (int v : {part.x, part.y, part.w, part.h}) {
        h = mixed(h, static_cast<uint32_t>(v));
    }
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (!s.picture || (s.picture == picture && s.version == version && s.part == part)) {
            return &s;
        }
    }
}

const uint32_t* CompactParts::rowsOf(const void* picture, uint64_t version, const uint32_t* rows,
                                     int pitch, const PixelRect& part, uint64_t frame) {
    if (!picture || part.empty() || !block_) {
        return nullptr;
    }
    Slot* s = find(picture, version, part);
    if (s->picture) {
        return block_.get() + s->at;
    }
    const size_t pixels = static_cast<size_t>(part.w) * part.h;
    // Rounded up to whole lines: 20 by 3 pixels, 60 in all, take 64.
    const size_t room = (pixels + kLinePixels - 1) / kLinePixels * kLinePixels;
    if (frame != copiedIn_) {
        copiedIn_ = frame;
        copiedThisFrame_ = 0;
    }
    // A part of more than a frame's pixels is copied in a frame of its own.
    if (room > capacity_ || (copiedThisFrame_ > 0 && copiedThisFrame_ + pixels > pixelsAFrame_)) {
        return nullptr;
    }
    if (used_ + room > capacity_ || parts_ == mostParts_) {
        // The first emptying need not wait, as emptiedAt_ holds no real frame before it.
        if (everFull_ && frame < emptiedAt_ + kRefillFrames) {
            return nullptr;
        }
        everFull_ = true;
        clear();
        emptiedAt_ = frame;
        // The earlier slot may lie past entries now gone, where a later find() would stop short of
        // it.
        s = find(picture, version, part);
    }
    uint32_t* out = block_.get() + used_;
    const auto* from = reinterpret_cast<const uint8_t*>(rows) +
                       static_cast<ptrdiff_t>(part.y) * pitch + ptrdiff_t{part.x} * 4;
    for (int y = 0; y < part.h; ++y, from += pitch) {
        std::memcpy(out + static_cast<size_t>(y) * part.w, from, static_cast<size_t>(part.w) * 4);
    }
    *s = {picture, version, part, used_};
    used_ += room;
    ++parts_;
    copiedThisFrame_ += pixels;
    return out;
}

// Pointers handed out earlier still point into the block, but later copies overwrite their rows.
void CompactParts::clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    used_ = 0;
    parts_ = 0;
}

}  // namespace qb
