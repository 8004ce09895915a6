#include "tests/reliability/Monkey.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <variant>

#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"
#include "engine/storage/FileStore.h"
#include "game/automation/Recorder.h"
#include "game/common/Global.h"
#include "game/common/LevelFactory.h"
#include "game/common/StorixFileUtils.h"
#include "game/frame/LevelParams.h"
#include "game/frame/LevelShell.h"

// Present in sanitizer builds only; there it runs before the process dies of a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace qb::test {

namespace {

using game::automation::Check;
using game::automation::node;
using game::automation::sceneIs;

// A level, its overlay, the exit dialog over that, and a scene on its way out.
constexpr int kMaxScenes = 4;
constexpr double kStuckSeconds = 60;

// What a dying process says: where the storm was, and the input that got it there.
struct Whereabouts {
    uint64_t seed = 0;
    long episode = 0;
    long event = 0;
    const game::automation::Recorder* recorder = nullptr;
    std::string scriptPath;
};
Whereabouts where;

void reportDeath() {
    std::fprintf(stderr, "monkey: died at seed %llu episode %ld event %ld\n",
                 static_cast<unsigned long long>(where.seed), where.episode, where.event);
    std::string error;
    if (where.recorder && where.recorder->save(where.scriptPath, error)) {
        std::fprintf(stderr, "monkey: the input so far is in %s\n", where.scriptPath.c_str());
    }
}

void onSignal(int sig) {
    reportDeath();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void watchForDeath() {
    if (__sanitizer_set_death_callback) {
        __sanitizer_set_death_callback(reportDeath);
        return;
    }
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) {
        std::signal(sig, onSignal);
    }
}

double uniform(std::mt19937_64& rng, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// A file the store set aside as damaged in `folder`, or empty.
std::string damagedFile(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".damaged-") != std::string::npos) {
            return name;
        }
    }
    return {};
}

bool isLevel(const std::string& screen) {
    return screen.rfind("Level", 0) == 0 && screen != "LevelWorld";
}

}  // namespace

std::vector<int> Monkey::builtLevels() {
    std::vector<int> levels;
    for (int n = 1; n <= game::kLevelCount; ++n) {
        if (game::levelFactory(n)) {
            levels.push_back(n);
        }
    }
    return levels;
}

int Monkey::leastVisited(const std::vector<int>& levels) const {
    int fewest = levels.front();
    long least = std::numeric_limits<long>::max();
    for (int n : levels) {
        auto it = result_.screens.find(levelScreen(n));
        const long got = it == result_.screens.end() ? 0 : it->second;
        if (got < least) {
            least = got;
            fewest = n;
        }
    }
    return fewest;
}

std::string Monkey::prepareStore(Driver& d) const {
    std::string lines;
    if (!options_.storeDir.empty()) {
        // What the last episode left, as this launch finds it; the driver opens the same folder.
        qb::FileStore kept(options_.storeDir);
        for (const auto& [key, value] : kept.entries()) {
            const bool* b = std::get_if<bool>(&value);
            lines += b ? "store-bool " + key + (*b ? " true\n" : " false\n")
                       : "store " + key + " " + std::get<std::string>(value) + "\n";
        }
    }
    d.presetBool(game::keys::kSlotsInitialised, true);
    lines += "store-bool " + std::string(game::keys::kSlotsInitialised) + " true\n";
    for (int n = 1; n <= game::Global::kSlots; ++n) {
        const std::string key = game::StorixFileUtils::levelKey(n);
        d.presetString(key, "1");
        lines += "store " + key + " 1\n";
    }
    return lines;
}

Monkey::Result Monkey::run() {
    result_ = {};
    watchForDeath();
    const std::vector<int> levels = builtLevels();
    std::filesystem::create_directories(options_.failureDir);
    // Short storms get shorter episodes, so that every start still gets one.
    const long perEpisode = std::clamp(options_.events / static_cast<long>(levels.size() + 1), 1L,
                                       options_.eventsPerEpisode);
    game::automation::DriverOptions driverOptions;
    driverOptions.softwareRenderer = options_.softwareRenderer;
    driverOptions.dataDir = options_.storeDir;
    for (long e = 0; result_.events < options_.events; ++e) {
        std::mt19937_64 rng(options_.seed * 1'000'003 + static_cast<uint64_t>(e));
        home_ = leastVisited(levels);
        const bool boot = e % static_cast<long>(levels.size() + 1) == 0;
        const std::string startLine = boot ? "boot" : "level " + std::to_string(home_);
        const std::string at = "seed " + std::to_string(options_.seed) + " episode " +
                               std::to_string(e) + " (" + startLine +
                               (boot ? ", bound for level " + std::to_string(home_) : "") + ")";
        std::string why;
        long done = 0;
        bool ok = false;
        qb::KeyValueStore::Entries left;  // what the game's store held at the end
        {
            if (!options_.windows.empty()) {
                driverOptions.framePixels =
                    options_.windows[static_cast<size_t>(e) % options_.windows.size()];
            }
            Driver d(driverOptions);
            // The recorder takes the store lines as part of its start, ahead of "boot" or "level".
            const std::string storeLines = prepareStore(d);
            Check c = boot ? d.boot() : d.level(home_);
            if (!c.ok) {
                result_.ok = false;
                result_.failure = at + ": cannot start: " + c.actual;
                return result_;
            }
            game::automation::Recorder recorder(d, storeLines + startLine);
            const std::string script =
                (std::filesystem::path(options_.failureDir) /
                 ("monkey-" + std::to_string(options_.seed) + "-" + std::to_string(e) + ".qbs"))
                    .string();
            where = {options_.seed, e, 0, &recorder, script};
            ok = episode(d, rng, std::min(perEpisode, options_.events - result_.events), done, why);
            result_.events += done;
            result_.episodes = e + 1;
            result_.simulatedSeconds += d.time();
            where.recorder = nullptr;
            left = d.host()->stage().store().entries();
            if (!ok) {
                result_.ok = false;
                result_.failure = at + " event " + std::to_string(done) + ": " + why;
                std::string error;
                result_.script =
                    recorder.save(script, error) ? script : "(not written: " + error + ")";
                return result_;
            }
        }
        // The game flushed and closed its store; the next launch must find it as it was left.
        if (!options_.storeDir.empty()) {
            qb::FileStore reopened(options_.storeDir);
            const std::string damaged = damagedFile(options_.storeDir);
            if (reopened.origin() != qb::FileStore::Origin::Main || reopened.entries() != left ||
                !damaged.empty()) {
                result_.ok = false;
                result_.failure = at + ": the store it left does not open as it was" +
                                  (damaged.empty() ? "" : " (" + damaged + " set aside)");
                return result_;
            }
        }
    }
    return result_;
}

bool Monkey::episode(Driver& d, std::mt19937_64& rng, long events, long& done, std::string& why) {
    std::string stayed;  // the screen as last seen, and since when
    double since = 0;
    for (done = 0; done < events; ++done) {
        where.event = done;
        const std::string screen = d.screenName();
        ++result_.screens[screen];
        act(d, rng);
        if (d.ended()) {
            why = "the game ended on " + screen;
            return false;
        }
        const int scenes = d.host()->stage().sceneCount();
        if (scenes > kMaxScenes) {
            why = "the stage holds " + std::to_string(scenes) + " scenes, on " + d.screenName();
            return false;
        }
        Scene* top = d.host()->stage().runningScene();
        const std::string now = d.screenName() + "/" + std::to_string(d.overlayOutcome()) + "/" +
                                std::to_string(reinterpret_cast<uintptr_t>(top));
        // Besides the minute's rule, now and then check that a level still lets go.
        const bool spotCheck =
            isLevel(d.screenName()) && d.overlayOutcome() == 0 && rng() % 400 == 0;
        if (now != stayed) {
            stayed = now;
            since = d.time();
        } else if (d.time() - since >= kStuckSeconds || spotCheck) {
            if (!probe(d, why)) {
                return false;
            }
            ++result_.probes;
            stayed.clear();
        }
    }
    return true;
}

void Monkey::act(Driver& d, std::mt19937_64& rng) {
    using game::automation::point;
    auto at = [&] {
        Vec2 p = anywhere(d, rng);
        return point(p.x, p.y);
    };
    // A node's centre may lie on "yes" too (the dialog's own background).
    auto named = [&]() -> game::automation::Target {
        std::vector<std::string> names = namedNodes(d);
        if (names.empty()) {
            return at();
        }
        std::string name = names[rng() % names.size()];
        // The pause button is one name among a level's dozen, and the overlay it opens took a
        // seventh of the storm; it is drawn a quarter as often (random taps and the stuck checks
        // still reach it).
        if (name == "Button_pause" && rng() % 4 != 0) {
            name = names[rng() % names.size()];
        }
        game::automation::Target t = node(name);
        auto p = d.locate(t);
        return p && onYes(d, *p) ? at() : t;
    };
    if (!d.host()->stage().inTransition() && towardsHome(d, rng)) {
        return;
    }
    const int r = static_cast<int>(rng() % 100);
    if (r < 22) {
        d.tap(at());
    } else if (r < 44) {
        d.tap(named());
    } else if (r < 54) {
        d.drag(at(), at(), uniform(rng, 0.03, 0.5));
    } else if (r < 60) {
        d.drag(named(), rng() % 2 ? at() : named(), uniform(rng, 0.03, 0.5));
    } else if (r < 66) {
        Vec2 by{static_cast<float>(uniform(rng, -200, 200)),
                static_cast<float>(uniform(rng, -200, 200))};
        d.twoFinger(at(), at(), by, uniform(rng, 0.05, 0.5));
    } else if (r < 73) {
        // One back key in seven: the exit dialog it opens from every screen is one screen, and
        // at a third of the keys it took more of the storm than any level.
        static constexpr KeyCode kKeys[] = {KeyCode::Back, KeyCode::Enter, KeyCode::Space,
                                            KeyCode::Left, KeyCode::Right, KeyCode::Up,
                                            KeyCode::Down};
        d.key(kKeys[rng() % std::size(kKeys)]);
        // The exit dialog a back key asks for arrives at the next tick; the touches after it
        // must already see its "yes" to keep off it.
        d.frames(1);
    } else if (r < 81) {
        d.accel(uniform(rng, -1.5, 1.5), uniform(rng, -1.5, 1.5), uniform(rng, -1.5, 1.5),
                uniform(rng, 0.02, 0.6));
    } else if (r < 98) {
        d.wait(uniform(rng, 0.02, 1.0));
    } else {
        d.wait(uniform(rng, 2, 10));  // long enough for a level's timers to end it
    }
}

bool Monkey::towardsHome(Driver& d, std::mt19937_64& rng) {
    using game::automation::point;
    const std::string screen = d.screenName();
    const bool away = game::Global::getGlobalInstance()->getCurrentLevel() != home_;
    auto chance = [&](unsigned n) { return rng() % n == 0; };
    auto tapped = [&](const char* name) {
        if (!d.locate(node(name))) {
            return false;
        }
        d.tap(node(name));
        return true;
    };
    // Each screen off the way keeps the monkey a while before it takes the way back: the map and
    // the menu about two events, the exit dialog and an overlay about four, another level (a
    // win's "next" leads there) about thirty.
    if (screen == "MainMenu") {
        return chance(2) && tapped("Button_play");
    }
    if (screen == "ExitLayer") {
        return chance(4) && tapped("exit_no");
    }
    if (screen == "SucFaiPauLayer") {
        if (away) {
            return chance(3) && tapped("Button_menu");
        }
        return chance(4) &&
               (tapped("Button_continue") || tapped("Button_retry") || tapped("Button_menu"));
    }
    if (isLevel(screen)) {
        return away && chance(30) && tapped("Button_pause");
    }
    if (screen != "LevelWorld" || !chance(2)) {
        return false;
    }
    const std::string slot = "level" + std::to_string(home_);
    Node* n = d.findNode(slot);
    const Size win = d.host()->stage().winSize();
    const float x = n ? n->worldBox().midX() : win.width / 2;
    const float left = 0.2f * win.width, right = 0.8f * win.width, y = 0.5f * win.height;
    // A page turn towards the slot when it lies to a side, else a tap on it.
    if (!n || (x >= 0 && x <= win.width)) {
        d.tap(n ? node(slot) : point(win.width / 2, y));
    } else if (x > win.width) {
        d.drag(point(right, y), point(left, y), 0.2);
    } else {
        d.drag(point(left, y), point(right, y), 0.2);
    }
    return true;
}

bool Monkey::probe(Driver& d, std::string& why) {
    // A change asked for by the last event lands at the next tick, and no scene takes input
    // while a transition runs.
    d.frames(1);
    for (int i = 0; i < 120 && d.host()->stage().inTransition(); ++i) {
        d.frames(1);
    }
    const std::string screen = d.screenName();
    auto reaches = [&](const std::string& target, const char* how) {
        if (d.until(sceneIs(target), 4).ok) {
            return true;
        }
        why = screen + " took no touch for a minute: " + how + " did not lead to " + target +
              " (now on " + d.screenName() + ")";
        return false;
    };
    // An overlay's "menu" leads to the map; but level 12's overlay sends a touch no button takes
    // to the main menu, and the pause tap of the tick the level ends in lands on it.
    auto leavesOverlay = [&](const char* how) {
        for (int i = 0; i < 240; ++i) {
            const std::string now = d.screenName();
            if (now == "LevelWorld" ||
                (now == "MainMenu" && game::Global::getGlobalInstance()->getCurrentLevel() == 12)) {
                return true;
            }
            d.frames(1);
        }
        return reaches("LevelWorld", how);
    };
    if (d.overlayOutcome() != 0) {
        d.tap(node("Button_menu"));
        return leavesOverlay("its \"menu\"");
    }
    if (screen == "ExitLayer") {
        d.tap(node("exit_no"));
        d.frames(2);
        if (d.screenName() == "ExitLayer") {
            why = "the exit dialog took no touch for a minute: \"no\" did not close it";
            return false;
        }
        return true;
    }
    if (screen == "LevelWorld") {
        d.tap(node("Button_back"));
        return reaches("MainMenu", "its back button");
    }
    if (screen == "MainMenu") {
        d.tap(node("Button_play"));
        return reaches("LevelWorld", "its play button");
    }
    if (!isLevel(screen)) {
        return reaches("MainMenu", "waiting");  // the loading scene
    }
    // A level: close the hint box when it is down and let it slide away (pause is refused while
    // it is open or sliding), then pause -> menu must reach the map.
    // A box still sliding in is closed once its close button is on the screen.
    auto* level = dynamic_cast<game::LevelShell*>(d.host()->stage().runningScene());
    bool closing = false;
    for (int i = 0; i < 240 && level && level->panelOpen; ++i) {
        if (auto close = d.locate(node("Button_close"));
            !closing && close && close->y < d.host()->stage().winSize().height) {
            d.tap(node("Button_close"));
            closing = true;
        } else {
            d.frames(1);
        }
    }
    d.tap(node("Button_pause"));
    for (int i = 0; i < 120 && d.overlayOutcome() == 0; ++i) {
        d.frames(1);
    }
    if (d.overlayOutcome() == 0) {
        why = screen + ": the pause button brought no overlay (now on " + d.screenName() + ")";
        return false;
    }
    d.tap(node("Button_menu"));
    return leavesOverlay("pause -> menu");
}

bool Monkey::onYes(Driver& d, Vec2 p) {
    Node* yes = d.findNode("exit_yes");
    return yes && yes->isVisibleInTree() && yes->worldBox().contains(p);
}

Vec2 Monkey::anywhere(Driver& d, std::mt19937_64& rng) const {
    const Size win = d.host()->stage().winSize();
    for (;;) {
        Vec2 p{static_cast<float>(uniform(rng, 0, win.width)),
               static_cast<float>(uniform(rng, 0, win.height))};
        if (!onYes(d, p)) {
            return p;
        }
    }
}

std::vector<std::string> Monkey::namedNodes(Driver& d) const {
    std::vector<std::string> names;
    const Size win = d.host()->stage().winSize();
    const Rect window(0, 0, win.width, win.height);
    std::vector<Node*> todo;
    if (Scene* s = d.host()->stage().runningScene()) {
        todo.push_back(s);
    }
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (!n->isVisible()) {
            continue;
        }
        // A finger cannot reach what lies out of the window (a page of the map to the side).
        if (!n->name().empty() && n->name() != "exit_yes") {
            const Rect box = n->worldBox();
            if (window.contains({box.midX(), box.midY()})) {
                names.push_back(n->name());
            }
        }
        for (const auto& c : n->children()) {
            todo.push_back(c.get());
        }
    }
    return names;
}

}  // namespace qb::test
