/*
 * Rasterises the tip's text once and keeps the texture, then on each draw lays a translucent box,
 * centred across the window, with the text over it.
 */
#include "engine/platform/sdl/TiltTip.h"

#include <string>

#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "engine/render/TextRasterizer.h"

namespace qb {

namespace {
constexpr const char* kFont = "fonts/DejaVuSans-Bold.ttf";
constexpr int kPointSize = 15;
constexpr float kPadX = 12;
constexpr float kPadY = 5;
constexpr float kMargin = 8;
}  // namespace

void TiltTip::draw(Renderer& renderer, Size win) {
    if (!tried_) {
        // Set before the attempt, so a failure is logged once and not retried on every draw.
        tried_ = true;
        std::string error;
        std::optional<std::string> font = assets::resolve(kFont);
        std::optional<Image> picture;
        if (font) {
            picture = TextRasterizer::render(
                {.text = kText, .fontFile = *font, .pointSize = kPointSize}, error);
        }
        if (picture) {
            text_ = renderer.createTexture(*picture);
            size_ = {static_cast<float>(picture->width()), static_cast<float>(picture->height())};
        } else {
            // Without a font the rasteriser never ran and error is still empty, so the message
            // names the font file instead.
            log::warn("no tip for the tilt keys: " + (font ? error : std::string("no ") + kFont));
        }
    }
    if (!text_) {
        return;
    }
    Size box{size_.width + 2 * kPadX, size_.height + 2 * kPadY};
    Affine at = Affine::identity();
    at.tx = (win.width - box.width) * 0.5f;
    at.ty = kMargin;
    renderer.fillQuad(box, at, {43, 35, 64, 170});
    // Moves the shared transform inside the padding, so the box must already be drawn.
    at.tx += kPadX;
    at.ty += kPadY;
    renderer.drawQuad(*text_, {0, 0, size_.width, size_.height}, size_, at, {255, 246, 224, 255},
                      false, false);
}

}  // namespace qb
