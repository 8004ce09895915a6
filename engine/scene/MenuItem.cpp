/*
 * Holds up to two pictures as children and shows one of them, depending on whether the item is
 * pressed. Every change of the pressed state goes through the same visibility step, so the two
 * never show together. Activation only runs the callback; the menu decides when a release counts.
 */
#include "engine/scene/MenuItem.h"

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"

namespace qb {

namespace {
// Pictures sit in the item's box, lower-left corner at the item's origin.
void placePicture(Node& picture) {
    picture.setAnchor({0, 0});
    picture.setPosition(0, 0);
}
}  // namespace

RefPtr<MenuItem> MenuItem::create(RefPtr<Node> normal, RefPtr<Node> selected,
                                  MenuCallback callback) {
    auto item = RefPtr<MenuItem>(new MenuItem());
    item->setAnchor({0.5f, 0.5f});
    item->callback_ = std::move(callback);
    if (!normal) {
        // The item keeps its callback, but gets no size and no pictures, not even the selected
        // one.
        log::error("menu item: no normal picture");
        return item;
    }
    placePicture(*normal);
    // The size is read and the child added before the pointer is moved into the member, which
    // leaves `normal` unusable.
    item->setContentSize(normal->contentSize());
    item->addChild(normal);
    item->normal_ = std::move(normal);
    if (selected) {
        placePicture(*selected);
        item->addChild(selected);
        item->selectedImage_ = std::move(selected);
    }
    // Both pictures may arrive visible; this hides the selected one until a press.
    item->showPictures();
    return item;
}

RefPtr<MenuItem> MenuItem::createWithFrameNames(std::string_view normal, std::string_view selected,
                                                MenuCallback callback) {
    RefPtr<Node> pressed;
    if (!selected.empty()) {
        pressed = Sprite::createWithFrameName(selected);
    }
    return create(Sprite::createWithFrameName(normal), pressed, std::move(callback));
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Without this an item disabled during a press would keep its pressed picture.
    if (!enabled) {
        unselect();
    }
}

void MenuItem::select() {
    selected_ = true;
    showPictures();
}

void MenuItem::unselect() {
    selected_ = false;
    showPictures();
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) {
        return;
    }
    // The callback may take the item off its menu.
    RefPtr<MenuItem> keep(this);
    // A copy is called, because the callback may set a new callback on this item, which would
    // destroy the function while it runs.
    MenuCallback cb = callback_;
    cb(this);
}

void MenuItem::showPictures() {
    // With no selected picture this stays false, so the normal one remains visible during a press.
    bool pressedLook = selected_ && selectedImage_;
    if (normal_) {
        normal_->setVisible(!pressedLook);
    }
    if (selectedImage_) {
        selectedImage_->setVisible(pressedLook);
    }
}

}  // namespace qb
