#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Image.h"

namespace qb {

class Texture;

// Draws textured quads given in design units (origin lower-left, y up); the backend maps design
// units to its pixels. On the frame the design size spans the whole frame; inside a render
// target one design unit is one target pixel and rows are stored bottom-up (design y = 0 is
// row 0), as GPU targets do.
class Renderer {
public:
    // The design size follows the fixed-height rule (480 high) until the stage sets it.
    explicit Renderer(Size framePixels);
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Size framePixels() const { return framePixels_; }
    Size designSize() const { return designSize_; }
    void setDesignSize(Size design) {
        designSize_ = design;
        frameToPixels_.reset();
    }

    virtual void beginFrame(Color4 clear) = 0;
    virtual void endFrame() = 0;

    // Draws the rectangle `src` (texture pixels, origin top-left) of `texture` as a quad of
    // `size` design units, placed by `nodeToWorld` (the quad spans (0,0)-(size) in node space).
    virtual void drawQuad(const Texture& texture, const Rect& src, Size size,
                          const Affine& nodeToWorld, Color4 color, bool flipX, bool flipY) = 0;
    // A solid rectangle (placeholders, fades).
    virtual void fillQuad(Size size, const Affine& nodeToWorld, Color4 color) = 0;

    // Null when the backend cannot make the texture (the reason is logged).
    virtual RefPtr<Texture> createTexture(const Image& image) = 0;
    // A texture of the picture file at `path` (a full path); null with `error` set when the file
    // cannot be decoded or the backend cannot hold it. Decodes into a picture and makes a texture
    // of that, unless the backend can write the decoded rows straight into a texture.
    virtual RefPtr<Texture> loadTexture(const std::string& path, std::string& error);
    // Hands `task` to the threads that decode pictures, to be run there at some time, behind the
    // pictures asked for before it; false when the backend has no such threads (nothing is run).
    // A task may never run (the renderer goes first): the caller must be able to do without it.
    virtual bool workAside(std::function<void()> task);
    // A blank, transparent target of w x h pixels.
    virtual RefPtr<Texture> createTarget(int width, int height) = 0;

    // Drawing goes into `target` (cleared to `clear`; nothing keeps what it holds) until the
    // matching endTarget; targets nest.
    void beginTarget(Texture& target, std::optional<Color4> clear = Color4{0, 0, 0, 0});
    void endTarget();
    bool drawingToTarget() const { return !targets_.empty(); }

    // The pixels of what is being drawn now (the frame, or the bound target in its storage
    // order). The null backend gives a blank picture of the right size.
    virtual Image readPixels() = 0;

    // Pixels (origin top-left of the surface being drawn) <- design units.
    Affine designToPixels() const;
    // Where the design area sits in the frame, in pixels (origin top-left): scaled uniformly to
    // fit and centred, so a window resized to another aspect shows bars rather than stretching.
    // It fills the frame exactly at the size the design was made for.
    Rect designViewport() const;
    // The size in pixels of the surface being drawn now.
    Size surfacePixels() const;

protected:
    // Null binds the frame.
    virtual void bindTarget(Texture* target) = 0;
    virtual void clearSurface(Color4 color) = 0;
    void setFramePixels(Size pixels) {
        framePixels_ = pixels;
        frameToPixels_.reset();
    }
    // A backend may keep its targets' rows top-first, as its frame's, and flip them where they
    // are read or shown instead: design y then runs down a target too.
    void keepTargetsUpright() { uprightTargets_ = true; }
    bool targetsUpright() const { return uprightTargets_; }
    // Frees the backend handle of every texture still alive; a backend calls it before it
    // tears itself down, so textures that outlive it are merely empty.
    void releaseTextures();

private:
    friend class Texture;
    void adopt(Texture* t) { live_.insert(t); }
    void forget(Texture* t) { live_.erase(t); }

    Size framePixels_;
    Size designSize_;
    std::vector<RefPtr<Texture>> targets_;
    std::unordered_set<Texture*> live_;
    bool uprightTargets_ = false;
    // designToPixels for the frame, worked out once for each frame and design size (every quad
    // drawn asks for it).
    mutable std::optional<Affine> frameToPixels_;
};

}  // namespace qb
