// The sprite-sheet loader on arbitrary bytes: a sheet loads whole or adds nothing, and never
// crashes. A 64 x 64 picture lies beside the input so that sheets naming it reach the frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/render/NullRenderer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "fuzz/ScratchRoot.h"

namespace {

struct Fixture {
    Fixture() {
        qb::fuzz::quietLog();
        root.writePicture("s/img.png", 64);
    }
    qb::fuzz::ScratchRoot root;
    qb::NullRenderer renderer{{64, 64}};
    qb::TextureCache textures{&renderer};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture f;
    f.root.write("s/sheet.plist", std::string_view(reinterpret_cast<const char*>(data), size));
    qb::SpriteFrameCache frames(&f.textures);
    bool ok = frames.addSheet("s/sheet.plist");
    if (!ok && frames.count() != 0) {
        __builtin_trap();  // a refused sheet must add nothing
    }
    f.textures.clear();
    return 0;
}
