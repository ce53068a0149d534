// The frames the program presents: counted, and the wanted ones saved as
// BMP files.
#pragma once

#include "script.hpp"

#include <SDL.h>

#include <string>

namespace replay {

struct frames_state {
    frame_spec wanted;
    std::string out_dir = ".";
    bool in_present = false;
    bool in_set_mode = false;
    Uint32 frame = 0;
    SDL_Surface* last_copy = nullptr;  // latest unsaved frame, for "last"
    Uint32 last_copy_frame = 0;
    Uint32 not_saved = 0;
};

frames_state& frames();

// A frame the program presents; SDL's own flips inside a present or a mode
// change are none.
void present(SDL_Surface* surface);

// Writes the kept copy of the latest frame, if it was not saved already.
void flush_last_frame();

}  // namespace replay
