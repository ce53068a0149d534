// Pushing SDL events as the video driver would, and comparing event records.
#ifndef SKORN_TEST_EVENTS_HPP
#define SKORN_TEST_EVENTS_HPP

#include <SDL.h>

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

// The state follows the type: SDL_KEYDOWN gives SDL_PRESSED, and any other type gives
// SDL_RELEASED. The braces zero the event first, so scancode and modifiers stay 0.
inline SDL_Event key_event(Uint8 type, SDLKey sym, Uint16 unicode) {
    SDL_Event e{};
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    return e;
}
inline SDL_Event motion_event(Uint16 x, Uint16 y) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
inline SDL_Event button_event(Uint8 type, Uint8 button, Uint16 x, Uint16 y) {
    SDL_Event e{};
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// The code is what the tests expect back as the record's time. Another type can be passed to make
// a user event that is not a tick.
inline SDL_Event user_event(int code, Uint8 type = SDL_USEREVENT) {
    SDL_Event e{};
    e.user.type = type;
    e.user.code = code;
    return e;
}
inline SDL_Event plain_event(Uint8 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}
// SDL copies the event into its queue, so the address of this by-value parameter need not outlive
// the call.
inline void push(SDL_Event e) { SDL_PushEvent(&e); }

// Lets go of every event already waiting, in SDL's queue and the library's.
inline void drain() { skorn::backend::discard_waiting(); }

}  // namespace skorn_test

#endif
