#pragma once

#include <array>
#include <string_view>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace game {

// The level map: six pages of four slots, browsed by dragging sideways. Open slots start their
// level; locked ones show a padlock and take no taps. The map reopens on the page last shown.
class LevelWorld : public qb::Scene {
public:
    static constexpr int kPages = 6;
    static constexpr int kSlotsPerPage = 4;
    // A drag must go further than this to turn the page.
    static constexpr float kTurnDistance = 100;

    // Null when a layout of the map cannot be loaded.
    static qb::RefPtr<LevelWorld> create();

    void moveLayout(float dx);
    void adjustView(float dx);
    void indexAt(int page);
    // The files of the levels on the page shown, read ahead for a tap on one of them.
    void prepareShownLevels();
    void btnTouchEvent(qb::Widget* sender, qb::TouchEventType type);

    int currentPage = 1;
    qb::Vec2 touchStart;
    std::array<qb::Vec2, kPages> pageStarts{};

    // Page p (1..6) and slot n (1..24), for tests and scripts; null outside.
    qb::Widget* page(int p) const;
    qb::Widget* slot(int n) const;

    std::string_view className() const override { return "LevelWorld"; }

protected:
    LevelWorld() = default;
    ~LevelWorld() override;

private:
    bool init();
    bool initMainMenu();
    void initialiseSlotsOnce();
    void setUpSlot(int n, qb::Widget& slot, const qb::TouchHandler& handler);
    void buttonEnded(int tag);
    void openLevel(int n);

    bool touchDown(const qb::Touch& t);
    void touchMove(const qb::Touch& t);
    void touchUp(const qb::Touch& t);

    qb::RefPtr<qb::Layer> layer;
    qb::Widget* mapRoot = nullptr;
    qb::Widget* hudRoot = nullptr;
    std::array<qb::Widget*, kPages> pages{};
    // Slots let their touches through so a drag that starts on one still turns the page; the
    // tap they report is then settled when the map sees the touch end, and dropped if it was a
    // page turn.
    bool touchInProgress = false;
    qb::Widget* tappedSlot = nullptr;
    // A new screen has been asked for: the map's pages and caches are no longer its own (the
    // caches are cleared for a level), so it takes no further touch.
    bool leaving = false;
};

}  // namespace game
