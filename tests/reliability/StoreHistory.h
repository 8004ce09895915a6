#pragma once

#include <string>

#include "engine/storage/KeyValueStore.h"

namespace qb::test {

// The writes of the store writer, shared by the writer and the test that kills it: flush n sets
// one of a few keys to a value that names n and carries a body long enough to show a torn
// write, and turns the "odd" flag. So the whole store after any flush is known in advance.
class StoreHistory {
public:
    static constexpr int kKeys = 12;

    static std::string key(long n) { return "Level" + std::to_string(n % kKeys + 1); }
    static std::string value(long n);
    // Applies flush n's writes.
    static void write(KeyValueStore& store, long n);
    // Every value after flushes 1..n.
    static KeyValueStore::Entries after(long n);
};

}  // namespace qb::test
