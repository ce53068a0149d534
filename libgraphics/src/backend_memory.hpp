// backend_memory.hpp - driving the memory backend (backend_memory.cpp) from a
// test: the system's side of a program with no window and no SDL. The test
// is the clock and the input; what the program shows is kept as frames.
// Internal: only the library's tests include it (target skorn_memory).
#ifndef SKORN_BACKEND_MEMORY_HPP
#define SKORN_BACKEND_MEMORY_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "backend.hpp"

namespace skorn {
namespace backend {
namespace memory {

// A raw input as the system would give it: the library is told of it
// (arrived), then it waits, by the desktop's rules (event_queue.hpp).
void push(const input& in);

// The clock, in milliseconds since start; it moves only when told, and never
// back. Every tick of the library's timer due by then fires on the way.
void set_clock(long long ms);
void advance(long long ms);

// A tick of the library's timer now, due or not (the clock stays).
void fire_tick();

// What present() showed, oldest first: the last keep_frames of them, and
// how many there were in all since forget_frames().
struct frame {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;  // w * h words, row after row
    std::uint32_t at(int x, int y) const {
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    }
};
constexpr int keep_frames = 16;
const std::vector<frame>& frames();
long long frames_presented();
void forget_frames();

// A sound device (or none, as at start) for the next audio_open: it plays
// in `format`. Whatever was open closes.
void sound_device(bool present, audio_format format = audio_format{44100, 2});
// What the device plays next: the library asked for that many frames (as a
// device's thread would), interleaved; empty with none open.
std::vector<std::int16_t> hear(int frames);

// The window's title as a program's window would show it (its file's name
// until one is set), and whether a window is open.
std::string title();
bool window_open();

// The window's surface (null with none open), to tell one window from the
// next, and its pixels now, presented or not (as a window's own memory holds
// them): empty with no window.
const surface* window_surface();
frame window_pixels();

// Back as the library found the system at start: the clock at 0, no timer,
// nothing waiting, no frames, no sound device. The window and the title
// stay (the library holds the one, and a program cannot unset the other).
void reset();

}  // namespace memory
}  // namespace backend
}  // namespace skorn

#endif
