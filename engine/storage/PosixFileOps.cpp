/*
 * Carries out file operations with POSIX calls and the standard library, turning errors into false
 * or nothing. Opened descriptors are held by Fd, so an early return still closes them. A
 * successful write does not yet mean the data is on the disk: that takes syncFile, and after a
 * rename syncDir as well.
 */
#include "engine/storage/PosixFileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace qb {

namespace {

// Closes the descriptor on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Reports a failing close: on some file systems that is where a write error shows.
    bool close() {
        int fd = fd_;
        // Given up before closing, so the destructor cannot close the number again when it may
        // already belong to another file.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started by exec; a signal during the call
        // leads to another try.
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool syncPath(const std::string& path, int flags) {
    Fd fd(openRetrying(path.c_str(), flags));
    return fd.ok() && ::fsync(fd.get()) == 0;
}

}  // namespace

bool PosixFileOps::write(const std::string& path, const std::string& data) {
    Fd fd(openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!fd.ok()) {
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        // The system may take only part: if 4096 of 10000 bytes go, the next round sends the
        // remaining 5904 from there.
        ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // The file keeps what was written so far; cleaning up is left to the caller.
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return fd.close();
}

bool PosixFileOps::syncFile(const std::string& path) {
    return syncPath(path, O_RDONLY);
}

bool PosixFileOps::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileOps::syncDir(const std::string& dir) {
    return syncPath(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
}

std::optional<std::string> PosixFileOps::read(const std::string& path, size_t maxBytes) {
    Fd fd(openRetrying(path.c_str(), O_RDONLY));
    if (!fd.ok()) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    std::string out;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return out;
        }
        out.append(buf, static_cast<size_t>(n));
        // Checked as the data arrives, so memory stays bounded even if the file grows meanwhile.
        // Exactly maxBytes still passes.
        if (out.size() > maxBytes) {
            return std::nullopt;
        }
    }
}

bool PosixFileOps::exists(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool PosixFileOps::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool PosixFileOps::makeDirs(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories returns false for a folder that was already there, so the answer comes
    // from this check.
    return std::filesystem::is_directory(dir, ec);
}

}  // namespace qb
