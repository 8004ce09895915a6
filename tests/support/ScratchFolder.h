#pragma once

#include <filesystem>
#include <string_view>

namespace qb::test {

// A fresh, empty folder for the running test under the system's temporary folder, named after
// the test and the process, so that test runs of several build trees at once never share one.
std::filesystem::path scratchFolder(std::string_view prefix);

}  // namespace qb::test
