#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

namespace game {

// A plain scene that holds one screen (the loading scene at launch, the exit dialog over its
// snapshot) and answers to that screen's class name, so tests and scripts see the screen.
class ScreenHolder : public qb::Scene {
public:
    static qb::RefPtr<ScreenHolder> create(std::string screenName);

    std::string_view className() const override { return screenName_; }

private:
    explicit ScreenHolder(std::string screenName);

    std::string screenName_;
};

}  // namespace game
