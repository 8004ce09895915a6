#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/CompactParts.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace qb {

// The SDL_Renderer backend. Axis-aligned quads go through SDL_RenderCopy, rotated or mirrored
// ones through SDL_RenderCopyEx, and only skewed ones (a transform that is no rotation, scale
// and mirror) through SDL_RenderGeometry, which is several times slower on the software path.
//
// A pass of drawing (a frame, or a target between begin and end) is held back in a DrawList and
// sent to SDL when it ends: what lies outside the clip or under an opaque picture drawn later
// never reaches SDL, nor do the transparent parts of a picture copied one to one. Pictures whose
// every pixel is opaque are copied without blending; the software renderer keeps them in its
// frame's own pixel order, so that such a copy is a plain row copy. Into its headless frame the
// software renderer blends translucent pictures itself, with SDL's arithmetic, several times as
// fast as SDL's blitters (see blendIntoFrame), and copies the pieces of opaque ones itself
// (copyIntoFrame).
class SdlRenderer : public Renderer {
public:
    // How many quads took each path since the last beginFrame (tests, benchmarks).
    struct Stats {
        int copies = 0;
        int rotated = 0;
        int skewed = 0;
        int fills = 0;
        int composed = 0;  // draws drawn into the kept picture of the frame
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
    bool workAside(std::function<void()> task) override;
    RefPtr<Texture> createTarget(int width, int height) override;
    Image readPixels() override;

    const Stats& stats() const { return stats_; }
    // Pictures whose rows are still being decoded, and the wait for all of them (benchmarks,
    // tests: a picture is otherwise finished when it is first drawn, or at the frame after its
    // rows are in).
    size_t picturesPending() const { return pending_.size(); }
    // Every quad reaches SDL whole and as asked: nothing left out or cut, no copies kept, nothing
    // composed (tests, to compare the frames the two ways give).
    void setDrawsEverything(bool on) { drawsEverything_ = on; }
    // Whether the headless frame's translucent pictures are blended by the engine (where the
    // processor allows) and its opaque pieces copied by it, or both left to SDL; on by default.
    // Off, a frame's SDL calls are what SDL alone would be asked to draw (the benchmark's bare
    // replay).
    void setBlendsItself(bool on) { blendsItself_ = on; }
    // Bytes the backend keeps beside the textures themselves: its kept copies, twins, the kept
    // picture of the frame, the fill tile and the parts kept in rows of their own width.
    size_t keptBytes() const;
    // Parts of wide pictures it holds in rows of their own width (see CompactParts).
    size_t compactPartsHeld() const { return compactParts_.partsHeld(); }
    void awaitPictures();

protected:
    void bindTarget(Texture* target) override;
    void clipToViewport(bool onFrame);
    void clearSurface(Color4 color) override;

private:
    // What SDL was last told of one of its textures, so that a draw tells it only what changed.
    struct Sent {
        Color4 mods{255, 255, 255, 255};
        int blend = 1;  // SDL_BLENDMODE_BLEND
    };
    class SdlTexture;
    class PartPixels;
    struct Draw;
    struct Kept;
    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface, Size framePixels, bool windowed);
    // Blending and scaling as every texture of this backend has them, for a picture whose pixels
    // `coverage` describes.
    RefPtr<Texture> wrapTexture(SDL_Texture* handle, int width, int height, TileCoverage coverage);
    // The pixel format of a texture of this backend, for an opaque picture or another.
    unsigned textureFormatFor(bool opaque) const;
    // Sends the held-back pass to SDL; called before anything that could change what it drew
    // with (another surface, a read-back, a texture going away).
    void flush();
    // The frame's own pass at its end: a bottom that stays as it was comes from a kept copy.
    void flushFrame();
    bool worthComposing() const;
    void compose();
    // The kept picture of the frame, made for a frame of this size.
    bool makeComposite(int width, int height);
    void dropComposite();
    // Last frame's draws lined up with this frame's when some came or went (a picture entering
    // or leaving the frame, shown or hidden): those the same at either end are matched, the rest
    // of this frame's, [fresh, fresh + added), are new. False when one that went, or changed,
    // is held in the kept picture.
    bool matchLastFrame(size_t& fresh, size_t& added);
    PixelRect boxOf(size_t item) const;
    // The cells `box` lies on (x, y, across, down).
    PixelRect cellsOf(const PixelRect& box) const;
    void markCells(const PixelRect& box);
    bool overlapsMarked(const PixelRect& box) const;
    void clearMarks();
    static bool sameDraw(const Draw& a, const Draw& b);
    void emit(const Draw& d, const DrawList::Piece& piece);
    // A copy of an RGBA picture blended straight into the headless frame, as SDL would blend it;
    // false when it is not one that can be (then SDL draws it).
    bool blendIntoFrame(const Draw& d, const DrawList::Piece& piece);
    // A translucent fill worked into the headless frame where it lies, exactly as SDL's fill
    // would; false when it cannot be (then fillByTiles or SDL draws it).
    bool fillIntoFrame(const Draw& d);
    // A piece of an opaque picture in the frame's order copied straight into the headless frame;
    // false when it is not one that can be (then SDL copies it).
    bool copyIntoFrame(const Draw& d, const DrawList::Piece& piece);
    // Before the engine writes into the headless frame itself: what SDL still holds back lands
    // first (once, until SDL draws again).
    void settleFrame();
    // The pixels of `rect` of a streaming texture for those writes, locked, and left locked for
    // the next piece of the same draw; null when SDL cannot lock it.
    const uint32_t* heldPixels(SDL_Texture* texture, const SDL_Rect& rect, int& pitch);
    // Before SDL draws, and at the end of a pass: the texture held is unlocked.
    void releaseFrame();
    bool fillByTiles(const Draw& d);
    void startPass(Texture* target);
    RefPtr<Texture> prepareTexture(const std::string& path, const struct PictureHeader& header);
    RefPtr<Texture> loadNow(const std::string& path, std::string& error);
    // A prepared picture's software texture, locked, its rows sent to the decoder; false (the
    // job's error set) when SDL cannot make it.
    bool makeSoftwareTexture(SdlTexture& tex);
    // As makeSoftwareTexture; one that cannot be made is said and leaves the pending pictures.
    bool startSoftwarePicture(SdlTexture& tex);
    // Puts the decoded rows in place: now (waiting for them if need be), or only if they are in.
    void finishPicture(SdlTexture& tex, bool wait);
    // As far as `budget` bytes of GPU upload go; true once it is finished.
    bool advancePicture(SdlTexture& tex, bool wait, size_t& budget);
    void finishPictures(bool wait);
    void dropPending(SdlTexture& tex);
    // Holds a draw back, with its item of list_, for the end of the pass.
    void hold(const DrawList::Item& item, const Draw& d);
    // The pixels a copy to `dst` covers, as the backend rounds it.
    PixelRect copyBox(const SDL_FRect& dst) const;
    bool outsideClip(const PixelRect& box) const;
    void addCopy(const Draw& d, const TileCoverage* coverage);
    void useKept(Draw& d, Kept& k);
    // The software renderer's kept copies (see Kept in SdlRenderer.cpp): the one to draw a part
    // with, made if it is time to, or null to draw the texture itself.
    Kept* keptFor(SdlTexture& tex, const SDL_Rect& src, int flip, Color4 color, bool scaled);
    Kept* keepCopy(SdlTexture& tex, const SDL_Rect& src, int flip, Color4 color, bool scaled);
    Kept* keepTwin(SdlTexture& tex, int way);
    // The ways SDL's software renderer sets a texture up for: stretched or not, tinted or not,
    // faded or not; a change of way rebuilds its blit settings.
    static int wayOf(bool scaled, Color4 color);
    Kept* turned(SdlTexture& tex, const SDL_Rect& src, const Affine& q, Size size, Color4 color);
    // A turned copy's own pixels resampled from its part for its turn; its tiles told from its
    // part's picture's instead (when it is blended straight from the part).
    bool resampleTurned(Kept& k);
    void coverTurned(Kept& k);
    // A turned part's convex outline, learnt with its rows, and its box's rows cut to it (with
    // the columns each band of tiles' rows then spans, turnBands_).
    void learnOutline(Kept& k);
    void cutToOutline(Kept& k);
    Kept* adoptKept(SdlTexture& tex, std::unique_ptr<Kept> k);
    void forgetKept(SdlTexture* tex);
    void dropUnusedKept();
    // A kept copy let go waits as a spare; one of a fitting size is taken (null if none).
    void retireKept(std::unique_ptr<Kept> k);
    std::unique_ptr<Kept> takeSpare(bool turned, int width, int height, bool opaque);
    void makeReserve();

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;  // the headless frame; null in a window
    bool windowed_;
    // SDL's software renderer: its textures start as zeroed memory (transparent black already)
    // and a locked one hands out its own pixels.
    bool software_ = false;
    Stats stats_;
    DrawList list_;
    std::vector<Draw> draws_;  // one for each item of list_
    SdlTexture* passTarget_ = nullptr;
    uint64_t frame_ = 0;
    uint64_t versions_ = 0;
    bool drawsEverything_ = false;
    bool blendsItself_ = true;
    bool ownFrame_ = false;  // the pass being sent is the headless frame's
    std::unique_ptr<class PictureDecoder> decoder_;
    PictureDecoder& decoder();
    std::vector<SdlTexture*> pending_;
    static constexpr size_t kUploadPerFrame = 1 << 20;
    // Bytes of software textures made a frame (SDL zeroes them on this thread), past the first.
    static constexpr size_t kMadePerFrame = 2 << 20;
    // Frames after its last picture that a screen counts as settled.
    static constexpr uint64_t kSettledFrames = 60;
    uint64_t picturesAt_ = 0;
    // Translucent fills this large are drawn by copies of a tile of their colour.
    static constexpr float kTiledFill = 64 * 64;
    static constexpr int kFillTileW = 256, kFillTileH = 64;
    SDL_Texture* fillTile_ = nullptr;
    Color3 fillTileColor_;
    std::vector<SdlTexture*> withKept_;
    // The kept bottom of the frame: its first composedCount_ draws, drawn into composite_.
    std::vector<Draw> lastFrame_;
    SDL_Texture* composite_ = nullptr;
    PixelRect compositeSize_;
    Sent compositeSent_;
    size_t composedCount_ = 0;
    std::vector<uint8_t> composed_;  // which draws of the frame it holds
    std::vector<uint8_t> keepable_;
    std::vector<uint64_t> ages_;  // frames each draw has stayed as it is
    std::vector<Draw> partDraws_;
    // The frame in cells, marked where drawn over the kept picture so far.
    static constexpr int kCell = 16;
    std::vector<uint8_t> cells_;
    int cellsAcross_ = 0, cellsDown_ = 0;
    PixelRect marked_;           // the cells within which any is marked
    std::vector<uint8_t> same_;  // which draws are the same as last frame's
    uint64_t composedAt_ = 0;
    // A draw is kept once it has stayed the same for waitFrames_ frames.
    static constexpr uint64_t kFirstWait = 30, kLongestWait = 960, kShortLived = 240;
    uint64_t waitFrames_ = kFirstWait;
    // Frames a kept copy may go undrawn before it is let go.
    static constexpr uint64_t kKeptFrames = 180;
    static constexpr size_t kSpareBytes = 4 << 20;
    std::array<std::unique_ptr<Kept>, 16> spareKept_;
    // What the engine's own writes into the frame hold between pieces (see heldPixels).
    struct Held {
        bool settled = false;
        SDL_Texture* texture = nullptr;
        PixelRect rect;
        const uint32_t* pixels = nullptr;
        int pitch = 0;
    } held_;
    // Parts of wide pictures blended into the headless frame, kept in rows of their own width
    // (only a headless frame of the software renderer has them).
    static constexpr size_t kCompactPixels = 1 << 20;
    static constexpr size_t kMostCompactParts = 512;
    static constexpr size_t kCompactPixelsAFrame = 1 << 16;
    CompactParts compactParts_{0, 0, 0};
    std::vector<Vec2> turnCorners_;                // coverTurned's, kept for the next
    std::vector<std::array<float, 2>> turnSpans_;  // cutToOutline's
    std::vector<std::array<int, 2>> turnBands_;    // cutToOutline's, for coverTurned
    std::vector<std::array<int, 2>> turnCuts_;     // cutToOutline's
    // Textures made with the software renderer for parts first kept later (RGBA, square, of
    // these sides, 640 KB in all), taken when no spare fits and given back when let go: a part
    // first mirrored, tinted or turned in a steady frame makes no texture then (SDL allocates
    // for each it makes).
    static constexpr int kReserveSides[] = {256, 256, 128, 128};
    std::array<std::unique_ptr<Kept>, std::size(kReserveSides)> reserve_;
    DrawList spareList_;
    std::vector<Draw> spareDraws_;
};

}  // namespace qb
