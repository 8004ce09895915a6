#pragma once

#include <optional>
#include <string>

namespace qb {

// What a PNG or JPEG file says of its picture before any of it is decoded: enough to build a
// scene on it (a sprite's size) while the rows are decoded elsewhere.
struct PictureHeader {
    int width = 0;
    int height = 0;
    // The picture may have see-through pixels (an alpha channel, or a transparent colour).
    bool alpha = true;

    // Null, with `error` set, for a file that is missing or not a picture of either kind (or one
    // whose header is damaged).
    static std::optional<PictureHeader> read(const std::string& path, std::string& error);
};

}  // namespace qb
