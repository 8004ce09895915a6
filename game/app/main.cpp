// The program's entry until the game's own start-up lands: a window with a test picture that
// follows the mouse, so the host, the renderer and input can be seen working.
#include <memory>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/sdl/DesktopMain.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace {

// A solid rectangle of its content size.
class Swatch : public qb::Node {
public:
    static qb::RefPtr<Swatch> create(qb::Size size, qb::Color4 color) {
        auto s = qb::makeRef<Swatch>();
        s->setContentSize(size);
        s->color = color;
        return s;
    }
    void draw(qb::Renderer& r, const qb::Affine& nodeToWorld, qb::Color4) override {
        r.fillQuad(contentSize(), nodeToWorld, color);
    }
    qb::Color4 color;
};

class TestApp : public qb::Application {
public:
    bool applicationDidFinishLaunching() override {
        qb::Stage& stage = host().stage();
        qb::Size win = stage.winSize();
        auto scene = qb::Scene::create();
        scene->addChild(Swatch::create(win, {40, 90, 140, 255}));
        auto band = Swatch::create({win.width, 60}, {250, 200, 60, 255});
        band->setPosition({0, win.height * 0.2f});
        scene->addChild(band);
        auto finger = Swatch::create({40, 40}, {230, 80, 80, 255});
        finger->setPosition({win.width / 2 - 20, win.height / 2 - 20});
        scene->addChild(finger);

        auto touch = qb::TouchListener::create();
        qb::Node* f = finger.get();
        touch->onBegan = [f](const qb::Touch& t) {
            f->setPosition(t.location - qb::Vec2{20, 20});
            return true;
        };
        touch->onMoved = [f](const qb::Touch& t) { f->setPosition(t.location - qb::Vec2{20, 20}); };
        stage.input().add(scene.get(), touch);
        auto keys = qb::KeyListener::create();
        keys->onReleased = [](qb::KeyCode k) {
            if (k == qb::KeyCode::Back) {
                qb::Stage::get().end();
            }
        };
        stage.input().add(scene.get(), keys);
        stage.run(scene);
        return true;
    }
    void applicationDidEnterBackground() override { host().stopAnimation(); }
    void applicationWillEnterForeground() override { host().startAnimation(); }
};

}  // namespace

int main(int argc, char** argv) {
    return qb::runDesktop(argc, argv, QB_VERSION, qb::hostCommandLine(),
                          [](const qb::CommandLine&) { return std::make_unique<TestApp>(); });
}
