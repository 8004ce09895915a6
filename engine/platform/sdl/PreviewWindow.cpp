/*
 * Puts finished pictures on the screen through one streaming texture and turns SDL's event queue
 * into a short list of simple events. After open, a caller's loop is expected to call show, poll
 * and pace in turn; Impl holds the SDL objects they share. A failed open leaves what it did make
 * to the destructor, and show does nothing without a renderer.
 */
#include "engine/platform/sdl/PreviewWindow.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlKeyCode.h"

namespace qb {

struct PreviewWindow::Impl {
    bool started = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    // The performance counter value at which the next frame is due; 0 until pace is first called.
    Uint64 next = 0;
};

PreviewWindow::PreviewWindow() : impl_(std::make_unique<Impl>()) {}

PreviewWindow::~PreviewWindow() {
    // The order is the reverse of making: destroying the renderer frees its textures as well, so
    // the texture has to go first.
    if (impl_->texture) {
        SDL_DestroyTexture(impl_->texture);
    }
    if (impl_->renderer) {
        SDL_DestroyRenderer(impl_->renderer);
    }
    if (impl_->window) {
        SDL_DestroyWindow(impl_->window);
    }
    if (impl_->started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool PreviewWindow::open(const std::string& title, Size pixels) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::write(LogLevel::Error, "host", std::string("cannot start video: ") + SDL_GetError());
        return false;
    }
    // Set at once, so that the destructor balances the init even when the window or renderer fails
    // below.
    impl_->started = true;
    impl_->window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(pixels.width), static_cast<int>(pixels.height), 0);
    if (impl_->window) {
        impl_->renderer = SDL_CreateRenderer(impl_->window, -1, 0);
    }
    // One check covers both failures, since the renderer stays null when there is no window.
    if (!impl_->renderer) {
        log::write(LogLevel::Error, "host", std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    return true;
}

void PreviewWindow::show(const Image& image) {
    auto& m = *impl_;
    if (!m.renderer || image.empty()) {
        return;
    }
    // The texture is kept while the picture size stays the same. If making it fails it stays null,
    // so the next call tries again.
    if (!m.texture || m.texW != image.width() || m.texH != image.height()) {
        if (m.texture) {
            SDL_DestroyTexture(m.texture);
        }
        m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_RGBA32,
                                      SDL_TEXTUREACCESS_STREAMING, image.width(), image.height());
        m.texW = image.width();
        m.texH = image.height();
    }
    if (!m.texture) {
        return;
    }
    // Rows are taken as tightly packed, four bytes a pixel: a picture 960 wide has a pitch of
    // 3840.
    SDL_UpdateTexture(m.texture, nullptr, image.data(), image.width() * 4);
    SDL_RenderClear(m.renderer);
    SDL_RenderCopy(m.renderer, m.texture, nullptr, nullptr);
    SDL_RenderPresent(m.renderer);
}

std::vector<PreviewWindow::Event> PreviewWindow::poll() {
    std::vector<Event> out;
    // Starting at 1 keeps the division below defined when there is no window.
    int w = 1, h = 1;
    if (impl_->window) {
        SDL_GetWindowSize(impl_->window, &w, &h);
    }
    // In a window 960 by 540, a click at (480, 135) becomes (0.5, 0.25).
    auto at = [&](int x, int y) {
        return Vec2{static_cast<float>(x) / static_cast<float>(w),
                    static_cast<float>(y) / static_cast<float>(h)};
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Event ev;
        switch (e.type) {
            case SDL_QUIT:
                ev.kind = Event::Kind::Quit;
                out.push_back(ev);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    ev.kind =
                        e.type == SDL_MOUSEBUTTONDOWN ? Event::Kind::Press : Event::Kind::Release;
                    ev.at = at(e.button.x, e.button.y);
                    out.push_back(ev);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.state & SDL_BUTTON_LMASK) {
                    ev.kind = Event::Kind::Move;
                    ev.at = at(e.motion.x, e.motion.y);
                    out.push_back(ev);
                }
                break;
            // Reported on release, because a held key repeats its key-down events but is released
            // once.
            case SDL_KEYUP:
                if (keyCodeOf(e.key.keysym.sym) == KeyCode::Back) {
                    ev.kind = Event::Kind::Key;
                    ev.key = KeyCode::Back;
                    out.push_back(ev);
                }
                break;
            default:
                break;
        }
    }
    return out;
}

void PreviewWindow::pace(double seconds) {
    auto& m = *impl_;
    const Uint64 perSecond = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    if (m.next == 0 || now > m.next + perSecond / 4) {
        m.next = now;  // first call, or far behind: start again from here
    }
    // The due time advances by whole steps, not from the moment of waking, so the error of one
    // sleep does not add to the next. At a million counts a second, 1/60 s is 16666 counts; with
    // 11666 of them left, the delay is 11 ms.
    m.next += static_cast<Uint64>(seconds * static_cast<double>(perSecond));
    if (now < m.next) {
        SDL_Delay(static_cast<Uint32>((m.next - now) * 1000 / perSecond));
    }
}

}  // namespace qb
