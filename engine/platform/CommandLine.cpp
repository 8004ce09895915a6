/*
 * Turns program arguments into a table of given options, checked against a table of known ones.
 * Options must be added before parse, which fills given_ or stops at the first mistake with error_
 * set. The lookups then read given_, and handleStandard takes parse's result to decide whether the
 * program ends at once.
 */
#include "engine/platform/CommandLine.h"

#include <charconv>
#include <cstdio>

namespace qb {

CommandLine CommandLine::standard() {
    CommandLine c;
    c.add("--help", {}, "show this help and exit");
    c.add("--version", {}, "show the version and exit");
    c.add("--data-dir", {"DIR"}, "keep the saved settings in DIR instead of the user's folder");
    c.add("--verbose", {}, "show the debug lines on the console too");
    c.add("--headless", {}, "run without a window, on a fixed clock");
    c.add("--size", {"WxH"},
          "the window in pixels, as 1024x768; the game's shape is chosen at start (resizing "
          "the window later letterboxes it)");
    return c;
}

void CommandLine::add(const std::string& name, std::vector<std::string> values,
                      const std::string& help) {
    options_.push_back({name, std::move(values), help});
}

// Points into options_, so the result must not be kept across a later add, which may move the
// entries.
const CommandLine::Option* CommandLine::find(const std::string& name) const {
    for (const auto& o : options_) {
        if (o.name == name) {
            return &o;
        }
    }
    return nullptr;
}

bool CommandLine::parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        // The program name at index 0 is skipped. A null entry becomes an empty string, which
        // parse then reports as an unexpected argument.
        args.emplace_back(argv[i] ? argv[i] : "");
    }
    return parse(args);
}

bool CommandLine::parse(const std::vector<std::string>& args) {
    // Each parse starts afresh. After a failure, given_ still holds the options read before the
    // bad one.
    given_.clear();
    error_.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so --data-dir=a=b gives the value a=b. The value is copied
        // out before name is cut down to what find expects.
        if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        const Option* o = find(name);
        if (!o) {
            error_ = name.rfind("-", 0) == 0 ? "unknown option " + name
                                             : "unexpected argument \"" + name + "\"";
            return false;
        }
        std::vector<std::string> vals;
        if (inlineValue) {
            // The '=' form fits only options with exactly one value: --help=1 fails with "--help
            // takes no value".
            if (o->values.size() != 1) {
                error_ = o->name + " takes " +
                         (o->values.empty()
                              ? "no value"
                              : std::to_string(o->values.size()) + " values, not one with '='");
                return false;
            }
            vals.push_back(*inlineValue);
        }
        // Takes the following arguments as they are, even ones that look like options: --data-dir
        // --verbose stores --verbose as the directory. Advancing i here makes the outer loop
        // resume after them. An inline value has already filled the only slot.
        while (vals.size() < o->values.size()) {
            if (++i >= args.size()) {
                // The number of values read so far is also the index of the first missing one, so
                // a bare --size reports "--size needs WxH".
                error_ = o->name + " needs " + o->values[vals.size()];
                return false;
            }
            vals.push_back(args[i]);
        }
        // A flag stores an empty list, which is enough for has() to find it; a repeated option
        // replaces its earlier values.
        given_[o->name] = std::move(vals);
    }
    return true;
}

std::vector<std::string> CommandLine::values(const std::string& name) const {
    auto it = given_.find(name);
    return it == given_.end() ? std::vector<std::string>{} : it->second;
}

std::string CommandLine::value(const std::string& name, const std::string& fallback) const {
    auto v = values(name);
    // A flag that was given has no values either, so it also yields the fallback; use has() for
    // flags.
    return v.empty() ? fallback : v.front();
}

std::string CommandLine::usage(const std::string& program) const {
    std::string out = "usage: " + program + " [options]\n\noptions:\n";
    for (const auto& o : options_) {
        std::string left = "  " + o.name;
        for (const auto& v : o.values) {
            left += " " + v;
        }
        // Help texts line up at column 30: "  --size WxH" is 12 characters and gets 18 spaces.
        // Longer entries get two spaces instead.
        if (left.size() < 30) {
            left.resize(30, ' ');
        } else {
            left += "  ";
        }
        out += left + o.help + "\n";
    }
    return out;
}

std::optional<Size> CommandLine::parseSize(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    int w = 0, h = 0;
    auto a = std::from_chars(text.data(), text.data() + x, w);
    auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
    // Both numbers must use up their whole part, so 800x600 passes but 800x600px and 800x6x0 do
    // not. An empty or overflowing number sets ec, and a negative one falls below 16.
    if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() ||
        b.ptr != text.data() + text.size() || w < 16 || h < 16 || w > 8192 || h > 8192) {
        return std::nullopt;
    }
    return Size{static_cast<float>(w), static_cast<float>(h)};
}

std::optional<int> CommandLine::handleStandard(const std::string& program,
                                               const std::string& version, bool parsedOk) const {
    // A parse error comes first, so --help before a bad option still ends with the usage code.
    // Errors go to stderr, requested text to stdout.
    if (!parsedOk) {
        std::fprintf(stderr, "%s: %s (try --help)\n", program.c_str(), error_.c_str());
        return kExitUsage;
    }
    if (has("--help")) {
        std::fputs(usage(program).c_str(), stdout);
        return kExitOk;
    }
    if (has("--version")) {
        std::printf("%s %s\n", program.c_str(), version.c_str());
        return kExitOk;
    }
    return std::nullopt;
}

}  // namespace qb
