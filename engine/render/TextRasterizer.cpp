/*
 * Draws UTF-8 text into an RGBA image with SDL_ttf. The text is split at newlines, each paragraph
 * is wrapped to the asked width, and each resulting line is rendered in white and copied into its
 * own row of the image. Fonts stay open in one static table, keyed by file and size, until
 * closeFonts empties it. Nothing locks that table, so calls must not overlap.
 */
#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace qb {

namespace {

using FontKey = std::pair<std::string, int>;

std::map<FontKey, TTF_Font*>& fonts() {
    static std::map<FontKey, TTF_Font*> open;
    return open;
}

// The table owns the font returned, so callers must not close it. A failed open is not stored, and
// the next call tries again. Since the library is checked on every call, text can be drawn again
// after closeFonts.
TTF_Font* fontFor(const std::string& file, int size, std::string& error) {
    auto& open = fonts();
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            error = TTF_GetError();
            return nullptr;
        }
        // Registered after the font table exists, so it runs before the table is destroyed.
        static bool registered = std::atexit(TextRasterizer::closeFonts) == 0;
        (void)registered;
    }
    auto it = open.find({file, size});
    if (it != open.end()) {
        return it->second;
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) {
        error = TTF_GetError();
        return nullptr;
    }
    open[{file, size}] = f;
    return f;
}

int textWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

// Byte length of the UTF-8 character starting at s[i].
size_t charLength(const std::string& s, size_t i) {
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte
    // counts as one, which keeps callers moving forward, and the min stops a truncated character
    // at the end of the string.
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return std::min(n, s.size() - i);
}

// Greedy wrapping of one paragraph into lines no wider than `width`.
void wrapInto(TTF_Font* font, const std::string& para, int width, std::vector<std::string>& out) {
    // A width of zero or less turns wrapping off. An empty paragraph measures 0 and is kept as an
    // empty line, so blank lines keep their height.
    if (width <= 0 || textWidth(font, para) <= width) {
        out.push_back(para);
        return;
    }
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
        size_t end = para.find(' ', i);
        std::string word = para.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? para.size() : end + 1;
        std::string candidate = line.empty() ? word : line + ' ' + word;
        if (textWidth(font, candidate) <= width) {
            line = std::move(candidate);
            continue;
        }
        if (!line.empty()) {
            out.push_back(std::move(line));
            line.clear();
        }
        // The word alone may still be too wide: cut it between characters.
        for (size_t k = 0; k < word.size();) {
            size_t n = charLength(word, k);
            std::string next = line + word.substr(k, n);
            // An empty line takes its first character however wide, so every line holds at least
            // one. With room for five equal characters, "ab cdefghi" gives "ab", "cdefg" and "hi";
            // the next word may still join "hi".
            if (!line.empty() && textWidth(font, next) > width) {
                out.push_back(std::move(line));
                line = word.substr(k, n);
            } else {
                line = std::move(next);
            }
            k += n;
        }
    }
    out.push_back(std::move(line));
}

}  // namespace

std::optional<Image> TextRasterizer::render(const Request& req, std::string& error) {
    TTF_Font* font = fontFor(req.fontFile, std::max(req.pointSize, 1), error);
    if (!font) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string_view rest = req.text;
    while (true) {
        size_t nl = rest.find('\n');
        wrapInto(font, std::string(rest.substr(0, nl)), req.wrapWidth, lines);
        if (nl == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(nl + 1);
    }
    int lineSkip = std::max(TTF_FontLineSkip(font), TTF_FontHeight(font));
    int width = req.wrapWidth;
    if (width <= 0) {
        for (const auto& l : lines) {
            width = std::max(width, textWidth(font, l));
        }
    }
    Image img(std::max(width, 1), lineSkip * static_cast<int>(lines.size()));
    for (size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty()) {
            continue;
        }
        SDL_Surface* raw = TTF_RenderUTF8_Blended(font, lines[n].c_str(), {255, 255, 255, 255});
        // RGBA32 means bytes in the order r, g, b, a on any endianness, which the copy below
        // relies on.
        SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_FreeSurface(raw);
        if (!s) {
            error = TTF_GetError();
            return std::nullopt;
        }
        int x = req.align == TextAlign::Left     ? 0
                : req.align == TextAlign::Center ? (img.width() - s->w) / 2
                                                 : img.width() - s->w;
        int y0 = static_cast<int>(n) * lineSkip;
        SDL_LockSurface(s);
        // A glyph surface taller than the rows left is cut at the image's bottom edge.
        for (int y = 0; y < s->h && y0 + y < img.height(); ++y) {
            const auto* row =
                static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int i = 0; i < s->w; ++i) {
                const uint8_t* p = row + static_cast<size_t>(i) * 4;
                img.set(x + i, y0 + y, {p[0], p[1], p[2], p[3]});
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return img;
}

// Fonts must be closed before TTF_Quit. A second call finds an empty table and does nothing.
void TextRasterizer::closeFonts() {
    for (auto& [key, font] : fonts()) {
        TTF_CloseFont(font);
    }
    fonts().clear();
    if (TTF_WasInit()) {
        TTF_Quit();
    }
}

}  // namespace qb
