#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "LayoutValidator.h"

namespace assetc {

enum class AssetKind { Picture, Sheet, Layout, Score, Font };

// One unit of work: the sources that make one or more runtime files.
struct AssetJob {
    AssetKind kind = AssetKind::Picture;
    std::string output;                         // its main runtime path; names the job
    std::vector<std::string> outputs;           // every runtime path it writes
    std::filesystem::path source;               // the source file, or the sheet's folder
    std::string display;                        // how messages name the source
    std::vector<std::filesystem::path> inputs;  // every file whose bytes decide the outputs
};

// Everything one source tree makes, in a fixed order.
struct AssetPlan {
    std::vector<AssetJob> jobs;     // sorted by output
    SheetCatalog sheets;            // the frames of every sheet, by its .plist path
    std::set<std::string> outputs;  // every runtime path
};

}  // namespace assetc
