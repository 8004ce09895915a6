/*
 * Turns the table of jobs into JSON and back. Loading is lenient: a document that does not fit as
 * a whole gives an empty table, and a single entry of the wrong shape is left out while the others
 * stay. Lookups work on the table in memory, so what a caller sets reaches the disk only through a
 * later save.
 */
#include "BuildManifest.h"

#include <nlohmann/json.hpp>

#include "FileUtil.h"

namespace assetc {

namespace {
constexpr int kVersion = 1;
}

BuildManifest BuildManifest::load(const std::filesystem::path& file) {
    BuildManifest manifest;
    std::string text;
    std::string ignored;
    if (!std::filesystem::exists(file) || !readFile(file, text, ignored)) {
        return manifest;
    }
    // With exceptions turned off, bad text gives a discarded value, which is not an object and so
    // fails the next test.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || doc.value("version", 0) != kVersion || !doc.contains("jobs") ||
        !doc["jobs"].is_object()) {
        return manifest;
    }
    for (const auto& [job, value] : doc["jobs"].items()) {
        if (!value.is_object() || !value.contains("signature") || !value["signature"].is_string() ||
            !value.contains("outputs") || !value["outputs"].is_array()) {
            continue;
        }
        Entry entry{value["signature"].get<std::string>(), {}};
        for (const auto& out : value["outputs"]) {
            if (out.is_string()) {
                entry.outputs.push_back(out.get<std::string>());
            }
        }
        manifest.entries[job] = std::move(entry);
    }
    return manifest;
}

bool BuildManifest::save(const std::filesystem::path& file, std::string& error) const {
    nlohmann::json jobs = nlohmann::json::object();
    for (const auto& [job, entry] : entries) {
        jobs[job] = {{"signature", entry.signature}, {"outputs", entry.outputs}};
    }
    nlohmann::json doc = {{"version", kVersion}, {"jobs", jobs}};
    return writeFileAtomically(file, doc.dump(1) + "\n", error);
}

const BuildManifest::Entry* BuildManifest::find(const std::string& job) const {
    auto it = entries.find(job);
    // Points into the map: a later `set` of the same job changes what the caller sees through it.
    return it == entries.end() ? nullptr : &it->second;
}

}  // namespace assetc
