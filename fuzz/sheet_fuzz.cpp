// The sprite-sheet loader on arbitrary bytes. A sheet it refuses adds nothing. A sheet it takes
// holds each frame it names inside its one picture, and round-trips: what the asset compiler's
// writer makes of those frames loads as the very same frames, each found at its rectangle.
//
// The pictures of the built sheets lie beside the input, with a 64 x 64 one of its own, so that
// the real sheets (the seeds) and their mutations load.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>

#include "engine/render/NullRenderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "fuzz/ScratchRoot.h"
#include "tools/assetc/SheetPlist.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolder = "s/";

struct Fixture {
    Fixture() {
        qb::fuzz::quietLog();
        root.writePicture(std::string(kFolder) + "img.png", 64);
        // A built sheet names its picture by the file name alone.
        std::error_code ec;
        const std::string built = qb::fuzz::builtAssets();
        for (const auto& e : fs::recursive_directory_iterator(built, ec)) {
            if (e.path().extension() == ".plist") {
                fs::path picture = e.path();
                picture.replace_extension(".png");
                fs::copy_file(picture, root.path() / kFolder / picture.filename(),
                              fs::copy_options::overwrite_existing, ec);
            }
        }
    }
    qb::fuzz::ScratchRoot root;
    qb::NullRenderer renderer{{64, 64}};
    // Kept from input to input: the pictures never change, and the null renderer keeps sizes only.
    qb::TextureCache textures{&renderer};
};

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// Every text a <string> of the sheet holds: among them the names of all its frames and its
// picture, read as the loader reads them.
std::set<std::string> strings(std::string_view text) {
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    std::set<std::string> out;
    for (pugi::xpath_node n : doc.select_nodes("//string")) {
        out.insert(n.node().child_value());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = std::string(kFolder) + "sheet.plist";
    f.root.write(path, text);
    qb::SpriteFrameCache frames(&f.textures);
    if (!frames.addSheet(path)) {
        check(frames.count() == 0);  // a refused sheet adds nothing
        return 0;
    }
    // Every frame taken, found by its name, in the picture.
    const std::set<std::string> texts = strings(text);
    assetc::SheetLayout layout;
    const qb::Texture* picture = nullptr;
    for (const std::string& name : texts) {
        qb::RefPtr<qb::SpriteFrame> frame = frames.frame(name);
        if (!frame) {
            continue;
        }
        const qb::Rect& r = frame->rect();
        const int x = static_cast<int>(r.origin.x), y = static_cast<int>(r.origin.y);
        const int w = static_cast<int>(r.size.width), h = static_cast<int>(r.size.height);
        check(frame->name() == name);
        check(x == r.origin.x && y == r.origin.y && w == r.size.width && h == r.size.height);
        check(frame->texture() && (!picture || frame->texture() == picture));
        picture = frame->texture();
        check(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= picture->width() &&
              y + h <= picture->height());
        layout.frames.push_back({name, x, y, w, h});
    }
    check(layout.frames.size() == frames.count());
    if (!picture) {
        return 0;  // no frames: nothing to write back
    }
    // The round trip, under the picture's own name.
    std::string image;
    for (const std::string& name : texts) {
        const std::string p = std::string(kFolder) + name;
        std::string error;
        if (f.textures.contains(p) && f.textures.load(p, error).get() == picture) {
            image = name;
            break;
        }
    }
    check(!image.empty());
    layout.width = picture->width();
    layout.height = picture->height();
    const std::string again = std::string(kFolder) + "again.plist";
    f.root.write(again, assetc::SheetPlist::write(layout, image));
    qb::SpriteFrameCache reread(&f.textures);
    check(reread.addSheet(again));
    check(reread.count() == frames.count());
    for (const assetc::SheetFrame& s : layout.frames) {
        qb::RefPtr<qb::SpriteFrame> frame = reread.frame(s.name);
        check(frame && frame->texture() == picture);
        check(frame->rect().origin.x == s.x && frame->rect().origin.y == s.y &&
              frame->rect().size.width == s.w && frame->rect().size.height == s.h);
    }
    return 0;
}
