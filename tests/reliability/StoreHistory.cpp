/*
 * Derives every write from its number alone, so the contents expected after n writes to an empty
 * store can be recomputed without a log.
 */
#include "tests/reliability/StoreHistory.h"

namespace qb::test {

std::string StoreHistory::value(long n) {
    // Between 1 and 300 letters; n = 1 gives 120, starting at 'b'.
    std::string body(static_cast<size_t>(n * 7919 % 300 + 1), '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + (n + static_cast<long>(i)) % 26);
    }
    return std::to_string(n) + ":" + body;
}

void StoreHistory::write(KeyValueStore& store, long n) {
    store.setString(key(n), value(n));
    store.setBool("odd", n % 2 == 1);
}

KeyValueStore::Entries StoreHistory::after(long n) {
    KeyValueStore::Entries e;
    // Newest first, because emplace keeps the entry already there if a key repeats.
    for (long i = n; i >= 1 && i > n - kKeys; --i) {
        e.emplace(key(i), value(i));
    }
    if (n >= 1) {
        e["odd"] = n % 2 == 1;
    }
    return e;
}

}  // namespace qb::test
