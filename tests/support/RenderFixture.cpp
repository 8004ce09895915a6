/*
 * Gives each test a small stage whose drawing can be read back as pixels, over an asset folder of
 * its own. SetUp redirects the process-wide asset root to that folder, and TearDown puts the old
 * one back. In between, a test writes pictures and sheets under the folder, then draws nodes
 * through the renderer that the stage holds.
 */
#include "tests/support/RenderFixture.h"

#include <fstream>

#include "engine/core/AssetRoot.h"
#include "engine/scene/Node.h"
#include "tests/support/ScratchFolder.h"

namespace qb::test {

void RenderFixture::SetUp() {
    root_ = scratchFolder("qb-render-");
    // Read before setRoot replaces it, since TearDown restores this value.
    previousRoot_ = assets::root();
    assets::setRoot(root_.string());

    stage_ = std::make_unique<Stage>(Size(kWidth, kHeight));
    auto r = SdlRenderer::createSoftware(kWidth, kHeight);
    ASSERT_TRUE(r);
    // The stage must exist by now, because useRenderer hands the renderer to it.
    useRenderer(std::move(r));
}

void RenderFixture::TearDown() {
    stage_.reset();
    assets::setRoot(previousRoot_);
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void RenderFixture::useRenderer(std::unique_ptr<SdlRenderer> r) {
    // Taken before the move, which leaves `r` empty; the stage gets the ownership and this pointer
    // only observes.
    renderer_ = r.get();
    stage_->setRenderer(std::move(r));
    // After the stage has set its own design size: here one unit is one pixel.
    renderer_->setDesignSize({kWidth, kHeight});
}

Image RenderFixture::render(Node& node) {
    renderer_->beginFrame(kBlack);
    node.visit(*renderer_, Affine::identity(), kWhite);
    renderer_->endFrame();
    return renderer_->readPixels();
}

void RenderFixture::writePng(std::string_view path, const Image& image) {
    // `path` must be relative: joining an absolute one would drop root_ and write elsewhere.
    auto full = root_ / path;
    std::filesystem::create_directories(full.parent_path());
    ASSERT_TRUE(image.savePng(full.string())) << full;
}

void RenderFixture::writeRgbPng(std::string_view path, const Image& image) {
    auto full = root_ / path;
    std::filesystem::create_directories(full.parent_path());
    ASSERT_TRUE(image.savePng(full.string(), false)) << full;
}

void RenderFixture::writeFile(std::string_view path, std::string_view text) {
    auto full = root_ / path;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // method returns.
    std::ofstream(full, std::ios::binary) << text;
}

Image RenderFixture::quadrants(int s) {
    Image img(2 * s, 2 * s);
    img.fill(0, 0, s, s, kRed);
    // With s = 2 the image is 4 x 4 and green covers x 2 to 3, y 0 to 1, as y runs down.
    img.fill(s, 0, s, s, kGreen);
    img.fill(0, s, s, s, kBlue);
    img.fill(s, s, s, s, kYellow);
    return img;
}

std::string RenderFixture::sheetXml(std::string_view image, int width, int height,
                                    const std::vector<SheetFrame>& frames) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    x += "  <key>format</key><string>quibbleton-sheet-1</string>\n";
    x += "  <key>image</key><string>" + std::string(image) + "</string>\n";
    x += "  <key>width</key><integer>" + std::to_string(width) + "</integer>\n";
    x += "  <key>height</key><integer>" + std::to_string(height) + "</integer>\n";
    x += "  <key>frames</key>\n  <array>\n";
    for (const auto& f : frames) {
        // Names go in unescaped, so they must hold no XML markup characters such as & or <.
        x += "    <dict><key>name</key><string>" + f.name + "</string>";
        x += "<key>x</key><integer>" + std::to_string(f.x) + "</integer>";
        x += "<key>y</key><integer>" + std::to_string(f.y) + "</integer>";
        x += "<key>w</key><integer>" + std::to_string(f.w) + "</integer>";
        x += "<key>h</key><integer>" + std::to_string(f.h) + "</integer></dict>\n";
    }
    x += "  </array>\n</dict>\n</plist>\n";
    return x;
}

}  // namespace qb::test
