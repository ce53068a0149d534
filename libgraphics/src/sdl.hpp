// sdl.hpp - what the SDL backend's two files share: the surface handle, which
// is the SDL_Surface itself, and the start of the event side. Internal to
// sdl_video.cpp and sdl_events.cpp.
#ifndef SKORN_SDL_HPP
#define SKORN_SDL_HPP

#include <SDL.h>

#include "backend.hpp"

namespace skorn {
namespace backend {
namespace sdl {

inline SDL_Surface* of(surface* s) { return reinterpret_cast<SDL_Surface*>(s); }
inline surface* handle(SDL_Surface* s) { return reinterpret_cast<surface*>(s); }

// Once SDL has started: every event its drivers report goes to the library's
// queue from here on (sdl_events.cpp).
void filter_events();

}  // namespace sdl
}  // namespace backend
}  // namespace skorn

#endif
