#include "engine/render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/LargeBlocks.h"

#include <algorithm>
#include <cstdlib>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace qb {

PictureDecoder::PictureDecoder(int threads) : threads_(std::max(threads, 1)) {}

PictureDecoder::~PictureDecoder() {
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

void PictureDecoder::finish(const std::shared_ptr<Job>& job) {
    if (auto at = std::find(waiting_.begin(), waiting_.end(), job); at != waiting_.end()) {
        waiting_.erase(at);
        job->state = Job::State::Running;
        decode(*job);
        job->state.store(Job::State::Done, std::memory_order_release);
        return;
    }
    if (job->state.load(std::memory_order_acquire) == Job::State::Done) {
        return;
    }
    std::unique_lock lock(mutex_);
    if (job->state == Job::State::Queued) {
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        job->state = Job::State::Running;
        lock.unlock();
        decode(*job);
        job->state.store(Job::State::Done, std::memory_order_release);
        return;
    }
    finished_.wait(lock, [&job] { return job->state == Job::State::Done; });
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
    finished_.wait(lock, [&job] { return job->state == Job::State::Done; });
}

void PictureDecoder::giveBackMemory(size_t keepBytes) {
    giveBackWaiting_ = true;
    keepBytesWaiting_ = keepBytes;
    handOver();
}

void PictureDecoder::work() {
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
        decode(*job);
        lock.lock();
        job->state.store(Job::State::Done, std::memory_order_release);
        finished_.notify_all();
    }
}

void PictureDecoder::decode(Job& job) {
    SDL_Surface* raw = IMG_Load(job.path.c_str());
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
    job.ok = pixels::copyAs(raw, rows, pitch, job.order, error);
    SDL_FreeSurface(raw);
    if (!job.ok) {
        job.error = "cannot decode: " + error;
        job.image = Image();
        return;
    }
    job.coverage.assign(rows, pitch, job.width, job.height, 3);
    if (job.warmHeapBytes > 0) {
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
