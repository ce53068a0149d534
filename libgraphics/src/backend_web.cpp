// backend_web.cpp - the library in a browser page (emscripten, linked with
// -sASYNCIFY so that a blocking `gin >> ev` can wait by sleeping).
//
// Every surface, the window's too, is plain memory in the library's own
// 0x00RRGGBB layout, on which the library draws itself. The page's side
// (backend_web.js) turns the window's pixels into the <canvas>, and hands
// each of the DOM's keys and mouse events here as it comes; they wait in the
// desktop's queue, under its rules (event_queue.hpp), with the timer's ticks.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "backend.hpp"
#include "event_queue.hpp"
#include "plain_surface.hpp"
#include "platform.hpp"
#include "tick_schedule.hpp"

// The page's side; each forwards to backend_web.js.
EM_JS(void, skorn_web_start, (), { skornWeb.start(Module); });
// Sleeps until the page hands over an event that waits, or for `ms`
// milliseconds (less than 0: for as long as it takes).
EM_ASYNC_JS(void, skorn_web_wait, (double ms), { await skornWeb.wait(ms); });
EM_JS(void, skorn_web_shutdown, (), { skornWeb.shutdown(); });
// Whether main is running: only then may the program sleep (after it, the
// page runs the exit in a call of its own, which cannot be put off).
EM_JS(int, skorn_web_in_main, (), { return skornWeb.inMain ? 1 : 0; });
EM_JS(int, skorn_web_open, (int w, int h), { return skornWeb.open(w, h); });
EM_JS(void, skorn_web_present, (const void* px, int w, int h), { skornWeb.present(px, w, h); });
EM_JS(void, skorn_web_title, (const char* t), { skornWeb.title(t ? UTF8ToString(t) : null); });
EM_JS(int, skorn_web_file_begin, (double size), { return skornWeb.fileBegin(size); });
EM_JS(int, skorn_web_file_write, (const void* bytes, int n), { return skornWeb.fileWrite(bytes, n); });
EM_JS(int, skorn_web_file_offer, (const char* name), { return skornWeb.fileOffer(UTF8ToString(name)); });
EM_JS(void, skorn_web_file_drop, (), { skornWeb.fileDrop(); });
// The page's sound output: its rate when it opened, 0 when it may not yet.
EM_JS(int, skorn_web_audio_open, (int channels), { return skornWeb.audioOpen(channels); });
EM_JS(void, skorn_web_audio_close, (), { skornWeb.audioClose(); });

namespace skorn {
namespace backend {

namespace {

// Where events wait for the program. Never freed, so that a global's
// destructor may still read events.
event_queue& waiting() {
    static event_queue* q = new event_queue;
    return *q;
}

tick_schedule timer;

double started = 0;     // emscripten_get_now() at start
double last_yield = 0;  // when the page last had a turn

// Freed at shutdown, not by a destructor of its own, so that a global's
// destructor may still draw.
surface* window = nullptr;

// The page paints and takes input only while the program sleeps.
void sleep_ms(unsigned ms) {
    if (!skorn_web_in_main()) return;
    emscripten_sleep(ms);
    last_yield = emscripten_get_now();
}

// The clock: whole milliseconds since start.
long long clock_ms(double now) { return static_cast<long long>(now - started); }

// Every tick due by `now` joins the queue, as the desktop's timer would have
// queued it: before any input that comes after it.
void fire_until(double now) {
    timer.take_due(clock_ms(now), [](long long due) {
        input tick;
        tick.kind = input::tick;
        tick.from_timer = true;
        tick.time = tick.at = due;
        return waiting().keep(tick);
    });
}

}  // namespace

}  // namespace backend
}  // namespace skorn

// The page hands over every raw event as it comes. The library is told of it
// (backend::arrived), whether or not it is queued, so that what is held
// follows the DOM; then it meets the queue's rules. 1 when it now waits,
// so that the page wakes the program's wait.
extern "C" EMSCRIPTEN_KEEPALIVE int skorn_web_arrived(int kind, int sym, int unicode, int scancode, int x, int y,
                                                      int button, int pressed) {
    using skorn::backend::input;
    // The kinds the build numbered for the page (libgraphics/CMakeLists.txt).
    if (kind < 0 || kind >= SKORN_EVENT_KINDS) return 0;
    input in;
    in.kind = static_cast<input::kind_t>(kind);
    in.sym = sym;
    in.unicode = static_cast<unsigned short>(unicode);
    in.scancode = scancode;
    in.x = x;
    in.y = y;
    in.button = button;
    in.pressed = pressed != 0;
    in.at = static_cast<long long>(emscripten_get_now() - skorn::backend::started);
    skorn::backend::arrived(in);
    skorn::backend::fire_until(emscripten_get_now());
    return skorn::backend::waiting().keep(in) ? 1 : 0;
}

// For the page's tests and a look from the console: the kinds of the input
// waiting, the timer's ticks aside; the count first.
extern "C" EMSCRIPTEN_KEEPALIVE const int* skorn_web_queued() {
    static std::vector<int> kinds;
    const skorn::backend::event_queue& q = skorn::backend::waiting();
    kinds.assign(1, 0);
    for (std::size_t i = 0; i < q.size(); ++i)
        if (q[i].kind != skorn::backend::input::tick) kinds.push_back(q[i].kind);
    kinds[0] = static_cast<int>(kinds.size() - 1);
    return kinds.data();
}

namespace skorn {
namespace backend {

void start() {
    started = last_yield = emscripten_get_now();
    skorn_web_start();
}

void shutdown() {
    audio_close();
    timer_stop();
    release(window);
    window = nullptr;
    skorn_web_shutdown();
}

bool started_here() { return true; }  // a page has one process

// ---- files ----------------------------------------------------------------------

// The page offers a file as a download under the name's last part, once all
// of it is there: gathered on the page's side, one file at a time.
struct file {
    std::string name;
};

file* file_begin(const std::string& name, std::size_t size) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    if (leaf.empty() || !skorn_web_file_begin(static_cast<double>(size))) return nullptr;
    auto f = new (std::nothrow) file;
    if (!f) {
        skorn_web_file_drop();
        return nullptr;
    }
    f->name = leaf;
    return f;
}

bool file_write(file*, const unsigned char* bytes, std::size_t n) {
    return skorn_web_file_write(bytes, static_cast<int>(n)) != 0;
}

// True only if the page could offer the download.
bool file_end(file* f, bool keep) {
    const bool offered = keep && skorn_web_file_offer(f->name.c_str()) != 0;
    if (!offered) skorn_web_file_drop();
    delete f;
    return offered;
}

// The files packaged with the page (tools/web/pages.cmake) are in
// emscripten's in-memory file system, whose working folder is its root.
bool file_read(const std::string& name, wanted_bytes wanted, std::vector<unsigned char>& bytes) {
    return platform::read_wanted(name, wanted, bytes);
}

// ---- the window ---------------------------------------------------------------

// A page has no full screen to switch to unasked: the picture stays in the
// page. A size the memory or the page's <canvas> cannot take is refused.
surface* open_window(int w, int h, bool) {
    release(window);
    window = create(w, h);
    if (window && !skorn_web_open(w, h)) {
        release(window);
        window = nullptr;
    }
    return window;
}

bool is_window(surface* s) { return s && s == window; }

void title(const char* t) { skorn_web_title(t); }

// The page shows the picture at its next frame. A program that draws without
// ever waiting still gives the page a turn once a frame, so that it paints
// and takes input, but no more often: a program keeps its own pace.
void present(surface* s) {
    skorn_web_present(s->px, s->w, s->h);
    if (emscripten_get_now() - last_yield >= 1000.0 / 60) sleep_ms(0);
}

// ---- input and the timer ---------------------------------------------------------

namespace {

// The next event, if one has come by `now`.
bool take_next(input& in, double now) {
    fire_until(now);
    return waiting().pop_front(in);
}

}  // namespace

namespace {

// Waits until an event comes, or (with `until` at 0 or more) the library's
// clock reaches `until`.
bool wait_for(input& in, double until) {
    for (;;) {
        const double now = emscripten_get_now();
        if (take_next(in, now)) return true;
        double ms = timer.running() ? std::max(0.0, static_cast<double>(timer.next()) - (now - started)) : -1.0;
        if (until >= 0) {
            const double left = until + started - now;
            if (left <= 0) return false;
            ms = ms < 0 ? left : std::min(ms, left);
        }
        // Until the page has an event for us, the next tick or the deadline is due.
        skorn_web_wait(ms);
        last_yield = emscripten_get_now();
    }
}

}  // namespace

bool wait(input& in) { return wait_for(in, -1); }

bool wait_until(input& in, long long until) { return wait_for(in, static_cast<double>(std::max(until, 0LL))); }

// The page's input comes only while the program sleeps: a program that
// polls, asks what is held or the time, or only draws (detail::page_turn),
// without ever waiting still gives the page a turn once a frame, as
// present() does. The page can then be left, which ends the program.
void look() {
    if (emscripten_get_now() - last_yield >= 1000.0 / 60) sleep_ms(0);
}

bool poll(input& in) {
    look();
    return take_next(in, emscripten_get_now());
}

// A program may wait by watching the clock: the page keeps its turns.
long long now() {
    look();
    return clock_ms(emscripten_get_now());
}

void timer_start(tick_period p) { timer.start(clock_ms(emscripten_get_now()), p); }

// Ticks already waiting stay, as they do in SDL's queue.
void timer_stop() { timer.stop(); }

int ticks_waiting() { return waiting().ticks(); }

int events_waiting() { return static_cast<int>(waiting().size()); }

void discard_waiting() { waiting().clear(); }

// ---- sound -----------------------------------------------------------------------

// Web Audio asks for frames on the page's one thread, between the program's
// steps (as input comes): the lock has nothing to hold off.
namespace {
audio_fill page_fill = nullptr;  // non-null while open
std::vector<std::int16_t> page_frames;
}  // namespace

bool audio_open(const audio_format& wanted, audio_format& got, audio_fill fill) {
    if (page_fill || !fill || wanted.channels < 1 || wanted.channels > 2) return false;
    const int rate = skorn_web_audio_open(wanted.channels);
    if (rate <= 0) return false;
    page_fill = fill;
    got.rate = rate;
    got.channels = wanted.channels;
    return true;
}

bool audio_opened() { return page_fill != nullptr; }
void audio_lock() {}
void audio_unlock() {}

void audio_close() {
    if (!page_fill) return;
    skorn_web_audio_close();
    page_fill = nullptr;
}

}  // namespace backend

// The next n frames for the page's Web Audio, in memory the page reads
// before it asks again; silence with no output open.
extern "C" EMSCRIPTEN_KEEPALIVE const std::int16_t* skorn_web_audio_frames(int n, int channels) {
    using namespace backend;
    try {
        page_frames.assign(static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(channels), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (page_fill && n > 0) page_fill(page_frames.data(), n);
    return page_frames.data();
}

// Drawing's hook (graphics.hpp): a look every so many pixels. A look reads
// the clock, costing about what a few dozen dots do, so 16384 of them (some
// 0.1 ms of dots) make it vanish in the drawing's time while a frame's turn
// still comes within a fraction of a millisecond of being due.
constexpr int page_turn_pixels = 1 << 14;

void detail::page_turn() {
    page_pixels_left = page_turn_pixels;
    backend::look();
}

}  // namespace skorn
