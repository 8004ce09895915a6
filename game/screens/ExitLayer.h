#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

namespace qb {
class MenuItem;
}

namespace game {

// The "quit?" dialog the back key opens over every screen but the loading scene: "yes" ends the
// game, "no" (or the back key) returns to the covered screen, "more" asks the host for more
// games and stays open. Its items are named exit_yes, exit_no and exit_more for scripts.
class ExitLayer : public qb::Layer {
public:
    static qb::RefPtr<ExitLayer> create();

    // The scene to push: the snapshot (greyed, flipped when asked) under the dialog. It reports
    // the class name "ExitLayer" too.
    static qb::RefPtr<qb::Scene> scene(const qb::RefPtr<qb::RenderTexture>& snapshot, bool flipped,
                                       int mode);

    // Opens the dialog over `covered` unless one is open already: sets Global's exitDialogOpen,
    // snapshots `covered` and pushes the dialog (flipped, mode 1). Returns whether it opened.
    static bool openOver(qb::Scene* covered);
    // The key-release handler the menu, the level map and the levels share: any key clicks,
    // the back key then opens the dialog over `screen`.
    static void screenKeyReleased(qb::Scene* screen, qb::KeyCode key);

    int mode = 1;

    void menuYesCallback(qb::MenuItem* sender);
    void menuNoCallback(qb::MenuItem* sender);
    void menuMoreCallback(qb::MenuItem* sender);

    std::string_view className() const override { return "ExitLayer"; }

protected:
    ExitLayer() = default;

private:
    bool init();

    bool closing_ = false;
};

}  // namespace game
