#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/EventDispatcher.h"

namespace game::automation {

// Where a finger goes: a point in design units, or the centre of the front-most visible node of
// that name, moved by an offset.
struct Target {
    std::optional<std::string> node;
    qb::Vec2 point;  // the point itself, or the offset from the node's centre

    std::string describe() const;
};

// Something the game should show or have done.
struct Expectation {
    enum class Kind {
        Scene,
        Outcome,
        Message,
        NoMessage,
        Sound,
        Music,
        NoMusic,
        Store,
        Visible,
        Hidden,
        Frame,
        Log,
        Ended
    };
    Kind kind = Kind::Scene;
    std::string name;   // scene, message, file, key, node or log text
    std::string value;  // message JSON (empty: any value), store value, frame name
    int outcome = 0;

    std::string describe() const;
};

// One finger of a raw touch event.
struct FingerAt {
    int id = 0;
    Target at;
};

struct Command {
    enum class Kind {
        Size,
        Store,
        StoreBool,
        Boot,
        Level,
        Restart,
        Wait,
        Frames,
        Until,
        Tap,
        Down,
        Move,
        Up,
        Drag,
        Swipe,
        Hold,
        TwoFinger,
        Key,
        Accel,
        Expect,
        Shot
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string text;  // the line as written, without its comment

    Target at, to;                  // first and second target
    std::vector<FingerAt> fingers;  // down, move, up: the fingers of the one event
    qb::Vec2 by;                    // offsets of swipe and twofinger
    double seconds = 0;      // wait, until ... within, drag/swipe/hold/twofinger/accel durations
    int count = 0;           // frames, level
    qb::Size size;           // size
    std::string key, value;  // store keys and values, shot file name
    bool flag = false;       // store-bool; size: "only" (the outcome depends on the shape)
    qb::KeyCode keyCode = qb::KeyCode::Unknown;
    double accel[3] = {0, 0, 0};
    Expectation expect;
};

// A parsed script: every line checked before anything runs.
class Script {
public:
    // Nothing, with `error` = "file:line: reason", when a line is bad. `gameRunning`: the
    // script goes on where another left off, on a game that already runs.
    static std::optional<Script> parse(const std::string& text, const std::string& file,
                                       std::string& error, bool gameRunning = false);
    static std::optional<Script> load(const std::string& path, std::string& error);

    const std::string& file() const { return file_; }
    const std::vector<Command>& commands() const { return commands_; }

    // Key names as scripts write them ("back", "enter", ...).
    static std::optional<qb::KeyCode> keyNamed(const std::string& name);
    static std::string keyName(qb::KeyCode key);

private:
    std::string file_;
    std::vector<Command> commands_;
};

}  // namespace game::automation
