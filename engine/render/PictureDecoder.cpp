#include "engine/render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/LargeBlocks.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace qb {

namespace {

// A browser build without threads gets no workers: every job is then decoded when it is
// finished, on the thread that wants it.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

int64_t nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PictureDecoder::PictureDecoder(int threads) : threads_(kThreads ? std::max(threads, 1) : 0) {}

PictureDecoder::~PictureDecoder() {
    releaseWorkers();
    for (auto& job : waiting_) {
        job->state = Job::State::Done;
        job->error = "dropped";
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& job : queue_) {
            job->state = Job::State::Done;
            job->error = "dropped";
        }
        queue_.clear();
    }
    queued_.notify_all();
    finished_.notify_all();
    for (auto& t : workers_) {
        t.join();
    }
}

void PictureDecoder::submit(std::shared_ptr<Job> job) {
    job->state = Job::State::Queued;
    waiting_.push_back(std::move(job));
    handOver();
}

bool PictureDecoder::handOver() {
    if (waiting_.empty() && !giveBackWaiting_) {
        return true;
    }
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) {
        return false;
    }
    for (auto& job : waiting_) {
        queue_.push_back(std::move(job));
    }
    waiting_.clear();
    if (giveBackWaiting_) {
        giveBackWaiting_ = false;
        giveBack_ = true;
        keepBytes_ = keepBytesWaiting_;
    }
    startWorkers();
    lock.unlock();
    queued_.notify_all();
    return true;
}

void PictureDecoder::startWorkers() {
    while (static_cast<int>(workers_.size()) < threads_) {
        workers_.emplace_back([this] { work(); });
    }
}

bool PictureDecoder::done(const Job& job) {
    handOver();
    return job.state.load(std::memory_order_acquire) == Job::State::Done;
}

bool PictureDecoder::takeUnstarted(const std::shared_ptr<Job>& job) {
    if (auto at = std::find(waiting_.begin(), waiting_.end(), job); at != waiting_.end()) {
        waiting_.erase(at);
    } else {
        if (job->state.load(std::memory_order_acquire) == Job::State::Done) {
            return true;
        }
        std::lock_guard lock(mutex_);
        if (job->state != Job::State::Queued) {
            return false;
        }
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
    }
    job->state = Job::State::Running;
    decode(*job);
    job->state.store(Job::State::Done, std::memory_order_release);
    return true;
}

void PictureDecoder::finish(const std::shared_ptr<Job>& job) {
    if (takeUnstarted(job)) {
        return;
    }
    std::unique_lock lock(mutex_);
    int64_t heldUntil = heldUntil_.exchange(0);  // the job's worker may be held
    finished_.wait(lock, [&job] { return job->state == Job::State::Done; });
    heldUntil_.store(heldUntil);
}

void PictureDecoder::finishAll(std::vector<std::shared_ptr<Job>> jobs) {
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) {
        return int64_t{a->width} * a->height > int64_t{b->width} * b->height;
    });
    handOver();  // the workers take what this thread does not
    for (const auto& job : jobs) {
        takeUnstarted(job);
    }
    for (const auto& job : jobs) {
        finish(job);
    }
}

void PictureDecoder::cancel(const std::shared_ptr<Job>& job) {
    auto drop = [&job] {
        job->state = Job::State::Done;
        job->error = "dropped";
    };
    if (auto at = std::find(waiting_.begin(), waiting_.end(), job); at != waiting_.end()) {
        waiting_.erase(at);
        drop();
        return;
    }
    if (job->state.load(std::memory_order_acquire) == Job::State::Done) {
        return;
    }
    std::unique_lock lock(mutex_);
    if (job->state == Job::State::Queued) {
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        drop();
        return;
    }
    int64_t heldUntil = heldUntil_.exchange(0);  // the job's worker may be held
    finished_.wait(lock, [&job] { return job->state == Job::State::Done; });
    heldUntil_.store(heldUntil);
}

void PictureDecoder::holdWorkers() {
    heldUntil_.store(nanosecondsNow() + kHeldAtMost);
}

void PictureDecoder::releaseWorkers() {
    heldUntil_.store(0);
}

void PictureDecoder::giveBackMemory(size_t keepBytes) {
    if (threads_ == 0) {
        return;  // not on the thread that draws
    }
    giveBackWaiting_ = true;
    keepBytesWaiting_ = keepBytes;
    handOver();
}

void PictureDecoder::work() {
    // SDL keeps a block per thread for its error text (a damaged picture sets one) and frees it
    // by itself only for threads it made: a worker frees its own as it ends.
    struct FreesSdlThreadData {
        ~FreesSdlThreadData() { SDL_TLSCleanup(); }
    } freesSdlThreadData;
#if defined(__linux__)
    // Behind the main thread, which draws the frames meanwhile: on a busy machine the decoding
    // gives way, not the game. As a batch thread a worker woken by the main thread does not take
    // the main thread's processor from it (it would otherwise, for milliseconds, on a machine
    // with no processor free).
    sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty() || giveBack_; });
        if (stopping_) {
            return;
        }
        if (queue_.empty()) {
            giveBack_ = false;
            size_t keep = keepBytes_;
            lock.unlock();
            memory::giveBackFreeMemory(keep);
            lock.lock();
            continue;
        }
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        job->state = Job::State::Running;
        lock.unlock();
        decode(*job, &heldUntil_);
        lock.lock();
        job->state.store(Job::State::Done, std::memory_order_release);
        finished_.notify_all();
    }
}

namespace {

// Waits while the gate holds (a short sleep at a time: a hold ends by itself).
void pass(const std::atomic<int64_t>* gate) {
    if (!gate) {
        return;
    }
    for (;;) {
        int64_t left = gate->load(std::memory_order_relaxed) - nanosecondsNow();
        if (left <= 0) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<int64_t>(left, 500'000)));
    }
}

// The file, read through a gate: decoders read a few kilobytes at a time, so a worker pauses
// soon after it is held.
SDL_RWops* gatedFile(const std::string& path, const std::atomic<int64_t>* gate) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file || !gate) {
        return file;
    }
    SDL_RWops* gated = SDL_AllocRW();
    if (!gated) {
        return file;
    }
    gated->type = SDL_RWOPS_UNKNOWN;
    gated->hidden.unknown.data1 = file;
    gated->hidden.unknown.data2 = const_cast<std::atomic<int64_t>*>(gate);
    gated->size = [](SDL_RWops* rw) -> Sint64 {
        return SDL_RWsize(static_cast<SDL_RWops*>(rw->hidden.unknown.data1));
    };
    gated->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 {
        return SDL_RWseek(static_cast<SDL_RWops*>(rw->hidden.unknown.data1), offset, whence);
    };
    gated->read = [](SDL_RWops* rw, void* to, size_t size, size_t count) -> size_t {
        pass(static_cast<const std::atomic<int64_t>*>(rw->hidden.unknown.data2));
        return SDL_RWread(static_cast<SDL_RWops*>(rw->hidden.unknown.data1), to, size, count);
    };
    gated->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t { return 0; };
    gated->close = [](SDL_RWops* rw) -> int {
        int result = SDL_RWclose(static_cast<SDL_RWops*>(rw->hidden.unknown.data1));
        SDL_FreeRW(rw);
        return result;
    };
    return gated;
}

}  // namespace

void PictureDecoder::decode(Job& job, const std::atomic<int64_t>* gate) {
    if (job.task) {
        job.task();
        job.ok = true;
        return;
    }
    SDL_RWops* file = gatedFile(job.path, gate);
    // Typed by its name, as IMG_Load does.
    size_t dot = job.path.find_last_of('.');
    std::string type = dot == std::string::npos ? "" : job.path.substr(dot + 1);
    SDL_Surface* raw =
        file ? IMG_LoadTyped_RW(file, 1, type.empty() ? nullptr : type.c_str()) : nullptr;
    if (!raw) {
        job.error = std::string("cannot decode: ") + IMG_GetError();
        return;
    }
    if (raw->w != job.width || raw->h != job.height) {
        job.error = "cannot decode: the picture is not the size its header gives";
        SDL_FreeSurface(raw);
        return;
    }
    uint8_t* rows = job.rows;
    int pitch = job.pitch;
    if (!rows) {
        job.image = Image::uninitialized(job.width, job.height);
        rows = job.image.data();
        pitch = job.width * 4;
    }
    std::string error;
    pass(gate);
    // RGB rows are widened with full alpha: every tile is opaque, without reading them again.
    const bool noAlpha = raw->format->format == SDL_PIXELFORMAT_RGB24;
    job.ok = pixels::copyAs(raw, rows, pitch, job.order, error);
    SDL_FreeSurface(raw);
    if (!job.ok) {
        job.error = "cannot decode: " + error;
        job.image = Image();
        return;
    }
    if (noAlpha) {
        job.coverage.assignOpaque(job.width, job.height);
    } else {
        job.coverage.assign(rows, pitch, job.width, job.height, 3);
    }
    if (job.warmHeapBytes > 0) {
        pass(gate);
        warmHeap(job.warmHeapBytes);
    }
}

void PictureDecoder::warmHeap(size_t bytes) {
    // Freed at once, the block stays in the heap (the heap is trimmed only once a screen has
    // settled) with its pages in, for the next request of about its size.
    auto* block = static_cast<volatile uint8_t*>(std::malloc(bytes));
    if (!block) {
        return;
    }
    for (size_t at = 0; at < bytes; at += 4096) {
        block[at] = 0;
    }
    std::free(const_cast<uint8_t*>(block));
}

}  // namespace qb
