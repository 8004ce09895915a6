/*
 * Stands between the engine and SDL: each __wrap_ function notes what it needs in one shared State
 * and passes the call on to its __real_ counterpart. Texture wrappers keep an entry per live
 * texture from creation to destruction, whether or not a recording runs, while state and drawing
 * calls are appended to the list only between start() and stop(). Pixels are copied only while
 * keepPixels is on, so it must be switched on before the engine fills the textures a replay needs.
 * Apart from the effect counters the State has no locking, so the renderer calls and the accessors
 * belong on one thread.
 */
#include "bench/SdlCallRecorder.h"

#include <SDL_mixer.h>

#include <atomic>
#include <cstring>
#include <utility>

#include "engine/render/FrameBlend.h"
#include "engine/render/FrameCopy.h"

namespace qb::bench {

namespace {

// Everything the wrappers share, held once for the whole process by state().
struct State {
    bool recording = false;
    bool keepPixels = false;
    bool drawTwice = false;
    // In the order the engine made them; the replay depends on that order, since colours, clips
    // and targets apply to the calls after them.
    std::vector<SdlCallRecorder::Call> calls;
    // Keyed by the engine's own pointer, valid until that texture is destroyed.
    std::unordered_map<SDL_Texture*, SdlCallRecorder::TextureCopy> textures;
    // Entries of textures let go, reused for the next ones made, so that the harness allocates
    // nothing where the engine makes a texture without allocating.
    using Entry = std::unordered_map<SDL_Texture*, SdlCallRecorder::TextureCopy>::node_type;
    std::vector<Entry> spareEntries;
    State() {
        // Room for 4096 textures without a rehash, so inserting a reused entry allocates nothing
        // up to that number.
        textures.reserve(4096);
        // This capacity is also the limit on spares: the destroy wrapper adds none once it is
        // reached.
        spareEntries.reserve(256);
    }
    // A plain int, unlike the effect counters, so music has to be loaded from one thread.
    int musicLoads = 0;
    // Effects are decoded on the mixer backend's worker as well as on the main thread.
    std::atomic<int> effectLoads = 0;
    std::vector<std::string> musicFiles;
    std::atomic<size_t> effectBytes = 0;
};

State& state() {
    // Built on first use, so a wrapper reached during static initialisation still finds it
    // constructed.
    static State s;
    return s;
}

using Call = SdlCallRecorder::Call;

// Takes the call by value, so callers can move in the vertex and index arrays instead of copying
// them. Outside a recording the call is dropped.
void keep(Call c) {
    if (state().recording) {
        state().calls.push_back(std::move(c));
    }
}

// How many times a drawing call goes through.
int times() {
    return state().drawTwice ? 2 : 1;
}

// Leaves both boxes marked absent; setRect() and setDst() fill them in for the calls that have
// them.
Call call(Call::Op op, SDL_Texture* texture = nullptr) {
    Call c{};
    c.op = op;
    c.texture = texture;
    return c;
}

// Copies the box, as the caller's may be gone by the time of the replay. The flag keeps a null
// box, which SDL reads as the whole area, apart from an empty one.
void setRect(Call& c, const SDL_Rect* r) {
    c.hasRect = r != nullptr;
    if (r) {
        c.rect = *r;
    }
}

void setDst(Call& c, const SDL_FRect* r) {
    c.hasDst = r != nullptr;
    if (r) {
        c.dst = *r;
    }
}

// Pixels the engine wrote into the headless frame itself, `src` of a picture onto `dst`: kept as
// a call with that box, as many times as it went through.
void keepFrameWrite(Call::Op op, const qb::PixelRect& src, const qb::PixelRect& dst) {
    if (!state().recording) {
        return;
    }
    Call c = call(op);
    SDL_FRect box{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                  static_cast<float>(dst.h)};
    setDst(c, &box);
    SDL_Rect from{src.x, src.y, src.w, src.h};
    setRect(c, &from);
    // Copies all but the last and moves that one. Drawn once, the loop does not run and one call
    // is kept; drawn twice, it runs once and two are kept.
    for (int i = 1; i < times(); ++i) {
        keep(c);
    }
    keep(std::move(c));
}

// The whole texture's pixels as handed to SDL (an update, or what was written while locked).
void keepPixelsOf(SDL_Texture* t, const void* pixels, int pitch) {
    auto it = state().textures.find(t);
    // Also returns for textures made outside the create wrapper, whose size and format are unknown
    // here.
    if (!state().keepPixels || it == state().textures.end() || !pixels) {
        return;
    }
    auto& copy = it->second;
    // Rows are stored without padding. A texture 100 pixels wide at 4 bytes a pixel has rows of
    // 400 bytes; given a pitch of 512, row 2 is read from byte 1024 and written at byte 800.
    int row = copy.width * SDL_BYTESPERPIXEL(copy.format);
    copy.pitch = row;
    copy.pixels.resize(static_cast<size_t>(row) * copy.height);
    // RawFrameReplay::prepare() compares this count to tell whether its own copy is out of date.
    ++copy.kept;
    for (int y = 0; y < copy.height; ++y) {
        std::memcpy(copy.pixels.data() + static_cast<size_t>(y) * row,
                    static_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch, row);
    }
}

}  // namespace

void SdlCallRecorder::start() {
    // Drops the calls of an earlier recording, and brings a list that stop() moved from back to a
    // known empty state.
    state().calls.clear();
    state().recording = true;
}

std::vector<SdlCallRecorder::Call> SdlCallRecorder::stop() {
    state().recording = false;
    // state() returns a reference, so without the move the whole list would be copied.
    return std::move(state().calls);
}

// Affects later writes only; pixels already kept stay when it is switched off.
void SdlCallRecorder::keepPixels(bool on) {
    state().keepPixels = on;
}

// Applies from the next wrapped call on, to the drawing and to its record alike, so the two agree
// only if it isn't switched in the middle of a drawing call.
void SdlCallRecorder::drawTwice(bool on) {
    state().drawTwice = on;
}

bool SdlCallRecorder::recording() {
    return state().recording;
}

const std::unordered_map<SDL_Texture*, SdlCallRecorder::TextureCopy>& SdlCallRecorder::textures() {
    // The live map, not a snapshot: an entry disappears as soon as the engine destroys its
    // texture.
    return state().textures;
}

int SdlCallRecorder::musicLoads() {
    return state().musicLoads;
}

int SdlCallRecorder::effectLoads() {
    return state().effectLoads;
}

const std::vector<std::string>& SdlCallRecorder::musicFiles() {
    return state().musicFiles;
}

size_t SdlCallRecorder::effectBytes() {
    // A running total of what was loaded; nothing is subtracted when an effect is freed.
    return state().effectBytes;
}

}  // namespace qb::bench

using qb::bench::Call;
using qb::bench::keepPixelsOf;
using qb::bench::state;

namespace {

// The engine's own writes into the frame, done as often as SDL's drawing calls are, and recorded
// by their box as a copy is.
template <typename Write>
bool recordFrameWrite(qb::PixelRect src, qb::PixelRect dst, Write&& write) {
    bool done = false;
    for (int i = 0; i < qb::bench::times(); ++i) {
        // Each pass gets the same arguments, and the last result is the one returned.
        done = write();
    }
    // A write that reports false leaves no record. keepFrameWrite() doubles the record itself, so
    // it is called once, after the loop.
    if (done) {
        qb::bench::keepFrameWrite(Call::Op::Blend, src, dst);
    }
    return done;
}

}  // namespace

// The linker sends the engine's calls here (-Wl,--wrap=NAME); __real_NAME is SDL's own.
extern "C" {

// The linker supplies these names for the functions given to --wrap, so a new wrapper also needs
// its name on that list, or the engine's calls go past it.
SDL_Texture* __real_SDL_CreateTexture(SDL_Renderer*, Uint32, int, int, int);
int __real_SDL_UpdateTexture(SDL_Texture*, const SDL_Rect*, const void*, int);
int __real_SDL_LockTexture(SDL_Texture*, const SDL_Rect*, void**, int*);
void __real_SDL_UnlockTexture(SDL_Texture*);
void __real_SDL_DestroyTexture(SDL_Texture*);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_SetTextureScaleMode(SDL_Texture*, SDL_ScaleMode);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
int __real_SDL_RenderSetClipRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_SetTextureColorMod(SDL_Texture*, Uint8, Uint8, Uint8);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderCopyExF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double,
                             const SDL_FPoint*, SDL_RendererFlip);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
int __real_SDL_RenderFillRectF(SDL_Renderer*, const SDL_FRect*);
int __real_SDL_RenderFlush(SDL_Renderer*);
bool __real_qbBlendIntoFrame(const uint32_t*, int, qb::PixelRect, uint32_t*, int, qb::PixelRect);
bool __real_qbFillIntoFrame(uint32_t*, int, qb::PixelRect, uint8_t, uint8_t, uint8_t, uint8_t);
void __real_qbCopyIntoFrame(const uint32_t*, int, qb::PixelRect, uint32_t*, int, qb::PixelRect);
bool __real_qbBlendTurnedIntoFrame(const qb::TurnedPart*, const qb::TurnedRun*, qb::PixelRect,
                                   uint32_t*, int, qb::PixelRect);
Mix_Music* __real_Mix_LoadMUS(const char*);
Mix_Chunk* __real_Mix_LoadWAV_RW(SDL_RWops*, int);

SDL_Texture* __wrap_SDL_CreateTexture(SDL_Renderer* r, Uint32 format, int access, int w, int h) {
    SDL_Texture* t = __real_SDL_CreateTexture(r, format, access, w, h);
    if (t) {
        auto& spares = state().spareEntries;
        // Spares are used only for an address without an entry; otherwise the insert would fail
        // and the spare would be lost.
        if (!spares.empty() && !state().textures.count(t)) {
            auto entry = std::move(spares.back());
            spares.pop_back();
            // A key can be changed while its entry is outside the map, which lets the old
            // allocation serve a new texture.
            entry.key() = t;
            state().textures.insert(std::move(entry));
        }
        // Finds the entry just inserted, or allocates one when there was no spare. This has to
        // come after the insert, or it would allocate each time.
        auto& copy = state().textures[t];
        // Resets the modes, mods, pixels and count, so nothing of an earlier texture at this
        // address remains.
        copy = {};
        copy.format = format;
        copy.access = access;
        copy.width = w;
        copy.height = h;
    }
    return t;
}

int __wrap_SDL_UpdateTexture(SDL_Texture* t, const SDL_Rect* rect, const void* pixels, int pitch) {
    // Only a whole update is copied; one with a box leaves the kept pixels and their count as they
    // were.
    if (!rect) {
        keepPixelsOf(t, pixels, pitch);
    }
    return __real_SDL_UpdateTexture(t, rect, pixels, pitch);
}

int __wrap_SDL_LockTexture(SDL_Texture* t, const SDL_Rect* rect, void** pixels, int* pitch) {
    int result = __real_SDL_LockTexture(t, rect, pixels, pitch);
    auto it = state().textures.find(t);
    // At this point the engine has yet to write, so just the address and pitch are noted; the
    // pixels are taken at the unlock.
    if (result == 0 && !rect && it != state().textures.end()) {
        it->second.locked = *pixels;
        it->second.lockedPitch = *pitch;
    }
    return result;
}

void __wrap_SDL_UnlockTexture(SDL_Texture* t) {
    auto it = state().textures.find(t);
    if (it != state().textures.end() && it->second.locked) {
        // Copied before the real unlock, after which the memory is no longer the engine's to read.
        // Clearing the pointer keeps a later lock of part of the texture from being taken for a
        // whole one.
        keepPixelsOf(t, std::exchange(it->second.locked, nullptr), it->second.lockedPitch);
    }
    __real_SDL_UnlockTexture(t);
}

void __wrap_SDL_DestroyTexture(SDL_Texture* t) {
    // Taken out before SDL frees the texture, since SDL may hand out the same address again. The
    // result is empty, and so false, for a texture that was not tracked.
    if (auto entry = state().textures.extract(t)) {
        auto& spares = state().spareEntries;
        // Below capacity the push cannot reallocate. Beyond it the entry is simply freed at the
        // end of this block.
        if (spares.size() < spares.capacity()) {
            entry.mapped() = {};  // its pixels go now
            spares.push_back(std::move(entry));
        }
    }
    __real_SDL_DestroyTexture(t);
}

int __wrap_SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode mode) {
    // Noted on the texture but not recorded as a call: prepare() gives the mode to the replay's
    // copy.
    if (auto it = state().textures.find(t); it != state().textures.end()) {
        it->second.blend = mode;
    }
    return __real_SDL_SetTextureBlendMode(t, mode);
}

int __wrap_SDL_SetTextureScaleMode(SDL_Texture* t, SDL_ScaleMode mode) {
    if (auto it = state().textures.find(t); it != state().textures.end()) {
        it->second.scale = mode;
    }
    return __real_SDL_SetTextureScaleMode(t, mode);
}

int __wrap_SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
    // Made once even under drawTwice, like the other calls that set state. A null texture stands
    // for the default target.
    qb::bench::keep(qb::bench::call(Call::Op::SetTarget, t));
    return __real_SDL_SetRenderTarget(r, t);
}

int __wrap_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* rect) {
    // Checked here as well as in keep(), so no call is built when nothing is recording.
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::ClipRect);
        qb::bench::setRect(c, rect);
        qb::bench::keep(std::move(c));
    }
    return __real_SDL_RenderSetClipRect(r, rect);
}

int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 red, Uint8 g, Uint8 b, Uint8 a) {
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::DrawColor);
        c.rgba[0] = red;
        c.rgba[1] = g;
        c.rgba[2] = b;
        c.rgba[3] = a;
        qb::bench::keep(std::move(c));
    }
    return __real_SDL_SetRenderDrawColor(r, red, g, b, a);
}

int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    int result = 0;
    // Each pass both records and clears, so the record matches without a separate loop.
    for (int i = 0; i < qb::bench::times(); ++i) {
        qb::bench::keep(qb::bench::call(Call::Op::Clear));
        result = __real_SDL_RenderClear(r);
    }
    return result;
}

int __wrap_SDL_SetTextureColorMod(SDL_Texture* t, Uint8 red, Uint8 g, Uint8 b) {
    // Followed outside recordings too, because the engine may have set the mods long before the
    // recorded frame. The alpha in mods[3] is left to the alpha wrapper.
    if (auto it = state().textures.find(t); it != state().textures.end()) {
        it->second.mods[0] = red;
        it->second.mods[1] = g;
        it->second.mods[2] = b;
    }
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::ColorMod, t);
        c.rgba[0] = red;
        c.rgba[1] = g;
        c.rgba[2] = b;
        qb::bench::keep(std::move(c));
    }
    return __real_SDL_SetTextureColorMod(t, red, g, b);
}

int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 a) {
    if (auto it = state().textures.find(t); it != state().textures.end()) {
        it->second.mods[3] = a;
    }
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::AlphaMod, t);
        // Alpha sits in the fourth place, where the replay reads it; the colour places stay 0 and
        // are not used for this call.
        c.rgba[3] = a;
        qb::bench::keep(std::move(c));
    }
    return __real_SDL_SetTextureAlphaMod(t, a);
}

int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src,
                           const SDL_FRect* dst) {
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::Copy, t);
        qb::bench::setRect(c, src);
        qb::bench::setDst(c, dst);
        for (int i = 1; i < qb::bench::times(); ++i) {
            qb::bench::keep(c);
        }
        qb::bench::keep(std::move(c));
    }
    int result = 0;
    // Drawn as often as it was recorded above; the result of the last pass is returned.
    for (int i = 0; i < qb::bench::times(); ++i) {
        result = __real_SDL_RenderCopyF(r, t, src, dst);
    }
    return result;
}

int __wrap_SDL_RenderCopyExF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src,
                             const SDL_FRect* dst, double angle, const SDL_FPoint* centre,
                             SDL_RendererFlip flip) {
    // The engine always turns about the box's centre (no centre given).
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::CopyEx, t);
        qb::bench::setRect(c, src);
        qb::bench::setDst(c, dst);
        // The centre has no field in Call, so a turn about another point would be replayed about
        // the middle of the box.
        c.angle = angle;
        c.flip = flip;
        for (int i = 1; i < qb::bench::times(); ++i) {
            qb::bench::keep(c);
        }
        qb::bench::keep(std::move(c));
    }
    int result = 0;
    for (int i = 0; i < qb::bench::times(); ++i) {
        result = __real_SDL_RenderCopyExF(r, t, src, dst, angle, centre, flip);
    }
    return result;
}

int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int n,
                              const int* idx, int ni) {
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::Geometry, t);
        // Copied in full, since the engine may reuse its arrays for the next batch. Without
        // indices the list stays empty, which the replay turns back into a null pointer.
        c.vertices.assign(v, v + n);
        if (idx) {
            c.indices.assign(idx, idx + ni);
        }
        for (int i = 1; i < qb::bench::times(); ++i) {
            qb::bench::keep(c);
        }
        qb::bench::keep(std::move(c));
    }
    int result = 0;
    for (int i = 0; i < qb::bench::times(); ++i) {
        result = __real_SDL_RenderGeometry(r, t, v, n, idx, ni);
    }
    return result;
}

int __wrap_SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* rect) {
    if (state().recording) {
        Call c = qb::bench::call(Call::Op::FillRect);
        // A null rect, which fills the whole target, is kept as an absent dst.
        qb::bench::setDst(c, rect);
        for (int i = 1; i < qb::bench::times(); ++i) {
            qb::bench::keep(c);
        }
        qb::bench::keep(std::move(c));
    }
    int result = 0;
    for (int i = 0; i < qb::bench::times(); ++i) {
        result = __real_SDL_RenderFillRectF(r, rect);
    }
    return result;
}

int __wrap_SDL_RenderFlush(SDL_Renderer* r) {
    // Not doubled by drawTwice: a flush sends what is queued and draws nothing of its own.
    qb::bench::keep(qb::bench::call(Call::Op::Flush));
    return __real_SDL_RenderFlush(r);
}

// The engine's own blending and copying write the frame's pixels as SDL's copy does: each
// recorded as one, by its box.
bool __wrap_qbBlendIntoFrame(const uint32_t* picture, int picturePitch, qb::PixelRect src,
                             uint32_t* frame, int framePitch, qb::PixelRect dst) {
    // Capturing by reference is fine here, as the function runs before recordFrameWrite() returns.
    return recordFrameWrite(src, dst, [&] {
        return __real_qbBlendIntoFrame(picture, picturePitch, src, frame, framePitch, dst);
    });
}

// A turned picture sampled as it is blended writes its box the same way.
bool __wrap_qbBlendTurnedIntoFrame(const qb::TurnedPart* part, const qb::TurnedRun* rows,
                                   qb::PixelRect src, uint32_t* frame, int framePitch,
                                   qb::PixelRect dst) {
    return recordFrameWrite(src, dst, [&] {
        return __real_qbBlendTurnedIntoFrame(part, rows, src, frame, framePitch, dst);
    });
}

// And its fills as SDL's fill does.
bool __wrap_qbFillIntoFrame(uint32_t* frame, int framePitch, qb::PixelRect box, uint8_t r,
                            uint8_t g, uint8_t b, uint8_t a) {
    // A fill has no picture, so its source is an empty box. It is recorded as Op::Blend like the
    // blends, and its colour is not kept.
    return recordFrameWrite(
        {}, box, [&] { return __real_qbFillIntoFrame(frame, framePitch, box, r, g, b, a); });
}

void __wrap_qbCopyIntoFrame(const uint32_t* picture, int picturePitch, qb::PixelRect src,
                            uint32_t* frame, int framePitch, qb::PixelRect dst) {
    for (int i = 0; i < qb::bench::times(); ++i) {
        __real_qbCopyIntoFrame(picture, picturePitch, src, frame, framePitch, dst);
    }
    // The copy returns no result to test, so it is recorded each time, and by its own Op.
    // keepFrameWrite() does the doubling, which is why this stands outside the loop.
    qb::bench::keepFrameWrite(Call::Op::FrameCopy, src, dst);
}

Mix_Music* __wrap_Mix_LoadMUS(const char* file) {
    // Counted before the load, so a failed one counts too.
    ++state().musicLoads;
    // A std::string can't be built from a null pointer, so a null name is kept as an empty one.
    state().musicFiles.push_back(file ? file : "");
    return __real_Mix_LoadMUS(file);
}

Mix_Chunk* __wrap_Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
    // Counts attempts, failed ones included, while the bytes below are added only for effects that
    // were decoded.
    ++state().effectLoads;
    Mix_Chunk* chunk = __real_Mix_LoadWAV_RW(src, freesrc);
    if (chunk) {
        // alen is the length of the decoded samples in bytes, not the size of the file. The
        // addition is atomic, so loads on two threads don't lose each other's bytes.
        state().effectBytes += chunk->alen;
    }
    return chunk;
}

}  // extern "C"
