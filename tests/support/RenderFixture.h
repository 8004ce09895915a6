#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Stage.h"

namespace qb::test {

inline constexpr Color4 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kWhite{255, 255, 255}, kBlack{0, 0, 0};

// A stage on the software renderer, one design unit per pixel, with a fresh asset root in a
// temporary folder where a test writes its own pictures and sheets.
class RenderFixture : public testing::Test {
protected:
    static constexpr int kWidth = 64, kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    SdlRenderer& renderer() { return *renderer_; }
    // Installs a new software renderer of the fixture's frame size on the stage.
    void useRenderer(std::unique_ptr<SdlRenderer> r);
    Stage& stage() { return *stage_; }
    const std::filesystem::path& root() const { return root_; }

    // Draws `node` (a scene root) on a black frame and reads the frame back.
    Image render(Node& node);

    // Writes a picture or a text file under the asset root (folders are made).
    void writePng(std::string_view path, const Image& image);
    // The same without an alpha channel (as the JPEG backgrounds): opaque whatever it holds.
    void writeRgbPng(std::string_view path, const Image& image);
    void writeFile(std::string_view path, std::string_view text);

    // 2s x 2s pixels: red top-left, green top-right, blue bottom-left, yellow bottom-right.
    static Image quadrants(int s);

    struct SheetFrame {
        std::string name;
        int x, y, w, h;
    };
    // A sheet in our property-list format, naming `image` beside it.
    static std::string sheetXml(std::string_view image, int width, int height,
                                const std::vector<SheetFrame>& frames);

private:
    std::filesystem::path root_;
    std::string previousRoot_;
    std::unique_ptr<Stage> stage_;
    SdlRenderer* renderer_ = nullptr;
};

}  // namespace qb::test
