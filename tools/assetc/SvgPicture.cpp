/*
 * Loads SVG text into a librsvg handle, settles its pixel size and draws it through cairo into
 * straight RGBA. parse is the way in and gives an object only for a document of usable size, so
 * render can rely on w and h lying within 1..kMaxSide. The object owns one reference to the
 * handle: moving passes it on and the destructor drops it.
 */
#include "SvgPicture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <utility>

namespace assetc {

namespace {

constexpr int kMaxSide = 8192;

// librsvg's XML errors say "... on line N ..."; lift the line into our "file:line:" form.
std::string describe(const std::string& name, GError* err) {
    // Takes err over from the caller, so the message is copied before err is freed. A null err
    // gets a general text.
    std::string message = err != nullptr ? err->message : "cannot be read";
    if (err != nullptr) {
        g_error_free(err);
    }
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    std::smatch m;
    static const std::regex line(R"(on line (\d+))");
    if (std::regex_search(message, m, line)) {
        return name + ":" + m[1].str() + ": " + message;
    }
    return name + ": " + message;
}

}  // namespace

SvgPicture::SvgPicture(void* h_, int width, int height, std::string n)
    : handle(h_), w(width), h(height), name(std::move(n)) {}

// The source is left with a null handle, which its destructor skips; otherwise one reference would
// be released twice.
SvgPicture::SvgPicture(SvgPicture&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)),
      w(other.w),
      h(other.h),
      name(std::move(other.name)) {}

SvgPicture& SvgPicture::operator=(SvgPicture&& other) noexcept {
    // Without this test a self-move would release the handle and then go on holding the same
    // pointer.
    if (this != &other) {
        if (handle != nullptr) {
            g_object_unref(handle);
        }
        handle = std::exchange(other.handle, nullptr);
        w = other.w;
        h = other.h;
        name = std::move(other.name);
    }
    return *this;
}

SvgPicture::~SvgPicture() {
    if (handle != nullptr) {
        g_object_unref(handle);
    }
}

std::optional<SvgPicture> SvgPicture::parse(const std::string& text, const std::string& name,
                                            const std::filesystem::path& baseFile,
                                            std::string& error) {
    // The stream reads text in place without copying it, which works because loading is finished
    // before parse returns.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(text.data(), gssize(text.size()), nullptr);
    GFile* base = g_file_new_for_path(baseFile.c_str());
    GError* err = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
    // Loading is over, so our own references to both go here, on success and failure alike.
    g_object_unref(base);
    g_object_unref(stream);
    if (handle == nullptr) {
        error = describe(name, err);
        return std::nullopt;
    }
    // Must precede the size query, since physical units depend on it: at 96 dpi a width of 1in is
    // 96 px.
    rsvg_handle_set_dpi(handle, 96.0);
    double width = 0;
    double height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        g_object_unref(handle);
        error = name + ": the <svg> element needs width and height in px (its pixel size)";
        return std::nullopt;
    }
    // Fractions round up so that the edge is not cut off, but floating-point noise does not add a
    // pixel: 64.2 gives 65, while 64.0000001 gives 64.
    int pw = int(std::ceil(width - 1e-6));
    int ph = int(std::ceil(height - 1e-6));
    if (pw <= 0 || ph <= 0 || pw > kMaxSide || ph > kMaxSide) {
        g_object_unref(handle);
        error = name + ": size " + std::to_string(pw) + "x" + std::to_string(ph) +
                " is out of range (1.." + std::to_string(kMaxSide) + " px a side)";
        return std::nullopt;
    }
    return SvgPicture(handle, pw, ph, name);
}

std::optional<RgbaImage> SvgPicture::render(std::string& error) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = name + ": cannot allocate a " + std::to_string(w) + "x" + std::to_string(h) +
                " surface";
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, double(w), double(h)};
    GError* err = nullptr;
    bool drawn =
        rsvg_handle_render_document(static_cast<RsvgHandle*>(handle), cr, &viewport, &err) != FALSE;
    cairo_destroy(cr);
    if (!drawn) {
        cairo_surface_destroy(surface);
        error = describe(name, err);
        return std::nullopt;
    }
    // Cairo may hold drawing back, so the flush must come before the pixels are read directly.
    cairo_surface_flush(surface);

    // Cairo keeps native-endian premultiplied ARGB words; PNGs want straight RGBA bytes.
    RgbaImage image(w, h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t p;
            // Rows are stride bytes apart, which can be more than w * 4. Copying a whole word lets
            // the shifts below pick the same channels on either byte order.
            std::memcpy(&p, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
            std::uint32_t a = p >> 24;
            std::uint8_t* out = image.at(x, y);
            // A fully clear pixel has no colour to recover, and the division by a below would be
            // by zero.
            if (a == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            auto straight = [a](std::uint32_t c) {
                // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 =
                // 128. The cap keeps a channel larger than its alpha from wrapping round in the
                // byte.
                return std::uint8_t(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            out[0] = straight((p >> 16) & 0xff);
            out[1] = straight((p >> 8) & 0xff);
            out[2] = straight(p & 0xff);
            out[3] = std::uint8_t(a);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

}  // namespace assetc
