#pragma once

#include <map>
#include <memory>

#include "engine/storage/FileOps.h"

namespace qb {

// Wraps real file operations and makes chosen calls fail: the Nth call of one kind (counted from
// 1), once or from then on. For tests that check a failed write leaves the old state whole.
class FaultyFileOps : public FileOps {
public:
    enum class Op { Write, SyncFile, Rename, SyncDir, Read, Remove };

    explicit FaultyFileOps(std::unique_ptr<FileOps> inner);

    // The `nth` call of `op` from now on fails; with `forGood`, every later one too.
    void failAt(Op op, int nth, bool forGood = false);
    void clearFaults();
    int calls(Op op) const;

    bool write(const std::string& path, const std::string& data) override;
    bool syncFile(const std::string& path) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool syncDir(const std::string& dir) override;
    std::optional<std::string> read(const std::string& path, size_t maxBytes) override;
    bool exists(const std::string& path) override;
    bool remove(const std::string& path) override;
    bool makeDirs(const std::string& dir) override;

private:
    struct Fault {
        int at = 0;  // the call number that fails first
        bool forGood = false;
    };
    // Counts the call and tells whether it must fail.
    bool fails(Op op);

    std::unique_ptr<FileOps> inner_;
    std::map<Op, int> calls_;
    std::map<Op, Fault> faults_;
};

}  // namespace qb
