#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qb::test {

// A whole file as bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace qb::test
