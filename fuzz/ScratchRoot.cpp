/*
 * Gives a fuzz target its own asset folder on disk and puts things back afterwards. The
 * constructor remembers the current asset root, makes and optionally fills a fresh folder, then
 * switches the root to it; files are then added by relative path. The root is shared state, so
 * nested instances must end in reverse order.
 */
#include "fuzz/ScratchRoot.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace qb::fuzz {

namespace fs = std::filesystem;

ScratchRoot::ScratchRoot(const std::string& copyOf) : previousRoot_(assets::root()) {
    std::string pattern = (fs::temp_directory_path() / "qb_fuzz_XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, NUL-terminated
    // copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::abort();  // no scratch space: nothing useful can run
    }
    path_ = buf.data();
    std::error_code ec;
    if (!copyOf.empty() && fs::is_directory(copyOf, ec)) {
        fs::copy(copyOf, path_, fs::copy_options::recursive, ec);
    }
    assets::setRoot(path_.string());
}

ScratchRoot::~ScratchRoot() {
    // Restored before the delete, so the current root never names a removed folder.
    assets::setRoot(previousRoot_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ScratchRoot::write(std::string_view relative, std::string_view bytes) const {
    fs::path p = path_ / relative;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    // Truncating matters when a path is reused: a shorter input keeps no tail of a longer one.
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ScratchRoot::writePicture(std::string_view relative, int size) const {
    fs::path p = path_ / relative;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    Image(size, size, {255, 255, 255, 255}).savePng(p.string());
}

void quietLog() {
    log::setSink([](LogLevel, std::string_view, std::string_view) {});
    log::setEcho(false);
}

std::string builtAssets() {
    std::error_code ec;
    // The fuzz build may skip the asset build and borrow another build's tree.
    if (const char* given = std::getenv("QB_FUZZ_ASSETS"); given && fs::is_directory(given, ec)) {
        return given;
    }
#ifdef QB_BUILT_ASSETS
    // Also reached when the variable is set but names no folder.
    if (fs::is_directory(QB_BUILT_ASSETS, ec)) {
        return QB_BUILT_ASSETS;
    }
#endif
    return {};
}

}  // namespace qb::fuzz
