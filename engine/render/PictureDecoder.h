#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
//
// One thread (the one that draws) hands the jobs over and asks after them. It never waits for a
// worker, except for a job it wants now (or every job, finishAll): the workers run below its
// priority, and one of them holding the queue's lock can lose its processor for milliseconds on
// a busy machine. A job or a request that finds the lock taken waits on the caller's side until
// a later call.
class PictureDecoder {
public:
    struct Job {
        std::string path;
        int width = 0, height = 0;  // as the header said: the rows must match
        uint8_t* rows = nullptr;    // lent: `height` rows of `pitch` bytes; null: into `image`
        int pitch = 0;
        pixels::Order order = pixels::Order::Rgba;
        // Bytes of the C heap to have paged in once the rows are decoded: a GPU driver's own
        // copy of the picture, made from the heap on the thread that draws, then takes no page
        // faults there.
        size_t warmHeapBytes = 0;
        // Work of another kind, done instead of a picture's decoding (the caller's, read ahead of
        // need): run once by a worker, or never if the decoder goes first.
        std::function<void()> task;
        // Read by the caller once finished.
        bool ok = false;
        std::string error;
        Image image;
        TileCoverage coverage;

    private:
        friend class PictureDecoder;
        enum class State { Queued, Running, Done };
        std::atomic<State> state = State::Queued;
    };

    // At most `threads` workers, started with the first job (none where the build has no
    // threads: a job is then decoded when it is finished).
    explicit PictureDecoder(int threads);
    // Drops what has not started and waits for what has.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    void submit(std::shared_ptr<Job> job);
    // False where the build has no threads: a job then runs only when it is finished.
    bool hasWorkers() const { return threads_ > 0; }
    // Also hands over what earlier calls could not.
    bool done(const Job& job);
    // Done when it returns: a job no worker has started is decoded on the caller's thread (it is
    // wanted now); one a worker is decoding is waited for.
    void finish(const std::shared_ptr<Job>& job);
    // Every one of them done when it returns, the caller's thread decoding (the largest first)
    // those no worker has started, rather than waiting while they queue behind the others: on a
    // busy machine the workers, below its priority, may get little time.
    void finishAll(std::vector<std::shared_ptr<Job>> jobs);
    // As finish, but a job not started is dropped (its memory is about to go).
    void cancel(const std::shared_ptr<Job>& job);

    // Once nothing is queued, a worker gives free memory back to the system (the C heap's free
    // pages, and kept picture blocks down to `keepBytes`): work that must not fall on the
    // thread that draws.
    void giveBackMemory(size_t keepBytes);
    // Hands the workers what earlier calls could not, if the lock is free now; true when nothing
    // is left waiting. Every call above tries it too.
    bool handOver();
    // While the drawing thread draws a frame, workers pause at their next read of a file (or
    // step of a picture): a GPU driver that rasterizes on every processor finishes the frame
    // late when two of them are decoding. A hold ends by itself after kHeldAtMost (a present
    // may also wait for the display), and a job wanted now is finished regardless.
    void holdWorkers();
    void releaseWorkers();

    // The decoding itself, on whatever thread calls it; a worker passes `gate` between steps.
    static void decode(Job& job, const std::atomic<int64_t>* gate = nullptr);
    static void warmHeap(size_t bytes);

private:
    void work();
    // Decodes the job on the caller's thread unless a worker has started it; false then.
    bool takeUnstarted(const std::shared_ptr<Job>& job);
    // Under the lock.
    void startWorkers();

    const int threads_;
    std::mutex mutex_;
    std::condition_variable queued_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    bool giveBack_ = false;
    size_t keepBytes_ = 0;
    // The caller's side: jobs and a request the lock was taken for.
    std::vector<std::shared_ptr<Job>> waiting_;
    // Workers wait at their gate until this steady-clock time (nanoseconds; 0: open).
    static constexpr int64_t kHeldAtMost = 6'000'000;
    std::atomic<int64_t> heldUntil_ = 0;
    bool giveBackWaiting_ = false;
    size_t keepBytesWaiting_ = 0;
};

}  // namespace qb
