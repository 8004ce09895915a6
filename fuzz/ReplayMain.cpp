// Runs a fuzz target over files instead of under libFuzzer: the inputs that once found a bug
// and the seeds, in the ordinary test build (any compiler, sanitizers as configured).
// Usage: <target>_replay [--suffix=S] FILE_OR_FOLDER...   (--suffix: only files ending in S)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::string suffix;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        std::string arg = argv[i];
        if (arg.rfind("--suffix=", 0) == 0) {
            suffix = arg.substr(9);
        } else if (fs::is_directory(arg, ec)) {
            for (const auto& e : fs::recursive_directory_iterator(arg, ec)) {
                const std::string name = e.path().string();
                if (e.is_regular_file() && name.size() >= suffix.size() &&
                    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    files.push_back(e.path());
                }
            }
        } else if (fs::is_regular_file(arg, ec)) {
            files.emplace_back(arg);
        } else {
            std::fprintf(stderr, "%s: no such file or folder\n", arg.c_str());
            return 2;
        }
    }
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        std::fprintf(stderr, "replaying %s\n", f.string().c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", files.size());
    return 0;
}
