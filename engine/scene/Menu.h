#pragma once

#include "engine/input/EventDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"

namespace qb {

// A node whose MenuItem children share one touch: the front-most visible, enabled item under
// the finger takes it (the menu swallows it), shows its pressed picture while the finger stays
// on it and is activated when the finger is lifted on it. Sits at (0, 0), anchor (0, 0).
class Menu : public Node {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<RefPtr<MenuItem>> items);

    // The listener's steps, public so a test can drive a menu without a dispatcher.
    bool touchBegan(const Touch& t);
    void touchMoved(const Touch& t);
    void touchEnded(const Touch& t);
    void touchCancelled(const Touch& t);

    // The item under a world point, front first; null when none takes touches there.
    MenuItem* itemAt(Vec2 world) const;

    void onEnter() override;
    void onExit() override;
    std::string_view className() const override { return "Menu"; }

protected:
    Menu() = default;

private:
    void letGo();

    Listener* listener_ = nullptr;
    RefPtr<MenuItem> pressed_;
};

}  // namespace qb
