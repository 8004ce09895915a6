#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace qb {

// The program's options: a table of `--name [VALUE...]` entries, each with its help line.
// `standard()` holds the ones every host knows; the game adds its own before parsing.
class CommandLine {
public:
    // Exit codes for a command line that asks to stop at once.
    static constexpr int kExitOk = 0;
    static constexpr int kExitUsage = 2;

    // --help, --version, --verbose, --data-dir DIR, --headless, --size WxH.
    static CommandLine standard();

    // `values` names each value the option takes ("DIR"; "N", "FILE"); none for a flag.
    void add(const std::string& name, std::vector<std::string> values, const std::string& help);

    // False on an unknown option or a missing value; error() then says which.
    bool parse(int argc, const char* const* argv);
    bool parse(const std::vector<std::string>& args);
    const std::string& error() const { return error_; }

    bool has(const std::string& name) const { return given_.count(name) != 0; }
    // The values given with the option (its last use wins); empty when not given.
    std::vector<std::string> values(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = {}) const;

    std::string usage(const std::string& program) const;

    // "WxH" in whole pixels, 16 to 8192 each; nothing for anything else.
    static std::optional<Size> parseSize(const std::string& text);

    // What every host does with --help / --version / a bad command line: prints and returns the
    // exit code, or nothing when the program should go on.
    std::optional<int> handleStandard(const std::string& program, const std::string& version,
                                      bool parsedOk) const;

private:
    struct Option {
        std::string name;
        std::vector<std::string> values;
        std::string help;
    };
    const Option* find(const std::string& name) const;

    std::vector<Option> options_;
    std::map<std::string, std::vector<std::string>> given_;
    std::string error_;
};

}  // namespace qb
