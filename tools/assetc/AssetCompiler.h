#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "AssetPlan.h"
#include "Report.h"

namespace assetc {

// Compiles a tree of asset sources into the runtime tree, or only checks it. Builds are
// incremental (a manifest in the output folder records what each output was made from) and
// deterministic (same sources, same bytes).
class AssetCompiler {
public:
    struct Options {
        std::vector<std::filesystem::path> fonts = defaultFonts();
    };

    static std::vector<std::filesystem::path> defaultFonts();

    AssetCompiler(std::filesystem::path source, std::filesystem::path output, Options options);
    AssetCompiler(std::filesystem::path source, std::filesystem::path output)
        : AssetCompiler(std::move(source), std::move(output), Options()) {}

    // Everything a build would find wrong, writing nothing.
    bool check();
    // Makes what is missing or out of date and removes outputs whose sources are gone.
    bool build();

    const Report& report() const { return findings; }
    const std::vector<std::string>& rebuilt() const { return written; }  // runtime paths
    const std::vector<std::string>& removed() const { return deleted; }

private:
    bool run(bool write);
    bool compile(const AssetJob& job, bool write);
    bool picture(const AssetJob& job, bool write);
    bool sheet(const AssetJob& job, bool write);
    bool score(const AssetJob& job, bool write);
    bool put(const std::string& runtimePath, const std::string& bytes);
    std::string signature(const AssetJob& job);
    void removeStale(const class BuildManifest& old, const AssetPlan& plan);

    std::filesystem::path sourceRoot;
    std::filesystem::path outputRoot;
    Options options;
    Report findings;
    std::vector<std::string> written;
    std::vector<std::string> deleted;
};

}  // namespace assetc
