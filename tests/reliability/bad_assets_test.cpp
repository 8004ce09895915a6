/*
 * Runs the real game on the headless host over a private copy of the assets, breaks one file per
 * case, and checks how the game copes. Each case copies the tree, damages it, starts a log
 * capture, boots to the main menu and, for a level case, goes through the map to that level's
 * slot. The captured log must then name the damaged file in exactly one line. The asset root and
 * Global are shared by the process, so the root is put back at the end and Global is reset at each
 * boot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/platform/headless/HeadlessHost.h"
#include "engine/render/TextRasterizer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/LayoutLoader.h"
#include "game/app/AppDelegate.h"
#include "game/common/Global.h"
#include "tests/support/ReadFile.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// Searches depth first, the node itself included, and stops at the first hit. Visibility is not
// looked at, so a hidden placeholder counts too.
bool anyPlaceholder(const Node& n) {
    if (auto* s = dynamic_cast<const Sprite*>(&n); s && s->isPlaceholder()) {
        return true;
    }
    for (const auto& c : n.children()) {
        if (anyPlaceholder(*c)) {
            return true;
        }
    }
    return false;
}

// The whole game over a copy of the built asset tree, damaged one way per case, with the real
// mixer on the dummy audio device so that sound files are really opened.
class BadAssets : public testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = assets::root();
        // A folder of this process's own: two builds' tests may run at once.
        root_ = fs::path(testing::TempDir()) / ("qb_bad_assets_" + std::to_string(getpid()));
    }
    void TearDown() override {
        // Shared layouts and fonts outlive a single game, so they are dropped before the root
        // changes back and the copy is deleted.
        LayoutLoader::releaseSharedState();
        TextRasterizer::closeFonts();
        assets::setRoot(previousRoot_);
        fs::remove_all(root_);
    }

    void freshCopy() {
        // Clears the damage of the case before; fs::copy without an overwrite option would also
        // fail on files that already exist.
        fs::remove_all(root_);
        fs::copy(QB_BINARY_DIR "/assets", root_, fs::copy_options::recursive);
        assets::setRoot(root_.string());
    }
    fs::path file(const std::string& relative) const { return root_ / relative; }

    // Boots the game with every level slot open and plays until the main menu runs.
    void boot() {
        HeadlessOptions o;
        o.audio = std::make_unique<SdlMixerAudio>();
        auto store = std::make_unique<KeyValueStore>();
        for (int n = 1; n <= 16; ++n) {
            store->setString("Level" + std::to_string(n), "1");
        }
        store->setString("Page", "1");
        store->setBool("_IS_LOCKed", true);
        o.store = std::move(store);
        // Global is one object for the whole process, so without this a case would start with what
        // the last one left in it.
        game::Global::getGlobalInstance()->reset();
        host_ = std::make_unique<HeadlessHost>(std::move(o));
        app_ = std::make_unique<game::AppDelegate>();
        ASSERT_TRUE(host_->launch(*app_));
        ASSERT_TRUE(until("MainMenu", 8));
    }
    void shutDown() {
        // The app was handed to the host by reference, so the host goes first.
        host_.reset();
        app_.reset();
    }
    Scene* running() { return host_->stage().runningScene(); }
    std::string screen() { return running() ? std::string(running()->className()) : "(none)"; }
    // Steps at 60 to the second, so 2 seconds is at most 120 steps. A scene still in transition
    // does not count as reached, even when its name matches.
    bool until(const std::string& name, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (screen() == name && !host_->stage().inTransition()) {
                return true;
            }
            host_->step();
        }
        return false;
    }
    void tap(const std::string& name) {
        Node* n = running() ? running()->findByName(name) : nullptr;
        ASSERT_NE(n, nullptr) << "no " << name << " on " << screen();
        Rect box = n->worldBox();
        host_->touchDown(0, {box.midX(), box.midY()});
        // The press and the release fall in separate steps, so the game runs a frame with the
        // finger down.
        host_->step();
        host_->touchUp(0, {box.midX(), box.midY()});
        host_->step();
    }

    std::unique_ptr<HeadlessHost> host_;
    std::unique_ptr<game::AppDelegate> app_;

private:
    fs::path root_;
    std::string previousRoot_;
};

// Each damage gives one log line naming the file; the game goes on with a placeholder or in
// silence, or refuses the level and the map stays.
TEST_F(BadAssets, OneLineNamingTheFileAndTheGameGoesOn) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> damage;
        int level;          // 0: the damage shows on the main menu
        bool levelRefused;  // the map stays where the level would start
        bool placeholder;   // a magenta stand-in shows on the menu
    };
    auto remove = [](const fs::path& p) { fs::remove(p); };
    // Keeps the first half and changes every seventh byte from index 8: of 100 bytes 50 stay, with
    // 8, 15, 22, 29, 36 and 43 altered. The first eight bytes, a PNG's signature, stay whole, so
    // the damage lies further in.
    auto garble = [](const fs::path& p) {
        std::string bytes = readFile(p);
        std::string half = bytes.substr(0, bytes.size() / 2);
        for (size_t i = 8; i < half.size(); i += 7) {
            half[i] = static_cast<char>(half[i] ^ 0x5a);
        }
        std::ofstream(p, std::ios::binary | std::ios::trunc) << half;
    };
    auto unknownFrame = [](const fs::path& p) {
        std::string text = readFile(p);
        const std::string from = "\"l2_door.png\"";
        // Without this check, a layout that no longer used the frame would be tested undamaged.
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), "\"no_such_frame.png\"");
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    };
    // The file text serves twice, as the path to damage and as the words sought in the log. The
    // placeholder flag is read only for level 0, levelRefused only for the others.
    const Case cases[] = {
        {"missing picture", "bg/bg.jpg", remove, 0, false, true},
        {"missing menu music", "sounds/main.mp3", remove, 0, false, false},
        {"missing level music", "sounds/bg1.mp3", remove, 1, false, false},
        {"damaged sheet picture", "level/1/level1.png", garble, 1, true, false},
        {"damaged background", "level/2/bg2.jpg", garble, 2, false, false},
        {"layout naming a missing frame", "level/2/level2_1.ExportJson", unknownFrame, 2, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshCopy();
        c.damage(file(c.file));
        // Opened before the boot, since menu files are loaded during it, and anew for each case,
        // so the count below is this case's alone.
        LogCapture log;
        boot();
        if (c.level == 0) {
            EXPECT_EQ(anyPlaceholder(*running()), c.placeholder);
        } else {
            tap("Button_play");
            ASSERT_TRUE(until("LevelWorld", 2));
            tap("level" + std::to_string(c.level));
            const std::string level = "Level" + std::to_string(c.level);
            if (c.levelRefused) {
                // Gives the level a second in which it could have started, so that still being on
                // the map means something.
                host_->advance(1);
                EXPECT_EQ(screen(), "LevelWorld");
                EXPECT_EQ(host_->stage().sceneCount(), 1);
            } else {
                EXPECT_TRUE(until(level, 2)) << screen();
                host_->advance(2);
                EXPECT_EQ(screen(), level);
            }
        }
        // Whatever happened, the back key still answers.
        host_->keyTap(KeyCode::Back);
        host_->advance(0.5);
        // The back key must have put one scene on top of the one running, be it menu, map or
        // level.
        EXPECT_EQ(host_->stage().sceneCount(), 2) << screen();

        int naming = 0;
        std::istringstream lines(log.text());
        for (std::string line; std::getline(lines, line);) {
            // Adds one per line however often the line names the file. A total of 0 means the
            // damage went unreported, 2 that it was reported again.
            naming += line.find(c.file) != std::string::npos;
        }
        EXPECT_EQ(naming, 1) << log.text();
        shutDown();
    }
}

}  // namespace
}  // namespace qb::test
