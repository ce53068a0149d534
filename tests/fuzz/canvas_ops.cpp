// A libFuzzer target: reads its input as a sequence of operations on the
// screen and on four off-screen canvas slots, and after every operation checks
// that the pen of every canvas with pixels lies inside them.
//
// The input is a stream of operations; each is one byte naming it followed by
// the bytes of its arguments. Running out of bytes ends the input, so every
// byte string is a valid program. An int argument is one selector byte and
// then, depending on it:
//   00..3F  a value from `extremes` below
//   40..7F  a value tied to the canvas at hand (its width, height, pen, ...)
//   80..BF  one more byte, as a signed char
//   C0..FF  four more bytes, little-endian
// Operation numbers are taken modulo 23; see `run` for which is which.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "graphics.hpp"

using namespace skorn;

namespace {

const int extremes[] = {INT_MIN, INT_MAX, -1,     0,      1,     2,      32767,   32768, 65535,
                        65536,   -32768,  -32769, -65535, -65536, 16383, 16384, 16385, 32766,
                        -2,      INT_MIN + 1, INT_MAX - 1, 0x10000 + 5, -0x10000 - 5, 255, 256, 17};
constexpr int n_extremes = sizeof extremes / sizeof extremes[0];

// Accepted sizes can reach 16383 x 32767, 2 GB of pixels. Bigger than this
// many pixels, the longer side is kept and the other shrunk (to 1 at least),
// so the widest and the tallest canvases still come up, while the surfaces
// stay small enough for ASan to hand out without fresh pages each time.
constexpr long long max_pixels = 1 << 14;

struct input {
    const std::uint8_t* p;
    std::size_t n;

    bool empty() const { return n == 0; }
    std::uint8_t byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }

    int number(const canvas& at) {
        const std::uint8_t sel = byte();
        if (sel < 0x40) return extremes[sel % n_extremes];
        if (sel < 0x80) {
            const long long w = at.width(), h = at.height(), x = at.x(), y = at.y();
            const long long tied[] = {w, w - 1, w + 1, h, h - 1, h + 1, -w, -h,
                                      x, y, w - x, h - y, -x, -y, w - 1 - x, h - 1 - y,
                                      -w - 1, -h - 1, 2 * w, 2 * h, x - 13, y + 4, h - 5 - y, w + 8};
            return static_cast<int>(tied[(sel - 0x40) % (sizeof tied / sizeof tied[0])]);
        }
        if (sel < 0xC0) return static_cast<signed char>(byte());
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<int>(v);
    }

    std::string bytes() {
        std::string s;
        for (std::size_t len = byte(); len > 0 && n > 0; --len) s += static_cast<char>(byte());
        return s;
    }
};

// Hands a canvas a surface SDL made elsewhere, as the screen gets its own.
struct surface_taker : canvas {
    static void take(canvas& c, SDL_Surface* s) {
        void (canvas::*attach_fn)(skorn::detail::native_surface*, bool) = &surface_taker::attach;
        (c.*attach_fn)(reinterpret_cast<skorn::detail::native_surface*>(s), true);
    }
};

// Slot 0 is the screen; 1..4 are canvases that may not exist at all.
std::optional<canvas> slots[5];

canvas* slot(std::uint8_t b) {
    const int k = b % 5;
    if (k == 0) return &gout;
    return slots[k] ? &*slots[k] : nullptr;
}

// Shrinks sizes that would be accepted but are too big to hold.
void cap(unsigned& w, unsigned& h) {
    if (w < 1 || h < 1 || w > 16383 || h > 32767) return;  // refused anyway
    if (static_cast<long long>(w) * h <= max_pixels) return;
    if (w >= h)
        h = static_cast<unsigned>(max_pixels / w);
    else
        w = std::max(1u, static_cast<unsigned>(max_pixels / h));
}

std::string folder;
// The files saves may write in the folder.
const char* const leaves[] = {"/a.bmp", "/b.bmp", "/c.bmp", "/d.bmp"};

void remove_folder() {
    if (folder.empty()) return;
    for (const char* leaf : leaves) unlink((folder + leaf).c_str());
    rmdir(folder.c_str());
}

std::string save_name(std::uint8_t sel) {
    switch (sel % 8) {
        case 4: return folder + "/missing/x.bmp";
        case 5: return folder + "/a.bmp" + std::string(1, '\0') + "tail";
        case 6: return "";
        case 7: return folder;  // a folder, not a file
        default: return folder + leaves[sel % 4];
    }
}

[[noreturn]] void fail(const char* what, int k, const canvas& c) {
    std::fprintf(stderr, "fuzz: %s in slot %d: %dx%d, pen (%d, %d)\n", what, k, c.width(), c.height(), c.x(),
                 c.y());
    std::abort();
}

void check_all() {
    for (int k = 0; k < 5; ++k) {
        const canvas* c = slot(static_cast<std::uint8_t>(k));
        if (!c) continue;
        if (c->width() > 0) {
            if (c->height() <= 0) fail("width without height", k, *c);
            if (c->x() < 0 || c->y() < 0 || c->x() >= c->width() || c->y() >= c->height())
                fail("pen outside the surface", k, *c);
        } else if (c->height() != 0) {
            fail("height without width", k, *c);
        }
    }
}

int widest_line(const std::string& s) {
    int widest = 0, run = 0;
    for (char ch : s) {
        run = ch == '\n' ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest * 8;
}

// One translated event: only the fields of its kind may be set.
void check_event(const event& ev) {
    const bool ok = (ev.type == ev_key && ev.keycode != 0 && !ev.pos_x && !ev.pos_y && !ev.button && !ev.time) ||
                    (ev.type == ev_mouse && !ev.keycode && !ev.time) ||
                    (ev.type == ev_timer && !ev.keycode && !ev.pos_x && !ev.pos_y && !ev.button);
    if (!ok) {
        std::fprintf(stderr, "fuzz: event {%d %d %d %d %d %d} fills fields of another kind\n", ev.keycode, ev.pos_x,
                     ev.pos_y, ev.button, ev.time, ev.type);
        std::abort();
    }
}

void drain() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    }
}

// Any SDL event but the close, which would end gin for the whole run, goes
// through gin; a marker tick after it bounds the read.
void read_event(input& in) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    for (std::size_t i = 0; i < sizeof e; ++i) reinterpret_cast<std::uint8_t*>(&e)[i] = in.byte();
    e.type %= SDL_NUMEVENTS;  // SDL itself makes no others
    if (e.type == SDL_QUIT || e.type == SDL_SYSWMEVENT) e.type = SDL_KEYDOWN;
    constexpr int marker = 0x7A11;
    SDL_Event tick;
    std::memset(&tick, 0, sizeof tick);
    tick.user.type = SDL_USEREVENT;
    tick.user.code = marker;
    drain();
    SDL_PushEvent(&e);
    SDL_PushEvent(&tick);
    event ev;
    for (int reads = 0; reads < 2; ++reads) {
        gin >> ev;
        check_event(ev);
        if (ev.type == ev_timer && ev.time == marker) break;
    }
    drain();
}

void run(input& in) {
    const std::uint8_t op = in.byte();
    const std::uint8_t which = in.byte();
    canvas* c = slot(which);
    const int k = which % 5;
    switch (op % 23) {
        case 0: {  // make
            if (k == 0) break;
            const int w = in.number(gout), h = in.number(gout);
            unsigned uw = static_cast<unsigned>(w), uh = static_cast<unsigned>(h);
            cap(uw, uh);
            slots[k].emplace(static_cast<int>(uw), static_cast<int>(uh));
            break;
        }
        case 1:  // make without pixels
            if (k != 0) slots[k].emplace();
            break;
        case 2: {  // copy-construct from another slot, the screen included
            const canvas* from = slot(in.byte());
            if (k != 0 && from) {
                canvas copy(*from);
                slots[k].emplace(copy);
            }
            break;
        }
        case 3: {  // assign, to itself too
            const canvas* from = slot(in.byte());
            if (k != 0 && c && from) *c = *from;
            break;
        }
        case 4: {  // reopen
            if (!c) break;
            unsigned w = static_cast<unsigned>(in.number(*c)), h = static_cast<unsigned>(in.number(*c));
            cap(w, h);
            const std::uint8_t full = in.byte();
            const bool ok = k == 0 ? gout.open(w, h, full & 1) : c->open(w, h);
            if (ok != (c->width() > 0)) fail("open's answer disagrees with the size", k, *c);
            break;
        }
        case 5:  // drop
            if (k != 0) slots[k].reset();
            break;
        case 6: {
            if (!c) break;
            const int r = in.number(*c), g = in.number(*c), b = in.number(*c);
            if (in.byte() & 1)
                c->set_color(r, g, b);
            else
                *c << color(r, g, b);
            break;
        }
        case 7: {
            if (!c) break;
            const int x = in.number(*c), y = in.number(*c);
            const int ox = c->x(), oy = c->y();
            if (in.byte() & 1) {
                const bool moved = c->move_point(x, y);
                if (!moved && (c->x() != ox || c->y() != oy)) fail("a refused move moved the pen", k, *c);
            } else {
                *c << skorn::move(x, y);
            }
            break;
        }
        case 8: {
            if (!c) break;
            const int x = in.number(*c), y = in.number(*c);
            *c << move_to(static_cast<unsigned>(x), static_cast<unsigned>(y));
            break;
        }
        case 9:
            if (!c) break;
            if (in.byte() & 1)
                c->draw_dot();
            else
                *c << dot;
            break;
        case 10: {
            if (!c) break;
            const int x = in.number(*c), y = in.number(*c);
            if (in.byte() & 1)
                c->draw_line(x, y);
            else
                *c << line(x, y);
            break;
        }
        case 11: {
            if (!c) break;
            const int x = in.number(*c), y = in.number(*c);
            *c << line_to(static_cast<unsigned>(x), static_cast<unsigned>(y));
            break;
        }
        case 12: {
            if (!c) break;
            const int x = in.number(*c), y = in.number(*c);
            if (in.byte() & 1)
                c->draw_box(x, y);
            else
                *c << box(x, y);
            break;
        }
        case 13: {
            if (!c) break;
            const int x = in.number(*c), y = in.number(*c);
            *c << box_to(static_cast<unsigned>(x), static_cast<unsigned>(y));
            break;
        }
        case 14: {
            if (!c) break;
            const std::uint8_t how = in.byte();
            const std::string s = in.bytes();
            if (how % 3 == 0)
                c->draw_text(s);
            else if (how % 3 == 1)
                *c << text(s);
            else
                *c << text(s.empty() ? '\0' : s[0]);
            break;
        }
        case 15: {  // blitfrom and stamp, from any slot onto any, itself included
            canvas* from = slot(in.byte());
            const std::uint8_t how = in.byte();
            if (!c || !from) break;
            int v[6];
            for (int& n : v) n = in.number(how & 4 ? *c : *from);
            const int ox = c->x(), oy = c->y(), fx = from->x(), fy = from->y();
            if (how % 3 == 0)
                c->blitfrom(*from, v[0], v[1], v[2], v[3], v[4], v[5]);
            else if (how % 3 == 1)
                *c << stamp(*from, v[0], v[1], v[2], v[3], v[4], v[5]);
            else
                *c << stamp(*from, v[4], v[5]);
            if (c->x() != ox || c->y() != oy || (from != c && (from->x() != fx || from->y() != fy)))
                fail("a copy moved a pen", k, *c);
            break;
        }
        case 16:
            if (c) c->transparent(in.byte() & 1);
            break;
        case 17: {
            if (!c) break;
            const std::uint8_t sel = in.byte();
            const bool saved = c->save(save_name(sel));
            if (saved && (c->width() == 0 || sel % 8 >= 4)) fail("a save that cannot work succeeded", k, *c);
            break;
        }
        case 18:
            if (!c) break;
            if (in.byte() & 1)
                c->refresh();
            else
                *c << refresh;
            break;
        case 19: {  // the queries
            if (!c) break;
            const std::string s = in.bytes();
            if (c->cascent() != 13 || c->cdescent() != 4) fail("font metrics changed", k, *c);
            if (c->twidth(s) != widest_line(s)) fail("twidth is not the widest line", k, *c);
            break;
        }
        case 20:
            read_event(in);
            break;
        case 21: {  // a surface of any depth, maybe one that must be locked
            if (k == 0) break;
            unsigned w = static_cast<unsigned>(in.number(gout)), h = static_cast<unsigned>(in.number(gout));
            cap(w, h);
            const std::uint8_t how = in.byte();
            static const int depths[] = {32, 8, 16, 24};
            SDL_Surface* s = nullptr;
            if (w >= 1 && h >= 1 && w <= 16383 && h <= 32767)
                s = SDL_CreateRGBSurface(0, static_cast<int>(w), static_cast<int>(h), depths[how % 4], 0, 0, 0, 0);
            if (s && (how & 4)) s->flags |= SDL_ASYNCBLIT;  // SDL_MUSTLOCK then holds
            slots[k].emplace();
            surface_taker::take(*slots[k], s);
            if ((slots[k]->width() > 0) != (s && how % 4 == 0))
                fail("a surface was taken or refused wrongly", k, *slots[k]);
            break;
        }
        default: {  // several small steps in one, to reach deeper states in fewer bytes
            if (!c) break;
            const int x = static_cast<signed char>(in.byte()), y = static_cast<signed char>(in.byte());
            *c << color(x, y, x ^ y) << skorn::move(x, y) << line(y, x) << box(-x, -y) << dot;
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Saves into memory when the system has a folder there: on a disk each
    // save's truncation and write cost more than all the drawing together.
    const char* base = std::getenv("TMPDIR");
    struct stat shm;
    const bool in_memory = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && access("/dev/shm", W_OK) == 0;
    std::string pattern = std::string(base && *base ? base : in_memory ? "/dev/shm" : "/tmp") + "/skorn-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0])) folder = pattern;
    std::atexit(remove_folder);
    SDL_ShowCursor(SDL_DISABLE);
    // SDL turned Ctrl-C and kill into quit events before main; give them back
    // to libFuzzer, which installs its handlers after this, so that they stop
    // the run (with its summary) instead.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each input starts from the same place: a 64 x 48 window, no canvases.
    for (auto& s : slots) s.reset();
    gout.open(64, 48);
    gout.set_color(255, 255, 255);
    gout.transparent(false);
    input in{data, size};
    check_all();
    while (!in.empty()) {
        run(in);
        check_all();
    }
    for (auto& s : slots) s.reset();
    return 0;
}
