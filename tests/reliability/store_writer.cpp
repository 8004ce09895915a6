// The writer that durability_test kills: opens the store in FOLDER, then for n = FIRST, FIRST+1,
// ... applies flush n's writes, flushes, and reports n on file descriptor 3 once the flush has
// returned, until it is killed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/FileStore.h"
#include "tests/reliability/StoreHistory.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_writer FOLDER FIRST\n");
        return 2;
    }
    qb::LogCapture quiet;
    qb::FileStore store(argv[1]);
    for (long n = std::atol(argv[2]);; ++n) {
        qb::test::StoreHistory::write(store, n);
        if (!store.flush()) {
            std::fprintf(stderr, "store_writer: flush %ld failed\n", n);
            return 1;
        }
        std::string line = std::to_string(n) + "\n";
        if (::write(3, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return 1;
        }
    }
}
