// assetc SRC_DIR OUT_DIR        compile the asset sources into the runtime tree
// assetc --check SRC_DIR        only report what is wrong
// assetc --require LIST OUT_DIR report the listed runtime paths the built tree lacks
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetc/AssetCompiler.h"
#include "tools/assetc/FileUtil.h"
#include "tools/assetc/RequiredAssets.h"

namespace {

int usage() {
    std::fputs(
        "usage: assetc SRC_DIR OUT_DIR\n"
        "       assetc --check SRC_DIR\n"
        "       assetc --require LISTFILE OUT_DIR\n",
        stderr);
    return 1;
}

int finish(const assetc::Report& report) {
    for (const std::string& line : report.warnings()) {
        std::fprintf(stderr, "warning: %s\n", line.c_str());
    }
    for (const std::string& line : report.errors()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return report.ok() ? 0 : 1;
}

}  // namespace

// Under LeakSanitizer: fontconfig and pango keep their caches until exit, which is not a leak
// of ours and would bury the ones that are.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\nleak:libglib\n";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--check") {
        assetc::AssetCompiler compiler(args[1], {});
        compiler.check();
        return finish(compiler.report());
    }
    if (args.size() == 3 && args[0] == "--require") {
        std::string text;
        std::string error;
        if (!assetc::readFile(args[1], text, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        auto faults =
            assetc::RequiredAssets::missing(assetc::RequiredAssets::parseList(text), args[2]);
        for (const std::string& fault : faults) {
            std::fprintf(stderr, "%s: %s\n", args[1].c_str(), fault.c_str());
        }
        return faults.empty() ? 0 : 1;
    }
    if (args.size() == 2 && !args[0].starts_with("-")) {
        assetc::AssetCompiler compiler(args[0], args[1]);
        compiler.build();
        if (!compiler.rebuilt().empty() || !compiler.removed().empty()) {
            std::printf("assetc: %zu written, %zu removed\n", compiler.rebuilt().size(),
                        compiler.removed().size());
        }
        return finish(compiler.report());
    }
    return usage();
}
