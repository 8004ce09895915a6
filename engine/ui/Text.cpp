/*
 * Keeps the text settings and mirrors them into one child Label, whose size becomes the widget's
 * own. The setters use that label without a null check, so create() must build it before handing
 * the widget out. Each change ends in fitToLabel(), which keeps the touch box in step with the
 * layout.
 */
#include "engine/ui/Text.h"

namespace qb {

RefPtr<Text> Text::create() {
    return create("");
}

RefPtr<Text> Text::create(std::string text, std::string font, int fontSize, TextAlign align,
                          Size area) {
    RefPtr<Text> t(new Text());
    t->text_ = std::move(text);
    t->font_ = std::move(font);
    t->fontSize_ = fontSize > 0 ? fontSize : 1;
    t->align_ = align;
    t->area_ = area;
    t->rebuildLabel();
    return t;
}

void Text::setText(std::string text) {
    text_ = std::move(text);
    label_->setString(text_);
    fitToLabel();
}

void Text::setFontName(std::string font) {
    if (font != font_) {
        font_ = std::move(font);
        rebuildLabel();
    }
}

void Text::setFontSize(int size) {
    // Clamped before the comparison, so asking for 0 when the size is already 1 rebuilds nothing.
    size = size > 0 ? size : 1;
    if (size != fontSize_) {
        fontSize_ = size;
        rebuildLabel();
    }
}

void Text::setArea(Size area) {
    area_ = area;
    label_->setDimensions(area_);
    fitToLabel();
}

void Text::setAlignment(TextAlign align) {
    align_ = align;
    label_->setAlignment(align_);
    fitToLabel();
}

void Text::rebuildLabel() {
    if (label_) {
        // The old label has to leave the tree first, or both would be drawn.
        removeChild(label_.get());
    }
    label_ = Label::create(text_, font_, static_cast<float>(fontSize_), align_, area_);
    label_->setAnchor({0, 0});
    label_->setPosition(0, 0);
    addChild(label_);
    fitToLabel();
}

void Text::fitToLabel() {
    setContentSize(label_->contentSize());
}

}  // namespace qb
