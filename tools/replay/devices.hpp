// The input devices as the program sees them, and the script's input turned
// into events in SDL's queue the way SDL's own drivers put them there.
#pragma once

#include "script.hpp"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace replay {

struct devices_state {
    Uint8 keys[SDLK_LAST] = {};
    // The characters of keys without an SDL symbol (ő, ű), each a key of
    // its own: its scancode is its place here plus one.
    std::vector<std::uint16_t> unnamed_keys;
    int mods = KMOD_NONE;
    int mouse_x = 0, mouse_y = 0;
    int rel_x = 0, rel_y = 0;
    Uint8 buttons = 0;
    bool cursor_wanted = true;
};

devices_state& devices();

// Hands a device event to SDL: respecting SDL_EventState and the program's
// event filter, and lost when SDL's queue is full.
void post(SDL_Event ev);
void key_event(const script_step& step, bool down);
void motion_to(int x, int y);
void button_event(const script_step& step, bool down);

// Delivers (or, with a null pointer, peeks at) the next queued event.
bool take(SDL_Event* ev);

}  // namespace replay
