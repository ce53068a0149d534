// The window as the system under the library holds it, for the tests that
// look past the canvas: which surface it is and what its own pixels are now
// (on SDL its video surface, on the memory backend the backend's window).
#ifndef SKORN_TEST_WINDOW_VIEW_HPP
#define SKORN_TEST_WINDOW_VIEW_HPP

#ifdef SKORN_TEST_MEMORY
#include "backend_memory.hpp"
#else
#include <SDL.h>
#endif

#include "picture.hpp"
#include "support.hpp"

namespace skorn_test {

#ifdef SKORN_TEST_MEMORY
inline const void* the_window() { return skorn::backend::memory::window_surface(); }
inline picture window_shows() {
    const skorn::backend::memory::frame f = skorn::backend::memory::window_pixels();
    picture p(f.w, f.h);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) p.at(x, y) = f.at(x, y);
    return p;
}
inline void hide_cursor() {}
#else
inline const void* the_window() { return SDL_GetVideoSurface(); }
inline picture window_shows() { return read(SDL_GetVideoSurface()); }
// The dummy video driver paints SDL's cursor into a window it shows anew.
inline void hide_cursor() { SDL_ShowCursor(SDL_DISABLE); }
#endif

}  // namespace skorn_test

#endif
