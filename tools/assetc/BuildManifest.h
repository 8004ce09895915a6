#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetc {

// What the last build made, kept in the output folder: per job (named by its main output),
// a signature of its sources and the runtime paths it wrote. A job whose signature is the
// same and whose outputs are all there is not run again.
class BuildManifest {
public:
    static constexpr const char* kFileName = ".assetc-manifest.json";

    struct Entry {
        std::string signature;
        std::vector<std::string> outputs;
    };

    // A missing or damaged manifest is an empty one: everything is rebuilt.
    static BuildManifest load(const std::filesystem::path& file);
    bool save(const std::filesystem::path& file, std::string& error) const;

    const Entry* find(const std::string& job) const;
    void set(const std::string& job, Entry entry) { entries[job] = std::move(entry); }
    const std::map<std::string, Entry>& all() const { return entries; }

private:
    std::map<std::string, Entry> entries;
};

}  // namespace assetc
