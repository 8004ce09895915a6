#pragma once

#include <string>
#include <string_view>

#include "engine/render/TextRasterizer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace qb {

// A node showing text in a TrueType font (an asset path, e.g. "fonts/DejaVuSans.ttf"). Lines
// break at "\n"; with dimensions set, also between words to fit the width. The text is drawn
// from the top of the box; lines align left, centre or right. The text colour multiplies with
// the node's tint, so neither costs a new rasterisation.
class Label : public Node {
public:
    // A font that cannot be opened gives an empty label (content size zero) and one log line.
    // Alignment and dimensions given here cost no second rasterisation.
    static RefPtr<Label> create(std::string_view text, std::string_view fontPath, float size,
                                TextAlign align = TextAlign::Left, Size dimensions = {});

    void setString(std::string_view text);
    const std::string& string() const { return text_; }
    void setAlignment(TextAlign align);
    TextAlign alignment() const { return align_; }
    // (0, 0), the default, fits the box to the text; a width wraps; a height crops.
    void setDimensions(Size d);
    Size dimensions() const { return dimensions_; }
    void setTextColor(Color3 c) { textColor_ = c; }
    Color3 textColor() const { return textColor_; }
    float fontSize() const { return fontSize_; }

    void draw(Renderer& r, const Affine& nodeToWorld, Color4 color) override;
    std::string_view className() const override { return "Label"; }

protected:
    Label() = default;

private:
    void rasterize();

    std::string text_;
    std::string fontPath_;
    float fontSize_ = 12;
    TextAlign align_ = TextAlign::Left;
    Size dimensions_;
    Color3 textColor_ = Color3::white();
    Size textSize_;  // the rasterised picture, in design units
    RefPtr<Texture> texture_;
    bool fontFailed_ = false;
};

}  // namespace qb
