#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/Node.h"

namespace qb {

class MenuItem;
using MenuCallback = std::function<void(MenuItem*)>;

// A pressable picture inside a Menu: shows its selected picture (when it has one) while the
// finger is on it and calls back when released inside. Its content size is the normal
// picture's, the anchor defaults to the centre.
class MenuItem : public Node {
public:
    // `selected` may be null: the normal picture then stays while pressed. A null `normal` is
    // logged and leaves an item of size zero that no touch reaches.
    static RefPtr<MenuItem> create(RefPtr<Node> normal, RefPtr<Node> selected,
                                   MenuCallback callback);
    // Sprite-sheet frames by name; an empty `selected` means none.
    static RefPtr<MenuItem> createWithFrameNames(std::string_view normal, std::string_view selected,
                                                 MenuCallback callback);

    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    bool isEnabled() const { return enabled_; }
    // A disabled item takes no touches; disabling it also lets go of a press.
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    Node* normalImage() const { return normal_.get(); }
    Node* selectedImage() const { return selectedImage_.get(); }

    // The pressed look on and off, and the press itself (the menu calls these).
    void select();
    void unselect();
    void activate();

    std::string_view className() const override { return "MenuItem"; }

protected:
    MenuItem() = default;

private:
    void showPictures();

    RefPtr<Node> normal_;
    RefPtr<Node> selectedImage_;
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace qb
