#pragma once

#include "engine/scene/Node.h"

namespace qb {

// A plain container filling the window.
class Layer : public Node {
public:
    static RefPtr<Layer> create();
    std::string_view className() const override { return "Layer"; }

protected:
    Layer();
};

}  // namespace qb
