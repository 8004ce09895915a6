/*
 * Parses line-based script text into a list of commands, and words targets and expectations as
 * text again. Script::parse() strips comments and hands each remaining line to command(), which
 * reads it through a Words cursor with the help of target(), expectation() and the number readers.
 * These throw BadLine on malformed input; parse() catches it and reports file, line and reason, so
 * a script comes back whole or not at all. Whether the game has started is carried from line to
 * line, because it decides which commands are allowed.
 */
#include "game/automation/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/frame/LevelParams.h"

namespace game::automation {

namespace {

// Longer runs than this are a typo, not a test.
constexpr double kMaxSeconds = 3600;
// The same hour as kMaxSeconds, counted in ticks of 1/60 s: 3600 * 60 = 216000.
constexpr int kMaxFrames = 216000;
// Touch ids run from 0 to one less than this, so 0 to 9.
constexpr int kMaxFingers = 10;
constexpr double kMaxG = 16;

// Carries the reason alone; parse() knows the file and the line number and puts them in front.
struct BadLine {
    std::string reason;
};

// Default stream precision, six significant digits: short text for messages, not meant to give
// back the exact value (123456.7 becomes "123457").
std::string formatNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Reads one line word by word; whatever is left can be taken whole.
class Words {
public:
    // Keeps only a view, so the string passed in must live as long as the cursor.
    explicit Words(std::string_view text) : text_(text) {}

    bool done() {
        skipSpace();
        return pos_ >= text_.size();
    }
    // `what` is used only for the error when the line has run out.
    std::string word(const char* what) {
        skipSpace();
        if (pos_ >= text_.size()) {
            throw BadLine{std::string("missing ") + what};
        }
        size_t start = pos_;
        // The cast matters: std::isspace is undefined for negative values, which a plain char can
        // have for bytes outside ASCII.
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }
    // The next word when it looks like a number (a point target starts so).
    bool nextIsNumber() {
        skipSpace();
        if (pos_ >= text_.size()) {
            return false;
        }
        char c = text_[pos_];
        // Decides on one character and consumes nothing but spaces. A node name that starts with a
        // digit, a sign or a dot is therefore taken for a point.
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    // Takes the remainder with its inner spaces and drops trailing white space, including the
    // carriage return of a CRLF file. The cursor then stands at the end, so a following end()
    // passes.
    std::string rest(const char* what) {
        skipSpace();
        std::string r(text_.substr(pos_));
        while (!r.empty() && std::isspace(static_cast<unsigned char>(r.back()))) {
            r.pop_back();
        }
        if (r.empty()) {
            throw BadLine{std::string("missing ") + what};
        }
        pos_ = text_.size();
        return r;
    }
    void keyword(const char* expected) {
        std::string w = word(expected);
        if (w != expected) {
            throw BadLine{std::string("expected \"") + expected + "\", found \"" + w + "\""};
        }
    }
    void end() {
        if (!done()) {
            // word() cannot throw here, because done() has just found that a word is left.
            throw BadLine{"unexpected \"" + word("") + "\" at the end of the line"};
        }
    }

private:
    void skipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    std::string_view text_;
    size_t pos_ = 0;
};

// std::from_chars takes no leading '+', so one is skipped when more follows: "+5" gives 5, while a
// lone "+" fails. The whole word must be used up, which refuses "5s", and the isfinite test
// refuses "inf" and "nan", which from_chars itself accepts.
double number(const std::string& word, const char* what) {
    double v = 0;
    const char* begin = word.data() + (word.size() > 1 && word[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(begin, word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) {
        throw BadLine{std::string(what) + " must be a number, not \"" + word + "\""};
    }
    return v;
}

// Stricter than number(): no leading '+' and no fraction. "3x" fails because parsing stops before
// the end of the word, and a value too large for int fails through `ec`.
int wholeNumber(const std::string& word, const char* what, int lo, int hi) {
    int v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || end != word.data() + word.size() || v < lo || v > hi) {
        throw BadLine{std::string(what) + " must be a whole number from " + std::to_string(lo) +
                      " to " + std::to_string(hi) + ", not \"" + word + "\""};
    }
    return v;
}

double seconds(const std::string& word) {
    double s = number(word, "a duration");
    if (s < 0 || s > kMaxSeconds) {
        throw BadLine{"a duration must lie between 0 and 3600 seconds, not " + word};
    }
    return s;
}

// Reads either two words, "100 200", as a point, or one word, "Button_play+10,-5", as a node with
// an offset of (10, -5). For a bare node name the offset keeps its default. An unset `node` is
// what marks a point target.
Target target(Words& w) {
    Target t;
    if (w.nextIsNumber()) {
        t.point.x = static_cast<float>(number(w.word("x"), "x"));
        t.point.y = static_cast<float>(number(w.word("y"), "y"));
        return t;
    }
    std::string word = w.word("a target");
    // The first '+' ends the name, so a node whose name contains one cannot be written in a
    // script.
    size_t plus = word.find('+');
    t.node = word.substr(0, plus);
    if (t.node->empty()) {
        throw BadLine{"a target needs a node name before '+'"};
    }
    if (plus != std::string::npos) {
        std::string offset = word.substr(plus + 1);
        // The offset belongs to the same word as the name, so no space may stand around the '+' or
        // the comma.
        size_t comma = offset.find(',');
        if (comma == std::string::npos) {
            throw BadLine{"an offset is written NAME+DX,DY, not \"" + word + "\""};
        }
        t.point.x = static_cast<float>(number(offset.substr(0, comma), "the offset's x"));
        t.point.y = static_cast<float>(number(offset.substr(comma + 1), "the offset's y"));
    }
    return t;
}

// "by DX DY", the offset of a swipe or of two fingers.
qb::Vec2 offsetBy(Words& w) {
    w.keyword("by");
    qb::Vec2 by;
    by.x = static_cast<float>(number(w.word("dx"), "dx"));
    by.y = static_cast<float>(number(w.word("dy"), "dy"));
    return by;
}

// Consumes its text to the very end and rejects leftovers, so a caller with more on the line, such
// as "until", has to cut that part off first.
Expectation expectation(Words& w) {
    using K = Expectation::Kind;
    Expectation e;
    std::string what = w.word("what to expect");
    bool negated = what == "no";
    if (negated) {
        what = w.word("what should not be");
        if (what == "message") {
            e.kind = K::NoMessage;
            e.name = w.word("a message name");
        } else if (what == "music") {
            e.kind = K::NoMusic;
        } else {
            throw BadLine{"\"expect no\" takes message or music, not \"" + what + "\""};
        }
    } else if (what == "scene") {
        e.kind = K::Scene;
        e.name = w.word("a scene class name");
    } else if (what == "outcome") {
        e.kind = K::Outcome;
        e.outcome = wholeNumber(w.word("an outcome"), "an outcome", 1, 3);
    } else if (what == "message") {
        e.kind = K::Message;
        e.name = w.word("a message name");
        if (!w.done()) {
            e.value = w.rest("a value");
            // With exceptions turned off, bad JSON comes back as a discarded value, which becomes
            // an ordinary BadLine.
            auto json = nlohmann::json::parse(e.value, nullptr, false);
            if (json.is_discarded()) {
                throw BadLine{"the message value is not JSON: " + e.value};
            }
            // Writing the parsed value out again gives it one form: {"b": 1, "a": 2} becomes
            // {"a":2,"b":1}, so spacing and key order in the script do not matter.
            e.value = json.dump();
        }
    } else if (what == "sound" || what == "music") {
        e.kind = what == "sound" ? K::Sound : K::Music;
        e.name = w.word("a sound file");
    } else if (what == "store") {
        e.kind = K::Store;
        e.name = w.word("a store key");
        // Taken whole, so a stored value may contain spaces; the log text below is read the same
        // way.
        e.value = w.rest("the stored value");
    } else if (what == "visible" || what == "hidden") {
        e.kind = what == "visible" ? K::Visible : K::Hidden;
        e.name = w.word("a node name");
    } else if (what == "frame") {
        e.kind = K::Frame;
        e.name = w.word("a node name");
        e.value = w.word("a frame name");
    } else if (what == "ended") {
        e.kind = K::Ended;
    } else if (what == "log") {
        e.kind = K::Log;
        e.name = w.rest("the log text");
    } else {
        throw BadLine{"unknown expectation \"" + what + "\""};
    }
    w.end();
    return e;
}

// Five characters is the shortest fit, one character plus ".png". A path separator is not among
// the allowed characters and a leading dot is refused, so "a.png" passes while "shots/a.png" and
// "../a.png" do not.
bool plainPngName(const std::string& name) {
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".png") != 0 || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
            return false;
        }
    }
    return true;
}

// A '#' opens a comment only at the start of the line or after white space, so "log a#1" stays
// whole. Quotes make no difference: a '#' after a space inside a JSON value cuts the line too.
std::string withoutComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Parses one line; `started` says whether an earlier line has already started the game.
Command command(const std::string& text, bool started) {
    using K = Command::Kind;
    Command c;
    Words w(text);
    std::string verb = w.word("a command");
    // Both checks run before the operands are read, so a command in the wrong place is reported as
    // such even when its operands are wrong as well.
    auto needStarted = [&] {
        if (!started) {
            throw BadLine{"\"" + verb + "\" needs a running game: \"boot\" or \"level N\" first"};
        }
    };
    auto needNotStarted = [&] {
        if (started) {
            throw BadLine{"\"" + verb + "\" must come before \"boot\" or \"level\""};
        }
    };
    if (verb == "size") {
        needNotStarted();
        c.kind = K::Size;
        std::string s = w.word("WxH");
        size_t x = s.find('x');
        if (x == std::string::npos) {
            throw BadLine{"a size is written WxH, as 960x540"};
        }
        // "960x540" splits at index 3 into 960 and 540. The split is at the first 'x', so
        // "960x540x2" leaves "540x2" for the height and fails as a whole number.
        c.size.width = static_cast<float>(wholeNumber(s.substr(0, x), "the width", 16, 8192));
        c.size.height = static_cast<float>(wholeNumber(s.substr(x + 1), "the height", 16, 8192));
        if (!w.done()) {
            std::string only = w.word("only");
            if (only != "only") {
                throw BadLine{"a size may be followed by \"only\", not \"" + only + "\""};
            }
            c.flag = true;
        }
    } else if (verb == "store" || verb == "store-bool") {
        needNotStarted();
        c.kind = verb == "store" ? K::Store : K::StoreBool;
        c.key = w.word("a store key");
        if (c.kind == K::Store) {
            c.value = w.rest("a value");
        } else {
            std::string b = w.word("true or false");
            if (b != "true" && b != "false") {
                throw BadLine{"store-bool takes true or false, not \"" + b + "\""};
            }
            c.flag = b == "true";
        }
    } else if (verb == "boot") {
        if (started) {
            throw BadLine{"the game already runs; \"restart\" boots it again"};
        }
        c.kind = K::Boot;
    } else if (verb == "level") {
        // Allowed both before and after the start, unlike "boot", because launching a level
        // replaces whatever runs.
        c.kind = K::Level;
        c.count = wholeNumber(w.word("a level number"), "a level", 1, kLevelCount);
    } else if (verb == "restart") {
        needStarted();
        c.kind = K::Restart;
    } else if (verb == "wait") {
        needStarted();
        c.kind = K::Wait;
        c.seconds = seconds(w.word("seconds"));
    } else if (verb == "frames") {
        needStarted();
        c.kind = K::Frames;
        c.count = wholeNumber(w.word("a frame count"), "a frame count", 0, kMaxFrames);
    } else if (verb == "until") {
        needStarted();
        c.kind = K::Until;
        std::string rest = w.rest("an expectation");
        // The last " within " counts, so the expectation may contain the word itself: "log done
        // within reach within 5" splits into "log done within reach" and "5".
        size_t within = rest.rfind(" within ");
        if (within == std::string::npos) {
            throw BadLine{"\"until\" needs \"within S\" at the end"};
        }
        Words e(std::string_view(rest).substr(0, within));
        c.expect = expectation(e);
        // The 8 is the length of " within " with both its spaces. Both cursors view `rest`, which
        // lives until the end of this branch.
        Words s(std::string_view(rest).substr(within + 8));
        c.seconds = seconds(s.word("seconds"));
        s.end();
    } else if (verb == "tap") {
        needStarted();
        c.kind = K::Tap;
        c.at = target(w);
    } else if (verb == "down" || verb == "move" || verb == "up") {
        needStarted();
        c.kind = verb == "down" ? K::Down : verb == "move" ? K::Move : K::Up;
        // Several fingers in one event: down 0 100 200 1 300 200.
        do {
            // The loop body runs before the end of the line is tested, so at least one finger is
            // required.
            FingerAt f;
            f.id = wholeNumber(w.word("a touch id"), "a touch id", 0, kMaxFingers - 1);
            f.at = target(w);
            // One event can hold a finger only once, so a repeated id is refused here, before
            // anything is played.
            for (const auto& other : c.fingers) {
                if (other.id == f.id) {
                    throw BadLine{"touch id " + std::to_string(f.id) + " is given twice"};
                }
            }
            c.fingers.push_back(std::move(f));
        } while (!w.done());
    } else if (verb == "drag") {
        needStarted();
        c.kind = K::Drag;
        c.at = target(w);
        w.keyword("to");
        c.to = target(w);
        w.keyword("in");
        c.seconds = seconds(w.word("seconds"));
    } else if (verb == "swipe") {
        needStarted();
        c.kind = K::Swipe;
        c.at = target(w);
        c.by = offsetBy(w);
        w.keyword("in");
        c.seconds = seconds(w.word("seconds"));
    } else if (verb == "hold") {
        needStarted();
        c.kind = K::Hold;
        c.at = target(w);
        w.keyword("for");
        c.seconds = seconds(w.word("seconds"));
    } else if (verb == "twofinger") {
        needStarted();
        c.kind = K::TwoFinger;
        // Two targets stand side by side with no word between them: "twofinger 100 200 300 200 by
        // 0 50 in 0.5" gives `at` (100, 200), `to` (300, 200) and `by` (0, 50).
        c.at = target(w);
        c.to = target(w);
        c.by = offsetBy(w);
        w.keyword("in");
        c.seconds = seconds(w.word("seconds"));
    } else if (verb == "key") {
        needStarted();
        c.kind = K::Key;
        std::string name = w.word("a key name");
        auto code = Script::keyNamed(name);
        if (!code) {
            throw BadLine{"unknown key \"" + name +
                          "\" (back, enter, space, left, right, up, down)"};
        }
        c.keyCode = *code;
    } else if (verb == "accel") {
        needStarted();
        c.kind = K::Accel;
        for (double& g : c.accel) {
            g = number(w.word("x, y and z in g"), "a reading");
            // The limit holds in both directions, so -16 and 16 still pass.
            if (std::fabs(g) > kMaxG) {
                throw BadLine{"a reading must lie within 16 g, not " + formatNumber(g)};
            }
        }
        w.keyword("for");
        c.seconds = seconds(w.word("seconds"));
    } else if (verb == "expect") {
        needStarted();
        c.kind = K::Expect;
        c.expect = expectation(w);
    } else if (verb == "shot") {
        needStarted();
        c.kind = K::Shot;
        c.value = w.word("a file name");
        if (!plainPngName(c.value)) {
            throw BadLine{
                "a shot is a plain file name ending in .png (letters, digits, . - _), not \"" +
                c.value + "\""};
        }
    } else {
        throw BadLine{"unknown command \"" + verb + "\""};
    }
    // Shared by all commands: a word left over after the operands is an error and is never
    // silently ignored.
    w.end();
    return c;
}

}  // namespace

// Follows the syntax target() reads. A zero offset is left out, so "Button_play+0,0" is described
// as "Button_play".
std::string Target::describe() const {
    if (!node) {
        return formatNumber(point.x) + " " + formatNumber(point.y);
    }
    if (point.x == 0 && point.y == 0) {
        return *node;
    }
    return *node + "+" + formatNumber(point.x) + "," + formatNumber(point.y);
}

// Words the expectation as a script would, for use in messages. Ended is the exception: it gives a
// phrase that does not parse back.
std::string Expectation::describe() const {
    using K = Kind;
    switch (kind) {
        case K::Scene:
            return "scene " + name;
        case K::Outcome:
            return "outcome " + std::to_string(outcome);
        case K::Message:
            return "message " + name + (value.empty() ? "" : " " + value);
        case K::NoMessage:
            return "no message " + name;
        case K::Sound:
            return "sound " + name;
        case K::Music:
            return "music " + name;
        case K::NoMusic:
            return "no music";
        case K::Store:
            return "store " + name + " " + value;
        case K::Visible:
            return "visible " + name;
        case K::Hidden:
            return "hidden " + name;
        case K::Frame:
            return "frame " + name + " " + value;
        case K::Log:
            return "log " + name;
        case K::Ended:
            return "the game to have ended";
    }
    // Reached only when `kind` holds a value that none of the cases lists.
    return "?";
}

// Stops at the first bad line and then returns nothing; on success `error` is left untouched. With
// `gameRunning` set, the text may open with a command such as "tap", which otherwise needs an
// earlier "boot" or "level".
std::optional<Script> Script::parse(const std::string& text, const std::string& file,
                                    std::string& error, bool gameRunning) {
    Script s;
    s.file_ = file;
    std::istringstream in(text);
    std::string raw;
    bool started = gameRunning;
    // Blank and comment lines are counted too, so the number in an error matches what an editor
    // shows.
    for (int line = 1; std::getline(in, raw); ++line) {
        std::string body = withoutComment(raw);
        if (Words(body).done()) {
            continue;
        }
        try {
            Command c = command(body, started);
            c.line = line;
            // Keeps the command as written, without comment and outer spaces. rest() cannot fail
            // here, since blank lines were skipped above.
            c.text = Words(body).rest("");
            // Updated only after the line has parsed, so "boot" itself is judged by the lines
            // before it. "restart" needs no mention, as it is refused unless the game already
            // runs.
            started = started || c.kind == Command::Kind::Boot || c.kind == Command::Kind::Level;
            s.commands_.push_back(std::move(c));
        } catch (const BadLine& bad) {
            error = file + ":" + std::to_string(line) + ": " + bad.reason;
            return std::nullopt;
        }
    }
    return s;
}

std::optional<Script> Script::load(const std::string& path, std::string& error) {
    // Binary mode leaves line ends as they are; a carriage return counts as white space and drops
    // out while the words are read.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on `text`, but its string is still empty and parses to a
    // script without commands.
    text << in.rdbuf();
    return parse(text.str(), path, error);
}

namespace {
struct KeyName {
    const char* name;
    qb::KeyCode code;
};
// The one table behind both lookups, so a name keyName() takes from here is read back by
// keyNamed() as the same key. The unknown-key message in command() lists the names by hand and has
// to be extended along with it.
constexpr KeyName kKeys[] = {
    {"back", qb::KeyCode::Back}, {"enter", qb::KeyCode::Enter}, {"space", qb::KeyCode::Space},
    {"left", qb::KeyCode::Left}, {"right", qb::KeyCode::Right}, {"up", qb::KeyCode::Up},
    {"down", qb::KeyCode::Down},
};
}  // namespace

// The match is exact and case-sensitive: "back" is found, "Back" is not.
std::optional<qb::KeyCode> Script::keyNamed(const std::string& name) {
    for (const auto& k : kKeys) {
        if (name == k.name) {
            return k.code;
        }
    }
    return std::nullopt;
}

std::string Script::keyName(qb::KeyCode key) {
    for (const auto& k : kKeys) {
        if (k.code == key) {
            return k.name;
        }
    }
    return "unknown";
}

}  // namespace game::automation
