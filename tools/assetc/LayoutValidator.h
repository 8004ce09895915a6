#pragma once

#include <map>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Report.h"

namespace assetc {

// Runtime path of each sheet's .plist -> the names of its frames.
using SheetCatalog = std::map<std::string, std::set<std::string>>;

// Checks a layout against the widget schema and against what this build makes: the sheets it
// lists must be built here, and every picture a widget names must be a frame of one of them.
class LayoutValidator {
public:
    // `files` are all runtime paths the build makes (for fonts and other referenced files).
    LayoutValidator(const SheetCatalog& sheets, const std::set<std::string>& files);

    // Every fault goes to `report` as "file: widget 'name': ..." (or "file:line: ..." for JSON
    // syntax); returns whether there was none.
    bool validate(const std::string& text, const std::string& file, Report& report);

private:
    void widget(const nlohmann::json& w, const std::string& path, int depth);
    void fail(const std::string& where, const std::string& message);
    void warn(const std::string& where, const std::string& message);
    void frame(const nlohmann::json& w, const char* key, bool required, const std::string& where);

    const SheetCatalog& sheets;
    const std::set<std::string>& files;
    std::string file;
    Report* report = nullptr;
    std::map<std::string, std::string> frameSheet;  // frame name -> the listed sheet it is in
    std::string listed;                             // the listed sheets, for messages
    bool clean = true;
};

}  // namespace assetc
