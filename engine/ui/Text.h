#pragma once

#include <string>
#include <string_view>

#include "engine/render/TextRasterizer.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace qb {

// A text widget over a Label. With an area of (0, 0) it fits its text; with an area its box is
// that size, the text wraps to its width and aligns inside it, drawn from the top. The node's
// colour is the text colour.
class Text : public Widget {
public:
    static constexpr std::string_view kDefaultFont = "fonts/DejaVuSans.ttf";
    static constexpr int kDefaultFontSize = 20;

    static RefPtr<Text> create();
    // Everything at once, so the text is laid out a single time. The font is an asset path.
    static RefPtr<Text> create(std::string text, std::string font = std::string(kDefaultFont),
                               int fontSize = kDefaultFontSize, TextAlign align = TextAlign::Left,
                               Size area = {});
    std::string_view className() const override { return "Text"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& fontName() const { return font_; }
    void setFontName(std::string font);
    int fontSize() const { return fontSize_; }
    // At least 1.
    void setFontSize(int size);
    Size area() const { return area_; }
    void setArea(Size area);
    TextAlign alignment() const { return align_; }
    void setAlignment(TextAlign align);

protected:
    Text() = default;

private:
    // A new font or size needs a new label; text, alignment and area are changed in place.
    void rebuildLabel();
    void fitToLabel();

    std::string text_;
    std::string font_ = std::string(kDefaultFont);
    int fontSize_ = kDefaultFontSize;
    Size area_;
    TextAlign align_ = TextAlign::Left;
    RefPtr<Label> label_;
};

}  // namespace qb
