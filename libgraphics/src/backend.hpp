// backend.hpp - what only the system under the library can do: surface
// memory (with the locks SDL wants), the window, input and a timer,
// writing and reading a file's bytes, and a sound output. Three
// implementations: sdl_video.cpp, sdl_events.cpp and audio_sdl.cpp (SDL
// 1.2 on a desktop, over platform.hpp for the operating system),
// backend_web.cpp (a page in a browser) and backend_memory.cpp (for
// the tests); the last two keep their pixels in plain_surface.cpp's memory.
// Internal: only the library and its tests include it.
//
// Every surface is 32-bit 0x00RRGGBB, and the library draws on it itself
// through pixels(): the drawing, filling, copying and clipping rules stay in
// the library's own files and pixels.hpp, the key-code rules in keytbl.hpp and the bytes
// of a BMP file in bmp.hpp, so both paths give the same pixels, events and
// files, and neither implementation keeps a rule of its own.
#ifndef SKORN_BACKEND_HPP
#define SKORN_BACKEND_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics.hpp"

namespace skorn {
namespace backend {

using surface = detail::native_surface;

// Before main: a failure ends the program. After main: everything goes, in
// the process that started it; a child forked from that one (which shares
// its window system's connection) leaves the window and the system alone.
void start();
void shutdown();
bool started_here();  // false in a child forked from the process that started

// ---- surfaces ------------------------------------------------------------

surface* create(int w, int h);  // a black off-screen surface, or null if refused
void release(surface* s);
bool shape(surface* s, int& w, int& h);  // its size; false unless its pixels are 32-bit words

// Opens the pixels for direct stores: pixel (0, 0) and the words from one row
// to the next. `locked` tells whether a lock was taken, which unlock() gives
// back; present() wants the surface unlocked. When the pixels cannot be
// opened it returns false and sets nothing.
bool pixels(surface* s, std::uint32_t*& first, std::ptrdiff_t& stride, bool& locked);
void unlock(surface* s);

// ---- files ----------------------------------------------------------------------

// A file written whole or not at all: the bytes go somewhere new, and the
// named file becomes them only at file_end, so a failure on the way leaves
// whatever was there as it was, with nothing beside it.
struct file;

// Null if the name cannot take a file of `size` bytes; at once for a name
// that is something other than a regular file (a folder, a FIFO, a device).
file* file_begin(const std::string& name, std::size_t size);
bool file_write(file* f, const unsigned char* bytes, std::size_t n);
// With `keep`, makes the named file the bytes written; true if it now is.
// Without, or when that fails, the named file is as it was. f is gone.
bool file_end(file* f, bool keep);

// The bytes of the named regular file, as far as wanted(bytes so far, their
// count) asks (see platform::read_wanted): a header is read and judged before
// the rest. False, and `bytes` untouched, for anything else (missing, a
// folder, a FIFO, a device, refused by wanted, unreadable). Never waits for
// a writer. In a page: the files packaged with it.
using wanted_bytes = std::size_t (*)(const unsigned char* got, std::size_t n);
bool file_read(const std::string& name, wanted_bytes wanted, std::vector<unsigned char>& bytes);

// ---- the window ---------------------------------------------------------------

// Its pixels may hold anything (the library clears them); the previous
// window's surface is gone.
surface* open_window(int w, int h, bool fullscreen);
bool is_window(surface* s);
// The window's title, now and for windows opened later; null: the
// program's name (on a desktop its file's, in a page the page's).
void title(const char* t);
void present(surface* s);  // shows the window's pixels

// ---- input and the timer ---------------------------------------------------------

// One raw event as the system gives it. Keys carry SDL 1.2's key symbols
// (keysyms.hpp), the UTF-16 character typed (0 for releases) and, for keys
// the symbol does not tell apart, the key's own number.
struct input {
    // Plain names numbered from 0: the build writes them out for the page's
    // JavaScript (libgraphics/CMakeLists.txt), which uses them by name, and
    // their count for the page's C++. A new one: docs/architecture.md.
    // focus_lost: the window no longer takes the keyboard; never queued.
    enum kind_t { other, key, motion, mouse_button, tick, quit, focus_lost } kind = other;
    int sym = 0;
    unsigned short unicode = 0;
    // Which key, among those of one symbol: on the desktop SDL's scancode
    // where the symbol is 0 (keys SDL has no name for, each with its own),
    // in the page a number for each key the DOM names (0 where its code
    // gives the symbol). Press and release of one key carry the same.
    int scancode = 0;
    int x = 0, y = 0;         // pointer position, for motion and buttons
    int button = 0;           // 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down
    bool pressed = false;     // key or button down (true) or up
    long long time = 0;       // for ticks: the millisecond since start it was due
    long long at = 0;         // when it came, by now() (the backend stamps it)
    bool from_timer = false;  // a tick of the library's timer (not one pushed by anyone else)
};

// Waits for the next event; false if waiting itself failed.
bool wait(input& in);

// The same, but only until now() reaches `until`: false when nothing came by
// then (or waiting failed; now() tells which). A held key's repeats are due
// at such times.
bool wait_until(input& in, long long until);

// The next event if one waits, at once; false when none does. Before it
// answers "none" it lets the system's input in, when that is due (look).
bool poll(input& in);

// Lets the system's input in when it is due, cheaply when it is not: on the
// desktop SDL is pumped (at most once a millisecond, and after every
// looks_between_pumps calls whatever the clock says, for a replay's clock
// that stands still); in a page the page gets its turn once a frame.
void look();
constexpr int looks_between_pumps = 64;

// Milliseconds since the library started: the clock of the ticks' `time`.
// 64 bits: it never starts again (SDL's own clock does after 49.7 days).
long long now();

// Written by the library (input.cpp), not the backends: told of every raw
// event as it arrives, before it waits in the queue and whether or not it
// is ever queued or reported (on the desktop under the queue's lock), and of
// the window losing the keyboard. What is held now is kept from these.
void arrived(const input& in);

// Ticks waiting beyond this many are not queued, so a slow program still has
// room for its keys, buttons and close.
constexpr int max_waiting_ticks = 64;

// A key, a button (the wheel too) or the close behind more than this many of
// the timer's ticks does not wait for a slow program to work through them
// all: the ticks ahead of it become one, the last of them, with the latest
// time (event_queue.hpp). With no such input waiting, ticks wait as they came.
constexpr int most_ticks_ahead_of_input = 2;

// Where events wait for a program slower than its input: only pointer motion
// and ticks are ever let go. With long_queue events waiting (where SDL's own
// queue would be full and drop whatever comes), a motion that follows a
// motion only moves that one. Keys, buttons, the wheel and the close are
// kept, in order, up to most_waiting events.
constexpr int long_queue = 127;
constexpr int most_waiting = 1 << 16;

// A period of num / den milliseconds: gin.timer(ms) is {ms, 1}, gin.fps(n)
// {1000, n}; both at least 1. The ticks are due by tick_schedule.hpp's rule,
// which every backend keeps: the backend gives the clock and the wake-up.
struct tick_period {
    long long num = 1, den = 1;
};
void timer_start(tick_period p);  // ticks from now on, one each period
void timer_stop();                // none waiting are taken back

// For tests: what waits now, and letting all of it go.
int ticks_waiting();
int events_waiting();
void discard_waiting();

// ---- sound ---------------------------------------------------------------------

// One output at a time, playing what the library mixes (sound.cpp). The
// output's own thread asks the library for the next frames (`fill`), so a
// sound plays on while the program waits for a key; what fill reads is
// changed only between audio_lock and audio_unlock, during which fill does
// not run. Frames are interleaved signed 16-bit samples.
struct audio_format {
    int rate = 0;      // frames a second
    int channels = 0;  // 1 or 2
};
using audio_fill = void (*)(std::int16_t* frames, int n);

// Opens the output as near `wanted` as the device plays, says in `got` what
// it plays (the library then mixes to that) and starts asking `fill`. False,
// with nothing open and `got` untouched, when one is open already, there is
// no device or it refuses.
bool audio_open(const audio_format& wanted, audio_format& got, audio_fill fill);
bool audio_opened();  // one is open now
void audio_lock();    // fill does not run until audio_unlock; nothing with none open
void audio_unlock();
void audio_close();  // fill is asked no more; nothing with none open

}  // namespace backend
}  // namespace skorn

#endif
