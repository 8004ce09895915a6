#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PixelRows.h"
#include "engine/render/TileCoverage.h"

namespace qb {

// Decodes picture files on threads of its own, so that a screen can be built on its pictures'
// sizes at once while their rows are decoded; every SDL rendering call stays with the caller.
// A job writes into memory the caller lends it (a locked texture's pixels), or into a picture of
// its own, and learns the rows' tile coverage on the way.
class PictureDecoder {
public:
    struct Job {
        std::string path;
        int width = 0, height = 0;  // as the header said: the rows must match
        uint8_t* rows = nullptr;    // lent: `height` rows of `pitch` bytes; null: into `image`
        int pitch = 0;
        pixels::Order order = pixels::Order::Rgba;
        // Read by the caller once finished.
        bool ok = false;
        std::string error;
        Image image;
        TileCoverage coverage;

    private:
        friend class PictureDecoder;
        enum class State { Queued, Running, Done } state = State::Queued;
    };

    // At most `threads` workers, started with the first job (none where the build has no
    // threads: a job is then decoded when it is finished).
    explicit PictureDecoder(int threads);
    // Drops what has not started and waits for what has.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    void submit(std::shared_ptr<Job> job);
    bool done(const Job& job);
    // Done when it returns: a job no worker has started is decoded on the caller's thread (it is
    // wanted now); one a worker is decoding is waited for.
    void finish(const std::shared_ptr<Job>& job);
    // As finish, but a job not started is dropped (its memory is about to go).
    void cancel(const std::shared_ptr<Job>& job);

    // Once nothing is queued, a worker gives free memory back to the system (the C heap's free
    // pages, and kept picture blocks down to `keepBytes`): work that must not fall on the
    // thread that draws.
    void giveBackMemory(size_t keepBytes);

    // The decoding itself, on whatever thread calls it.
    static void decode(Job& job);

private:
    void work();

    const int threads_;
    std::mutex mutex_;
    std::condition_variable queued_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    bool giveBack_ = false;
    size_t keepBytes_ = 0;
};

}  // namespace qb
