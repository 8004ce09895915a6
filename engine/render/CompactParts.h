#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/PixelRect.h"

namespace qb {

// Parts of wide pictures (the flipbooks' sheets) kept in rows of their own width, one row right
// after the other. Blended straight out of its sheet, a part is read as short rows a sheet's
// width apart; the same pixels read from rows that follow one another come in a good deal faster
// (level 12's blends, from a sheet 1632 pixels wide, took a fifth to a quarter less of its frame).
// Each part is copied in the first time it is asked for, into one block made (and written once,
// so that no tick pays for its pages) up front, so that asking allocates nothing; no more than
// `pixelsAFrame` pixels a frame, so that a screen's first frames do not copy all of its parts at
// once (the rest are read where they lie until a later frame copies them). A part is known by its
// picture, the picture's version (which changes with its pixels) and its place in it. Once the
// block is full it is emptied and filled anew, but not more often than every `kRefillFrames`
// frames: until then a part not in it is read where it lies (a screen whose parts never all fit
// would otherwise copy them again every frame).
class CompactParts {
public:
    static constexpr uint64_t kRefillFrames = 600;

    // Room for `pixels` pixels of parts and for `mostParts` parts, `pixelsAFrame` copied in at
    // most in a frame.
    CompactParts(size_t pixels, size_t mostParts, size_t pixelsAFrame);

    // The rows of `part` of the picture `rows` (RGBA or BGRA alike, `pitch` bytes a row) known by
    // (`picture`, `version`), `part.w` pixels a row; null where they cannot be kept (then they are
    // read where they lie). `frame` counts the frames drawn.
    const uint32_t* rowsOf(const void* picture, uint64_t version, const uint32_t* rows, int pitch,
                           const PixelRect& part, uint64_t frame);
    // Lets every part go.
    void clear();
    // Pixels held, and parts.
    size_t pixelsHeld() const { return used_; }
    size_t partsHeld() const { return parts_; }

private:
    struct Slot {
        const void* picture = nullptr;  // null: free
        uint64_t version = 0;
        PixelRect part;
        size_t at = 0;
    };
    Slot* find(const void* picture, uint64_t version, const PixelRect& part);

    std::unique_ptr<uint32_t[]> block_;
    size_t capacity_ = 0, used_ = 0;
    std::vector<Slot> slots_;  // open addressing: twice the most parts, a power of two
    size_t mostParts_ = 0, parts_ = 0;
    size_t pixelsAFrame_ = 0, copiedThisFrame_ = 0;
    uint64_t copiedIn_ = 0;  // the frame copiedThisFrame_ counts
    uint64_t emptiedAt_ = 0;
    bool everFull_ = false;
};

}  // namespace qb
