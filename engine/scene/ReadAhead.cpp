#include "engine/scene/ReadAhead.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/core/AssetRoot.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Stage.h"

namespace qb {

namespace {

// One batch, run once: by a worker, or by the thread that wants it before a worker started it.
class Batch {
public:
    explicit Batch(ReadAhead::Reader read) : read_(std::move(read)) {}

    // Runs the work unless it has been taken already.
    void run() {
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Queued) {
                return;
            }
            state_ = State::Running;
        }
        try {
            read_(files_);
        } catch (...) {
            files_.clear();  // left to the loaders, which say what is wrong
        }
        {
            std::lock_guard lock(mutex_);
            state_ = State::Done;
        }
        done_.notify_all();
    }

    // Done when it returns.
    std::vector<ReadAhead::File>& finish() {
        run();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return state_ == State::Done; });
        return files_;
    }

    size_t fileCount() {
        std::lock_guard lock(mutex_);
        return state_ == State::Done ? files_.size() : 0;
    }

private:
    enum class State { Queued, Running, Done };
    std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::Queued;
    ReadAhead::Reader read_;
    std::vector<ReadAhead::File> files_;  // the reader's until done
};

std::shared_ptr<Batch>& kept() {
    static std::shared_ptr<Batch> batch;
    return batch;
}

}  // namespace

void ReadAhead::start(Reader read) {
    kept().reset();
    Stage* stage = Stage::current();
    if (!stage || !stage->hasRenderer()) {
        return;
    }
    auto batch = std::make_shared<Batch>(std::move(read));
    // The worker holds the batch too: dropped here, it still has its data to write into.
    if (stage->renderer().workAside([batch] { batch->run(); })) {
        kept() = std::move(batch);
    }
}

std::any ReadAhead::take(std::string_view path) {
    if (!kept()) {
        return {};
    }
    std::vector<File>& files = kept()->finish();
    auto it =
        std::find_if(files.begin(), files.end(), [&](const File& f) { return f.path == path; });
    if (it == files.end()) {
        return {};
    }
    File file = std::move(*it);
    files.erase(it);
    std::optional<std::string> now = assets::readText(path);
    if (!now || *now != file.text) {
        return {};
    }
    return std::move(file.parsed);
}

void ReadAhead::finish() {
    if (kept()) {
        kept()->finish();
    }
}

void ReadAhead::drop() {
    kept().reset();
}

size_t ReadAhead::keptFileCount() {
    return kept() ? kept()->fileCount() : 0;
}

}  // namespace qb
