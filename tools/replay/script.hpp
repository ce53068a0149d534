// The replay script: parsed once, before the program starts, into a flat list
// of steps.  Shared by the preload library and the replay-check helper so the
// launcher and the library can never disagree about what a script means.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

enum class step_op {
    press,    // key down
    release,  // key up
    key,      // key down then key up
    move,     // pointer motion
    down,     // button down
    up,       // button up
    click,    // button down then up
    tick,     // fire the program's timer `count` times
    wait,     // let `count` milliseconds pass
    close,    // the window manager closes the window (SDL_QUIT)
    mark,     // marks the last frame presented as one to compare; no event
};

struct script_step {
    step_op op = step_op::close;
    int line = 0;               // 1-based line in the script, for messages
    // keys
    std::uint16_t sym = 0;      // SDLKey
    std::uint16_t unicode = 0;  // character a press carries
    std::uint16_t shift = 0;    // KMOD_LSHIFT when the character needs shift
    // pointer
    int button = 0;             // 1..5
    bool has_xy = false;
    int x = 0, y = 0;
    // tick count or wait milliseconds
    std::uint32_t count = 0;
    std::string name;           // a mark's
};

struct parsed_script {
    std::vector<script_step> steps;
    std::vector<std::string> lines;  // the text of each line, for the log
};

// Parses `text`; on failure fills `error` as "NAME:LINE: message".  Refuses
// a script whose waits alone would move the clock past what SDL_GetTicks can
// count (2^32 - 1 ms).
bool parse_script(const std::string& text, const std::string& name, parsed_script& out,
                  std::string& error);

// Which presented frames to save: "all", "none", or a list such as
// "1,5,10-20,marked,last".
struct frame_spec {
    bool none = false;
    bool all = false;
    bool last = false;
    bool marked = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    bool wants(std::uint32_t frame) const;
};

bool parse_frames(const std::string& spec, frame_spec& out, std::string& error);

}  // namespace replay
