/*
 * Names a folder after the prefix, the running test and the process, then empties and makes it; a
 * test must be running, as current_test_info() is null otherwise.
 */
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace qb::test {

std::filesystem::path scratchFolder(std::string_view prefix) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(prefix) + info->test_suite_name() + "." + info->name() + "-" +
                       std::to_string(::getpid());
    for (char& c : name) {
        if (c == '/') {
            c = '_';  // parameterised tests
        }
    }
    std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    // Process ids come round again, so an old folder may have this name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace qb::test
