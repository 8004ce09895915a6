#pragma once

#include <filesystem>
#include <vector>

#include "AssetPlan.h"
#include "Report.h"

namespace assetc {

// Reads a source tree into a plan, by the naming rules: `x.png.svg` / `x.jpg.svg` pictures,
// `name.sheet/` folders of frames (`.svg`, or `.svgt` + `.frames.json`), `.ExportJson`
// layouts and `.score` sounds. Hidden files, `.md` and `.txt` notes and loose files at the top
// are ignored; any other file, and any symbolic link, is an error naming it.
class AssetScanner {
public:
    // `fonts` are copied to "fonts/<file name>".
    static AssetPlan scan(const std::filesystem::path& root,
                          const std::vector<std::filesystem::path>& fonts, Report& report);

private:
    AssetScanner(const std::filesystem::path& root, Report& report);
    void folder(const std::filesystem::path& dir, const std::string& rel);
    void file(const std::filesystem::path& path, const std::string& rel, bool topLevel);
    void sheet(const std::filesystem::path& dir, const std::string& rel);
    void add(AssetJob job);
    std::string shown(const std::string& rel) const;

    std::filesystem::path root;
    Report& report;
    AssetPlan plan;
};

}  // namespace assetc
