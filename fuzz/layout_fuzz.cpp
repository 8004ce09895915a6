// The layout loader on arbitrary bytes: it must give a widget tree or null, never crash, leak or
// read outside the asset root. The scratch root holds the built asset tree (the game's sheets and
// font) and a small sheet of its own, so mutated real layouts reach the tree builder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "engine/platform/headless/HeadlessHost.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRasterizer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Stage.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/LayoutLoader.h"
#include "fuzz/ScratchRoot.h"

namespace {

constexpr std::string_view kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>format</key><string>quibbleton-sheet-1</string>
  <key>image</key><string>ui.png</string>
  <key>width</key><integer>64</integer><key>height</key><integer>64</integer>
  <key>frames</key><array>
    <dict><key>name</key><string>a.png</string>
      <key>x</key><integer>0</integer><key>y</key><integer>0</integer>
      <key>w</key><integer>32</integer><key>h</key><integer>32</integer></dict>
    <dict><key>name</key><string>b.png</string>
      <key>x</key><integer>32</integer><key>y</key><integer>32</integer>
      <key>w</key><integer>32</integer><key>h</key><integer>32</integer></dict>
  </array>
</dict></plist>
)";

struct Fixture {
    Fixture() : root(qb::fuzz::builtAssets()) {
        qb::fuzz::quietLog();
        root.writePicture("fuzz/ui.png", 64);
        root.write("fuzz/ui.plist", kSheet);
        if (!std::filesystem::exists(root.path() / "fonts/DejaVuSans.ttf")) {
            std::error_code ec;
            std::filesystem::create_directories(root.path() / "fonts", ec);
            std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                       root.path() / "fonts/DejaVuSans.ttf", ec);
        }
    }
    ~Fixture() { qb::TextRasterizer::closeFonts(); }
    qb::fuzz::ScratchRoot root;
    qb::HeadlessHost host;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    f.root.write("fuzz/input.ExportJson",
                 std::string_view(reinterpret_cast<const char*>(data), size));
    if (qb::RefPtr<qb::Widget> w = qb::LayoutLoader::load("fuzz/input.ExportJson")) {
        // A tree that loads must also draw.
        w->visit(f.host.stage().renderer(), qb::Affine::identity(), {255, 255, 255, 255});
    }
    qb::LayoutLoader::releaseSharedState();
    f.host.stage().frames().clear();
    f.host.stage().textures().clear();
    return 0;
}
