/*
 * Counts file operations by kind and turns chosen ones into failures, passing the rest to the
 * wrapped FileOps. Each operation that can be made to fail first asks fails, which advances that
 * kind's counter and compares it with the planned fault. Folder creation and existence checks go
 * straight through, uncounted. The counters run for the object's whole life, so clearing the
 * faults does not reset them.
 */
#include "engine/storage/FaultyFileOps.h"

namespace qb {

FaultyFileOps::FaultyFileOps(std::unique_ptr<FileOps> inner) : inner_(std::move(inner)) {}

void FaultyFileOps::failAt(Op op, int nth, bool forGood) {
    // Stored as an absolute call number: after 3 writes, failAt(Op::Write, 2) stores 5. A new plan
    // for the same kind replaces the old one.
    faults_[op] = {calls(op) + nth, forGood};
}

void FaultyFileOps::clearFaults() {
    faults_.clear();
}

int FaultyFileOps::calls(Op op) const {
    auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
}

bool FaultyFileOps::fails(Op op) {
    int n = ++calls_[op];
    auto it = faults_.find(op);
    if (it == faults_.end()) {
        return false;
    }
    // The counter only grows, so without forGood the equality holds for a single call.
    return n == it->second.at || (it->second.forGood && n > it->second.at);
}

bool FaultyFileOps::write(const std::string& path, const std::string& data) {
    if (fails(Op::Write)) {
        // A failed write may still leave part of the data behind, as a full disk does.
        inner_->write(path, data.substr(0, data.size() / 2));
        return false;
    }
    return inner_->write(path, data);
}

bool FaultyFileOps::syncFile(const std::string& path) {
    return !fails(Op::SyncFile) && inner_->syncFile(path);
}

bool FaultyFileOps::rename(const std::string& from, const std::string& to) {
    return !fails(Op::Rename) && inner_->rename(from, to);
}

bool FaultyFileOps::syncDir(const std::string& dir) {
    return !fails(Op::SyncDir) && inner_->syncDir(dir);
}

std::optional<std::string> FaultyFileOps::read(const std::string& path, size_t maxBytes) {
    if (fails(Op::Read)) {
        return std::nullopt;
    }
    return inner_->read(path, maxBytes);
}

bool FaultyFileOps::exists(const std::string& path) {
    return inner_->exists(path);
}

bool FaultyFileOps::remove(const std::string& path) {
    return !fails(Op::Remove) && inner_->remove(path);
}

bool FaultyFileOps::makeDirs(const std::string& dir) {
    return inner_->makeDirs(dir);
}

}  // namespace qb
