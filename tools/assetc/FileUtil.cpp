/*
 * Holds the file access and the small text helpers that the loaders and checks of the tool build
 * on. Reading and writing report failure through a false result and a message that starts with the
 * path, and they leave the message untouched on success. The other helpers work on text alone and
 * never touch the disk.
 */
#include "FileUtil.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace assetc {

namespace fs = std::filesystem;

bool readFile(const fs::path& file, std::string& bytes, std::string& error, std::uintmax_t limit) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        error = file.generic_string() + ": cannot read (" + ec.message() + ")";
        return false;
    }
    // The size is tested before any byte is read, so an oversized file costs no memory and `bytes`
    // keeps its old content.
    if (size > limit) {
        error = file.generic_string() + ": too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = file.generic_string() + ": cannot read";
        return false;
    }
    return true;
}

bool writeFileAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            error = file.generic_string() + ": cannot create its folder (" + ec.message() + ")";
            return false;
        }
    }
    // The temporary file lies in the target's own folder, so the rename does not have to cross
    // file systems.
    fs::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing here brings out write errors while the target is still untouched; the end of
        // the block closes the stream before the rename.
        if (!out.flush()) {
            error = file.generic_string() + ": cannot write";
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        error = file.generic_string() + ": cannot write (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

std::string contentHash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Unsigned, so a byte above 127 is not sign-extended into the upper bits of the hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // Sixteen hex digits, padded with zeros, and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) {
        return false;
    }
    // Tests the parts between slashes one by one. For "a/b" the parts are "a" and "b"; "a/" ends
    // in an empty part and is refused, so a folder path with a trailing slash does not pass.
    std::size_t at = 0;
    while (true) {
        std::size_t slash = path.find('/', at);
        std::string_view part =
            path.substr(at, slash == std::string_view::npos ? slash : slash - at);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        at = slash + 1;
    }
}

int lineOfOffset(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
        }
    }
    return line;
}

}  // namespace assetc
