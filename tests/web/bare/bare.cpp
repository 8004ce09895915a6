// The yardstick page: SDL opens the canvas, clears it once and tells the page, as the game's
// host does at its first frame.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

SDL_Renderer* renderer = nullptr;
bool drawn = false;

void frame() {
    if (drawn) {
        return;
    }
    SDL_SetRenderDrawColor(renderer, 255, 176, 124, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    drawn = true;
    EM_ASM({
        window.qbFirstFrameAt = performance.now();
        window.dispatchEvent(new CustomEvent("firstframe"));
    });
}

}  // namespace

int main() {
    emscripten_set_main_loop(frame, 0, 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, static_cast<int>(w), static_cast<int>(h),
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    return renderer ? 0 : 1;
}
