#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/ui/Widget.h"

namespace qb {

// Builds a widget tree from a layout file (JSON, "quibbleton-layout-1"; see
// docs/layout-format.md). The sheets a layout lists go into the stage's sprite-frame cache first;
// every picture it names must be a frame of a loaded sheet.
//
// A missing or damaged file, a path leaving the asset root, an unknown widget type, a missing or
// mistyped field or an unknown frame gives a null root and one error line naming the file, the
// place in it (a JSON pointer, with the widget's name) and the cause.
class LayoutLoader {
public:
    static RefPtr<Widget> load(std::string_view path);
    // Forgets the parsed files kept between loads; every screen calls it when it goes, so the
    // next one reads its layouts afresh.
    static void releaseSharedState();
    // Parsed files kept now.
    static size_t cachedFileCount();
};

}  // namespace qb
