// graphics.cpp - the canvas, the window, the event source and the font's
// drawing. The data lives beside it: keytbl.hpp (key codes), font.hpp (glyphs).
#include "graphics.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "font.hpp"
#include "keytbl.hpp"

namespace skorn {

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

detail::surface_ref::~surface_ref() {
    if (locked && sdl) SDL_UnlockSurface(sdl);
    if (owned && sdl) SDL_FreeSurface(sdl);
}

namespace {

// Largest sizes whose every pixel an SDL_Rect can still address (positions are
// 16-bit signed) and whose pixel memory SDL can size without overflowing an
// int (rows are width * 4 bytes, a 16-bit pitch).
constexpr long long max_width = 16383;
constexpr long long max_height = 32767;

// Where a dot lands when a canvas has no pixels: with stride 0, any pen any
// surface allows (a copy of a closed window keeps its pen) falls in this row.
std::uint32_t no_pixels[max_width];

bool has_pixels(const detail::surface_ref& r) { return r.first != no_pixels; }

// The record of every canvas without pixels: size 0 x 0, so the pen can never
// be placed and every drawing operation finds nothing to do.
const std::shared_ptr<detail::surface_ref>& no_surface() {
    static const auto none = [] {
        auto r = std::make_shared<detail::surface_ref>();
        r->first = no_pixels;
        return r;
    }();
    return none;
}

bool size_fits(long long w, long long h) {
    return w >= 1 && h >= 1 && w <= max_width && h <= max_height;
}

// Opens the pixels for direct stores: a surface that must be locked is
// locked here and stays so; if SDL refuses, dots go to the throwaway row.
void hold(detail::surface_ref& r) {
    r.first = no_pixels;
    r.stride = 0;
    if (!r.sdl) return;
    if (SDL_MUSTLOCK(r.sdl)) {
        if (SDL_LockSurface(r.sdl) != 0) return;
        r.locked = true;
    }
    r.first = static_cast<std::uint32_t*>(r.sdl->pixels);
    r.stride = r.sdl->pitch / 4;
}

void let_go(detail::surface_ref& r) {
    if (r.locked) SDL_UnlockSurface(r.sdl);
    r.locked = false;
    r.first = no_pixels;
    r.stride = 0;
}

// A held lock is given back for the length of one SDL call on the surface
// (SDL refuses to blit locked surfaces) and taken again after it, when the
// pixels may have moved.
class unlocked {
public:
    explicit unlocked(detail::surface_ref& r) : r_(r), relock_(r.locked) {
        if (relock_) let_go(r_);
    }
    ~unlocked() {
        if (relock_) hold(r_);
    }
    unlocked(const unlocked&) = delete;
    unlocked& operator=(const unlocked&) = delete;

private:
    detail::surface_ref& r_;
    bool relock_;
};

// A rectangle in full-width integers. Every rectangle handed to SDL is cut
// down here first, so no size or position can wrap around in SDL's 16-bit
// SDL_Rect.
struct area {
    long long x, y, w, h;

    // Cuts the area to [0, cw) x [0, ch); moving its left or top edge inwards
    // also moves `follower` (the other end of a copy) by the same amount.
    bool clip_to(long long cw, long long ch, area* follower = nullptr) {
        if (x < 0) {
            w += x;
            if (follower) follower->x -= x;
            x = 0;
        }
        if (y < 0) {
            h += y;
            if (follower) follower->y -= y;
            y = 0;
        }
        w = std::min(w, cw - x);
        h = std::min(h, ch - y);
        return w > 0 && h > 0;
    }

    // Only for areas already clipped to a surface, whose numbers fit.
    SDL_Rect sdl() const {
        SDL_Rect r;
        r.x = static_cast<Sint16>(x);
        r.y = static_cast<Sint16>(y);
        r.w = static_cast<Uint16>(w);
        r.h = static_cast<Uint16>(h);
        return r;
    }
};

// A size argument of blitfrom: -1 is the whole extent; any other negative
// size reaches the source's edge, as in SDL where it reads as a huge number.
long long block_size(int n, int whole) {
    if (n == -1) return whole;
    if (n < 0) return max_height + max_width;
    return n;
}

// A surface of at least w x h for copies within one surface, kept from one
// copy to the next (and grown when needed) so that drawing allocates nothing.
SDL_Surface* scratch(int w, int h) {
    static std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> kept(nullptr, SDL_FreeSurface);
    if (!kept || kept->w < w || kept->h < h) {
        const int kw = std::max(w, kept ? kept->w : 0), kh = std::max(h, kept ? kept->h : 0);
        kept.reset(SDL_CreateRGBSurface(0, kw, kh, 32, 0, 0, 0, 0));
    }
    return kept.get();
}

// Black pixels are left out exactly when the source asks for it.
void follow_switch(SDL_Surface* s, bool transparent) {
    const bool keyed = (s->flags & SDL_SRCCOLORKEY) != 0;
    if (keyed != transparent || (transparent && s->format->colorkey != 0))
        SDL_SetColorKey(s, transparent ? SDL_SRCCOLORKEY : 0, 0);
}

}  // namespace

canvas::canvas() : buf(no_surface()) {}

canvas::canvas(int w, int h) : buf(no_surface()) {
    open(static_cast<unsigned>(w), static_cast<unsigned>(h));
}

canvas::~canvas() = default;

void canvas::attach(SDL_Surface* s, bool owned) {
    // Only our own 32-bit layout can take direct stores.
    if (!s || s->format->BytesPerPixel != 4 || !size_fits(s->w, s->h)) {
        if (s && owned) SDL_FreeSurface(s);
        buf = no_surface();
        pt_x = pt_y = 0;
        return;
    }
    auto r = std::make_shared<detail::surface_ref>();
    r->sdl = s;
    r->owned = owned;
    r->w = s->w;
    r->h = s->h;
    hold(*r);
    buf = std::move(r);
    pt_x = s->w / 2;
    pt_y = s->h / 2;
}

bool canvas::open(unsigned width, unsigned height) {
    SDL_Surface* s = nullptr;
    if (size_fits(width, height))
        s = SDL_CreateRGBSurface(SDL_SRCCOLORKEY, static_cast<int>(width), static_cast<int>(height),
                                 32, 0, 0, 0, 0);
    attach(s, true);
    return buf->sdl != nullptr;
}

bool canvas::save(const string& file) const {
    // A name with a NUL in it would quietly save under a shorter name.
    if (!buf->sdl || file.find('\0') != string::npos) return false;
    SDL_RWops* out = SDL_RWFromFile(file.c_str(), "wb");
    if (!out) return false;
    unlocked u(*buf);
    // The colour key is for stamping only (each stamp sets it again). SDL 1.2
    // over SDL 2 writes a keyed surface as 32 bits with black fully transparent.
    follow_switch(buf->sdl, false);
    return SDL_SaveBMP_RW(buf->sdl, out, 1) == 0;
}

void canvas::transparent(bool on) { transp = on; }

// A walk with an error term that starts at 0, so the side shifts come late in
// each run: line(5, 2) paints (0,0) (1,0) (2,0) (3,1) (4,1) (5,2). The side
// has shifted floor(i * shifts / steps) times after step i, so the number of
// steps that stay inside is known before the walk, which then needs no check.
void canvas::line_by(long long x, long long y) {
    const detail::surface_ref& s = *buf;
    if (!has_pixels(s)) return;
    const long long ax = x < 0 ? -x : x;
    const long long ay = y < 0 ? -y : y;
    const bool x_main = ax >= ay;
    const long long steps = x_main ? ax : ay;
    const long long shifts = x_main ? ay : ax;
    const bool main_up = (x_main ? x : y) > 0, side_up = (x_main ? y : x) > 0;
    const long long main_at = x_main ? pt_x : pt_y, side_at = x_main ? pt_y : pt_x;
    const long long main_room = main_up ? (x_main ? s.w : s.h) - 1 - main_at : main_at;
    const long long side_room = side_up ? (x_main ? s.h : s.w) - 1 - side_at : side_at;
    long long n = std::min(steps, main_room);  // the edge ends the line
    if (shifts > side_room) n = std::min(n, ((side_room + 1) * steps - 1) / shifts);

    const std::ptrdiff_t xstep = x > 0 ? 1 : -1, ystep = y > 0 ? s.stride : -s.stride;
    const std::ptrdiff_t main_step = x_main ? xstep : ystep, side_step = x_main ? ystep : xstep;
    const auto clr = static_cast<std::uint32_t>(draw_clr);
    std::uint32_t* p = s.first + pt_y * s.stride + pt_x;
    *p = clr;
    long long len = 0, shifted = 0;
    for (long long i = 0; i < n; ++i) {
        p += main_step;
        len += shifts;
        if (len >= steps) {
            p += side_step;
            len -= steps;
            ++shifted;
        }
        *p = clr;
    }

    // The pen ends on the last pixel painted.
    const long long main_end = main_up ? main_at + n : main_at - n;
    const long long side_end = side_up ? side_at + shifted : side_at - shifted;
    pt_x = static_cast<int>(x_main ? main_end : side_end);
    pt_y = static_cast<int>(x_main ? side_end : main_end);
}

// Both corners are inside once the pen has moved; the rectangle still goes
// through the one clipping helper before it becomes an SDL_Rect.
void canvas::box_to_corner(long long fx, long long fy) {
    const long long px = pt_x, py = pt_y;
    if (!place_pen(fx, fy)) return;
    detail::surface_ref& s = *buf;
    area a{std::min(px, fx), std::min(py, fy), (px > fx ? px - fx : fx - px) + 1,
           (py > fy ? py - fy : fy - py) + 1};
    if (!s.sdl || !a.clip_to(s.w, s.h)) return;
    SDL_Rect r = a.sdl();
    unlocked u(s);
    SDL_FillRect(s.sdl, &r, static_cast<Uint32>(draw_clr));
}

void canvas::blitfrom(const canvas& c, int x1, int y1, int x2, int y2, int x3, int y3) {
    detail::surface_ref& from = *c.buf;
    detail::surface_ref& to = *buf;
    if (!from.sdl || !to.sdl || from.w == 0 || to.w == 0) return;

    area src{x1 == -1 ? 0 : x1, y1 == -1 ? 0 : y1, block_size(x2, from.w), block_size(y2, from.h)};
    area dst{x3, y3, src.w, src.h};
    if (!src.clip_to(from.w, from.h, &dst)) return;
    dst.w = src.w;
    dst.h = src.h;
    if (!dst.clip_to(to.w, to.h, &src)) return;
    src.w = dst.w;
    src.h = dst.h;

    SDL_Rect sr = src.sdl(), dr = dst.sdl();
    unlocked uf(from), ut(to);
    if (from.sdl != to.sdl) {
        follow_switch(from.sdl, c.transp);
        SDL_UpperBlit(from.sdl, &sr, to.sdl, &dr);
        return;
    }
    // A copy within one surface goes through a scratch surface, since SDL's
    // copy makes no promise for overlapping blocks.
    SDL_Surface* tmp = scratch(sr.w, sr.h);
    if (!tmp) return;
    SDL_Rect block{0, 0, sr.w, sr.h};
    follow_switch(from.sdl, false);
    SDL_UpperBlit(from.sdl, &sr, tmp, nullptr);
    follow_switch(tmp, c.transp);
    SDL_UpperBlit(tmp, &block, to.sdl, &dr);
}

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

namespace {

// Blends the colour into one pixel by val / max, channel by channel (blue,
// green, red); the top byte of the pixel stays as it was.
void project(std::uint32_t& pix, int draw_clr, int val, int max) {
    static const int c[] = {0, 8, 16};
    std::uint32_t p = pix;
    const auto clr = static_cast<std::uint32_t>(draw_clr);
    const auto v = static_cast<unsigned>(val), m = static_cast<unsigned>(max);
    for (int s : c) {
        const unsigned old = (p >> s) & 255u, fresh = (clr >> s) & 255u;
        const unsigned col = (old * (m - v) + fresh * v) / m;
        p = (p & ~(255u << s)) | (col << s);
    }
    pix = p;
}

}  // namespace

int canvas::cascent() const { return charheight - chardescent; }
int canvas::cdescent() const { return chardescent; }

int canvas::twidth(const string& s) const {
    std::size_t widest = 0, run = 0;
    for (char ch : s) {
        if (ch == '\n') {
            run = 0;
        } else {
            widest = std::max(widest, ++run);
        }
    }
    const auto cells = std::min<std::size_t>(widest, static_cast<std::size_t>(INT32_MAX / charwidth));
    return static_cast<int>(cells) * charwidth;
}

// The pen stands on the row under the letters; a cell takes 13 rows above it
// and 4 from it down, and the test keeps one more row free below.
void canvas::draw_text(const string& str) {
    const int ascent = charheight - chardescent;
    const auto fits = [&] { return pt_y - ascent >= 0 && pt_y + chardescent < buf->h; };
    const int left = pt_x;
    if (!fits()) return;
    const detail::surface_ref& s = *buf;
    if (!has_pixels(s)) return;
    const auto clr = static_cast<std::uint32_t>(draw_clr);

    for (unsigned char code : str) {
        if (code == '\n') {
            if (!move_point(left - pt_x, charheight) || !fits()) return;
            continue;
        }
        const unsigned* face = charfaces[code];
        for (int col = 0; col < charwidth; ++col) {
            for (int row = 0; row < charheight; ++row) {
                const int cover = static_cast<int>((face[row] >> (4 * col)) & 15u);
                if (cover == 0) continue;  // nothing to blend
                std::uint32_t& pix = s.first[(pt_y - ascent + row) * s.stride + pt_x];
                if (cover == 15)
                    pix = (pix & 0xFF000000u) | (clr & 0x00FFFFFFu);
                else
                    project(pix, draw_clr, cover, 15);
            }
            if (pt_x >= buf->w - 1) return;  // the right edge ends the text
            ++pt_x;
        }
    }
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

groutput::groutput() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) < 0) std::exit(1);
    SDL_EnableUNICODE(1);
}

groutput& groutput::instance() { return the_screen; }

namespace {
// The window's pixels go away when it is reopened or closed; copies of the
// screen that still point at them must find nothing to draw on.
void retire(detail::surface_ref& r) {
    let_go(r);
    r.sdl = nullptr;
    r.w = r.h = 0;
}
}  // namespace

bool groutput::open(unsigned width, unsigned height, bool fullscreen) {
    retire(*buf);
    buf = no_surface();
    pt_x = pt_y = 0;
    if (!size_fits(width, height)) return false;
    const Uint32 flags = SDL_HWSURFACE | SDL_DOUBLEBUF | (fullscreen ? SDL_FULLSCREEN : 0);
    SDL_Surface* s = SDL_SetVideoMode(static_cast<int>(width), static_cast<int>(height), 32, flags);
    // A window opens black, but SDL 1.2 over SDL 2 hands out a new size's
    // pixels uncleared (whatever that memory last held).
    if (s) SDL_FillRect(s, nullptr, 0);
    attach(s, false);
    return buf->sdl != nullptr;
}

void groutput::refresh() {
    if (!buf->sdl || buf->sdl != SDL_GetVideoSurface()) return;
    unlocked u(*buf);
    SDL_Flip(buf->sdl);
}

groutput::~groutput() {
    retire(*buf);
    SDL_Quit();
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

namespace {

SDL_TimerID timer_id = nullptr;

// Ticks beyond this many waiting in SDL's queue (it holds 127 events) are not
// pushed, so a slow program still has room for its keys, buttons and close.
constexpr int max_waiting_ticks = 64;

// Runs on SDL's timer thread: it only queues a tick with the time it fired.
Uint32 timer_event(Uint32 interval, void*) {
    SDL_Event waiting[max_waiting_ticks];
    if (SDL_PeepEvents(waiting, max_waiting_ticks, SDL_PEEKEVENT, SDL_EVENTMASK(SDL_USEREVENT)) >=
        max_waiting_ticks)
        return interval;
    SDL_Event tick{};
    tick.user.type = SDL_USEREVENT;
    tick.user.code = static_cast<int>(SDL_GetTicks());
    tick.user.data1 = tick.user.data2 = nullptr;
    SDL_PushEvent(&tick);
    return interval;
}

// The key code of one key event: a special key's own code, else the character
// typed in Windows-1250 (its Unicode value outside that code page), else 0.
// Both tables are sorted, so a key below a table's first row needs no search
// of it: every letter, digit and sign of ASCII skips both.
int mkkeycode(int sym, unsigned short unicode) {
    if (sym >= keysym_tbl[0][0])
        if (const int mysym = findkey(keysym_tbl, keysym_end, sym)) return mysym;
    if (unicode == 0) return 0;
    if (unicode < charcode_tbl[0][0]) return unicode;
    if (const int mycode = findkey(charcode_tbl, charcode_end, unicode)) return mycode;
    return unicode;
}

}  // namespace

grinput& grinput::instance() {
    static grinput single_inst;
    return single_inst;
}

grinput& grinput::wait_event(event& ev) {
    static const event nullev{};
    ev = nullev;
    if (quit) return *this;
    SDL_Event se;
    for (bool got = false; !got;) {
        if (!SDL_WaitEvent(&se)) {
            quit = true;
            ev = nullev;
            return *this;
        }
        switch (se.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // A pushed event may carry any number as its key, even one
                // SDLKey cannot hold, so it is read as a plain number.
                int sym;
                static_assert(sizeof sym == sizeof se.key.keysym.sym, "SDLKey is an int's size");
                std::memcpy(&sym, &se.key.keysym.sym, sizeof sym);
                const int code = mkkeycode(sym, se.key.keysym.unicode);
                ev.type = ev_key;
                ev.keycode = se.type == SDL_KEYUP ? -code : code;
                got = code != 0;
                break;
            }
            case SDL_MOUSEMOTION:
                ev.type = ev_mouse;
                ev.pos_x = se.motion.x;
                ev.pos_y = se.motion.y;
                got = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                ev.type = ev_mouse;
                ev.button = se.button.state == SDL_RELEASED ? -se.button.button : se.button.button;
                ev.pos_x = se.button.x;
                ev.pos_y = se.button.y;
                got = true;
                break;
            case SDL_USEREVENT:
                ev.type = ev_timer;
                ev.time = se.user.code;
                got = true;
                break;
            case SDL_QUIT:
                quit = true;
                ev = nullev;  // no trace of an unreported key before it
                got = true;
                break;
            default:
                break;  // not an event this library reports
        }
    }
    return *this;
}

void grinput::timer(int wait) {
    if (timer_id) {
        SDL_RemoveTimer(timer_id);
        timer_id = nullptr;
    }
    if (wait > 0) timer_id = SDL_AddTimer(static_cast<Uint32>(wait), timer_event, nullptr);
}

// Built in this order before main: the screen starts SDL, then the events.
groutput groutput::the_screen;
grinput& gin = grinput::instance();

}  // namespace skorn
