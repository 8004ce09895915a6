/*
 * Finds a background through UiPicture and stretches it over the content box when drawn, leaving
 * the old one in place if the lookup fails.
 */
#include "engine/ui/Panel.h"

namespace qb {

RefPtr<Panel> Panel::create() {
    return RefPtr<Panel>(new Panel());
}

Panel::Panel() {
    setAnchor({0, 0});
}

bool Panel::setBackgroundImage(std::string_view picture, PictureSource source) {
    RefPtr<SpriteFrame> frame = UiPicture::find(picture, source, "panel '" + name() + "'");
    if (!frame) {
        return false;
    }
    setBackground(std::move(frame));
    return true;
}

void Panel::setBackground(RefPtr<SpriteFrame> frame) {
    background_ = std::move(frame);
    // A panel already sized 300x200 keeps that under a 64x64 picture; clearing the background
    // leaves the size alone too.
    if (background_ && contentSize() == Size{}) {
        setContentSize(background_->size());
    }
}

void Panel::draw(Renderer& r, const Affine& nodeToWorld, Color4 color) {
    if (background_) {
        UiPicture::draw(r, *background_, contentSize(), nodeToWorld, color);
    }
}

}  // namespace qb
