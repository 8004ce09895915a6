#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// Asset text files read, and parsed by their loaders, ahead of need on the renderer's worker
// threads, so that a screen built within one tick (a level, at the map's tap) finds them ready.
// One batch is kept: the one asked for last. A file read ahead is handed out only if it holds,
// when it is asked for, the very bytes read then; one changed, damaged or gone since is read by
// its loader as if nothing had been read ahead, with the same messages.
class ReadAhead {
public:
    struct File {
        std::string path;
        std::string text;  // as read ahead
        std::any parsed;   // what the loader made of it
    };
    // The batch's work: appends the files it read and parsed. Run on a worker, it touches nothing
    // but its own data (no log, no stage).
    using Reader = std::function<void(std::vector<File>&)>;

    // Replaces the kept batch with the one `read` makes, handed to the current stage's renderer's
    // workers; where it has none, nothing is read ahead.
    static void start(Reader read);
    // What the batch made of the file at `path`, if it read it and the file still holds the same
    // bytes; empty otherwise. The batch is finished first: on this thread if no worker has
    // started it (wanted now), waited for if one has. Each file is handed out once.
    static std::any take(std::string_view path);
    // Finishes the kept batch now, as take does.
    static void finish();
    // Forgets the kept batch.
    static void drop();
    // Files the kept batch holds now (0 while it has not run).
    static size_t keptFileCount();
};

}  // namespace qb
