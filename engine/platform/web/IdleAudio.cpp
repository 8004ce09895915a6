/*
 * Queues effect preloads and hands them to the wrapped audio in order, one per idle() call.
 */
#include "engine/platform/web/IdleAudio.h"

#include <algorithm>

namespace qb {

bool IdleAudio::idle() {
    if (waiting_.empty()) {
        return false;
    }
    std::string path = std::move(waiting_.front());
    waiting_.pop_front();
    inner_->preloadEffect(path);
    return true;
}

void IdleAudio::preloadEffect(const std::string& path) {
    // A repeated request keeps its first place in the queue.
    if (std::find(waiting_.begin(), waiting_.end(), path) == waiting_.end()) {
        waiting_.push_back(path);
    }
}

// Dropping the path first spares idle() a turn on an effect already played.
int IdleAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // Its turn has come.
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), path), waiting_.end());
    return inner_->playEffect(path, loop, pitch, pan, gain);
}

}  // namespace qb
