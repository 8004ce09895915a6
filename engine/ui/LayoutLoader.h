#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
    // Has the layouts at `layouts`, the sheets they list and the sheets at `sheets` read and
    // parsed on the renderer's workers (ReadAhead), for a screen about to be built on them; a
    // later load or addSheet of one takes it ready. What cannot be read or parsed there is left
    // to that load, which reads it itself and says why it fails.
    static void prepare(std::vector<std::string> layouts, std::vector<std::string> sheets = {});
    // Forgets the parsed files kept between loads; every screen calls it when it goes, so the
    // next one reads its layouts afresh.
    static void releaseSharedState();
    // Parsed files kept now.
    static size_t cachedFileCount();
};

}  // namespace qb
