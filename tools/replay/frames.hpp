// The frames the program presents: counted, listed in frames.tsv with
// their time, script line and marks, and the wanted ones saved as BMP files.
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
    SDL_Surface* last_copy = nullptr;  // latest unsaved frame, for "last" and marks
    Uint32 last_copy_frame = 0;
    Uint32 not_saved = 0;
    // frames.tsv: the latest frame's line waits for its marks until the next
    // frame or the end; frame 0 holds the marks made before any frame.
    int table = -1;  // the open file
    bool table_failed = false;
    bool row_pending = false;
    Uint32 row_frame = 0, row_time = 0;
    int row_line = 0;
    std::string row_marks;
};

frames_state& frames();

// A frame the program presents; SDL's own flips inside a present or a mode
// change are none.
void present(SDL_Surface* surface);

// A `mark` line: the latest frame (or frame 0, none yet) gets its name, and
// is saved when marked frames are wanted.
void mark_frame(const std::string& name, int line);

// Writes the kept copy of the latest frame, if it was not saved already and
// "last" is wanted, and frames.tsv's latest line.
void flush_last_frame();

}  // namespace replay
