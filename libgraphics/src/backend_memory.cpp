// backend_memory.cpp - the library with no window system at all, for tests:
// surfaces in plain memory in the library's own 0x00RRGGBB layout (as in a
// page), a clock and input that the test drives (backend_memory.hpp), a
// present that keeps the frames, a sound output whose frames the test asks
// for, and the desktop's own POSIX file code.
// Never installed: programs get the desktop or the page.
#include <errno.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <new>
#include <string>

#include "backend.hpp"
#include "backend_memory.hpp"
#include "event_queue.hpp"
#include "plain_surface.hpp"
#include "platform.hpp"
#include "tick_schedule.hpp"

namespace skorn {

namespace backend {

namespace {

pid_t starter = 0;
surface* window = nullptr;  // freed at shutdown, so that a global's destructor may still draw
std::string shown_title;

long long clock_ms = 0;
tick_schedule timer;
event_queue waiting;

std::deque<memory::frame> kept;
long long presented = 0;

struct sound_output {
    bool device = false;
    audio_format format;
    audio_fill fill = nullptr;  // non-null while open
} sound;

bool queue_tick(long long at) {
    if (waiting.ticks() >= max_waiting_ticks) return false;
    input in;
    in.kind = input::tick;
    in.time = in.at = at;
    in.from_timer = true;
    arrived(in);
    waiting.push_back(in);
    return true;
}

void fire_until(long long t) { timer.take_due(t, queue_tick); }

}  // namespace

void start() {
    starter = getpid();
    memory::reset();
}

void shutdown() {
    audio_close();
    timer_stop();
    release(window);
    window = nullptr;
}

bool started_here() { return getpid() == starter; }

// ---- files ----------------------------------------------------------------------

struct file {
    platform::replacement* r;
};

file* file_begin(const std::string& name, std::size_t) {
    platform::replacement* r = platform::replace_begin(name);
    if (!r) return nullptr;
    auto f = new (std::nothrow) file{r};
    if (!f) platform::replace_end(r, false);
    return f;
}

bool file_write(file* f, const unsigned char* bytes, std::size_t n) { return platform::replace_write(f->r, bytes, n); }

bool file_end(file* f, bool keep) {
    const bool kept_file = platform::replace_end(f->r, keep);
    delete f;
    return kept_file;
}

bool file_read(const std::string& name, wanted_bytes wanted, std::vector<unsigned char>& bytes) {
    return platform::read_wanted(name, wanted, bytes);
}

// ---- the window ---------------------------------------------------------------

surface* open_window(int w, int h, bool) {
    release(window);
    window = create(w, h);
    return window;
}

bool is_window(surface* s) { return s && s == window; }

void title(const char* t) { shown_title = t ? t : program_invocation_short_name; }

void present(surface* s) {
    if (!s) return;
    ++presented;
    try {
        memory::frame f;
        f.w = s->w;
        f.h = s->h;
        f.px.assign(s->px, s->px + static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
        if (kept.size() == static_cast<std::size_t>(memory::keep_frames)) kept.pop_front();
        kept.push_back(std::move(f));
    } catch (...) {  // no memory for the copy: the frame is shown, not kept
    }
}

// ---- input and the timer ---------------------------------------------------------

// Nothing comes unless the test gives it: with nothing waiting and the timer
// on, the clock runs on to its next tick, as a program's wait would; with
// neither, a real wait would never end, so it fails instead.
bool wait(input& in) {
    if (waiting.empty() && timer.running()) memory::set_clock(timer.next());
    return waiting.pop_front(in);
}

// The clock runs on to `until` (or the timer's next tick before it).
bool wait_until(input& in, long long until) {
    if (waiting.empty()) memory::set_clock(timer.running() && timer.next() < until ? timer.next() : until);
    return waiting.pop_front(in);
}

bool poll(input& in) { return waiting.pop_front(in); }

void look() {}

long long now() { return clock_ms; }

void timer_start(tick_period p) { timer.start(clock_ms, p); }

void timer_stop() { timer.stop(); }

int ticks_waiting() { return waiting.ticks(); }

int events_waiting() { return static_cast<int>(waiting.size()); }

void discard_waiting() { waiting.clear(); }

// ---- sound -----------------------------------------------------------------------

bool audio_open(const audio_format&, audio_format& got, audio_fill fill) {
    if (!sound.device || sound.fill || !fill) return false;
    sound.fill = fill;
    got = sound.format;
    return true;
}

bool audio_opened() { return sound.fill != nullptr; }

// The test asks for frames on the library's own thread: nothing to hold.
void audio_lock() {}
void audio_unlock() {}

void audio_close() { sound.fill = nullptr; }

// ---- the test's side --------------------------------------------------------------

namespace memory {

// As the desktop keeps them: other kinds and the focus are not queued, and
// nothing but the close joins past most_waiting. (A test gives input at its
// own pace, so motion is not folded as a flood of it is on the desktop.)
void push(const input& given) {
    input in = given;
    in.at = clock_ms;
    arrived(in);
    if (in.kind == input::other || in.kind == input::focus_lost) return;
    if (in.kind != input::quit && waiting.size() >= static_cast<std::size_t>(most_waiting)) return;
    waiting.push_back(in);
}

void set_clock(long long ms) {
    if (ms < clock_ms) return;
    fire_until(ms);
    clock_ms = ms;
}

void advance(long long ms) {
    if (ms > 0) set_clock(clock_ms + ms);
}

void fire_tick() { queue_tick(clock_ms); }

const std::vector<frame>& frames() {
    static std::vector<frame> copy;
    copy.assign(kept.begin(), kept.end());
    return copy;
}

long long frames_presented() { return presented; }

void forget_frames() {
    kept.clear();
    presented = 0;
}

void sound_device(bool present, audio_format format) {
    audio_close();
    sound.device = present;
    sound.format = format;
}

std::vector<std::int16_t> hear(int frames) {
    std::vector<std::int16_t> got;
    if (!sound.fill || frames < 1) return got;
    got.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(sound.format.channels));
    sound.fill(got.data(), frames);
    return got;
}

std::string title() { return shown_title; }

bool window_open() { return window != nullptr; }

const surface* window_surface() { return window; }

frame window_pixels() {
    frame f;
    if (!window) return f;
    f.w = window->w;
    f.h = window->h;
    f.px.assign(window->px, window->px + static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h));
    return f;
}

void reset() {
    clock_ms = 0;
    timer = tick_schedule{};
    waiting.clear();
    forget_frames();
    sound_device(false, audio_format{});
}

}  // namespace memory

}  // namespace backend

}  // namespace skorn
