/*
 * Shows the level map: pages of slots side by side that follow the finger, with the open slots
 * leading into levels. Slot widgets and the map's own listener both see a touch; the slot only
 * notes itself in tappedSlot, and touchUp then decides between a page turn and a tap. The current
 * page and the open slots live in stored strings, read when the map is built. Once another scene
 * is on its way in, the leaving flag makes touches and buttons do nothing.
 */
#include "game/screens/LevelWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "game/common/Background.h"
#include "game/common/Caches.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/PlatformMessages.h"
#include "game/common/StorixFileUtils.h"
#include "game/common/UiSounds.h"
#include "game/screens/ExitLayer.h"
#include "game/screens/MainMenu.h"

namespace game {

namespace {
// Slots share one handler with the back button and are told apart by tag. Tags 4 to 49 stand for
// slots 1 to 46, so the back tag must stay outside that range.
constexpr int kBackTag = 1;
constexpr int kFirstSlotTag = 4;  // slot n carries n + 3
constexpr int kLastSlotTag = 49;
constexpr const char* kMapLayout = "export/selectLevel_1.ExportJson";
constexpr const char* kMapSheet = "export/selectLevel.plist";
constexpr const char* kHudLayout = "export/menu_1.ExportJson";
constexpr const char* kPageNames[LevelWorld::kPages] = {"level1-4",   "level5-8",   "level9-12",
                                                        "level13-16", "level17-20", "level21-24"};

std::string indicatorName(int k) {
    return "Image_index" + std::to_string(k);
}

}  // namespace

// A map whose init fails is dropped here and the caller gets null. The destructor therefore also
// runs on half-built maps.
qb::RefPtr<LevelWorld> LevelWorld::create() {
    qb::RefPtr<LevelWorld> map(new LevelWorld());
    return map->init() ? map : nullptr;
}

LevelWorld::~LevelWorld() {
    unscheduleAll();
    if (layer) {
        removeChild(layer.get());
    }
    qb::LayoutLoader::releaseSharedState();
}

// The order matters: the slots are initialised first because that writes the stored page read
// below, and both the layer and currentPage must be set before initMainMenu adds the widgets and
// places the pages.
bool LevelWorld::init() {
    auto touches = qb::TouchListener::create();
    touches->onBegan = [this](const qb::Touch& t) { return touchDown(t); };
    touches->onMoved = [this](const qb::Touch& t) { touchMove(t); };
    touches->onEnded = [this](const qb::Touch& t) { touchUp(t); };
    // A touch taken away (the exit dialog over a drag) settles the pages as a release would,
    // but opens nothing.
    touches->onCancelled = [this](const qb::Touch& t) {
        tappedSlot = nullptr;
        touchUp(t);
    };
    addListener(touches);
    auto keyListener = qb::KeyListener::create();
    keyListener->onReleased = [this](qb::KeyCode key) { ExitLayer::screenKeyReleased(this, key); };
    addListener(keyListener);

    initialiseSlotsOnce();
    layer = qb::Layer::create();
    addChild(layer, 2);
    currentPage = StorixFileUtils::toNumber(StorixFileUtils::getDataFromSD(keys::kPage, "1"));
    if (!initMainMenu()) {
        return false;
    }
    prepareShownLevels();
    scheduleOnce("toAndroidMessage", 10, [](float) { PlatformMessages::selectLevel(); });
    return true;
}

// Runs in full only while the flag is unset, so later starts keep the player's progress. The flag
// is written last: a first run cut short is repeated from the beginning.
void LevelWorld::initialiseSlotsOnce() {
    qb::KeyValueStore& store = qb::Stage::get().store();
    if (store.getBool(keys::kSlotsInitialised)) {
        return;
    }
    for (int n = 1; n <= Global::kSlots; ++n) {
        StorixFileUtils::saveStringDataToSD(StorixFileUtils::levelKey(n), "0");
    }
    StorixFileUtils::saveStringDataToSD(keys::kPage, "1");
    // Must follow the loop, which has just locked slot 1 along with the rest; otherwise a new
    // player would have nothing to open.
    StorixFileUtils::saveStringDataToSD(StorixFileUtils::levelKey(1), "1");
    store.setBool(keys::kSlotsInitialised, true);
}

// Missing layouts, a missing back button, slot or page make this fail, and with it the whole map.
// Indicator dots and the HUD row are optional and are skipped when absent.
bool LevelWorld::initMainMenu() {
    qb::Size win = qb::Stage::get().winSize();
    auto bg = Background::create("bg/bg.jpg");
    bg->setColor(qb::Color3::grey());
    addChild(bg, 0);

    qb::RefPtr<qb::Widget> map = qb::LayoutLoader::load(kMapLayout);
    qb::RefPtr<qb::Widget> hud = qb::LayoutLoader::load(kHudLayout);
    if (!map || !hud) {
        return false;
    }
    mapRoot = map.get();
    hudRoot = hud.get();
    layer->addChild(map);
    layer->addChild(hud);

    if (Global::getGlobalInstance()->soundOn) {
        qb::Stage::get().audio().playMusic("sounds/main.mp3", true);
    }
    auto handler = [this](qb::Widget* sender, qb::TouchEventType type) {
        btnTouchEvent(sender, type);
    };

    qb::Widget* back = mapRoot->find("Button_back");
    if (!back) {
        qb::log::error(std::string(kMapLayout) + ": Button_back missing");
        return false;
    }
    back->setTouchHandler(handler);
    back->setTag(kBackTag);
    back->setPosition(back->contentSize().width, 0.8f * back->contentSize().height);

    for (int n = 1; n <= Global::kSlots; ++n) {
        qb::Widget* s = slot(n);
        if (!s) {
            qb::log::error(std::string(kMapLayout) + ": level" + std::to_string(n) + " missing");
            return false;
        }
        setUpSlot(n, *s, handler);
    }
    for (int k = 1; k <= kPages; ++k) {
        if (qb::Widget* dot = mapRoot->find(indicatorName(k))) {
            // The dots stand 40 apart and centred: dot 1 lands 100 left of the middle and dot 6
            // lands 100 right of it.
            dot->setPositionX(win.width / 2 + 40.0f * k - 140);
        }
    }
    if (qb::Widget* row = hudRoot->find("Panel_btn")) {
        for (const char* name : {"Button_pause", "Button_prompt"}) {
            if (qb::Widget* button = row->find(name)) {
                button->setVisible(false);
            }
        }
    }
    for (int p = 1; p <= kPages; ++p) {
        qb::Widget* pg = mapRoot->find(kPageNames[p - 1]);
        if (!pg) {
            qb::log::error(std::string(kMapLayout) + ": " + kPageNames[p - 1] + " missing");
            return false;
        }
        pages[p - 1] = pg;
        pg->setVisible(true);
        // moveLayout works out a page's place from this tag, so it must stay the page number. With
        // page 2 current, page 1 starts one window width to the left, page 2 at 0 and page 3 one
        // width to the right.
        pg->setTag(p);
        pg->setPositionX(static_cast<float>(p - currentPage) * win.width);
    }
    indexAt(currentPage);
    return true;
}

// A slot with no stored value reads as "0" and counts as locked.
void LevelWorld::setUpSlot(int n, qb::Widget& s, const qb::TouchHandler& handler) {
    qb::Size win = qb::Stage::get().winSize();
    bool open = StorixFileUtils::toNumber(
                    StorixFileUtils::getDataFromSD(StorixFileUtils::levelKey(n), "0")) != 0;
    qb::Widget* lock = s.find("Image_locked");
    if (open) {
        s.setColor(qb::Color3::white());
        s.setTouchHandler(handler);
        s.setTag(n + 3);
        // The touch has to reach the map's listener as well, or a drag begun on an open slot could
        // not turn the page and touchUp would never act on the tap.
        s.setSwallowTouches(false);
    } else {
        // A locked slot takes no touch at all, so a drag begun on it still turns the page.
        s.setColor(qb::Color3::grey());
        s.setTouchHandler(nullptr);
        s.setTouchEnabled(false);
    }
    if (lock) {
        lock->setVisible(!open);
    }
    float offset = 0.7f * s.contentSize().width;
    // Odd slots go left of the middle and even ones right. Two slots of equal width end up 1.4
    // widths apart, which leaves a gap of 0.4 widths between them.
    s.setPositionX(n % 2 == 1 ? win.width / 2 - offset : win.width / 2 + offset);
}

qb::Widget* LevelWorld::page(int p) const {
    return p >= 1 && p <= kPages ? pages[p - 1] : nullptr;
}

// Null for numbers outside the slots, and also before the map layout has been loaded.
qb::Widget* LevelWorld::slot(int n) const {
    if (!mapRoot || n < 1 || n > Global::kSlots) {
        return nullptr;
    }
    return mapRoot->find("level" + std::to_string(n));
}

bool LevelWorld::touchDown(const qb::Touch& t) {
    if (leaving) {
        return false;
    }
    qb::log::debug("TouchBegan");
    touchStart = t.location;
    for (int p = 0; p < kPages; ++p) {
        // A slide still running would fight the finger.
        pages[p]->stopAllActions();
        // Taken after the slide is stopped, so a page caught halfway is dragged from where it is.
        // touchMove adds the whole offset to these points, so repeated moves do not accumulate
        // error.
        pageStarts[p] = pages[p]->position();
    }
    touchInProgress = true;
    tappedSlot = nullptr;
    return true;
}

void LevelWorld::touchMove(const qb::Touch& t) {
    if (leaving) {
        return;
    }
    float dx = t.location.x - touchStart.x;
    for (int p = 0; p < kPages; ++p) {
        pages[p]->setPositionX(pageStarts[p].x + dx);
    }
}

// A drag longer than kTurnDistance turns the page and drops the tap; one of exactly that length
// does not. Anything shorter slides the pages back and then acts on the noted slot, if there is
// one.
void LevelWorld::touchUp(const qb::Touch& t) {
    if (leaving) {
        return;
    }
    qb::log::debug("TouchEnded");
    touchInProgress = false;
    qb::Widget* tapped = std::exchange(tappedSlot, nullptr);
    float dx = t.location.x - touchStart.x;
    if (std::fabs(dx) > kTurnDistance) {
        adjustView(dx);
        return;
    }
    // Needed even when the finger has not moved, because touchDown may have stopped a slide
    // halfway.
    moveLayout(dx);
    if (tapped) {
        buttonEnded(tapped->tag());
    }
}

// Dragging left (negative dx) goes to the next page, dragging right to the previous one. At either
// end the clamp undoes the step: on page 1 a drag right gives 0, then 1 again, and the pages just
// slide back.
void LevelWorld::adjustView(float dx) {
    currentPage += dx < 0 ? 1 : -1;
    currentPage = std::clamp(currentPage, 1, kPages);
    indexAt(currentPage);
    moveLayout(dx);
    prepareShownLevels();
    StorixFileUtils::saveStringDataToSD(keys::kPage, std::to_string(currentPage));
}

void LevelWorld::prepareShownLevels() {
    // With four slots a page, page 2 gives levels 5 to 8. prepareLevels ignores numbers that have
    // no level.
    int first = (currentPage - 1) * kSlotsPerPage + 1;
    prepareLevels(first, first + kSlotsPerPage - 1);
}

// The targets come from tags and currentPage alone, so the pages line up from wherever the drag
// left them, and currentPage must be updated before the call. The drag distance is not used.
void LevelWorld::moveLayout(float) {
    float w = qb::Stage::get().winSize().width;
    for (qb::Widget* pg : pages) {
        pg->runAction(
            qb::MoveTo::create(0.5f, {static_cast<float>(pg->tag() - currentPage) * w, 0}));
    }
}

void LevelWorld::indexAt(int page) {
    if (page < 1 || page > kPages || !mapRoot) {
        return;
    }
    for (int k = 1; k <= kPages; ++k) {
        if (auto* dot = mapRoot->findAs<qb::ImageView>(indicatorName(k))) {
            dot->loadTexture(k == page ? "index.png" : "index1.png");
        }
    }
}

void LevelWorld::btnTouchEvent(qb::Widget* sender, qb::TouchEventType type) {
    if (type != qb::TouchEventType::Ended || leaving) {
        return;
    }
    int tag = sender->tag();
    // Slots wait only while the map is following a touch. Without one, no touchUp would come to
    // pick up the note, so the slot acts at once, as the back button does.
    if (tag >= kFirstSlotTag && tag <= kLastSlotTag && touchInProgress) {
        // The map hears this touch end right after the slot; it decides tap or page turn.
        tappedSlot = sender;
        return;
    }
    buttonEnded(tag);
}

void LevelWorld::buttonEnded(int tag) {
    UiSounds::buttonClick();
    if (tag == kBackTag) {
        if (auto menu = MainMenu::create()) {
            // Set only when there is a menu to go to; setting it earlier would leave the map deaf
            // if the menu could not be made.
            leaving = true;
            qb::Stage::get().replace(menu, qb::Transition::fade(0.4f));
        }
    } else if (tag >= kFirstSlotTag && tag <= kLastSlotTag) {
        openLevel(tag - 3);
    }
}

// A slot beyond the last level returns before anything is touched. After that the caches are
// cleared and the current level is changed ahead of building, so a failed build has to undo both.
void LevelWorld::openLevel(int n) {
    if (n > kLevelCount) {
        qb::log::info("level map: slot " + std::to_string(n) + " has no level");
        return;
    }
    Caches::clear();
    Global* global = Global::getGlobalInstance();
    int previous = global->getCurrentLevel();
    global->setCurrentLevel(n);
    // The registry says in one log line why a level cannot be had; the map then stays.
    qb::RefPtr<qb::Scene> level = createLevel(n);
    if (!level) {
        global->setCurrentLevel(previous);
        // Turning the map's pages needs its indicator frames again.
        qb::Stage::get().frames().addSheet(kMapSheet);
        return;
    }
    leaving = true;
    qb::Stage::get().replace(level, qb::Transition::fade(0.4f));
}

}  // namespace game
