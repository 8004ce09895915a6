#pragma once

#include <optional>
#include <string>

#include "SheetPacker.h"

namespace assetc {

// The sheet's .plist: format "quibbleton-sheet-1", the atlas file name, its size and each
// frame's rectangle.
class SheetPlist {
public:
    static std::string write(const SheetLayout& layout, const std::string& imageName);

    // Reads one back (the tools' own check of what they wrote); `name` is for the errors.
    static std::optional<SheetLayout> read(const std::string& text, const std::string& name,
                                           std::string* imageName, std::string& error);
};

}  // namespace assetc
