#pragma once

#include "engine/scene/Node.h"

namespace qb {

// The root of what the stage shows; its content size is the window size in design units.
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    std::string_view className() const override { return "Scene"; }

protected:
    Scene();
};
}  // namespace qb
