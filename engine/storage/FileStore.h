#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/storage/FileOps.h"
#include "engine/storage/KeyValueStore.h"

namespace qb {

// The store on disk, in one folder:
//   store.json       the current values, with a checksum of their text
//   store.json.bak   the copy before the last flush (the last good copy)
//   store.json.tmp   a flush in progress; a leftover one is stale and removed on open
// A flush writes the temporary file, forces it to the disk, moves the current file to the
// backup, renames the temporary over the current file and forces the folder. Whatever step
// fails, the files on disk hold either the old values or the new ones, never a mix.
//
// A damaged file (truncated, flipped bits, garbage, wrong checksum) is renamed aside to
// "<name>.damaged-N", never deleted, with one log line; the store then starts from the backup,
// or empty.
class FileStore : public KeyValueStore {
public:
    static constexpr const char* kFileName = "store.json";
    // A few dozen short keys make a store; a file bigger than this is not ours and is set aside
    // when read, and values that would make one are not written.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // Opens (and creates when missing) the store in `folder`. Never fails: an unusable folder
    // gives a store that keeps its values in memory and reports failed flushes.
    explicit FileStore(std::string folder, std::unique_ptr<FileOps> ops = nullptr);

    const std::string& folder() const { return folder_; }
    std::string filePath() const;
    std::string backupPath() const;
    std::string tempPath() const;
    // Where the values came from when the store was opened.
    enum class Origin { Empty, Main, Backup };
    Origin origin() const { return origin_; }

    // The file's text for these entries, and the entries of a file's text (nothing when damaged;
    // `why` then says what is wrong).
    static std::string encode(const Entries& entries);
    static std::optional<Entries> decode(const std::string& text, std::string* why = nullptr);

protected:
    bool persist() override;

private:
    void load();
    // Reads one file; sets a damaged one aside. Nothing when missing or damaged.
    std::optional<Entries> readOrSetAside(const std::string& path);

    std::string folder_;
    std::unique_ptr<FileOps> ops_;
    Origin origin_ = Origin::Empty;
};

}  // namespace qb
