#pragma once

#include <memory>

#include "engine/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace qb {

// The SDL_Renderer backend. Axis-aligned quads go through SDL_RenderCopy, rotated or mirrored
// ones through SDL_RenderCopyEx, and only skewed ones (a transform that is no rotation, scale
// and mirror) through SDL_RenderGeometry, which is several times slower on the software path.
class SdlRenderer : public Renderer {
public:
    // How many quads took each path since the last beginFrame (tests, benchmarks).
    struct Stats {
        int copies = 0;
        int rotated = 0;
        int skewed = 0;
        int fills = 0;
    };

    // An accelerated renderer for the desktop host's window; null (logged) on failure.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window);
    // The software renderer drawing into a surface of w x h pixels; needs no window.
    static std::unique_ptr<SdlRenderer> createSoftware(int width, int height);
    ~SdlRenderer() override;

    void beginFrame(Color4 clear) override;
    void endFrame() override;
    void drawQuad(const Texture& texture, const Rect& src, Size size, const Affine& nodeToWorld,
                  Color4 color, bool flipX, bool flipY) override;
    void fillQuad(Size size, const Affine& nodeToWorld, Color4 color) override;
    RefPtr<Texture> createTexture(const Image& image) override;
    RefPtr<Texture> loadTexture(const std::string& path, std::string& error) override;
    RefPtr<Texture> createTarget(int width, int height) override;
    Image readPixels() override;

    const Stats& stats() const { return stats_; }

protected:
    void bindTarget(Texture* target) override;
    void clipToViewport(bool onFrame);
    void clearSurface(Color4 color) override;

private:
    class SdlTexture;
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, Size framePixels, bool windowed);
    // Blending and scaling as every texture of this backend has them.
    RefPtr<Texture> wrapTexture(SDL_Texture* handle, int width, int height);

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;  // the headless frame; null in a window
    bool windowed_;
    // SDL's software renderer: its textures start as zeroed memory (transparent black already)
    // and a locked one hands out its own pixels.
    bool software_ = false;
    Stats stats_;
};

}  // namespace qb
