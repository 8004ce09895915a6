#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace assetc {

// Reads a whole file; false and a "file: cause" error when it cannot, or when it is larger
// than `limit` bytes (sources are small; a huge one is a mistake, not art).
bool readFile(const std::filesystem::path& file, std::string& bytes, std::string& error,
              std::uintmax_t limit = 64u << 20);

// Writes beside the target and renames, so an interrupted build never leaves half a file.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string& error);

// 64-bit FNV-1a, as hex: enough to notice that a source changed.
std::string contentHash(std::string_view bytes);

// A runtime path that stays inside the tree it is relative to: "a/b.png", not "/a", "../a",
// "a//b" or "a/./b".
bool isSafeRelativePath(std::string_view path);

// 1-based line of a byte offset in a text.
int lineOfOffset(std::string_view text, std::size_t offset);

}  // namespace assetc
