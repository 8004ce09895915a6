/*
 * Saves the entries as checksummed JSON and restores them on construction, from the main file or,
 * failing that, from the backup. Loading passes each file through readOrSetAside and decode; a
 * flush reaches persist, which encodes the entries and swaps the new file in by renames. The
 * checksum is taken over valuesText and not over the file's bytes, so encode and decode must both
 * go through that function. Disk access goes through ops_, which lets a substitute make single
 * steps fail.
 */
#include "engine/storage/FileStore.h"

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Crc32.h"
#include "engine/core/Log.h"
#include "engine/storage/PosixFileOps.h"

namespace qb {

namespace {

// decode compares this and the version exactly, so changing either makes existing files fail and
// be set aside.
constexpr const char* kFormat = "quibbleton-store";
constexpr int kVersion = 1;

std::string hex8(uint32_t v) {
    // Eight digits and the terminating zero. The padding matters because decode compares the text:
    // 255 must always give "000000ff".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// The text the checksum covers. Bytes that are not UTF-8 are replaced rather than refused, the
// same way on writing and on checking.
std::string valuesText(const nlohmann::json& values) {
    // Compact output with sorted keys, so the indentation and member order of the file do not
    // affect the checksum.
    return values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void warn(const std::string& line) {
    log::write(LogLevel::Warning, "store", line);
}

}  // namespace

FileStore::FileStore(std::string folder, std::unique_ptr<FileOps> ops)
    : folder_(std::move(folder)), ops_(ops ? std::move(ops) : std::make_unique<PosixFileOps>()) {
    load();
}

std::string FileStore::filePath() const {
    // "save" and "save/" both give "save/store.json".
    return folder_.empty() || folder_.back() == '/' ? folder_ + kFileName
                                                    : folder_ + "/" + kFileName;
}
std::string FileStore::backupPath() const {
    return filePath() + ".bak";
}
std::string FileStore::tempPath() const {
    return filePath() + ".tmp";
}

std::string FileStore::encode(const Entries& entries) {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, entry] : entries) {
        if (const bool* b = std::get_if<bool>(&entry)) {
            values[key] = *b;
        } else {
            values[key] = std::get<std::string>(entry);
        }
    }
    nlohmann::json doc = {{"format", kFormat},
                          {"version", kVersion},
                          {"crc32", hex8(crc32(valuesText(values)))},
                          {"values", values}};
    // With the same replacement as in valuesText, a bad byte in a value reads back as U+FFFD and
    // yields the text that was summed.
    return doc.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<FileStore::Entries> FileStore::decode(const std::string& text, std::string* why) {
    auto fail = [why](const char* reason) -> std::optional<Entries> {
        if (why) {
            *why = reason;
        }
        return std::nullopt;
    };
    if (text.empty()) {
        return fail("empty file");
    }
    // The last argument turns exceptions off; a syntax error gives a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        return fail("not valid JSON");
    }
    auto member = [&doc](const char* name) {
        // Gives null for an absent member or a document that is no object, so the checks below
        // simply fail; indexing an array by name would throw.
        return doc.is_object() && doc.contains(name) ? doc[name] : nlohmann::json();
    };
    if (member("format") != kFormat || !member("values").is_object() ||
        !member("crc32").is_string()) {
        return fail("not a store file");
    }
    if (member("version") != kVersion) {
        return fail("unknown version");
    }
    const auto& values = doc["values"];
    if (doc["crc32"].get<std::string>() != hex8(crc32(valuesText(values)))) {
        return fail("checksum mismatch");
    }
    Entries entries;
    for (const auto& [key, v] : values.items()) {
        if (v.is_boolean()) {
            entries[key] = v.get<bool>();
        } else if (v.is_string()) {
            entries[key] = v.get<std::string>();
        } else {
            return fail("a value that is neither text nor boolean");
        }
    }
    return entries;
}

std::optional<FileStore::Entries> FileStore::readOrSetAside(const std::string& path) {
    if (!ops_->exists(path)) {
        return std::nullopt;
    }
    // Stands when read gives nothing; decode overwrites it with its own reason.
    std::string why = "unreadable or too big";
    std::optional<Entries> entries;
    if (auto text = ops_->read(path, kMaxFileBytes)) {
        entries = decode(*text, &why);
    }
    if (entries) {
        return entries;
    }
    std::string aside;
    // Takes the first free number: with ".damaged-1" present, the file becomes ".damaged-2". When
    // all 1000 are taken it stays where it is.
    for (int n = 1; n <= 1000; ++n) {
        std::string candidate = path + ".damaged-" + std::to_string(n);
        if (!ops_->exists(candidate)) {
            aside = candidate;
            break;
        }
    }
    if (!aside.empty() && ops_->rename(path, aside)) {
        ops_->syncDir(folder_);
        warn(path + " is damaged (" + why + "); kept as " + aside);
    } else {
        warn(path + " is damaged (" + why + ") and could not be set aside; ignoring it");
    }
    return std::nullopt;
}

void FileStore::load() {
    if (!ops_->makeDirs(folder_)) {
        warn("cannot create the store folder " + folder_ + "; values will not be saved");
        return;
    }
    // A temporary file is a flush that never finished; the real file is still whole.
    if (ops_->exists(tempPath())) {
        ops_->remove(tempPath());
    }
    // The backup is looked at only when this gives nothing. That also covers a stop between the
    // two renames in persist, which leaves a backup and no main file.
    if (auto main = readOrSetAside(filePath())) {
        replaceEntries(std::move(*main));
        origin_ = Origin::Main;
    } else if (auto backup = readOrSetAside(backupPath())) {
        replaceEntries(std::move(*backup));
        origin_ = Origin::Backup;
        warn("starting from the last good copy " + backupPath());
    }
}

bool FileStore::persist() {
    const std::string tmp = tempPath();
    const std::string main = filePath();
    const std::string text = encode(entries());
    // A bigger file would be set aside as damaged at the next opening, losing these values and
    // the backup's place.
    if (text.size() > kMaxFileBytes) {
        warn("the values take " + std::to_string(text.size()) + " bytes, more than a store file " +
             "holds; the saved values stay as they were");
        return false;
    }
    // The content must be on the disk before the renames; otherwise the new name could survive a
    // crash while its data does not.
    if (!ops_->write(tmp, text) || !ops_->syncFile(tmp)) {
        ops_->remove(tmp);
        warn("cannot write " + tmp + "; the saved values stay as they were");
        return false;
    }
    // The current file becomes the last good copy. Should this step fail, the rename below still
    // replaces the current file in one step and the older backup stays.
    if (ops_->exists(main) && !ops_->rename(main, backupPath())) {
        warn("cannot keep " + main + " as the backup; the older backup stays");
    }
    // The old file may already be the backup by now. If this fails, the next opening finds no main
    // file and starts from that backup.
    if (!ops_->rename(tmp, main)) {
        ops_->remove(tmp);
        warn("cannot rename " + tmp + " to " + main + "; the saved values stay as they were");
        return false;
    }
    // The new file is already in place here; false only says that the renames may not be on the
    // disk yet.
    if (!ops_->syncDir(folder_)) {
        warn("cannot sync the folder " + folder_ + "; the last write may not survive a crash");
        return false;
    }
    return true;
}

}  // namespace qb
