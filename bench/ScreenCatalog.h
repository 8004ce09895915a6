#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace qb::bench {

// Every screen of the game and every level the registry has, each with a way to build it on the
// current stage. Levels added to the registry join without further work.
class ScreenCatalog {
public:
    struct Entry {
        std::string name;
        bool isLevel = false;
        std::function<RefPtr<Scene>()> build;
    };

    static std::vector<Entry> screensAndLevels();
    // A plain scene with nothing in it: the floor of the per-frame costs.
    static Entry emptyScene();
    // The entry of that name among the above (and the empty scene), or null.
    static const Entry* find(const std::string& name);
};

}  // namespace qb::bench
