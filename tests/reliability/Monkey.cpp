#include "tests/reliability/Monkey.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/scene/Node.h"
#include "engine/scene/Stage.h"
#include "game/automation/Recorder.h"
#include "game/common/LevelFactory.h"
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

Monkey::Result Monkey::run() {
    result_ = {};
    watchForDeath();
    const std::vector<int> levels = builtLevels();
    std::filesystem::create_directories(options_.failureDir);
    // Short storms get shorter episodes, so that every start still gets one.
    const long perEpisode = std::clamp(options_.events / static_cast<long>(levels.size() + 1), 1L,
                                       options_.eventsPerEpisode);
    for (long e = 0; result_.events < options_.events; ++e) {
        std::mt19937_64 rng(options_.seed * 1'000'003 + static_cast<uint64_t>(e));
        Driver d;
        const size_t start = static_cast<size_t>(e) % (levels.size() + 1);
        const std::string startLine =
            start == 0 ? "boot" : "level " + std::to_string(levels[start - 1]);
        Check c = start == 0 ? d.boot() : d.level(levels[start - 1]);
        const std::string at = "seed " + std::to_string(options_.seed) + " episode " +
                               std::to_string(e) + " (" + startLine + ")";
        if (!c.ok) {
            result_.ok = false;
            result_.failure = at + ": cannot start: " + c.actual;
            return result_;
        }
        game::automation::Recorder recorder(d, startLine);
        const std::string script =
            (std::filesystem::path(options_.failureDir) /
             ("monkey-" + std::to_string(options_.seed) + "-" + std::to_string(e) + ".qbs"))
                .string();
        where = {options_.seed, e, 0, &recorder, script};
        std::string why;
        long done = 0;
        bool ok =
            episode(d, rng, std::min(perEpisode, options_.events - result_.events), done, why);
        result_.events += done;
        result_.episodes = e + 1;
        result_.simulatedSeconds += d.time();
        where.recorder = nullptr;
        if (!ok) {
            result_.ok = false;
            result_.failure = at + " event " + std::to_string(done) + ": " + why;
            std::string error;
            result_.script = recorder.save(script, error) ? script : "(not written: " + error + ")";
            return result_;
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
        game::automation::Target t = node(names[rng() % names.size()]);
        auto p = d.locate(t);
        return p && onYes(d, *p) ? at() : t;
    };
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
        static constexpr KeyCode kKeys[] = {KeyCode::Back,  KeyCode::Back,  KeyCode::Back,
                                            KeyCode::Enter, KeyCode::Space, KeyCode::Left,
                                            KeyCode::Right, KeyCode::Up,    KeyCode::Down};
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
    if (d.overlayOutcome() != 0) {
        d.tap(node("Button_menu"));
        return reaches("LevelWorld", "its \"menu\"");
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
    return reaches("LevelWorld", "pause -> menu");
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
        if (!n->name().empty() && n->name() != "exit_yes") {
            names.push_back(n->name());
        }
        for (const auto& c : n->children()) {
            todo.push_back(c.get());
        }
    }
    return names;
}

}  // namespace qb::test
