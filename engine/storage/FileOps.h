#pragma once

#include <optional>
#include <string>

namespace qb {

// The file operations the store needs, one call each, so that tests can make any of them fail.
// Every call returns false (or nothing) on failure and never throws.
class FileOps {
public:
    virtual ~FileOps() = default;

    // Creates or truncates `path` and writes all of `data`.
    virtual bool write(const std::string& path, const std::string& data) = 0;
    // Forces the file's content to the disk.
    virtual bool syncFile(const std::string& path) = 0;
    // Replaces `to` with `from` in one step.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // Forces the folder's entries (renames) to the disk.
    virtual bool syncDir(const std::string& dir) = 0;
    // The whole file; nothing when it is missing, unreadable or bigger than `maxBytes`.
    virtual std::optional<std::string> read(const std::string& path, size_t maxBytes) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool remove(const std::string& path) = 0;
    // Creates the folder and its parents when missing.
    virtual bool makeDirs(const std::string& dir) = 0;
};

}  // namespace qb
