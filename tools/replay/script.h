// The replay script: parsed once, before the program starts, into a flat list
// of steps.  Shared by the preload library and the replay-check helper so the
// launcher and the library can never disagree about what a script means.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

enum class Op {
    Press,    // key down
    Release,  // key up
    Key,      // key down then key up
    Move,     // pointer motion
    Down,     // button down
    Up,       // button up
    Click,    // button down then up
    Tick,     // fire the program's timer `count` times
    Wait,     // let `count` milliseconds pass
    Close,    // the window manager closes the window (SDL_QUIT)
};

struct Step {
    Op op = Op::Close;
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
};

struct Script {
    std::vector<Step> steps;
    std::vector<std::string> lines;  // the text of each line, for the log
};

// Parses `text`; on failure fills `error` as "NAME:LINE: message".  Refuses
// a script whose waits alone would move the clock past what SDL_GetTicks can
// count (2^32 - 1 ms).
bool parse_script(const std::string& text, const std::string& name, Script& out,
                  std::string& error);

// Which presented frames to save: "all", "none", or a list such as
// "1,5,10-20,last".
struct FrameSpec {
    bool all = false;
    bool last = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    bool wants(std::uint32_t frame) const;
};

bool parse_frames(const std::string& spec, FrameSpec& out, std::string& error);

}  // namespace replay
