#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/FileStore.h"
#include "tests/reliability/StoreHistory.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atol(v) : fallback;
}

// A running store writer and the pipe it confirms its flushes through.
class Writer {
public:
    Writer(const std::string& folder, long first) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string from = std::to_string(first);
        pid_ = fork();
        if (pid_ == 0) {
            // The read end may itself be descriptor 3: close it before moving the write end.
            close(fds[0]);
            if (fds[1] != 3) {
                dup2(fds[1], 3);
                close(fds[1]);
            }
            execl(QB_STORE_WRITER, "store_writer", folder.c_str(), from.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Writer() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool started() const { return pid_ > 0 && fd_ >= 0; }
    // Reads confirmations until `count` have come in all, or the pipe closes.
    void awaitConfirmations(int count) {
        while (confirmations_ < count && readSome()) {
        }
    }
    // Kills the writer and collects every confirmation it sent; false when it had stopped by
    // itself.
    bool kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        while (readSome()) {
        }
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    // The last flush the writer confirmed, or 0.
    long lastConfirmed() const { return last_; }
    int confirmations() const { return confirmations_; }

private:
    bool readSome() {
        char buf[512];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) {
            return false;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                last_ = std::atol(line_.c_str());
                line_.clear();
                ++confirmations_;
            } else {
                line_ += buf[i];
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::string line_;
    long last_ = 0;
    int confirmations_ = 0;
};

// A writer flushes without pause and is killed at a random moment, again and again over the
// same folder; each time the store must reopen holding exactly what the last confirmed flush
// wrote (or the one in flight, which may have landed), never a damaged or mixed file.
TEST(DurableSave, ConfirmedFlushesSurviveSigkill) {
    const long kills = envNumber("QB_KILLS", 100);
    const auto seed = static_cast<unsigned>(envNumber("QB_SEED", std::random_device{}()));
    std::mt19937 rng(seed);
    const fs::path dir = fs::path(testing::TempDir()) / ("qb_durable_" + std::to_string(getpid()));
    fs::remove_all(dir);

    long onDisk = 0;  // the flushes the folder holds
    long confirmedFlushes = 0;
    long inFlightLanded = 0;
    for (long k = 0; k < kills; ++k) {
        Writer w(dir.string(), onDisk + 1);
        ASSERT_TRUE(w.started());
        // Sometimes before its first flush, mostly amid a stream of them.
        w.awaitConfirmations(static_cast<int>(rng() % 30));
        usleep(rng() % 3000);
        ASSERT_TRUE(w.kill()) << "the writer stopped by itself (seed " << seed << ")";
        const long confirmed = w.confirmations() ? w.lastConfirmed() : onDisk;
        confirmedFlushes += w.confirmations();

        LogCapture log;
        FileStore store(dir.string());
        const auto& got = store.entries();
        ASSERT_FALSE(log.contains("damaged")) << log.text();
        if (got == StoreHistory::after(confirmed + 1)) {
            onDisk = confirmed + 1;
            ++inFlightLanded;
        } else {
            ASSERT_EQ(got, StoreHistory::after(confirmed))
                << "kill " << k << " after flush " << confirmed << " (seed " << seed << ")";
            onDisk = confirmed;
        }
    }
    std::printf(
        "DurableSave: %ld kills survived, %ld confirmed flushes, 0 lost keys, "
        "%ld unconfirmed flushes landed whole (seed %u)\n",
        kills, confirmedFlushes, inFlightLanded, seed);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qb::test
