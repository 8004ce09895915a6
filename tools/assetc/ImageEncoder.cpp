/*
 * Encodes RGBA pixels into PNG or JPEG bytes in memory, with stb_image_write handing its output to
 * one callback that both formats share.
 */
#include "ImageEncoder.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace assetc {

namespace {

// The encoder may call this several times for one image, so it must append and not assign;
// `context` is the caller's output string.
void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

}  // namespace

std::string ImageEncoder::png(const RgbaImage& image) {
    std::string out;
    // These settings are globals of the library, so they are set before each encode; -1 lets it
    // choose a filter for each row.
    stbi_write_png_compression_level = 9;
    stbi_write_force_png_filter = -1;
    stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.pixels.data(),
                           image.width * 4);
    return out;
}

std::string ImageEncoder::jpeg(const RgbaImage& image) {
    std::vector<std::uint8_t> rgb(std::size_t(image.width) * image.height * 3);
    for (std::size_t i = 0, n = std::size_t(image.width) * image.height; i < n; ++i) {
        const std::uint8_t* p = &image.pixels[i * 4];
        unsigned a = p[3];
        for (int c = 0; c < 3; ++c) {
            // Blends with white, adding 127 to round to nearest: black at alpha 128 gives (0 +
            // 32385 + 127) / 255 = 127. Alpha 255 keeps the colour and alpha 0 gives 255.
            rgb[i * 3 + c] = std::uint8_t((p[c] * a + 255 * (255 - a) + 127) / 255);
        }
    }
    std::string out;
    stbi_write_jpg_to_func(append, &out, image.width, image.height, 3, rgb.data(), 90);
    return out;
}

}  // namespace assetc
