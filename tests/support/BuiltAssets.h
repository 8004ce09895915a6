#pragma once

#include <string>

#include "engine/core/AssetRoot.h"

namespace qb::test {

// While it lives, the asset root is the tree the build compiled; the root before comes back
// after. A fixture member, so the next test starts from the root it found.
class BuiltAssets {
public:
    BuiltAssets() : previous_(assets::root()) { assets::setRoot(QB_BINARY_DIR "/assets"); }
    ~BuiltAssets() { assets::setRoot(previous_); }
    BuiltAssets(const BuiltAssets&) = delete;
    BuiltAssets& operator=(const BuiltAssets&) = delete;

private:
    std::string previous_;
};

}  // namespace qb::test
