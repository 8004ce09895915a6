#pragma once

#include <string>
#include <vector>

namespace assetc {

// What a run found wrong, as lines ready for the terminal: "file:line: message" or
// "file: message". Errors fail the run; warnings do not.
class Report {
public:
    void error(std::string line) { errorLines.push_back(std::move(line)); }
    void warning(std::string line) { warningLines.push_back(std::move(line)); }

    bool ok() const { return errorLines.empty(); }
    const std::vector<std::string>& errors() const { return errorLines; }
    const std::vector<std::string>& warnings() const { return warningLines; }

private:
    std::vector<std::string> errorLines;
    std::vector<std::string> warningLines;
};

}  // namespace assetc
