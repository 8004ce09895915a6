#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"

namespace qb {

RefPtr<Label> Label::create(std::string_view text, std::string_view fontPath, float size,
                            TextAlign align, Size dimensions) {
    auto l = RefPtr<Label>(new Label());
    l->setAnchor({0.5f, 0.5f});
    l->text_ = text;
    l->fontPath_ = fontPath;
    l->fontSize_ = size;
    l->align_ = align;
    l->dimensions_ = dimensions;
    l->rasterize();
    return l;
}

void Label::setString(std::string_view text) {
    if (text != text_) {
        text_ = text;
        rasterize();
    }
}

void Label::setAlignment(TextAlign align) {
    if (align != align_) {
        align_ = align;
        rasterize();
    }
}

void Label::setDimensions(Size d) {
    if (!(d == dimensions_)) {
        dimensions_ = d;
        rasterize();
    }
}

void Label::rasterize() {
    texture_.reset();
    textSize_ = {};
    if (fontFailed_) {
        return;
    }
    std::string error;
    std::optional<Image> img;
    if (auto full = assets::locate(fontPath_, error)) {
        TextRasterizer::Request req{text_, *full, static_cast<int>(std::lround(fontSize_)), align_,
                                    static_cast<int>(std::floor(dimensions_.width))};
        img = TextRasterizer::render(req, error);
    }
    if (!img) {
        // Said once: the label stays empty rather than repeating the line on every change.
        log::error("font '" + fontPath_ + "': " + error);
        fontFailed_ = true;
        setContentSize({});
        return;
    }
    textSize_ = {static_cast<float>(img->width()), static_cast<float>(img->height())};
    Stage* s = Stage::current();
    // Text of no line but empty ones is a blank picture: it has its size, and nothing to draw
    // (the HUD's hint box waits that way in every level, made within the tap's tick).
    bool blank = text_.find_first_not_of('\n') == std::string::npos;
    if (s && s->hasRenderer() && !blank) {
        texture_ = s->renderer().createTexture(*img);
    }
    setContentSize({dimensions_.width > 0 ? dimensions_.width : textSize_.width,
                    dimensions_.height > 0 ? dimensions_.height : textSize_.height});
}

void Label::draw(Renderer& r, const Affine& nodeToWorld, Color4 color) {
    if (!texture_) {
        return;
    }
    // Text 20 high in a box of 50 is moved up by 30 to touch the top; text 40 high in a box of 30
    // shows 30 rows, unmoved.
    float shown = std::min(textSize_.height, contentSize().height);
    Affine top{1, 0, 0, 1, 0, contentSize().height - shown};
    Color4 c(Color3{color.r, color.g, color.b} * textColor_, color.a);
    r.drawQuad(*texture_, Rect(0, 0, textSize_.width, shown), {textSize_.width, shown},
               nodeToWorld * top, c, false, false);
}

}  // namespace qb
