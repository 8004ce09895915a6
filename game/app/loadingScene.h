#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/scene/ProgressBar.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace game {

// The first screen: preloads every sound while its bar fills over 200 frames, then fades to the
// main menu, once. It runs once per process.
class loadingScene : public qb::Scene {
public:
    static constexpr float kStepPerFrame = 0.5f;

    static qb::RefPtr<loadingScene> create();

    void pointSchedule(float dt);
    void initMainMenu();
    void update(float dt) override;
    void onExit() override;

    qb::ProgressBar* progressBar = nullptr;
    qb::Sprite* point1 = nullptr;
    qb::Sprite* point2 = nullptr;
    qb::Sprite* point3 = nullptr;
    int pointCount = 0;

    std::string_view className() const override { return "loadingScene"; }

protected:
    loadingScene() = default;
    ~loadingScene() override;

private:
    bool init();
};

}  // namespace game
