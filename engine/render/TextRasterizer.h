#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/Image.h"

namespace qb {

enum class TextAlign { Left, Center, Right };

// Turns text into pixels with SDL2_ttf: white glyphs on transparent, so that a tint gives the
// colour. Lines break at "\n" and, when `wrapWidth` > 0, between words (a word wider than the
// line is cut between characters). Fonts stay open once used.
class TextRasterizer {
public:
    struct Request {
        std::string_view text;
        std::string fontFile;  // a full path
        int pointSize = 12;
        TextAlign align = TextAlign::Left;
        int wrapWidth = 0;  // pixels; 0 for no wrapping
    };

    // The picture is at least one line high, even for empty text. On failure `error` says why.
    static std::optional<Image> render(const Request& request, std::string& error);
    // Closes every open font and the font engine; runs by itself at exit, and the next
    // rendering opens them again.
    static void closeFonts();
};

}  // namespace qb
