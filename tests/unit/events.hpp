// Giving raw input as the system would, and comparing event records: on SDL
// SDL events pushed into its queue as the video driver would, on the memory
// backend (SKORN_TEST_MEMORY) the inputs the desktop makes of them.
#ifndef SKORN_TEST_EVENTS_HPP
#define SKORN_TEST_EVENTS_HPP

#ifdef SKORN_TEST_MEMORY
#include <cstdint>

#include "backend_memory.hpp"
#include "keysyms.hpp"
#else
#include <SDL.h>
#endif

#include <cstring>
#include <ostream>

#include "backend.hpp"
#include "graphics.hpp"

namespace skorn {
// The two operators sit in skorn, beside event, so that argument-dependent lookup finds them when
// GoogleTest compares and prints records. All six fields count, so a field that should be zero but
// kept an old value makes the records unequal.
inline bool operator==(const event& a, const event& b) {
    return a.keycode == b.keycode && a.pos_x == b.pos_x && a.pos_y == b.pos_y && a.button == b.button &&
           a.time == b.time && a.type == b.type;
}
inline std::ostream& operator<<(std::ostream& os, const event& e) {
    return os << "{keycode " << e.keycode << ", pos " << e.pos_x << "," << e.pos_y << ", button " << e.button
              << ", time " << e.time << ", type " << e.type << "}";
}
}  // namespace skorn

namespace skorn_test {

#ifndef SKORN_TEST_MEMORY

// A raw input as a test gives it: an SDL event, pushed into SDL's queue.
using raw = SDL_Event;

// Any number as the key, even one SDLKey cannot hold, as a program may push.
inline raw key_event(Uint8 type, int sym, Uint16 unicode, Uint8 scancode = 0) {
    SDL_Event e{};
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    static_assert(sizeof e.key.keysym.sym == sizeof sym, "SDLKey is an int's size");
    std::memcpy(&e.key.keysym.sym, &sym, sizeof sym);
    e.key.keysym.unicode = unicode;
    e.key.keysym.scancode = scancode;
    return e;
}
inline raw motion_event(Uint16 x, Uint16 y) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
inline raw button_event(Uint8 type, Uint8 button, Uint16 x, Uint16 y) {
    SDL_Event e{};
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
inline raw user_event(int code, Uint8 type = SDL_USEREVENT) {
    SDL_Event e{};
    e.user.type = type;
    e.user.code = code;
    return e;
}
inline raw plain_event(Uint8 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}
// The window gaining or losing what `state` names (SDL_APPINPUTFOCUS, ...).
inline raw focus_event(Uint8 state, Uint8 gain) {
    SDL_Event e{};
    e.active.type = SDL_ACTIVEEVENT;
    e.active.gain = gain;
    e.active.state = state;
    return e;
}
inline void push(raw e) { SDL_PushEvent(&e); }

#else

// No SDL: the same builders give the raw inputs the desktop would make of
// those SDL events (sdl_events.cpp), which the memory backend takes as they
// are. The tables keep SDL 1.2's names for its numbers (keysyms.hpp).
using raw = skorn::backend::input;
using Uint8 = std::uint8_t;
using Uint16 = std::uint16_t;
using Uint32 = std::uint32_t;
using SDLKey = int;

enum : Uint8 {
    SDL_ACTIVEEVENT = 1, SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
    SDL_JOYAXISMOTION, SDL_QUIT = 12, SDL_VIDEORESIZE = 16, SDL_VIDEOEXPOSE, SDL_USEREVENT = 24
};
enum : Uint8 { SDL_APPMOUSEFOCUS = 1, SDL_APPINPUTFOCUS = 2, SDL_APPACTIVE = 4 };
enum : Uint8 { SDL_BUTTON_LEFT = 1, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT };
namespace ks = skorn::keysym;
enum : int {
    SDLK_UNKNOWN = 0, SDLK_BACKSPACE = ks::backspace, SDLK_TAB = ks::tab, SDLK_RETURN = ks::enter,
    SDLK_PAUSE = ks::pause, SDLK_ESCAPE = ks::escape, SDLK_SPACE = ks::space, SDLK_DELETE = ks::del,
    SDLK_1 = '1', SDLK_a = 'a', SDLK_d = 'd', SDLK_e = 'e', SDLK_s = 's', SDLK_w = 'w',
    SDLK_WORLD_0 = ks::world_0, SDLK_WORLD_1, SDLK_WORLD_2, SDLK_WORLD_3,
    SDLK_UP = ks::up, SDLK_LEFT = ks::left, SDLK_F1 = ks::f1, SDLK_F15 = ks::f15,
    SDLK_RSHIFT = ks::rshift, SDLK_LSHIFT = ks::lshift, SDLK_MENU = ks::menu
};

inline raw key_event(Uint8 type, int sym, Uint16 unicode, Uint8 scancode = 0) {
    raw in;
    in.kind = raw::key;
    in.sym = sym;
    in.unicode = unicode;
    in.scancode = sym == 0 ? scancode : 0;  // as SDL's symbol tells every other key apart
    in.pressed = type != SDL_KEYUP;
    return in;
}
inline raw motion_event(Uint16 x, Uint16 y) {
    raw in;
    in.kind = raw::motion;
    in.x = x;
    in.y = y;
    return in;
}
inline raw button_event(Uint8 type, Uint8 button, Uint16 x, Uint16 y) {
    raw in;
    in.kind = raw::mouse_button;
    in.button = button;
    in.pressed = type == SDL_MOUSEBUTTONDOWN;
    in.x = x;
    in.y = y;
    return in;
}
// Anyone's user event is a tick (not the library's timer's).
inline raw user_event(int code, Uint8 type = SDL_USEREVENT) {
    raw in;
    if (type != SDL_USEREVENT) return in;
    in.kind = raw::tick;
    in.time = code;
    return in;
}
inline raw plain_event(Uint8) { return raw{}; }
inline raw focus_event(Uint8 state, Uint8 gain) {
    raw in;
    if (!gain && (state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE))) in.kind = raw::focus_lost;
    return in;
}
inline void push(const raw& in) { skorn::backend::memory::push(in); }

#endif

// Lets go of every event already waiting, in SDL's queue and the library's.
inline void drain() { skorn::backend::discard_waiting(); }

}  // namespace skorn_test

#endif
