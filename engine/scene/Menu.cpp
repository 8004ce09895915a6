/*
 * Turns one touch at a time into a press on a child item. The listener's began step picks and
 * holds the item, the moved step updates its look, and the ended or cancelled step releases it;
 * only an end on the same item activates it. Leaving the stage also drops a press.
 */
#include "engine/scene/Menu.h"

namespace qb {

RefPtr<Menu> Menu::create() {
    return RefPtr<Menu>(new Menu());
}

RefPtr<Menu> Menu::create(std::initializer_list<RefPtr<MenuItem>> items) {
    RefPtr<Menu> m = create();
    for (const auto& item : items) {
        m->addChild(item);
    }
    return m;
}

void Menu::onEnter() {
    Node::onEnter();
    // The listener is kept through onExit, so entering again does not register a second one.
    if (!listener_) {
        auto l = TouchListener::create();
        l->swallow = true;
        l->onBegan = [this](const Touch& t) { return touchBegan(t); };
        l->onMoved = [this](const Touch& t) { touchMoved(t); };
        l->onEnded = [this](const Touch& t) { touchEnded(t); };
        l->onCancelled = [this](const Touch& t) { touchCancelled(t); };
        listener_ = addListener(l);
    }
}

void Menu::onExit() {
    letGo();
    Node::onExit();
}

MenuItem* Menu::itemAt(Vec2 world) const {
    // The children are sorted back to front, so walking backwards meets the front-most first.
    // Children that are not menu items are passed over and block nothing.
    const auto& kids = sortedChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(world)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::touchBegan(const Touch& t) {
    // A second finger is refused while an item is held, and so is a touch when the menu or an
    // ancestor is hidden.
    if (pressed_ || !isVisibleInTree()) {
        return false;
    }
    MenuItem* item = itemAt(t.location);
    if (!item) {
        return false;
    }
    pressed_ = item;
    item->select();
    return true;
}

void Menu::touchMoved(const Touch& t) {
    if (!pressed_) {
        return;
    }
    // The pressed look follows whether the finger is still on the item.
    if (itemAt(t.location) == pressed_.get()) {
        pressed_->select();
    } else {
        pressed_->unselect();
    }
}

void Menu::touchEnded(const Touch& t) {
    if (!pressed_) {
        return;
    }
    // The press is cleared before the callback runs, so the menu is ready for a new one; the local
    // reference keeps the item alive.
    RefPtr<MenuItem> item = std::move(pressed_);
    pressed_.reset();
    item->unselect();
    // An item taken off this menu during the press is not activated.
    if (item->parent() == this && itemAt(t.location) == item.get()) {
        item->activate();
    }
}

void Menu::touchCancelled(const Touch&) {
    letGo();
}

void Menu::letGo() {
    if (pressed_) {
        pressed_->unselect();
        pressed_.reset();
    }
}

}  // namespace qb
