// Fakes the keyboard and the pointer: keeps their state and posts their
// events to SDL's queue as a window system would.

#include "devices.hpp"

#include "player.hpp"
#include "sdl_next.hpp"
#include "session.hpp"

#include <algorithm>
#include <cstring>

namespace replay {

devices_state& devices() {
    static devices_state* s = new devices_state;  // never freed: in use until the process ends
    return *s;
}

// Hands a device event to SDL the way its own drivers do: respecting
// SDL_EventState and the program's event filter, and lost when SDL's queue
// is full.
void post(SDL_Event ev) {
    if (REAL(SDL_EventState)(ev.type, SDL_QUERY) == SDL_IGNORE) return;
    ++player().reached;
    SDL_EventFilter filter = REAL(SDL_GetEventFilter)();
    if (filter && !filter(&ev)) return;
    if (REAL(SDL_PushEvent)(&ev) != 0) logf("event lost: SDL's queue is full (type %d)", ev.type);
}

bool take(SDL_Event* ev) { return REAL(SDL_PollEvent)(ev) == 1; }

namespace {

int modifier_of(Uint16 sym) {
    switch (sym) {
        case SDLK_LSHIFT: return KMOD_LSHIFT;
        case SDLK_RSHIFT: return KMOD_RSHIFT;
        case SDLK_LCTRL: return KMOD_LCTRL;
        case SDLK_RCTRL: return KMOD_RCTRL;
        case SDLK_LALT: return KMOD_LALT;
        case SDLK_RALT: return KMOD_RALT;
        case SDLK_LMETA: return KMOD_LMETA;
        case SDLK_RMETA: return KMOD_RMETA;
        case SDLK_MODE: return KMOD_MODE;
        default: return 0;
    }
}

// SDL 1.2 keeps reported pointer positions inside the window, so a script's
// position beyond it arrives at the nearest edge, as a real pointer would.
void keep_inside_window(int& x, int& y) {
    if (SDL_Surface* screen = REAL(SDL_GetVideoSurface)()) {
        x = std::max(0, std::min(x, screen->w - 1));
        y = std::max(0, std::min(y, screen->h - 1));
    }
}

}  // namespace

void key_event(const script_step& step, bool down) {
    devices_state& s = devices();
    // Like SDL, the modifier state is updated before the event is built.
    if (step.sym == SDLK_NUMLOCK || step.sym == SDLK_CAPSLOCK) {
        if (down) s.mods ^= step.sym == SDLK_NUMLOCK ? KMOD_NUM : KMOD_CAPS;
    } else if (int m = modifier_of(step.sym)) {
        s.mods = down ? (s.mods | m) : (s.mods & ~m);
    }
    if (step.sym != SDLK_UNKNOWN && step.sym < SDLK_LAST) s.keys[step.sym] = down ? 1 : 0;
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = static_cast<SDLKey>(step.sym);
    ev.key.keysym.mod = static_cast<SDLMod>(s.mods | step.shift);
    // A window system gives every key a number of its own, so that a
    // program can tell the keys SDL has no symbol for apart, releases too
    // (which carry no character): here the first 255 such characters of a
    // run, in the order they come.
    if (step.sym == SDLK_UNKNOWN) {
        auto& seen = s.unnamed_keys;
        auto at = std::find(seen.begin(), seen.end(), step.unicode);
        if (at == seen.end() && seen.size() < 255) at = seen.insert(seen.end(), step.unicode);
        if (at != seen.end()) ev.key.keysym.scancode = static_cast<Uint8>(at - seen.begin() + 1);
    }
    // SDL 1.2 only translates on presses, and only when asked to.
    ev.key.keysym.unicode = down && REAL(SDL_EnableUNICODE)(-1) == 1 ? step.unicode : 0;
    post(ev);
}

void motion_to(int x, int y) {
    keep_inside_window(x, y);
    devices_state& s = devices();
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_MOUSEMOTION;
    ev.motion.state = s.buttons;
    ev.motion.x = static_cast<Uint16>(x);
    ev.motion.y = static_cast<Uint16>(y);
    ev.motion.xrel = static_cast<Sint16>(x - s.mouse_x);
    ev.motion.yrel = static_cast<Sint16>(y - s.mouse_y);
    s.rel_x += x - s.mouse_x;
    s.rel_y += y - s.mouse_y;
    s.mouse_x = x;
    s.mouse_y = y;
    post(ev);
}

void button_event(const script_step& step, bool down) {
    devices_state& s = devices();
    if (step.has_xy) {
        // A position on a button line moves the pointer without a motion event.
        int x = step.x, y = step.y;
        keep_inside_window(x, y);
        s.rel_x += x - s.mouse_x;
        s.rel_y += y - s.mouse_y;
        s.mouse_x = x;
        s.mouse_y = y;
    }
    Uint8 mask = static_cast<Uint8>(SDL_BUTTON(step.button));
    s.buttons = down ? (s.buttons | mask) : (s.buttons & ~mask);
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = static_cast<Uint8>(step.button);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = static_cast<Uint16>(s.mouse_x);
    ev.button.y = static_cast<Uint16>(s.mouse_y);
    post(ev);
}

}  // namespace replay
