#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb {

// Where the runtime asset tree lives. Every asset path the game names is relative to it, and
// resolves inside it only: absolute paths and paths that climb out ("..") are refused.
namespace assets {

void setRoot(std::string root);
const std::string& root();
// The file's full path, or nothing when `relative` would leave the root.
std::optional<std::string> resolve(std::string_view relative);
// Reads a whole asset file; nothing when it is missing, unreadable or outside the root.
std::optional<std::string> readText(std::string_view relative);
bool exists(std::string_view relative);
// The full path of an existing file; nothing when there is none, with the cause in `error`:
// "the path leaves the asset root" or "file not found".
std::optional<std::string> locate(std::string_view relative, std::string& error);
// The folder part of a relative path, with its trailing slash ("level/1/" for
// "level/1/level1.plist"; "" for a bare name).
std::string folderOf(std::string_view relative);

}  // namespace assets
}  // namespace qb
