#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/AssetRoot.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Widget.h"
#include "game/common/Global.h"
#include "tests/support/HeadlessStage.h"

namespace game::test {

// A headless stage over the real built assets, with Global as in a fresh process.
class FrameFixture : public testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = qb::assets::root();
        qb::assets::setRoot(std::string(QB_BINARY_DIR) + "/assets");
        Global::getGlobalInstance()->reset();
        hs_ = std::make_unique<qb::test::HeadlessStage>();
    }
    void TearDown() override {
        hs_.reset();
        qb::assets::setRoot(previousRoot_);
        Global::getGlobalInstance()->reset();
    }
    // A new stage and a fresh Global, for each case of a table.
    void fresh() {
        TearDown();
        SetUp();
    }
    // A stage of one's own (another renderer); made before any node of the test.
    void useStage(qb::HeadlessOptions options) {
        hs_.reset();
        hs_ = std::make_unique<qb::test::HeadlessStage>(std::move(options));
    }

    qb::test::HeadlessStage& hs() { return *hs_; }
    qb::Stage& stage() { return hs_->stage(); }
    qb::Scene* top() { return stage().runningScene(); }
    std::string_view topName() { return top() ? top()->className() : "none"; }

    // The widget of that name in the running scene; fails the test when there is none.
    qb::Widget* widget(std::string_view name) {
        qb::Widget* w = qb::Widget::findIn(top(), name);
        EXPECT_NE(w, nullptr) << "no widget " << name << " in " << topName();
        return w;
    }
    // A tap on the middle of the node of that name inside `panel` (or anywhere in the scene).
    void tap(std::string_view name, std::string_view panel = {}) {
        qb::Node* root = panel.empty() ? static_cast<qb::Node*>(top()) : widget(panel);
        qb::Node* w = root ? root->findByName(name) : nullptr;
        ASSERT_NE(w, nullptr) << name;
        qb::Rect box = w->worldBox();
        hs().tap({box.midX(), box.midY()});
        hs().ticks(1);  // a scene change it asked for lands
    }
    // A key released, and the tick after, so a scene change it asked for lands.
    void key(qb::KeyCode k) {
        hs().key(k);
        hs().ticks(1);
    }
    // Ticks until the stage holds no transition.
    void settle() {
        for (int i = 0; i < 120 && stage().inTransition(); ++i) {
            hs().ticks(1);
        }
    }

private:
    std::string previousRoot_;
    std::unique_ptr<qb::test::HeadlessStage> hs_;
};

}  // namespace game::test
