/*
 * Checks a key-value store in memory and its file-backed form, which keeps strings and booleans in
 * store.json, the previous copy in store.json.bak, and writes through store.json.tmp. Each file
 * test gets a scratch folder, plants files or values there, opens a store and then reads the
 * folder or opens a second store to learn what is on disk. Opening takes the main file if it is
 * sound, else the backup, else starts empty, and sets damaged files aside under a numbered name.
 * Write failures are provoked by handing the store file operations that fail on request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/storage/FaultyFileOps.h"
#include "engine/storage/FileStore.h"
#include "engine/storage/PosixFileOps.h"
#include "tests/support/ScratchFolder.h"

namespace qb {
namespace {

namespace fs = std::filesystem;
using Entries = KeyValueStore::Entries;

// The two sets share two keys, one with a different value, and kNew adds two more, so a mixture of
// them equals neither.
const Entries kOld = {{"Sound", std::string("1")}, {"_IS_LOCKed", true}};
const Entries kNew = {{"Sound", std::string("0")},
                      {"Level2", std::string("1")},
                      {"_IS_LOCKed", true},
                      {"_IS_LOCKED_MAINMENU", true}};

// Makes the store hold exactly these entries, each written with its own kind; keys that are not
// listed are removed.
void fill(KeyValueStore& store, const Entries& entries) {
    for (const auto& [key, e] : store.entries()) {
        if (!entries.count(key)) {
            store.remove(key);
        }
    }
    for (const auto& [key, e] : entries) {
        if (const bool* b = std::get_if<bool>(&e)) {
            store.setBool(key, *b);
        } else {
            store.setString(key, std::get<std::string>(e));
        }
    }
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::scratchFolder("qb_store_"); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void put(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps each byte as given, and the temporary stream closes at the end of the
        // statement, before a store opens the file.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::optional<std::string> get(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        // A missing file gives nullopt and an empty one gives "", a difference the damage cases
        // rely on.
        if (!in) {
            return std::nullopt;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A fresh store has nothing in memory, so its entries are what the folder really holds.
    Entries reopened() const { return FileStore(dir_.string()).entries(); }
    // For tests that loop over cases inside one fixture, where SetUp() runs just once.
    void reset() const {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    fs::path dir_;
};

TEST(KeyValueStore, KindsDefaultsAndConversions) {
    KeyValueStore s;
    s.setString("Sound", "1");
    s.setString("word", "true");
    s.setBool("flag", true);
    EXPECT_EQ(s.getString("missing", "7"), "7");
    EXPECT_FALSE(s.getBool("missing"));
    EXPECT_TRUE(s.getBool("missing", true));
    // Reading converts between kinds: a boolean reads as the text "true", and the text "true"
    // reads as a boolean.
    EXPECT_EQ(s.getString("flag"), "true");
    EXPECT_TRUE(s.getBool("word"));
    EXPECT_TRUE(s.getBool("Sound", true));  // neither "true" nor "false": the default
    EXPECT_FALSE(s.getBool("Sound", false));
    s.setString("flag", "0");  // a key holds the kind last written
    EXPECT_EQ(s.getString("flag"), "0");
    s.remove("flag");
    EXPECT_FALSE(s.has("flag"));
}

TEST(KeyValueStore, ListenerSeesWritesAndFlushes) {
    KeyValueStore s;
    std::vector<std::string> heard;
    s.setListener([&](const StoreEvent& e) { heard.push_back(e.key + "=" + e.value); });
    s.setString("Page", "3");
    s.setBool("_IS_LOCKed", false);
    s.remove("nothing");  // nothing removed, nothing told
    s.remove("Page");
    EXPECT_TRUE(s.flush());
    // A removal is told with an empty value and a flush with an empty key as well, hence the bare
    // "=" at the end.
    EXPECT_EQ(heard, (std::vector<std::string>{"Page=3", "_IS_LOCKed=false", "Page=", "="}));
    EXPECT_EQ(s.flushCount(), 1);
}

TEST_F(StoreTest, ValuesSurviveReopening) {
    {
        FileStore s(dir_.string());
        EXPECT_EQ(s.origin(), FileStore::Origin::Empty);
        fill(s, kOld);
        ASSERT_TRUE(s.flush());
        // The second flush is what creates the backup: the file holding kOld is kept as
        // store.json.bak when kNew takes its place.
        fill(s, kNew);
        ASSERT_TRUE(s.flush());
    }
    FileStore again(dir_.string());
    EXPECT_EQ(again.origin(), FileStore::Origin::Main);
    EXPECT_EQ(again.entries(), kNew);
    EXPECT_EQ(FileStore::decode(*get("store.json.bak")), kOld);  // the last good copy
    EXPECT_FALSE(get("store.json.tmp"));
}

TEST_F(StoreTest, MissingFolderIsCreated) {
    // Two levels are missing, so creating just the last folder would not be enough.
    std::string nested = (dir_ / "a" / "b").string();
    FileStore s(nested);
    s.setString("k", "v");
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(FileStore(nested).getString("k"), "v");
}

TEST_F(StoreTest, ValuesThatAreNotPlainTextRoundTrip) {
    // Covers an empty key, an empty value, characters that JSON must escape, text beyond ASCII and
    // a percent sign.
    const Entries odd = {{"", std::string("empty key")},
                         {"quote\"and\\slash", std::string("line\nbreak\ttab")},
                         {"unicode", std::string("h\xC3\xA9llo")},
                         {"Level%d", std::string("")}};
    FileStore s(dir_.string());
    fill(s, odd);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(reopened(), odd);
}

// A file the store would refuse to read back is never written: the flush fails and the last
// good file stays the current one.
TEST_F(StoreTest, ValuesTooBigForAFileAreNotWritten) {
    {
        FileStore s(dir_.string());
        fill(s, kOld);
        ASSERT_TRUE(s.flush());
        // The value alone is as long as the largest file allowed, so with its key and quotes the
        // file must exceed the limit.
        s.setString("huge", std::string(FileStore::kMaxFileBytes, 'x'));
        EXPECT_FALSE(s.flush());
    }
    FileStore again(dir_.string());
    EXPECT_EQ(again.origin(), FileStore::Origin::Main);
    EXPECT_EQ(again.entries(), kOld);
    EXPECT_FALSE(get("store.json.damaged-1"));
}

TEST_F(StoreTest, FileWrittenByAnEarlierBuildStillOpens) {
    // Read from a saved file rather than encoded here, so a format change that can no longer open
    // old files is noticed.
    auto saved = std::ifstream(std::string(QB_SOURCE_DIR) + "/tests/data/store/saved-v1.json");
    ASSERT_TRUE(saved);
    std::ostringstream ss;
    ss << saved.rdbuf();
    // The store works on a copy, so nothing it does to its folder can alter the saved sample.
    put("store.json", ss.str());
    FileStore s(dir_.string());
    EXPECT_EQ(s.origin(), FileStore::Origin::Main);
    EXPECT_EQ(s.getString("Page"), "2");
    EXPECT_EQ(s.getString("Sound"), "0");
    EXPECT_TRUE(s.getBool("_IS_LOCKED_MAINMENU"));
    EXPECT_EQ(s.entries().size(), 6u);
}

// What the folder holds before opening, and what the store must start from.
struct DamageCase {
    const char* name;
    // nullopt means the file is not there; an empty string means it is there with no bytes in it.
    std::optional<std::string> main, backup, temp;
    Entries expected;
    FileStore::Origin origin;
    // Files that must be kept aside, with their damaged content.
    std::vector<std::pair<std::string, std::string>> kept;
};

TEST_F(StoreTest, DamagedFilesAreSetAsideAndTheLastGoodCopyUsed) {
    const std::string good = FileStore::encode(kNew);
    const std::string older = FileStore::encode(kOld);
    std::string flipped = good;
    // find() gives the opening quote of "0", so one further on is the digit itself. The result
    // still parses, and the checksum has to catch it.
    flipped[good.find("\"0\"") + 1] = '1';  // same length, checksum no longer fits
    const std::string notOurs = R"({"format":"other","values":{}})";
    std::string wrongType = FileStore::encode({});
    // Puts a number where the empty braces stood; the store knows strings and booleans, so it must
    // refuse the file.
    wrongType.replace(wrongType.find("{}"), 2, R"({"x":3})");
    // The length is passed because the first byte is zero, which would otherwise end the string at
    // once.
    const std::string garbage("\x00\xff\xfe garbage \x01", 14);
    using O = FileStore::Origin;
    // A missing main file uses the backup with nothing to set aside. A temp file is dropped unread
    // even when whole: with good content in store.json.tmp alone, the store starts empty.
    const DamageCase cases[] = {
        {"nothing", {}, {}, {}, {}, O::Empty, {}},
        {"empty main", "", {}, {}, {}, O::Empty, {{"store.json.damaged-1", ""}}},
        {"empty main, good backup", "", older, {}, kOld, O::Backup, {{"store.json.damaged-1", ""}}},
        {"value changed", flipped, {}, {}, {}, O::Empty, {{"store.json.damaged-1", flipped}}},
        {"garbage", garbage, older, {}, kOld, O::Backup, {{"store.json.damaged-1", garbage}}},
        {"not a store", notOurs, {}, {}, {}, O::Empty, {{"store.json.damaged-1", notOurs}}},
        {"number value", wrongType, {}, {}, {}, O::Empty, {{"store.json.damaged-1", wrongType}}},
        {"main missing, good backup", {}, older, {}, kOld, O::Backup, {}},
        {"both damaged",
         garbage,
         "{",
         {},
         {},
         O::Empty,
         {{"store.json.damaged-1", garbage}, {"store.json.bak.damaged-1", "{"}}},
        {"leftover temp", good, older, "half a wri", kNew, O::Main, {}},
        {"leftover temp only", {}, {}, good, {}, O::Empty, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also clears files set aside by the previous case, so the numbering starts at damaged-1
        // again.
        reset();
        if (c.main) {
            put("store.json", *c.main);
        }
        if (c.backup) {
            put("store.json.bak", *c.backup);
        }
        if (c.temp) {
            put("store.json.tmp", *c.temp);
        }
        LogCapture log;
        FileStore s(dir_.string());
        EXPECT_EQ(s.entries(), c.expected);
        EXPECT_EQ(s.origin(), c.origin);
        EXPECT_FALSE(get("store.json.tmp"));
        for (const auto& [name, bytes] : c.kept) {
            EXPECT_EQ(get(name), bytes) << name;
            // Cuts the name back to the file that was damaged: store.json.bak.damaged-1 gives
            // store.json.bak.
            std::string original = name.substr(0, name.find(".damaged-"));
            EXPECT_TRUE(log.contains(path(original) + " is damaged")) << log.text();
        }
        // The store goes on working: a flush writes a good file.
        s.setString("after", "1");
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(FileStore(dir_.string()).getString("after"), "1");
    }
}

TEST_F(StoreTest, EveryPrefixAndEveryBitFlipGivesTheFileOrTheBackup) {
    const std::string good = FileStore::encode(kNew);
    const std::string older = FileStore::encode(kOld);
    std::vector<std::string> damaged;
    // Starts at 0, so the empty file is among the prefixes.
    for (size_t n = 0; n < good.size() - 1; ++n) {  // the last byte is a newline nobody needs
        damaged.push_back(good.substr(0, n));
    }
    for (size_t i = 0; i < good.size(); ++i) {
        // Eight flips for each byte, on top of the prefixes: a file of 100 bytes gives 99 + 800 =
        // 899 damaged versions.
        for (int bit = 0; bit < 8; ++bit) {
            std::string f = good;
            f[i] = static_cast<char>(f[i] ^ (1 << bit));
            damaged.push_back(f);
        }
    }
    int setAside = 0;
    for (const auto& bytes : damaged) {
        reset();
        put("store.json", bytes);
        put("store.json.bak", older);
        LogCapture log;
        FileStore s(dir_.string());
        // A flip inside whitespace may leave the same values; anything else falls back whole.
        if (s.origin() == FileStore::Origin::Main) {
            ASSERT_EQ(s.entries(), kNew) << bytes;
        } else {
            ASSERT_EQ(s.entries(), kOld) << bytes;
            ASSERT_EQ(get("store.json.damaged-1"), bytes);
            ++setAside;
        }
    }
    // Keeps the loop from passing for the wrong reason: more than nine in ten must have been found
    // damaged, not read as the main file.
    EXPECT_GT(setAside, static_cast<int>(damaged.size()) * 9 / 10);
}

TEST_F(StoreTest, SetAsideNeverOverwritesAnEarlierDamagedFile) {
    put("store.json.damaged-1", "first");
    put("store.json", "second");
    FileStore s(dir_.string());
    EXPECT_EQ(get("store.json.damaged-1"), "first");
    // The number 1 is taken, so the next free one is used and both damaged files survive.
    EXPECT_EQ(get("store.json.damaged-2"), "second");
}

// A flush whose nth file operation fails leaves the old values or the new ones on disk.
TEST_F(StoreTest, FailedFlushLeavesOldOrNewNeverAMix) {
    using Op = FaultyFileOps::Op;
    struct Case {
        const char* name;
        Op op;
        int nth;
        bool flushOk;
        const Entries* onDisk;
        // When every later call of that kind fails too (both renames, for one).
        bool flushOkForGood;
        const Entries* onDiskForGood;
    };
    // The cases follow the steps of a flush. The first rename keeps the backup and may fail on its
    // own without failing the flush; the second puts the new file in place. The folder is synced
    // after that, so a failure there reports false although kNew is already on disk.
    const Case cases[] = {
        {"write", Op::Write, 1, false, &kOld, false, &kOld},
        {"sync of the file", Op::SyncFile, 1, false, &kOld, false, &kOld},
        {"keeping the backup", Op::Rename, 1, true, &kNew, false, &kOld},
        {"rename over the file", Op::Rename, 2, false, &kOld, false, &kOld},
        {"sync of the folder", Op::SyncDir, 1, false, &kNew, false, &kNew},
    };
    for (bool forGood : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (forGood ? " for good" : " once"));
            reset();
            {
                FileStore s(dir_.string());
                fill(s, kOld);
                ASSERT_TRUE(s.flush());
            }
            auto ops = std::make_unique<FaultyFileOps>(std::make_unique<PosixFileOps>());
            // The store owns the object after the move, so this plain pointer is valid only while
            // s lives.
            FaultyFileOps* faults = ops.get();
            LogCapture log;
            FileStore s(dir_.string(), std::move(ops));
            // Armed once the store is open, so the opening itself cannot be what fails.
            faults->failAt(c.op, c.nth, forGood);
            fill(s, kNew);
            EXPECT_EQ(s.flush(), forGood ? c.flushOkForGood : c.flushOk);
            // The second store uses its own file operations, which the armed fault does not touch.
            EXPECT_EQ(reopened(), forGood ? *c.onDiskForGood : *c.onDisk);
            EXPECT_FALSE(get("store.json.tmp"));
            if (!forGood) {
                // The next flush repairs it.
                EXPECT_TRUE(s.flush());
                EXPECT_EQ(reopened(), kNew);
            }
        }
    }
}

TEST_F(StoreTest, UnusableFolderKeepsValuesInMemory) {
    // A plain file stands where a folder is needed, so file/sub cannot be created.
    put("file", "x");
    LogCapture log;
    FileStore s(path("file") + "/sub");
    s.setString("k", "v");
    EXPECT_FALSE(s.flush());
    // A failed flush must not cost the caller its values; they stay readable for as long as the
    // store lives.
    EXPECT_EQ(s.getString("k"), "v");
    EXPECT_TRUE(log.contains("sub")) << log.text();
}

}  // namespace
}  // namespace qb
