/*
 * Maps relative asset names to paths under one process-wide root, which is "assets" until setRoot
 * replaces it. Reading and existence checks go through resolve first, so a refused path is never
 * looked up on disk.
 */
#include "engine/core/AssetRoot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qb::assets {

namespace {
std::string& rootRef() {
    static std::string r = "assets";
    return r;
}
}  // namespace

void setRoot(std::string r) {
    rootRef() = std::move(r);
}
const std::string& root() {
    return rootRef();
}

std::optional<std::string> resolve(std::string_view relative) {
    if (relative.empty()) {
        return std::nullopt;
    }
    std::filesystem::path p(relative);
    // On Windows a path such as C:file is not absolute yet has a root name, and joining it could
    // drop the root.
    if (p.is_absolute() || p.has_root_name()) {
        return std::nullopt;
    }
    int depth = 0;
    // Normalising folds inner climbs first: a/../b becomes b, while a/../../b becomes ../b, which
    // takes depth to -1 and is refused.
    for (const auto& part : p.lexically_normal()) {
        if (part == "..") {
            if (--depth < 0) {
                return std::nullopt;
            }
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return (std::filesystem::path(rootRef()) / p.lexically_normal()).string();
}

std::optional<std::string> readText(std::string_view relative) {
    auto full = resolve(relative);
    if (!full) {
        return std::nullopt;
    }
    std::ifstream in(*full, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream ss;
    // An empty file adds nothing here and yields empty text, not nullopt.
    ss << in.rdbuf();
    return ss.str();
}

bool exists(std::string_view relative) {
    auto full = resolve(relative);
    std::error_code ec;
    // The error code keeps a failed lookup from throwing.
    return full && std::filesystem::is_regular_file(*full, ec);
}

std::optional<std::string> locate(std::string_view relative, std::string& error) {
    auto full = resolve(relative);
    std::error_code ec;
    if (!full) {
        error = "the path leaves the asset root";
    } else if (!std::filesystem::is_regular_file(*full, ec)) {
        error = "file not found";
        full.reset();
    }
    return full;
}

std::string folderOf(std::string_view relative) {
    auto slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(relative.substr(0, slash + 1));
}

}  // namespace qb::assets
