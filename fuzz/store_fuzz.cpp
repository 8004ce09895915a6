// The store opening a damaged file: whatever the bytes, it starts from them, or sets them aside
// untouched and starts empty. What it starts from it writes back at a flush (unless that would
// make a file too big to read), and the next opening starts from the file, with the same values,
// setting nothing more aside.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/storage/FileStore.h"
#include "fuzz/ScratchRoot.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (qb::fuzz::quietLog(), true);
    static qb::fuzz::ScratchRoot dir;
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path folder = dir.path() / "store";
    std::error_code ec;
    fs::remove_all(folder, ec);
    dir.write("store/store.json", bytes);

    qb::FileStore::Entries opened;
    bool setAside = false;
    {
        qb::FileStore store(folder.string());
        opened = store.entries();
        if (store.origin() == qb::FileStore::Origin::Main) {
            check(qb::FileStore::decode(bytes) == opened);
        } else {
            check(store.origin() == qb::FileStore::Origin::Empty && opened.empty());
            check(slurp(folder / "store.json.damaged-1") == bytes);
            setAside = true;
        }
        // Only values too big for a file are refused, and they leave the file as it was.
        check(store.flush() ==
              (qb::FileStore::encode(opened).size() <= qb::FileStore::kMaxFileBytes));
    }
    qb::FileStore again(folder.string());
    check(again.origin() == qb::FileStore::Origin::Main && again.entries() == opened);
    check(!fs::exists(folder / (setAside ? "store.json.damaged-2" : "store.json.damaged-1")));
    return 0;
}
