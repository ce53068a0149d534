// graphics.hpp - one window, a pen, a font and a stream of events.
//
// A small graphics library for first programs. Draw on the window `gout` with
// a stream-like syntax, read keys, mouse and timer ticks from `gin`:
//
//     #include "graphics.hpp"
//     using namespace skorn;
//
//     int main() {
//         gout.open(400, 300);                            // a 400 x 300 window
//         gout << move_to(50, 50) << color(255, 0, 0)     // pen and colour
//              << line(300, 200) << refresh;              // draw, then show
//         event ev;
//         while (gin >> ev && ev.keycode != key_escape) { // wait for Escape
//         }
//     }
//
// Promises:
// - The pen never leaves the surface. A move to a point outside is refused and
//   changes nothing; a line stops at the edge; a box whose far corner is
//   outside is not drawn, while rectangles by size (fill_rect, rect) and the
//   shapes are cut at the edges. So drawing can never write outside the
//   picture.
// - Misuse is harmless. Drawing on a canvas without a surface does nothing;
//   any int, however large or negative, is refused or clipped, never wrapped
//   around; nothing throws, nothing is printed.
// - Colours are three ints of which only the low 8 bits count: 256 is 0, -1 is
//   255.
// - gout and gin are there before any global object is built and until the
//   last one is gone, so globals may use them.
//
// One name clash to know: with `using namespace std;` the call `move(1, 2)`
// is ambiguous with `std::move` and does not compile; write `skorn::move(1, 2)`.
//
// Build: link the `skorn` library (CMake target `skorn::skorn`), which
// brings SDL 1.2 along. For a browser page: `./run --web file.cpp`.
#ifndef SKORN_GRAPHICS_HPP
#define SKORN_GRAPHICS_HPP

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "detail/surface.hpp"

namespace skorn {

// The manual below is laid out by hand: one name a line, its comment aligned.
// clang-format off

using std::string;

// ===========================================================================
// 1. Canvases: a picture with a pen
// ===========================================================================

// A picture of 32-bit pixels (0x00RRGGBB) with a pen, a drawing colour and a
// transparency switch. The window `gout` is a canvas; make your own for
// drawing off screen. Copies share the pixels, each keeps its own pen.
// A canvas loaded from a PNG with a see-through pixel keeps its alpha: a
// stamp of it blends each channel, (s * a + d * (255 - a) + 127) / 255, so
// alpha 0 leaves what is under it and 255 covers it, black included; what
// the pen draws on it is opaque; the window shows such a picture over black.
class canvas {
public:
    constexpr canvas() {}                       // no surface yet, pen (0, 0), colour white
    canvas(int w, int h);                       // an off-screen canvas of w x h pixels, all black
    canvas(const canvas& c);                    // shares the pixels, copies pen, colour, switch
    canvas& operator=(const canvas& c);         // the same, replacing what this canvas had (gout keeps its window)
    virtual ~canvas();                          // frees the pixels when no copy uses them

    bool open(unsigned width, unsigned height); // new black pixels of that size (gout: a window), pen in the middle; false if refused
    bool save(const string& file) const;        // writes the picture whole or not at all: PNG if the name ends in .png (any case; alpha kept), else BMP; false on failure
    bool load(const string& file);              // takes a BMP or PNG file's size and pixels (gout: a window of that size), pen in the middle; false, and nothing changed, if it cannot
    void transparent(bool on);                  // when on, black pixels are left out when this canvas is stamped; a canvas with alpha goes by its alpha alone

    void set_color(int r, int g, int b);        // the drawing colour; only the low 8 bits of each count
    bool move_point(int x, int y);              // moves the pen by (x, y); false, and no move, if outside
    void draw_dot();                            // paints the pixel at the pen
    void draw_line(int x, int y);               // a line from the pen along (x, y); the pen ends on its last pixel
    void draw_box(int x, int y);                // a filled box from the pen to the pen plus (x, y); pen at the far corner
    void clear(int r, int g, int b);            // every pixel becomes that colour; the pen and the drawing colour stay
    void draw_filled_rect(int w, int h);        // w x h pixels with the pen at a corner (see fill_rect); the pen stays
    void draw_rect(int w, int h);               // the rim of that rectangle, 1 pixel wide (see rect)
    void draw_circle(int r);                    // a circle round the pen (see circle); the pen stays, like every shape
    void draw_filled_circle(int r);             // a filled circle round the pen (see fill_circle)
    void draw_ellipse(int rx, int ry);          // an ellipse round the pen (see ellipse)
    void draw_filled_ellipse(int rx, int ry);   // a filled ellipse round the pen (see fill_ellipse)
    void draw_triangle(int x1, int y1, int x2, int y2);        // the pen, pen + (x1, y1), pen + (x2, y2) joined by lines
    void draw_filled_triangle(int x1, int y1, int x2, int y2); // the same triangle filled (see fill_triangle)
    bool set_text_scale(int k);                 // text from now on k times as big, each font pixel a k x k block; false, and no change, if k < 1
    void draw_text(const string& str);          // UTF-8 text at the pen, which stands on the row under the letters (see text)
    void blitfrom(const canvas& c, int from_x, int from_y, int w, int h,
                  int to_x, int to_y);          // copies c's w x h block at (from_x, from_y) to (to_x, to_y); -1 means edge/full

    int x() const { return pt_x; }              // the pen's column
    int y() const { return pt_y; }              // the pen's row
    int width() const;                          // pixels across, 0 without a surface
    int height() const;                         // pixels down, 0 without a surface
    int cascent() const;                        // 13 times the text scale: rows a line of text uses above the pen's row
    int cdescent() const;                       // 4 times the text scale: rows it uses from the pen's row down
    int twidth(const string& s) const;          // width in pixels of the widest line of the UTF-8 text s, at the text scale
    int pixel(int x, int y) const;              // the colour at (x, y) as 0xRRGGBB; -1 outside or without a surface

    virtual void refresh() {}                   // shows the picture; does nothing off screen

protected:
    // The library's own: a program uses none of what follows in this class.
    int pt_x = 0;                               // pen column
    int pt_y = 0;                               // pen row
    detail::surface_ref* record = &detail::no_surface; // the pixels, shared with copies; never null
    int draw_clr = 0xFFFFFF;                    // packed 0x00RRGGBB
    bool transp = false;                        // leave black out when copied from
    int text_k = 1;                             // the text scale, 1 or more

    bool place_pen(long long nx, long long ny); // the one check every pen move passes
    void line_by(long long dx, long long dy);   // draw_line with a vector of any size
    void box_to_corner(long long fx, long long fy); // draw_box to an absolute far corner
    void draw_scaled_text(const string& str);   // draw_text at a text scale of 2 or more
    void attach(detail::native_surface* s, bool owned); // takes a surface; null leaves none
    virtual bool do_open(unsigned width, unsigned height); // open, done the screen's way by gout
    virtual void do_assign(const canvas& c);    // assignment, likewise
    virtual bool do_load(int width, int height); // load's new pixels for a picture of that size, likewise

private:
    friend class groutput;
    friend struct move_to;
    friend struct line_to;
    friend struct box_to;
};

// ===========================================================================
// 2. The window
// ===========================================================================

// The screen: a canvas whose pixels are the window. There is exactly one,
// `gout`. It exists before any global object of a program is built and is
// never destroyed, so globals may use it before and after main.
class groutput : public canvas {
public:
    static groutput& instance();                // the one screen
    bool open(unsigned width, unsigned height,
              bool fullscreen = false);         // opens the window (or the whole screen); pen in the middle
    void title(const string& t);                // the window's title, before or after open; by default the program's name; cut at 255 bytes
    bool zoom(int k);                           // the window shows each pixel as k x k (k >= 1); the program keeps its own pixels; false if refused
    using canvas::operator=;                    // gout = c takes c's pen (if inside), colour and switch; the window stays
    void refresh() override;                    // shows everything drawn since the last refresh

    groutput(const groutput&) = delete;
    groutput& operator=(const groutput&) = delete;

    static groutput& the_screen;                // the object gout names

private:
    constexpr groutput() {}
    bool do_open(unsigned width, unsigned height) override;  // a window, as open(width, height)
    void do_assign(const canvas& c) override;
    bool do_load(int width, int height) override;            // a window of the picture's size
    friend union detail::screen_storage;        // which holds the one screen
};

// gout, the window: the one groutput, defined with the library's workings at
// the end of this file.

// ===========================================================================
// 3. Drawing with <<
// ===========================================================================
// Each manipulator is a small record; `gout << m` applies it and hands gout
// back, so they chain: gout << move_to(10, 20) << color(255, 0, 0) << dot.

// Applies a manipulator (or a function such as dot) to a canvas.
template <class M, class = decltype(std::declval<M&>()(std::declval<canvas&>()))>
inline canvas& operator<<(canvas& out, M m) {
    m(out);
    return out;
}

// Anything else after << (a string, a number, std::endl) stops the compiler
// with one message saying what to write, not pages of failed candidates.
namespace detail {
template <class M, class = void>
struct is_manipulator : std::false_type {};
template <class M>
struct is_manipulator<M, decltype(void(std::declval<M&>()(std::declval<canvas&>())))> : std::true_type {};
template <class T>
constexpr bool never = false;

// A number's decimal text, as std::cout writes it by default.
string number_text(long long n);
string number_text(unsigned long long n);
string number_text(double n);
string number_text(long double n);
template <class N>
string number_text(N n) {
    if constexpr (std::is_floating_point<N>::value)
        return number_text(static_cast<double>(n));
    else if constexpr (std::is_signed<N>::value)
        return number_text(static_cast<long long>(n));
    else
        return number_text(static_cast<unsigned long long>(n));
}
}  // namespace detail

template <class T, std::enable_if_t<!detail::is_manipulator<std::decay_t<T>>::value, int> = 0>
canvas& operator<<(canvas& out, const T&) {
    static_assert(detail::never<T>,
                  "only manipulators go after << on a canvas: write words with text(\"hello\"), "
                  "a number with text(n)");
    return out;
}

template <class T = void>
canvas& operator<<(canvas& out, std::ostream& (*)(std::ostream&)) {
    static_assert(detail::never<T>,
                  "a canvas is not a stream: show what is drawn with refresh (gout << refresh); "
                  "inside text, \\n starts a new line");
    return out;
}

struct color {                                  // sets the drawing colour
    int red, green, blue;
    color(int r, int g, int b) : red(r), green(g), blue(b) {}
    void operator()(canvas& out) const { out.set_color(red, green, blue); }
};

struct clear {                                  // every pixel of the canvas becomes a colour, black by default
    int red, green, blue;
    clear(int r = 0, int g = 0, int b = 0) : red(r), green(g), blue(b) {}
    void operator()(canvas& out) const { out.clear(red, green, blue); }
};

struct move {                                   // moves the pen by a vector
    int vec_x, vec_y;
    move(int x, int y) : vec_x(x), vec_y(y) {}
    void operator()(canvas& out) const { out.move_point(vec_x, vec_y); }
};

struct move_to {                                // moves the pen to a point
    int pos_x, pos_y;
    move_to(unsigned x, unsigned y) : pos_x(static_cast<int>(x)), pos_y(static_cast<int>(y)) {}
    void operator()(canvas& out) const { out.place_pen(pos_x, pos_y); }
};

struct line {                                   // a line from the pen along a vector
    int vec_x, vec_y;
    line(int x, int y) : vec_x(x), vec_y(y) {}
    void operator()(canvas& out) const { out.draw_line(vec_x, vec_y); }
};

struct line_to {                                // a line from the pen to a point
    int pos_x, pos_y;
    line_to(unsigned x, unsigned y) : pos_x(static_cast<int>(x)), pos_y(static_cast<int>(y)) {}
    void operator()(canvas& out) const {
        out.line_by(static_cast<long long>(pos_x) - out.x(), static_cast<long long>(pos_y) - out.y());
    }
};

struct box {                                    // a filled box from the pen to the pen plus a vector
    int vec_x, vec_y;
    box(int x, int y) : vec_x(x), vec_y(y) {}
    void operator()(canvas& out) const { out.draw_box(vec_x, vec_y); }
};

struct box_to {                                 // a filled box from the pen to a point
    int pos_x, pos_y;
    box_to(unsigned x, unsigned y) : pos_x(static_cast<int>(x)), pos_y(static_cast<int>(y)) {}
    void operator()(canvas& out) const { out.box_to_corner(pos_x, pos_y); }
};

// Rectangles by size, with the pen at one corner, which stays where it is.
// Unlike a box they are cut at the edges like the shapes. fill_rect(w, h)
// covers |w| x |h| pixels from the pen's own, rightwards for a positive w and
// leftwards for a negative one, downwards or upwards likewise for h: from
// (10, 10), fill_rect(3, 2) covers columns 10 to 12 and rows 10 and 11, and
// fill_rect(-3, -2) columns 8 to 10 and rows 9 and 10. A w or h of 0 draws
// nothing; a w or h of 1 or -1 is a line one pixel wide through the pen.
// rect(w, h) is the rim of fill_rect(w, h): its first and last column and
// row, so where |w| or |h| is at most 2 it is the whole fill.
struct fill_rect {                              // a filled rectangle of w x h pixels from the pen
    int w, h;
    fill_rect(int width, int height) : w(width), h(height) {}
    void operator()(canvas& out) const { out.draw_filled_rect(w, h); }
};

struct rect {                                   // the outline of that rectangle, 1 pixel wide
    int w, h;
    rect(int width, int height) : w(width), h(height) {}
    void operator()(canvas& out) const { out.draw_rect(w, h); }
};

// Text is UTF-8, as editors save it: each letter of the font (printable
// ASCII, the letters of ISO 8859-2) takes one cell of 8 x 17 pixels, and a
// letter the font lacks (ж, €) draws a box with a question mark in one cell.
// A byte that is no part of a well-formed UTF-8 letter draws as its ISO
// 8859-2 letter: text("\xf5") writes ő. After the text the pen stands where
// the next letter would go; \n starts a new line one cell lower, at the
// column where the text began. The text stops at the right edge, the pen on
// the last column. At scale 1 a text whose cells would cross the top or the
// bottom edge is not drawn at all; scaled text (2 or more) is cut at the
// edges like the shapes.
struct text {                                   // writes UTF-8 text at the pen with the built-in 8 x 17 font
    string str;
    text(const string& s) : str(s) {}
    text(string&& s) : str(std::move(s)) {}     // a temporary string is taken, not copied
    text(const char* s) : str(s ? s : "") {}     // a null pointer writes nothing
    text(char c) : str(1, c) {}                 // a char is a character: text('A') writes A
    template <class N, std::enable_if_t<std::is_arithmetic<N>::value && !std::is_same<N, char>::value, int> = 0>
    text(N n) : str(detail::number_text(n)) {} // a number as std::cout writes it: 42, -7, 2.5, 1e+06
    template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
    text(E e) : str(detail::number_text(static_cast<std::underlying_type_t<E>>(e))) {} // an enum is its number: text(key_escape) writes 27
    void operator()(canvas& out) const { out.draw_text(str); }
};

struct text_scale {                             // text from now on k times as big (k >= 1), crisp
    int k;
    text_scale(int scale) : k(scale) {}
    void operator()(canvas& out) const { out.set_text_scale(k); }
};

struct stamp {                                  // copies a block of another canvas (see blitfrom)
    canvas& c;
    int from_x, from_y, w, h, to_x, to_y;      // the block of c, and where it lands
    stamp(canvas& from, int bx, int by, int bw, int bh, int at_x, int at_y)
        : c(from), from_x(bx), from_y(by), w(bw), h(bh), to_x(at_x), to_y(at_y) {}
    stamp(canvas& from, int x, int y)           // the whole of c with its top-left corner at (x, y)
        : c(from), from_x(-1), from_y(-1), w(-1), h(-1), to_x(x), to_y(y) {}
    void operator()(canvas& out) const { out.blitfrom(c, from_x, from_y, w, h, to_x, to_y); }
};

// Shapes round the pen, which stays where it is. Unlike a box they are cut
// at the edges: the part inside is drawn, nothing outside is touched. Their
// pixels, with (dx, dy) a pixel's offset from the pen:
// - fill_circle(r) covers dx*dx + dy*dy <= r*r + r (the pixels whose centres
//   are within r + 1/2 of the pen's): radius 0 is the pen's pixel alone, a
//   negative radius draws nothing.
// - fill_ellipse(rx, ry) likewise covers the centres within the ellipse of
//   half-axes rx + 1/2 and ry + 1/2; ellipse(r, r) is circle(r), and a
//   radius of 0 gives a line 1 pixel wide.
// - circle and ellipse are the pixels of their filled shape that have a
//   neighbour (left, right, above or below) outside it: the outline is the
//   fill's rim, never a pixel beside it.
// - fill_triangle covers the pixels whose centres lie inside the triangle
//   whose corners are the centres of the three pixels; a centre exactly on
//   an edge counts for the top and left edges only, so triangles sharing an
//   edge fill it once, with no gap. A triangle whose corners are in one line
//   covers nothing.
// - triangle draws the three lines pen -> pen + (x1, y1) -> pen + (x2, y2) ->
//   pen, each with the pixels `line` paints.
struct circle {                                 // a circle of radius r round the pen
    int r;
    circle(int radius) : r(radius) {}
    void operator()(canvas& out) const { out.draw_circle(r); }
};

struct fill_circle {                            // a filled circle of radius r round the pen
    int r;
    fill_circle(int radius) : r(radius) {}
    void operator()(canvas& out) const { out.draw_filled_circle(r); }
};

struct ellipse {                                // an ellipse round the pen, rx across and ry down
    int rx, ry;
    ellipse(int x, int y) : rx(x), ry(y) {}
    void operator()(canvas& out) const { out.draw_ellipse(rx, ry); }
};

struct fill_ellipse {                           // a filled ellipse round the pen
    int rx, ry;
    fill_ellipse(int x, int y) : rx(x), ry(y) {}
    void operator()(canvas& out) const { out.draw_filled_ellipse(rx, ry); }
};

struct triangle {                               // a triangle: the pen, pen + (x1, y1), pen + (x2, y2)
    int x1, y1, x2, y2;
    triangle(int ax, int ay, int bx, int by) : x1(ax), y1(ay), x2(bx), y2(by) {}
    void operator()(canvas& out) const { out.draw_triangle(x1, y1, x2, y2); }
};

struct fill_triangle {                          // the same triangle, filled
    int x1, y1, x2, y2;
    fill_triangle(int ax, int ay, int bx, int by) : x1(ax), y1(ay), x2(bx), y2(by) {}
    void operator()(canvas& out) const { out.draw_filled_triangle(x1, y1, x2, y2); }
};

inline void dot(canvas& out) { out.draw_dot(); }    // paints the pixel at the pen
inline void refresh(canvas& out) { out.refresh(); } // shows the window's picture

// ===========================================================================
// 4. Events: keys, mouse and a timer
// ===========================================================================

// Key codes. A key that types a character gives its Windows-1250 code (its
// Unicode value when that code page lacks it); the keys below give these.
enum keycode_t {
    key_tab = 9, key_backspace = 8, key_enter = 13, key_escape = 27, key_space = 32,
    key_up = 0x10000, key_down, key_right, key_left,
    key_insert, key_delete, key_home, key_end, key_pgup, key_pgdn,
    key_lshift, key_rshift, key_lctrl, key_rctrl, key_lalt, key_ralt,
    key_lwin, key_rwin, key_menu, key_numl, key_capsl, key_scrl,
    key_f0 = 0x20000, key_f1, key_f2, key_f3, key_f4, key_f5, key_f6, key_f7,
    key_f8, key_f9, key_f10, key_f11, key_f12, key_f13, key_f14, key_f15
};

// Mouse buttons; a press gives the number, its release the number negated.
enum button_t { btn_left = 1, btn_middle = 2, btn_right = 3, btn_wheelup = 4, btn_wheeldown = 5 };

// What kind of event a record holds.
enum event_type { ev_key = 1, ev_mouse = 2, ev_timer = 3 };

// One event. Fields that its kind does not fill are 0.
struct event {
    int keycode;    // key pressed (positive) or released (negative); see keycode_t
    int pos_x;      // mouse column in the window
    int pos_y;      // mouse row in the window
    int button;     // button pressed (positive) or released (negative); 0 for motion
    int time;       // timer ticks: the millisecond since start the tick was due (after 2^31, 24.8 days: again from 0)
    int type;       // ev_key, ev_mouse or ev_timer; 0 after the window closed
};

string typed(const event& ev);                  // the UTF-8 text of the letter a key press typed; "" for releases, other events and keys that type none (Shift, arrows, F-keys, Enter, Tab, Backspace, Escape)

// The event source. Read with `gin >> ev`; the test `while (gin >> ev)` turns
// false once the window has been closed. A game loop takes what waits with
// gin.poll(ev) and asks what is held now (keys, buttons, the pointer), which
// follows the keyboard and mouse whether or not the events are read, and is
// all let go when the window loses the keyboard or closes.
class grinput {
public:
    static grinput& instance();                 // the one event source
    grinput& wait_event(event& ev);             // waits for the next event and fills ev
    bool poll(event& ev);                       // the next event if one waits (true); false at once if none
    void timer(int wait);                       // a timer event every `wait` ms (tick n due n * wait ms on); 0 or less stops it
    void fps(int n);                            // the timer at n ticks a second, at most 1000 (tick k due round(k * 1000 / n) ms on); 0 or less stops it
    void key_repeat(bool on, int delay = 500,
                    int interval = 33);         // for typing: a held key's press comes again after delay ms, then every interval ms, until its release; off by default
    long long time() const;                     // milliseconds since the program started (the timer's clock); never wraps
    bool held(int code);                        // is that key down now? gin.held(key_left), gin.held('w')
    int mouse_x() const;                        // the pointer's column in the window, last known
    int mouse_y() const;                        // the pointer's row
    bool mouse_held(int button);                // is that button down now? gin.mouse_held(btn_left)
    operator const void*() const { return quit ? nullptr : this; } // false once the window closed

    grinput(const grinput&) = delete;
    grinput& operator=(const grinput&) = delete;

    // The object gin names: made by a constant constructor, never destroyed.
    static grinput the_input;

private:
    constexpr grinput() {}
    bool quit = false;
};

inline grinput grinput::the_input;
inline grinput& gin = grinput::the_input;     // the keyboard, the mouse and the timer

inline grinput& operator>>(grinput& in, event& ev) { return in.wait_event(ev); } // waits for an event

// ===========================================================================
// 5. Random numbers
// ===========================================================================

// The same numbers everywhere (desktop, page, Windows, a replay) for the
// same seed, and from the same start every run until seeded otherwise: for
// new numbers each run, random_seed(time(nullptr)) (<ctime>) at the start.
// Draw each into a variable of its own: compilers differ in which of a
// call's arguments they work out first, move_to(random_int(..), random_int(..)).
int random_int(int lo, int hi);                 // a whole number from lo to hi, both included, either order, each as likely
void random_seed(unsigned seed);                // starts the numbers again from seed (an unseeded program starts as from 1)

// ===========================================================================
// 6. Sound
// ===========================================================================

// A sound to play: a file's or a tone. play() returns at once and the sound
// plays on beside the program, up to 8 at once (a ninth takes the place of
// the one that started first). The first play opens the sound device; with
// none (a machine without sound) play says false and nothing else changes;
// SDL's dummy driver (as under replay) is a device that plays to nowhere. A
// page plays only after the first key or click on it: plays before say
// false. Copies share the samples.
namespace detail { struct sound_data; }
class sound {
public:
    bool load(const string& file);              // a WAV (PCM of 8 or 16 bits) or Ogg Vorbis file, mono or stereo, at most 64 MiB and six minutes; false, and nothing changed, if it cannot
    bool tone(int hz, int ms);                  // a beep: a square wave of hz (20 to 20000) for ms (1 to 10000) milliseconds, faded in and out; false, and nothing changed, if refused
    bool volume(int v);                         // how loud its next plays are: 0 silent to 100 as loaded (the start); false, and no change, outside
    bool play();                                // starts it beside whatever plays and returns at once; false with nothing loaded or no sound device
    void stop();                                // silences every play of it (and of its copies) now

private:
    std::shared_ptr<const detail::sound_data> samples; // null until loaded
    int vol = 100;
};

// clang-format on

// ===========================================================================
// The library's own workings. Nothing below is for programs: it is here only
// because the compiler needs it to make drawing fast.
// ===========================================================================

namespace detail {
// In a page the program runs on the page's one thread, which paints and takes
// input only while the program sleeps. So drawing counts the pixels it does,
// and every page_turn_pixels of them the page gets its turn when one is due
// (a frame on), so that a loop that only draws leaves the page responsive: on
// the drawing path it is one subtraction and one branch (docs/web.md has
// what that costs). A desktop's window needs nothing of the program, and
// there it is nothing at all.
#ifdef __EMSCRIPTEN__
inline int page_pixels_left = 0;
void page_turn();  // resets the count, then the page's turn if due
inline void drawn(int pixels) {
    if ((page_pixels_left -= pixels) < 0) page_turn();
}
#else
inline void drawn(int) {}
#endif
}  // namespace detail

// The one check every pen move passes: the pen moves only to a point inside,
// in 64-bit arithmetic so that no int argument can wrap (and one unsigned
// compare a side, where a negative number is a huge one). Both sizes are read
// whatever the first compare says, so that a loop of moves reads them once
// before it starts.
inline bool canvas::place_pen(long long nx, long long ny) {
    const detail::surface_ref& s = *record;
    if ((static_cast<unsigned long long>(nx) >= static_cast<unsigned long long>(s.w)) |
        (static_cast<unsigned long long>(ny) >= static_cast<unsigned long long>(s.h)))
        return false;
    pt_x = static_cast<int>(nx);
    pt_y = static_cast<int>(ny);
    return true;
}

inline int canvas::width() const { return record->w; }
inline int canvas::height() const { return record->h; }

inline void canvas::set_color(int r, int g, int b) { draw_clr = ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF); }

inline bool canvas::move_point(int x, int y) {
    return place_pen(static_cast<long long>(pt_x) + x, static_cast<long long>(pt_y) + y);
}

// One store (docs/performance.md says why it goes through a struct).
inline void canvas::draw_dot() {
    struct word {
        std::uint32_t v;
    };
    const detail::surface_ref& s = *record;
    reinterpret_cast<word*>(s.first)[pt_y * s.stride + pt_x].v = static_cast<std::uint32_t>(draw_clr);
    detail::drawn(1);
}

inline void canvas::draw_line(int x, int y) { line_by(x, y); }

inline void canvas::draw_box(int x, int y) {
    box_to_corner(static_cast<long long>(pt_x) + x, static_cast<long long>(pt_y) + y);
}

namespace detail {
// Starts the library (SDL) before the first global object of any file that
// includes this header is built, and shuts it down after the last one is
// gone, the way <iostream> makes std::cout usable in globals.
struct library_user {
    library_user();
    ~library_user();
    library_user(const library_user&) = delete;
    library_user& operator=(const library_user&) = delete;
};
static const library_user start_skorn;  // one in each file: counted, SDL starts once

// Holds the screen without ever destroying it: its constructor is a constant
// one, so it exists before any code runs, and its end at exit does nothing.
union screen_storage {
    groutput screen;
    constexpr screen_storage() : screen() {}
    ~screen_storage() {}
};
inline screen_storage screen_object;
}  // namespace detail

// Drawing on a named object rather than through a pointer lets the compiler
// keep its pen in registers across a loop.
inline groutput& groutput::the_screen = detail::screen_object.screen;
inline groutput& gout = detail::screen_object.screen;  // the window

}  // namespace skorn

#endif
