// The SDL 1.2 functions this library replaces in a program: each ties the
// script's player, the virtual clock, the faked devices and the frame saving
// to the call the program made.  The settings are read in session.cpp.
//
// Nothing runs on a real timer thread: the program's timer callback is called
// from inside SDL_WaitEvent/SDL_PollEvent/SDL_PumpEvents on the calling
// thread, so a replay is the same every time.
//
// The script plays when the program looks for events and has none waiting.
// With REPLAY_PACE=clock it also plays as the program's own clock passes it
// (SDL_Delay), whether the program reads or not, as a real window system and
// timer would go on while a slow program works: events then pile up in SDL's
// queue, and what finds it full is lost, as in SDL.

#include "clock.hpp"
#include "devices.hpp"
#include "frames.hpp"
#include "player.hpp"
#include "sdl_next.hpp"
#include "session.hpp"

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <thread>

using namespace replay;

extern "C" {

int SDL_WaitEvent(SDL_Event* event) {
    PASS_SDL_CALLS(SDL_WaitEvent, event);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    while (true) {
        if (take(event)) return 1;
        if (advance() != advance_result::exhausted) continue;
        if (end_of_script()) continue;
        if (++player().waits_after_end > most_waits_after_end) give_up();
        return 0;
    }
}

// A polling program sees the script one line per poll; `wait` lines are
// where it gets an empty poll, i.e. where it draws its frames.
int SDL_PollEvent(SDL_Event* event) {
    PASS_SDL_CALLS(SDL_PollEvent, event);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    while (true) {
        if (take(event)) return 1;
        advance_result a = advance();
        if (a == advance_result::wait_over) return take(event) ? 1 : 0;
        if (a == advance_result::progress) continue;
        if (end_of_script()) continue;
        if (++player().polls_after_end > most_polls_after_end) give_up();
        return 0;
    }
}

Uint32 SDL_GetTicks(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_GetTicks)();
    return timing().now.load();
}

// A program that pumps SDL's events itself, as one that reads the keyboard's
// state does or one that keeps its own queue: like a poll, each pump plays
// the script until something reaches the program (an event, to SDL's queue
// or the program's event filter, or a timer callback) or a `wait` line ends.
void SDL_PumpEvents(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_PumpEvents)();
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    REAL(SDL_PumpEvents)();
    SDL_Event queued;
    if (REAL(SDL_PeepEvents)(&queued, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) return;
    const unsigned long before = player().reached;
    while (true) {
        advance_result a = advance();
        if (player().reached != before || a == advance_result::wait_over) return;
        if (a == advance_result::progress) continue;
        if (end_of_script()) return;
        if (++player().polls_after_end > most_polls_after_end) give_up();
        return;
    }
}

// No real time passes: a delay only moves the clock.  Only the main thread's
// delays do, so that the program's other threads cannot make a run differ.
void SDL_Delay(Uint32 ms) {
    PASS_SDL_CALLS(SDL_Delay, ms);
    session_state& s = use();
    if (std::this_thread::get_id() != s.main_thread) return REAL(SDL_Delay)(ms);
    let_time_pass(ms);
}

SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param) {
    PASS_SDL_CALLS(SDL_AddTimer, interval, callback, param);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    if (!callback) return nullptr;
    program_timer* t = add_timer(interval);
    t->callback = callback;
    t->param = param;
    logf("timer add #%d period=%u", t->id, static_cast<unsigned>(interval));
    // The id is the timer's number: there is no SDL timer behind it.
    return reinterpret_cast<SDL_TimerID>(static_cast<std::uintptr_t>(t->id));
}

SDL_bool SDL_RemoveTimer(SDL_TimerID id) {
    PASS_SDL_CALLS(SDL_RemoveTimer, id);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    auto n = reinterpret_cast<std::uintptr_t>(id);
    auto& timers = timing().timers;
    if (n == 0 || n > timers.size() || !timers[n - 1]->active) return SDL_FALSE;
    remove_timer(timers[n - 1].get(), "");
    return SDL_TRUE;
}

int SDL_SetTimer(Uint32 interval, SDL_TimerCallback callback) {
    PASS_SDL_CALLS(SDL_SetTimer, interval, callback);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    if (timing().legacy_timer) remove_timer(timing().legacy_timer, "");
    if (interval && callback) {
        program_timer* t = add_timer(interval);
        t->old_callback = callback;
        timing().legacy_timer = t;
        logf("timer add #%d period=%u", t->id, static_cast<unsigned>(interval));
    }
    return 0;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    // SDL clears (and may flip) the new surface itself: that is no frame.
    frames().in_set_mode = true;
    SDL_Surface* surface = REAL(SDL_SetVideoMode)(width, height, bpp, flags);
    frames().in_set_mode = false;
    if (!surface) {
        logf("video mode %dx%d bpp=%d flags=0x%08x failed: %s", width, height, bpp,
             static_cast<unsigned>(flags), REAL(SDL_GetError)());
        return surface;
    }
    logf("video mode %dx%d bpp=%d flags=0x%08x", width, height, bpp,
         static_cast<unsigned>(flags));
    // The dummy driver paints SDL's own cursor into the surface.
    REAL(SDL_ShowCursor)(SDL_DISABLE);
    return surface;
}

int SDL_ShowCursor(int toggle) {
    PASS_SDL_CALLS(SDL_ShowCursor, toggle);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    int was = devices().cursor_wanted ? SDL_ENABLE : SDL_DISABLE;
    if (toggle != SDL_QUERY) devices().cursor_wanted = toggle != SDL_DISABLE;
    // Saved frames hold only what the program drew, so the cursor stays off.
    REAL(SDL_ShowCursor)(SDL_DISABLE);
    return was;
}

int SDL_Flip(SDL_Surface* screen) {
    PASS_SDL_CALLS(SDL_Flip, screen);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    bool outer = !frames().in_present;
    present(screen);
    frames().in_present = true;
    int r = REAL(SDL_Flip)(screen);
    if (outer) frames().in_present = false;
    return r;
}

void SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects) {
    PASS_SDL_CALLS(SDL_UpdateRects, screen, count, rects);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    bool outer = !frames().in_present;
    present(screen);
    frames().in_present = true;
    REAL(SDL_UpdateRects)(screen, count, rects);
    if (outer) frames().in_present = false;
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    PASS_SDL_CALLS(SDL_UpdateRect, screen, x, y, w, h);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    bool outer = !frames().in_present;
    present(screen);
    frames().in_present = true;
    REAL(SDL_UpdateRect)(screen, x, y, w, h);
    if (outer) frames().in_present = false;
}

void SDL_Quit(void) {
    session_state& s = use();
    {
        std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
        flush_last_frame();
    }
    REAL(SDL_Quit)();
}

Uint8 SDL_GetMouseState(int* x, int* y) {
    PASS_SDL_CALLS(SDL_GetMouseState, x, y);
    use();
    const devices_state& d = devices();
    if (x) *x = d.mouse_x;
    if (y) *y = d.mouse_y;
    return d.buttons;
}

Uint8 SDL_GetRelativeMouseState(int* x, int* y) {
    PASS_SDL_CALLS(SDL_GetRelativeMouseState, x, y);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    devices_state& d = devices();
    if (x) *x = d.rel_x;
    if (y) *y = d.rel_y;
    d.rel_x = d.rel_y = 0;
    return d.buttons;
}

// SDL reports a warp as pointer motion.
void SDL_WarpMouse(Uint16 x, Uint16 y) {
    PASS_SDL_CALLS(SDL_WarpMouse, x, y);
    session_state& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    motion_to(x, y);
}

Uint8* SDL_GetKeyState(int* numkeys) {
    PASS_SDL_CALLS(SDL_GetKeyState, numkeys);
    use();
    if (numkeys) *numkeys = SDLK_LAST;
    return devices().keys;
}

SDLMod SDL_GetModState(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_GetModState)();
    use();
    return static_cast<SDLMod>(devices().mods);
}

void SDL_SetModState(SDLMod modstate) {
    PASS_SDL_CALLS(SDL_SetModState, modstate);
    use();
    devices().mods = modstate;
}

}  // extern "C"
