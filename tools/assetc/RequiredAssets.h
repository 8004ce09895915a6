#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assetc {

// Checks a built tree against the list of asset paths the game's code names. An entry is a
// runtime path ("bg/bg.jpg"), or "sheet.plist#frame" for a frame that sheet must hold.
class RequiredAssets {
public:
    // One entry a line; blank lines and lines starting with '#' are skipped.
    static std::vector<std::string> parseList(const std::string& text);

    // The entries the tree at `root` lacks, each with why ("... not built", "no frame ...").
    static std::vector<std::string> missing(const std::vector<std::string>& entries,
                                            const std::filesystem::path& root);
};

}  // namespace assetc
