#include "engine/render/PictureDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/LargeBlocks.h"

#include <algorithm>

#if defined(__linux__)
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

}  // namespace

PictureDecoder::PictureDecoder(int threads) : threads_(kThreads ? std::max(threads, 1) : 0) {}

PictureDecoder::~PictureDecoder() {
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
    {
        std::lock_guard lock(mutex_);
        job->state = Job::State::Queued;
        queue_.push_back(std::move(job));
        while (static_cast<int>(workers_.size()) < threads_) {
            workers_.emplace_back([this] { work(); });
        }
    }
    queued_.notify_one();
}

bool PictureDecoder::done(const Job& job) {
    std::lock_guard lock(mutex_);
    return job.state == Job::State::Done;
}

void PictureDecoder::finish(const std::shared_ptr<Job>& job) {
    std::unique_lock lock(mutex_);
    if (job->state == Job::State::Queued) {
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        job->state = Job::State::Running;
        lock.unlock();
        decode(*job);
        lock.lock();
        job->state = Job::State::Done;
        return;
    }
    finished_.wait(lock, [&job] { return job->state == Job::State::Done; });
}

void PictureDecoder::cancel(const std::shared_ptr<Job>& job) {
    std::unique_lock lock(mutex_);
    if (job->state == Job::State::Queued) {
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        job->state = Job::State::Done;
        job->error = "dropped";
        return;
    }
    finished_.wait(lock, [&job] { return job->state == Job::State::Done; });
}

void PictureDecoder::giveBackMemory(size_t keepBytes) {
    if (threads_ == 0) {
        return;  // not on the thread that draws
    }
    {
        std::lock_guard lock(mutex_);
        giveBack_ = true;
        keepBytes_ = keepBytes;
        while (static_cast<int>(workers_.size()) < threads_) {
            workers_.emplace_back([this] { work(); });
        }
    }
    queued_.notify_one();
}

void PictureDecoder::work() {
#if defined(__linux__)
    // Behind the main thread, which draws the frames meanwhile: on a busy machine the decoding
    // gives way, not the game.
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
        job->state = Job::State::Done;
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
}

}  // namespace qb
