/*
 * Sorts SDL events into keys, mouse and fingers and passes them to the game's dispatcher, with
 * positions in design units. Mouse positions go from window points to pixels and then through the
 * viewport; finger fractions go straight to pixels. Keys can also feed the tilt state, which is
 * read separately through tiltStep(). attach() must come before the first mouse or finger event,
 * since both pointers start null.
 */
#include "engine/platform/sdl/WindowInput.h"

#include <algorithm>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/sdl/SdlKeyCode.h"
#include "engine/platform/sdl/Viewport.h"

namespace qb {

void WindowInput::attach(SDL_Window* window, Viewport* viewport) {
    window_ = window;
    viewport_ = viewport;
}

Size windowPixels(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Mouse positions come in window points, which a high-density display has fewer of than pixels.
Vec2 WindowInput::designOf(float x, float y) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    // With 800 points across 1600 pixels, x = 100 becomes pixel 200. A window size of zero leaves
    // the coordinate unscaled instead of dividing by it.
    return viewport_->toDesign({ww > 0 ? x * pw / ww : x, wh > 0 ? y * ph / wh : y});
}

int WindowInput::fingerId(SDL_FingerID f) {
    if (auto it = fingers_.find(f); it != fingers_.end()) {
        return it->second;
    }
    // With ids 0 and 2 taken, a new finger gets 1; a finger already known keeps its id until it
    // lifts.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [id](const auto& kv) { return kv.second == id; })) {
        ++id;
    }
    fingers_[f] = id;
    return id;
}

void WindowInput::tiltKey(SDL_Keycode k, bool held) {
    switch (k) {
        case SDLK_LEFT:
            tilt_.set(TiltKeys::Key::Left, held);
            break;
        case SDLK_RIGHT:
            tilt_.set(TiltKeys::Key::Right, held);
            break;
        case SDLK_UP:
            tilt_.set(TiltKeys::Key::Up, held);
            break;
        case SDLK_DOWN:
            tilt_.set(TiltKeys::Key::Down, held);
            break;
        case SDLK_s:
            if (held) {
                tilt_.shake();
            }
            break;
        default:
            break;
    }
}

bool WindowInput::handle(const SDL_Event& e, EventDispatcher& input, bool keysTilt) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode k = e.key.keysym.sym;
            // Comes before the repeat check, so the auto-repeat of a held S keeps renewing the
            // shake, while the dispatcher hears only the first press.
            if (keysTilt) {
                tiltKey(k, down);
            }
            if (e.key.repeat) {
                return true;
            }
            if (down) {
                input.keyPressed(keyCodeOf(k));
            } else {
                input.keyReleased(keyCodeOf(k));
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
            // SDL gives this id to mouse events it makes up from touches; skipping them keeps one
            // finger from arriving twice.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
                auto t = mouse_.press(designOf(e.button.x, e.button.y), ctrl);
                if (!t.empty()) {
                    input.touchesBegan(std::move(t));
                }
            }
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && mouse_.pressed()) {
                input.touchesMoved(mouse_.move(designOf(e.motion.x, e.motion.y)));
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                auto t = mouse_.release(designOf(e.button.x, e.button.y));
                if (!t.empty()) {
                    input.touchesEnded(std::move(t));
                }
            }
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as fractions of the window.
            Size px = windowPixels(window_);
            Touch t;
            t.id = fingerId(e.tfinger.fingerId);
            t.location = viewport_->toDesign({e.tfinger.x * px.width, e.tfinger.y * px.height});
            if (e.type == SDL_FINGERDOWN) {
                input.touchesBegan({t});
            } else if (e.type == SDL_FINGERMOTION) {
                input.touchesMoved({t});
            } else {
                // Freed only after t has taken the id, so the release carries the same id as its
                // press. The next finger down may reuse it.
                fingers_.erase(e.tfinger.fingerId);
                input.touchesEnded({t});
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace qb
