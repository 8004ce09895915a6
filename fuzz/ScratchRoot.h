#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qb::fuzz {

// A throw-away asset root in a temporary folder, made the current root for its lifetime. Fuzz
// inputs are written into it as files, so the loaders read them exactly as they read the game's.
class ScratchRoot {
public:
    // `copyOf`, when it names a folder, is copied in first (the built asset tree, so that inputs
    // can name the game's real sheets).
    explicit ScratchRoot(const std::string& copyOf = {});
    ~ScratchRoot();
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes `bytes` at the relative path `relative` (folders are made).
    void write(std::string_view relative, std::string_view bytes) const;
    // Writes a size x size white PNG at `relative`.
    void writePicture(std::string_view relative, int size) const;

private:
    std::filesystem::path path_;
    std::string previousRoot_;
};

// Silences the log while the fuzzer runs: a million error lines would cost more than the parsing.
void quietLog();

// The built asset tree: $QB_FUZZ_ASSETS, else this build's; empty when there is none.
std::string builtAssets();

}  // namespace qb::fuzz
