// backend_web.cpp - the library in a browser page (emscripten, linked with
// -sASYNCIFY so that a blocking `gin >> ev` can wait by sleeping).
//
// Every surface, the window's too, is plain memory in the library's own
// 0x00RRGGBB layout; fills, copies and the colour key are done here exactly
// as SDL 1.2 does them on memory surfaces. The page's side (backend_web.js)
// turns the window's pixels into the <canvas>, and the DOM's keys and mouse
// into a queue this file reads.
#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "backend.hpp"
#include "bmp.hpp"

struct skorn::detail::native_surface {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
};

// The page's side; each forwards to backend_web.js.
EM_JS(void, skorn_web_start, (int long_queue, int most_waiting), { skornWeb.start(Module, long_queue, most_waiting); });
EM_JS(void, skorn_web_ticks, (int n), { skornWeb.ticksWaiting = n; });
// Sleeps until the page queues an event, or for `ms` milliseconds (less than
// 0: for as long as it takes).
EM_ASYNC_JS(void, skorn_web_wait, (double ms), { await skornWeb.wait(ms); });
EM_JS(void, skorn_web_shutdown, (), { skornWeb.shutdown(); });
EM_JS(void, skorn_web_open, (int w, int h), { skornWeb.open(w, h); });
EM_JS(void, skorn_web_present, (const void* px, int w, int h), { skornWeb.present(px, w, h); });
EM_JS(double, skorn_web_first_time, (), { return skornWeb.firstTime(); });
EM_JS(void, skorn_web_take, (int* out), { skornWeb.take(out); });
EM_JS(int, skorn_web_waiting, (int discard), {
    var n = skornWeb.queue.length;
    if (discard) skornWeb.queue = [];
    return n;
});
EM_JS(void, skorn_web_download, (const char* name, const void* bytes, int n),
      { skornWeb.download(UTF8ToString(name), bytes, n); });

namespace skorn {
namespace backend {

namespace {

double started = 0;     // emscripten_get_now() at start
double last_yield = 0;  // when the page last had a turn

std::unique_ptr<surface> window;

// The page paints and takes input only while the program sleeps.
void sleep_ms(unsigned ms) {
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
    window.reset();
    skorn_web_shutdown();
}

// ---- surfaces ------------------------------------------------------------

surface* create(int w, int h) {
    auto s = new surface;
    s->w = w;
    s->h = h;
    s->px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    return s;
}

void release(surface* s) { delete s; }

bool shape(surface* s, int& w, int& h) {
    w = s->w;
    h = s->h;
    return true;
}

bool pixels(surface* s, std::uint32_t*& first, std::ptrdiff_t& stride, bool&) {
    first = s->px.data();
    stride = s->w;
    return true;
}

void unlock(surface*) {}

void fill(surface* s, rect r, std::uint32_t colour) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint32_t* row = s->px.data() + static_cast<std::ptrdiff_t>(y) * s->w + r.x;
        std::fill(row, row + r.w, colour);
    }
}

void copy(surface* from, rect r, surface* to, int x, int y, bool leave_black) {
    const std::uint32_t* src = from->px.data() + static_cast<std::ptrdiff_t>(r.y) * from->w + r.x;
    std::ptrdiff_t src_stride = from->w;
    // A block copied within one surface is taken as it was before the copy.
    static std::vector<std::uint32_t> scratch;
    if (from == to) {
        scratch.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
        for (int row = 0; row < r.h; ++row)
            std::copy(src + row * src_stride, src + row * src_stride + r.w, scratch.data() + row * r.w);
        src = scratch.data();
        src_stride = r.w;
    }
    for (int row = 0; row < r.h; ++row) {
        const std::uint32_t* s = src + row * src_stride;
        std::uint32_t* d = to->px.data() + static_cast<std::ptrdiff_t>(y + row) * to->w + x;
        if (!leave_black) {
            std::copy(s, s + r.w, d);  // SDL copies the words whole
            continue;
        }
        // SDL's keyed copy compares the whole word with the key (0) and
        // writes the colour without the top byte.
        for (int i = 0; i < r.w; ++i)
            if (s[i] != 0) d[i] = s[i] & 0x00FFFFFFu;
    }
}

bool save(surface* s, const std::string& file) {
    // The page offers the file as a download under the name's last part.
    const std::size_t slash = file.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    if (name.empty()) return false;
    const std::vector<unsigned char> bytes = bmp::encode(s->px.data(), s->w, s->w, s->h);
    skorn_web_download(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

// ---- the window ---------------------------------------------------------------

// A page has no full screen to switch to unasked: the picture stays in the page.
surface* open_window(int w, int h, bool) {
    window.reset(create(w, h));
    skorn_web_open(w, h);
    return window.get();
}

bool is_window(surface* s) { return s == window.get(); }

// The page shows the picture at its next frame. A program that draws without
// ever waiting still gives the page a turn once a frame, so that it paints
// and takes input, but no more often: a program keeps its own pace.
void present(surface* s) {
    skorn_web_present(s->px.data(), s->w, s->h);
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

bool wait(input& in) {
    for (;;) {
        const double now = emscripten_get_now();
        fire_until(now);
        const double first_input = skorn_web_first_time();  // negative: none
        if (!timer.waiting.empty() && (first_input < 0 || timer.waiting.front() <= first_input)) {
            in = input{};
            in.kind = input::tick;
            in.time = static_cast<int>(timer.waiting.front() - started);
            timer.waiting.pop_front();
            skorn_web_ticks(static_cast<int>(timer.waiting.size()));
            return true;
        }
        if (first_input >= 0) {
            int raw[7];
            skorn_web_take(raw);
            in = input{};
            in.kind = static_cast<input::kind_t>(raw[0]);
            in.sym = raw[1];
            in.unicode = static_cast<unsigned short>(raw[2]);
            in.x = raw[3];
            in.y = raw[4];
            in.button = raw[5];
            in.pressed = raw[6] != 0;
            return true;
        }
        // Until the page has an event for us or the next tick is due.
        skorn_web_wait(timer.on ? std::max(0.0, timer.next - now) : -1.0);
        last_yield = emscripten_get_now();
    }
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
}  // namespace skorn
