// backend_web.cpp - the library in a browser page (emscripten, linked with
// -sASYNCIFY so that a blocking `gin >> ev` can wait by sleeping).
//
// Every surface, the window's too, is plain memory in the library's own
// 0x00RRGGBB layout, on which the library draws itself. The page's side
// (backend_web.js) turns the window's pixels into the <canvas>, and the DOM's
// keys and mouse into a queue this file reads.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <new>
#include <string>

#include "backend.hpp"
#include "platform.hpp"

struct skorn::detail::native_surface {
    int w = 0, h = 0;
    std::uint32_t* px = nullptr;  // w * h words, from calloc: a refusal is a null, not an abort
};

// The page's side; each forwards to backend_web.js.
EM_JS(void, skorn_web_start, (int long_queue, int most_waiting), { skornWeb.start(Module, long_queue, most_waiting); });
EM_JS(void, skorn_web_ticks, (int n), { skornWeb.ticksWaiting = n; });
// Sleeps until the page queues an event, or for `ms` milliseconds (less than
// 0: for as long as it takes).
EM_ASYNC_JS(void, skorn_web_wait, (double ms), { await skornWeb.wait(ms); });
EM_JS(void, skorn_web_shutdown, (), { skornWeb.shutdown(); });
// Whether main is running: only then may the program sleep (after it, the
// page runs the exit in a call of its own, which cannot be put off).
EM_JS(int, skorn_web_in_main, (), { return skornWeb.inMain ? 1 : 0; });
EM_JS(int, skorn_web_open, (int w, int h), { return skornWeb.open(w, h); });
EM_JS(void, skorn_web_present, (const void* px, int w, int h), { skornWeb.present(px, w, h); });
EM_JS(void, skorn_web_title, (const char* t), { skornWeb.title(t ? UTF8ToString(t) : null); });
EM_JS(double, skorn_web_first_time, (), { return skornWeb.firstTime(); });
EM_JS(double, skorn_web_first_urgent_time, (), { return skornWeb.firstUrgentTime(); });
EM_JS(void, skorn_web_take, (int* out), { skornWeb.take(out); });
EM_JS(int, skorn_web_waiting, (int discard), {
    var n = skornWeb.queue.length;
    if (discard) {
        skornWeb.queue = [];
        skornWeb.urgentWaiting = 0;
    }
    return n;
});
EM_JS(int, skorn_web_file_begin, (double size), { return skornWeb.fileBegin(size); });
EM_JS(int, skorn_web_file_write, (const void* bytes, int n), { return skornWeb.fileWrite(bytes, n); });
EM_JS(int, skorn_web_file_offer, (const char* name), { return skornWeb.fileOffer(UTF8ToString(name)); });
EM_JS(void, skorn_web_file_drop, (), { skornWeb.fileDrop(); });

// The page tells the library of every raw event as it comes (backend::
// arrived), whether or not it is queued: what is held follows the DOM.
extern "C" EMSCRIPTEN_KEEPALIVE void skorn_web_arrived(int kind, int sym, int unicode, int scancode, int x, int y,
                                                       int button, int pressed) {
    skorn::backend::input in;
    if (kind < 0 || kind > skorn::backend::input::focus_lost) return;
    in.kind = static_cast<skorn::backend::input::kind_t>(kind);
    in.sym = sym;
    in.unicode = static_cast<unsigned short>(unicode);
    in.scancode = scancode;
    in.x = x;
    in.y = y;
    in.button = button;
    in.pressed = pressed != 0;
    skorn::backend::arrived(in);
}

namespace skorn {
namespace backend {

namespace {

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

}  // namespace

void start() {
    started = last_yield = emscripten_get_now();
    skorn_web_start(long_queue, most_waiting);
}

void shutdown() {
    timer_stop();
    release(window);
    window = nullptr;
    skorn_web_shutdown();
}

bool started_here() { return true; }  // a page has one process

// ---- surfaces ------------------------------------------------------------

// A size the memory cannot hold (16383 x 32767 is 2 GB, a page's whole
// memory) is refused, as on a desktop, rather than ending the program.
surface* create(int w, int h) {
    auto s = new (std::nothrow) surface;
    if (!s) return nullptr;
    s->px = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 4));
    if (!s->px) {
        delete s;
        return nullptr;
    }
    s->w = w;
    s->h = h;
    return s;
}

void release(surface* s) {
    if (!s) return;
    std::free(s->px);
    delete s;
}

bool shape(surface* s, int& w, int& h) {
    w = s->w;
    h = s->h;
    return true;
}

bool pixels(surface* s, std::uint32_t*& first, std::ptrdiff_t& stride, bool&) {
    first = s->px;
    stride = s->w;
    return true;
}

void unlock(surface*) {}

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

struct ticking {
    bool on = false;
    double period = 0;        // milliseconds
    double next = 0;          // when the next tick fires
    std::deque<double> waiting; // fired and not yet read, oldest first
} timer;

// Fires every tick due by `now`, as SDL's timer thread would have: a tick
// that finds max_waiting_ticks waiting is not queued.
void fire_until(double now) {
    if (!timer.on) return;
    for (; timer.next <= now; timer.next += timer.period)
        if (timer.waiting.size() < static_cast<std::size_t>(max_waiting_ticks)) timer.waiting.push_back(timer.next);
    skorn_web_ticks(static_cast<int>(timer.waiting.size()));
}

}  // namespace

namespace {

// A key, button or close waiting behind more than most_ticks_ahead_of_input
// ticks: those ahead of it become the last of them, as on the desktop.
void fold_ticks_ahead_of_input() {
    if (static_cast<int>(timer.waiting.size()) <= most_ticks_ahead_of_input) return;
    const double urgent_at = skorn_web_first_urgent_time();  // negative: none
    if (urgent_at < 0) return;
    const auto behind = std::upper_bound(timer.waiting.begin(), timer.waiting.end(), urgent_at);
    if (behind - timer.waiting.begin() <= most_ticks_ahead_of_input) return;
    timer.waiting.erase(timer.waiting.begin(), behind - 1);
    skorn_web_ticks(static_cast<int>(timer.waiting.size()));
}

// The next event, if one has come by `now`: a tick or the page's input,
// whichever came first.
bool take_next(input& in, double now) {
    fire_until(now);
    fold_ticks_ahead_of_input();
    const double first_input = skorn_web_first_time();  // negative: none
    if (!timer.waiting.empty() && (first_input < 0 || timer.waiting.front() <= first_input)) {
        in = input{};
        in.kind = input::tick;
        in.from_timer = true;
        in.time = static_cast<long long>(timer.waiting.front() - started);
        timer.waiting.pop_front();
        skorn_web_ticks(static_cast<int>(timer.waiting.size()));
        return true;
    }
    if (first_input < 0) return false;
    int raw[8];
    skorn_web_take(raw);
    in = input{};
    in.kind = static_cast<input::kind_t>(raw[0]);
    in.sym = raw[1];
    in.unicode = static_cast<unsigned short>(raw[2]);
    in.x = raw[3];
    in.y = raw[4];
    in.button = raw[5];
    in.pressed = raw[6] != 0;
    in.scancode = raw[7];
    return true;
}

}  // namespace

bool wait(input& in) {
    for (;;) {
        const double now = emscripten_get_now();
        if (take_next(in, now)) return true;
        // Until the page has an event for us or the next tick is due.
        skorn_web_wait(timer.on ? std::max(0.0, timer.next - now) : -1.0);
        last_yield = emscripten_get_now();
    }
}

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
    return static_cast<long long>(emscripten_get_now() - started);
}

// SDL 1.2 counts its timers in steps of 10 ms and rounds a period up to them.
void timer_start(int ms) {
    timer.on = true;
    timer.period = static_cast<double>((ms + 9LL) / 10 * 10);
    timer.next = emscripten_get_now() + timer.period;
}

// Ticks already waiting stay, as they do in SDL's queue.
void timer_stop() { timer.on = false; }

int ticks_waiting() { return static_cast<int>(timer.waiting.size()); }

int events_waiting() { return ticks_waiting() + skorn_web_waiting(0); }

void discard_waiting() {
    timer.waiting.clear();
    skorn_web_ticks(0);
    skorn_web_waiting(1);
}

}  // namespace backend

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
