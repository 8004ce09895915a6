#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/automation/Driver.h"

namespace qb::test {

// A seeded storm of random input over the whole game on the headless host: taps anywhere and
// on named nodes, drags, two-finger moves, back keys, accelerometer readings and waits.
//
// The storm runs in episodes of a fresh game each, with every level slot unlocked in its store.
// Each episode is bound for the level the registry builds that has had the fewest events so far:
// one in every (levels + 1) boots and makes its way there, the others start in it. When the game
// leaves it, the monkey heads back now and then: on the map to its slot, from another level (a
// win's "next") by pause -> menu, as a player returns to the level they play. So a level the
// monkey soon leaves still gets its share, and a level added later joins without more work.
//
// It stops at the first fault: the game ends (the monkey never presses "yes"), the scene count
// passes what the stack can hold, a screen that stayed put for 60 simulated seconds no longer
// answers its way out (a level's pause -> menu must reach the map; the map, the menu, an overlay
// and the exit dialog have their own way on), or a store kept across episodes does not open as
// the game left it. A crash or a sanitizer report stops the process, after the seed and episode
// were printed.
class Monkey {
public:
    struct Options {
        uint64_t seed = 1;
        long events = 10'000;
        long eventsPerEpisode = 2'000;  // at most; a short storm shares its events out
        // Where a failing episode's input is written as a script.
        std::string failureDir;
        // The software renderer draws every frame (render textures, snapshots); the null one is
        // faster.
        bool softwareRenderer = false;
        // A folder whose file store every episode opens in turn, as a player's save outlives a
        // launch; empty: each episode has a fresh store of its own.
        std::string storeDir;
        // The window of each episode in turn, in pixels; empty: the driver's 960 x 540.
        std::vector<Size> windows;
    };
    struct Result {
        bool ok = true;
        std::string failure;  // "seed S episode E event I: what went wrong"
        std::string script;   // the failing episode's script file, when one was written
        long events = 0;      // events survived
        long episodes = 0;
        long probes = 0;  // stuck checks made, all answered
        double simulatedSeconds = 0;
        std::map<std::string, long> screens;  // events delivered per screen
    };

    explicit Monkey(Options options) : options_(std::move(options)) {}
    Result run();

    // The screens of the level registry that exist in this build.
    static std::vector<int> builtLevels();
    // The screen a level runs as.
    static std::string levelScreen(int level) { return "Level" + std::to_string(level); }

private:
    using Driver = game::automation::Driver;

    // The level that has had the fewest events so far.
    int leastVisited(const std::vector<int>& levels) const;
    // Unlocks every slot (and, with a kept store, lays down what it held) in `d` and says the
    // same as script lines, so that a replay starts from the very same store.
    std::string prepareStore(Driver& d) const;

    // Plays one episode; false with `why` at the first fault.
    bool episode(Driver& d, std::mt19937_64& rng, long events, long& done, std::string& why);
    void act(Driver& d, std::mt19937_64& rng);
    // A step towards the episode's level: on the map to its slot, elsewhere out of another
    // level by pause -> menu. False when there is none to take here.
    bool towardsHome(Driver& d, std::mt19937_64& rng);
    // The screen's own way on, after it stayed put for a minute; false when it does not answer.
    bool probe(Driver& d, std::string& why);
    // A point a finger may touch: never the exit dialog's "yes".
    Vec2 anywhere(Driver& d, std::mt19937_64& rng) const;
    static bool onYes(Driver& d, Vec2 p);
    std::vector<std::string> namedNodes(Driver& d) const;

    Options options_;
    Result result_;
    int home_ = 0;  // the level the running episode is bound for
};

}  // namespace qb::test
