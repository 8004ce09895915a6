/*
 * Builds a button from up to three pictures and an optional caption, and picks the one to draw
 * from the enabled and pressed state. The load methods look pictures up through pictureFor and
 * store them only once the lookup has succeeded. A new normal picture passes through setNormal,
 * which resizes the button and centres the caption again. Drawing asks shownFrame, which falls
 * back to the normal picture when a state has none of its own.
 */
#include "engine/ui/Button.h"

#include <string>

namespace qb {

RefPtr<Button> Button::create() {
    return RefPtr<Button>(new Button());
}

RefPtr<Button> Button::create(std::string_view normal, std::string_view pressed,
                              std::string_view disabled, PictureSource source) {
    RefPtr<Button> b = create();
    return b->loadTextures(normal, pressed, disabled, source) ? b : nullptr;
}

Button::Button() {
    // LayoutLoader takes this as the default when a layout leaves out "touchEnabled".
    setTouchEnabled(true);
}

bool Button::pictureFor(std::string_view name, PictureSource source, std::string_view slot,
                        RefPtr<SpriteFrame>& out) const {
    // An empty name succeeds with a null picture, which is how a slot follows the normal one. The
    // normal slot must have a picture, so its callers refuse an empty name first.
    if (name.empty()) {
        out = nullptr;
        return true;
    }
    out =
        UiPicture::find(name, source, "button '" + this->name() + "' (" + std::string(slot) + ")");
    return out != nullptr;
}

bool Button::loadTextures(std::string_view normal, std::string_view pressed,
                          std::string_view disabled, PictureSource source) {
    // Held in locals until all three are found, so a missing disabled picture leaves the old set
    // untouched.
    RefPtr<SpriteFrame> n, p, d;
    if (normal.empty()) {
        return false;
    }
    if (!pictureFor(normal, source, "normal", n) || !pictureFor(pressed, source, "pressed", p) ||
        !pictureFor(disabled, source, "disabled", d)) {
        return false;
    }
    setPictures(std::move(n), std::move(p), std::move(d));
    return true;
}

bool Button::loadTextureNormal(std::string_view name, PictureSource source) {
    RefPtr<SpriteFrame> f;
    if (name.empty() || !pictureFor(name, source, "normal", f)) {
        return false;
    }
    setNormal(std::move(f));
    return true;
}

bool Button::loadTexturePressed(std::string_view name, PictureSource source) {
    RefPtr<SpriteFrame> f;
    if (!pictureFor(name, source, "pressed", f)) {
        return false;
    }
    pressedFrame_ = std::move(f);
    return true;
}

bool Button::loadTextureDisabled(std::string_view name, PictureSource source) {
    RefPtr<SpriteFrame> f;
    if (!pictureFor(name, source, "disabled", f)) {
        return false;
    }
    disabled_ = std::move(f);
    return true;
}

void Button::setPictures(RefPtr<SpriteFrame> normal, RefPtr<SpriteFrame> pressed,
                         RefPtr<SpriteFrame> disabled) {
    setNormal(std::move(normal));
    pressedFrame_ = std::move(pressed);
    disabled_ = std::move(disabled);
}

void Button::setNormal(RefPtr<SpriteFrame> frame) {
    normal_ = std::move(frame);
    // Must come before the caption is placed, as its position is half the content size. A null
    // picture gives an empty size.
    setContentSize(normal_ ? normal_->size() : Size{});
    if (title_) {
        title_->setPosition(contentSize().width / 2, contentSize().height / 2);
    }
}

void Button::setTitleText(std::string text, std::string font, int fontSize) {
    if (!title_) {
        title_ = Text::create(std::move(text), std::move(font), fontSize, TextAlign::Center);
        title_->setPosition(contentSize().width / 2, contentSize().height / 2);
        addChild(title_);
        return;
    }
    // The same caption is reused. A call that leaves out the font or size puts the default back.
    title_->setFontName(std::move(font));
    title_->setFontSize(fontSize);
    title_->setText(std::move(text));
}

bool Button::acceptsTouches() const {
    return enabled_ && Widget::acceptsTouches();
}

SpriteFrame* Button::shownFrame() const {
    // Without a disabled picture a disabled button shows the normal one, even while pressed_ is
    // set.
    if (!enabled_ && disabled_) {
        return disabled_.get();
    }
    if (enabled_ && pressed_ && pressedFrame_) {
        return pressedFrame_.get();
    }
    return normal_.get();
}

void Button::draw(Renderer& r, const Affine& nodeToWorld, Color4 color) {
    SpriteFrame* frame = shownFrame();
    if (!frame) {
        return;
    }
    // A pressed or disabled picture of another size stays centred on the button.
    Size box = contentSize(), own = frame->size();
    // An 80 by 30 picture on a 100 by 40 button is shifted by 10 and 5; a larger picture gets a
    // negative shift.
    Affine centre{1, 0, 0, 1, (box.width - own.width) / 2, (box.height - own.height) / 2};
    UiPicture::draw(r, *frame, own, nodeToWorld * centre, color);
}

}  // namespace qb
