// Writes store files of every shape into a folder, as seeds for store_fuzz: the game's own save,
// many keys, long values, files up to and past the size the store reads, the same values written
// compactly or with every character escaped. Usage: store_seeds FOLDER [MAX_BYTES] (only the
// files of at most MAX_BYTES)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/storage/FileStore.h"

namespace {

using Entries = qb::FileStore::Entries;
namespace fs = std::filesystem;

constexpr size_t kReadLimit = qb::FileStore::kMaxFileBytes;

bool save(const fs::path& folder, const std::string& name, const std::string& text) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// A text of `n` bytes that uses what JSON escapes and UTF-8 of two to four bytes.
std::string varied(size_t n, unsigned salt) {
    static const std::string kPieces[] = {
        "a",   "Z", "7", " ", "\"", "\\", "/", "\n", "\t", "\x01", "é", "→", "\xF0\x9F\x8E\xB2",
        "<&>", "}"};
    std::string s;
    for (unsigned i = salt; s.size() < n; i = i * 1103515245u + 12345u) {
        s += kPieces[(i >> 16) % std::size(kPieces)];
    }
    return s;
}

// The game's save after some play.
Entries game() {
    Entries e{{"_IS_LOCKED_MAINMENU", true}, {"_IS_LOCKed", true}, {"Page", "2"}, {"Sound", "0"}};
    for (int n = 1; n <= 24; ++n) {
        e["Level" + std::to_string(n)] = n <= 9 ? "1" : "0";
    }
    return e;
}

Entries manyKeys(size_t count, size_t valueBytes) {
    Entries e;
    for (size_t i = 0; i < count; ++i) {
        const std::string key = "key" + std::to_string(i);
        if (i % 3 == 0) {
            e[key] = i % 2 == 0;
        } else {
            e[key] = varied(valueBytes, static_cast<unsigned>(i));
        }
    }
    return e;
}

// Long values, as many as the file holds within `bytes`, and with `more` some more.
Entries longValues(size_t bytes, size_t valueBytes, int more) {
    Entries e;
    for (unsigned i = 0;; ++i) {
        Entries next = e;
        next["long" + std::to_string(i)] = varied(valueBytes, i + 7);
        if (qb::FileStore::encode(next).size() > bytes && more-- <= 0) {
            return e;
        }
        e = std::move(next);
    }
}

// Short keys with booleans, as many as written without white space come to at most `bytes`;
// the store's own layout of them is a third longer.
Entries shortKeys(size_t bytes);

// The store's own file for `e`, written again: without white space, or with every character
// outside ASCII escaped. Both decode to the same values.
std::string rewritten(const Entries& e, int indent, bool ascii) {
    return nlohmann::json::parse(qb::FileStore::encode(e)).dump(indent, ' ', ascii);
}

Entries shortKeys(size_t bytes) {
    for (size_t count = bytes / 12;; count -= count / 50) {
        Entries e;
        for (size_t i = 0; i < count; ++i) {
            e["k" + std::to_string(i)] = i % 2 == 0;
        }
        if (rewritten(e, -1, false).size() <= bytes) {
            return e;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: store_seeds FOLDER [MAX_BYTES]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    // libFuzzer mutates a megabyte at some seconds a run; its corpus takes the smaller shapes,
    // and the test build replays them all.
    const size_t maxBytes = argc == 3 ? std::stoul(argv[2]) : std::string::npos;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const Entries keys = manyKeys(2'000, 8);
    const Entries moreKeys = manyKeys(20'000, 8);
    const Entries mixed = manyKeys(150, 200);
    const std::pair<std::string, std::string> seeds[] = {
        {"empty.json", qb::FileStore::encode({})},
        {"game.json", qb::FileStore::encode(game())},
        {"many-keys.json", qb::FileStore::encode(keys)},
        {"many-keys-compact.json", rewritten(keys, -1, false)},
        {"mixed.json", qb::FileStore::encode(mixed)},
        {"mixed-escaped.json", rewritten(mixed, 2, true)},
        {"one-long-value.json", qb::FileStore::encode({{"long", varied(40'000, 3)}})},
        {"twenty-thousand-keys.json", qb::FileStore::encode(moreKeys)},
        {"short-keys-compact-below-limit.json",
         rewritten(shortKeys(kReadLimit - 1'024), -1, false)},
        {"long-values-below-limit.json", qb::FileStore::encode(longValues(kReadLimit, 50'000, 0))},
        {"long-values-past-limit.json", qb::FileStore::encode(longValues(kReadLimit, 50'000, 1))},
    };
    bool ok = true;
    size_t written = 0;
    for (const auto& [name, text] : seeds) {
        if (text.size() <= maxBytes) {
            ok = save(folder, name, text) && ok;
            ++written;
        }
    }
    std::printf("store_seeds: %zu files in %s\n", written, folder.string().c_str());
    return ok ? 0 : 1;
}
