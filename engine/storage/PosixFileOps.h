/*
 * Declares the POSIX implementation of FileOps, which holds no state of its own: a caller that
 * wants a lasting replacement calls write, syncFile, rename and syncDir itself, in that order.
 */
#pragma once

#include "engine/storage/FileOps.h"

namespace qb {

// The real file operations (POSIX: open/write/fsync/rename).
class PosixFileOps : public FileOps {
public:
    bool write(const std::string& path, const std::string& data) override;
    bool syncFile(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool syncDir(const std::string& dir) override;
    std::optional<std::string> read(const std::string& path, size_t maxBytes) override;
    bool exists(const std::string& path) override;
    bool remove(const std::string& path) override;
    bool makeDirs(const std::string& dir) override;
};

}  // namespace qb
