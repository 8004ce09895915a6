/*
 * Turns a text list of assets into entries and then checks each one against the files on disk,
 * gathering a fault line for each failing entry instead of stopping at the first. Entries pass
 * from parseList to missing unchanged, so a fault can quote the listed text. Nothing is kept
 * between calls: the cache of sheet frames lives for one call of missing.
 */
#include "RequiredAssets.h"

#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "FileUtil.h"
#include "SheetPlist.h"

namespace assetc {

namespace fs = std::filesystem;

std::vector<std::string> RequiredAssets::parseList(const std::string& text) {
    std::vector<std::string> entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Trimming '\r' as well lets a list with CRLF line ends match file names.
        std::size_t first = line.find_first_not_of(" \t\r");
        std::size_t last = line.find_last_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        entries.push_back(line.substr(first, last - first + 1));
    }
    return entries;
}

std::vector<std::string> RequiredAssets::missing(const std::vector<std::string>& entries,
                                                 const fs::path& root) {
    std::vector<std::string> faults;
    std::map<std::string, std::set<std::string>> frames;  // sheets read so far
    for (const std::string& entry : entries) {
        std::size_t hash = entry.find('#');
        // With no '#', hash is npos and substr gives the whole entry; "a.plist#b" gives "a.plist".
        std::string path = entry.substr(0, hash);
        if (!isSafeRelativePath(path)) {
            faults.push_back(entry + ": not a path inside the asset tree");
            continue;
        }
        // The error code keeps is_regular_file from throwing; a failed lookup counts as not built.
        std::error_code ec;
        if (!fs::is_regular_file(root / path, ec)) {
            faults.push_back(entry + ": not built");
            continue;
        }
        if (hash == std::string::npos) {
            continue;
        }
        std::string frame = entry.substr(hash + 1);
        if (frames.count(path) == 0) {
            std::string text;
            std::string error;
            // Stored empty before the read, so a sheet that fails is read only once; later entries
            // for it then find no frame.
            std::set<std::string>& names = frames[path];
            if (!readFile(root / path, text, error)) {
                faults.push_back(error);
                continue;
            }
            auto layout = SheetPlist::read(text, path, nullptr, error);
            if (!layout) {
                faults.push_back(error);
                continue;
            }
            for (const SheetFrame& f : layout->frames) {
                names.insert(f.name);
            }
        }
        if (frames[path].count(frame) == 0) {
            faults.push_back(entry + ": no frame '" + frame + "' in " + path);
        }
    }
    return faults;
}

}  // namespace assetc
