// A libFuzzer target: reads its input as a program of operations on the
// screen, on four off-screen canvas slots, on the files saves write, on the
// event queue and on the timer, and after every operation checks what the
// library promises: every canvas's pen lies inside its pixels, the screen's
// pixels are the window's, a saved file holds the canvas's picture (and a
// failed save leaves the old file as it was), and gin reports what was posted,
// in order, with nothing lost.
//
// The input is a stream of operations; each is one byte naming it followed by
// the bytes of its arguments. Running out of bytes ends the input, so every
// byte string is a valid program. An int argument is one selector byte and
// then, depending on it:
//   00..3F  a value from `extremes` below
//   40..7F  a value tied to the canvas at hand (its width, height, pen, ...)
//   80..BF  one more byte, as a signed char
//   C0..FF  four more bytes, little-endian
// Operation numbers are taken modulo 30; see `run` for which is which.
//
// The window's close ends gin for good, and the library's end (SDL shut down
// at exit) ends it for the process: the harness reads on past a close by
// clearing gin's close flag again, and an input may hand the rest of itself
// to a fresh process of this program, which ends the way the input asks (a
// close, stop signals, or none), reads on after the close, and is checked
// after the library's end; its exit status must be the ending's.
#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "graphics.hpp"
#include "png_file.hpp"
#include "probe.hpp"

using namespace skorn;

extern char** environ;

// Present only in a build for source coverage (clang's profile runtime).
extern "C" int __llvm_profile_write_file(void) __attribute__((weak));

namespace {

// ---------------------------------------------------------------------------
// What the checks read inside the library
// ---------------------------------------------------------------------------

// A canvas's pixel record, colour and switch are protected: the tests' one
// probe (probe.hpp) reads them.
struct inside : skorn_test::canvas_probe {
    static const detail::surface_ref& pixels(const canvas& c) { return record_of(c); }
    static bool see_through(const canvas& c) { return switch_on(c); }
    // Hands a canvas a surface SDL made elsewhere, as the screen gets its own.
    static void take(canvas& c, SDL_Surface* s) {
        attach_to(c, reinterpret_cast<detail::native_surface*>(s), true);
    }
};

SDL_Surface* native_of(const canvas& c) { return reinterpret_cast<SDL_Surface*>(inside::pixels(c).native); }

std::uint32_t pixel_at(const canvas& c, int x, int y) {
    const detail::surface_ref& r = inside::pixels(c);
    return r.first[y * r.stride + x];
}

// gin's close flag is private and stays set once the close is read. The
// harness reads on past a close by clearing it, the one trace a close leaves
// in this process (a stop signal's close, which leaves more, is met only in a
// child process, which ends after it). An explicit instantiation may name a
// private member.
bool grinput::*close_flag();
template <bool grinput::*Flag>
struct close_flag_of {
    friend bool grinput::*close_flag() { return Flag; }
};
template struct close_flag_of<&grinput::quit>;

bool child = false;  // this process plays the end of an input for its parent
// SKORN_FUZZ_TRACE=1: each operation and each event read, on stderr.
const bool trace = std::getenv("SKORN_FUZZ_TRACE") != nullptr;

// ---------------------------------------------------------------------------
// Failing
// ---------------------------------------------------------------------------

[[noreturn]] void fail_plain(const char* what) {
    std::fprintf(stderr, "fuzz%s: %s\n", child ? " (child)" : "", what);
    std::abort();
}

[[noreturn]] void fail(const char* what, int k, const canvas& c) {
    std::fprintf(stderr, "fuzz%s: %s in slot %d: %dx%d, pen (%d, %d)\n", child ? " (child)" : "", what, k,
                 c.width(), c.height(), c.x(), c.y());
    std::abort();
}

[[noreturn]] void fail_event(const char* what, const event& ev) {
    std::fprintf(stderr, "fuzz%s: %s: event {%d %d %d %d %d %d}\n", child ? " (child)" : "", what, ev.keycode,
                 ev.pos_x, ev.pos_y, ev.button, ev.time, ev.type);
    std::abort();
}

// ---------------------------------------------------------------------------
// The input
// ---------------------------------------------------------------------------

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

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Real time the harness waits (for the timer's ticks, for a child process)
// is rationed: a second to start with, then 3 % of the run's time, and two
// waits an input at most, so that waiting costs the run a few per cent of
// its executions whatever the corpus holds. An input ends at a wait it is
// refused: what ran before it is then all that ran, and runs the same when
// the input is run again on its own (where the wait is granted), so a
// failure found either way can be reproduced from the input.
// SKORN_FUZZ_ALL_WAITS=1 grants every wait but the per-input cap (for
// replaying a corpus to measure its coverage).
class ration {
public:
    void new_input() { this_input_ = 0; }
    bool take() {
        static const bool unrationed = std::getenv("SKORN_FUZZ_ALL_WAITS") != nullptr;
        if (this_input_ >= 2 || (!unrationed && spent_ms_ > 1000 + 0.03 * ms_since(start_))) return false;
        ++this_input_;
        return true;
    }
    void spend(double ms) { spent_ms_ += ms; }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    double spent_ms_ = 0;
    int this_input_ = 0;
};
ration waits;

// ---------------------------------------------------------------------------
// The checks after every operation
// ---------------------------------------------------------------------------

int zoomed = 1;  // the screen's zoom: its window is this many times its size

void check_all() {
    SDL_Surface* window = SDL_GetVideoSurface();
    const detail::surface_ref& screen = inside::pixels(gout);
    for (int k = 0; k < 5; ++k) {
        const canvas* c = slot(static_cast<std::uint8_t>(k));
        if (!c) continue;
        if (c->width() > 0) {
            if (c->height() <= 0) fail("width without height", k, *c);
            if (c->x() < 0 || c->y() < 0 || c->x() >= c->width() || c->y() >= c->height())
                fail("pen outside the surface", k, *c);
            // Only the screen and its copies hold the window's pixels, and
            // they hold them through the screen's own record.
            if (native_of(*c) == window && &inside::pixels(*c) != &screen)
                fail("a canvas holds the window's pixels apart from the screen", k, *c);
        } else if (c->height() != 0) {
            fail("height without width", k, *c);
        }
    }
    // Zoomed, the screen's pixels are the library's own and the window is
    // k times their size; otherwise they are the window's.
    if (gout.width() > 0 && (!window || (zoomed == 1) != (native_of(gout) == window) ||
                             window->w != gout.width() * zoomed || window->h != gout.height() * zoomed))
        fail("the screen's pixels are not the window's", 0, gout);
}

// The most bytes on one line of s.
int widest_line(const std::string& s) {
    int widest = 0, run = 0;
    for (char ch : s) {
        run = ch == '\n' ? 0 : run + 1;
        widest = std::max(widest, run);
    }
    return widest;
}

// A measure of the font times the text scale, kept within an int.
long long scaled_measure(long long n, int scale) { return std::min<long long>(n * scale, INT_MAX); }

// Pieces of UTF-8 text: letters of the font, letters it lacks, and bytes
// that are no part of a well-formed letter, to be strung together.
const char* const utf8_pieces[] = {
    "A", "\xc5\x91", "\xc5\xa0", "\xc4\x99", "\xe2\x82\xac", "\xd0\xb6", "\xf0\x9f\x98\x80", "\xf5",
    "\xe1", "\x80", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\n", " ",
};

// ---------------------------------------------------------------------------
// Saves
// ---------------------------------------------------------------------------

std::string folder;
// The files saves may write in the folder, and beside them a FIFO, a link
// to b.bmp and a link to nothing.
const char* const leaves[] = {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.png"};
const char* const others[] = {"fifo", "link", "dangling"};

std::string in_folder(const char* leaf) { return folder + "/" + leaf; }

// Each input starts with no saved files: what an input finds there is its
// own doing. (Only after an input that saved: most never do.)
bool folder_used = false;
void clear_folder() {
    if (!folder_used) return;
    for (const char* leaf : leaves) unlink(in_folder(leaf).c_str());
    folder_used = false;
}

std::string child_folder;  // (the parent's) the one its child processes save into, one after another

void remove_folder(const std::string& f) {
    if (f.empty()) return;
    for (const char* leaf : leaves) unlink((f + "/" + leaf).c_str());
    for (const char* leaf : others) unlink((f + "/" + leaf).c_str());
    rmdir(f.c_str());
}

void remove_folders() {
    remove_folder(folder);
    remove_folder(child_folder);
}

std::string new_folder() {
    // Saves into memory when the system has a folder there: on a disk each
    // save's writing and flushing cost more than all the drawing together.
    const char* base = std::getenv("TMPDIR");
    struct stat shm;
    const bool in_memory = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && access("/dev/shm", W_OK) == 0;
    std::string f = std::string(base && *base ? base : in_memory ? "/dev/shm" : "/tmp") + "/skorn-fuzz-XXXXXX";
    if (!mkdtemp(&f[0])) fail_plain("no folder for saves");
    if (mkfifo((f + "/fifo").c_str(), 0644) != 0 || symlink("b.bmp", (f + "/link").c_str()) != 0 ||
        symlink("gone.bmp", (f + "/dangling").c_str()) != 0)
        fail_plain("cannot make the folder's FIFO and links");
    return f;
}

// The parent makes its folders and removes them at exit; a child saves into
// the one the parent made for it (a child its ending kills removes nothing),
// clearing what the one before left.
void make_folder(const char* given) {
    if (given) {
        folder = given;
        folder_used = true;
        clear_folder();
        return;
    }
    folder = new_folder();
    child_folder = new_folder();
    std::atexit(remove_folders);
}

// A regular file's bytes; false if there is none.
bool read_file(const std::string& name, std::string& bytes) {
    bytes.clear();
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char chunk[65536];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            fail_plain("a saved file cannot be read back");
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    close(fd);
    return true;
}

// Nothing but what the harness made may be in the folder: a save that
// failed leaves no partial file beside the old one.
void check_folder() {
    DIR* d = opendir(folder.c_str());
    if (!d) fail_plain("the saves' folder is gone");
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        bool known = name == "." || name == "..";
        for (const char* leaf : leaves) known = known || name == leaf;
        for (const char* leaf : others) known = known || name == leaf;
        if (!known) {
            std::fprintf(stderr, "fuzz: %s left beside the saves\n", name.c_str());
            std::abort();
        }
    }
    closedir(d);
}

std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// A 24-bit BMP as SDL writes one for a 32-bit surface, read back: both
// headers field by field, then every pixel (rows bottom-up, blue, green,
// red, each row padded with zeros to 4 bytes) against the canvas.
void check_bmp(const canvas& c, int k, const std::string& b) {
    const std::size_t w = static_cast<std::size_t>(c.width()), h = static_cast<std::size_t>(c.height());
    const std::size_t row = (w * 3 + 3) & ~std::size_t{3};
    if (b.size() != 54 + row * h) fail("a saved file has the wrong size", k, c);
    const bool header_ok = b[0] == 'B' && b[1] == 'M' && le(b, 2, 4) == b.size() && le(b, 6, 4) == 0 &&
                           le(b, 10, 4) == 54 && le(b, 14, 4) == 40 && le(b, 18, 4) == w && le(b, 22, 4) == h &&
                           le(b, 26, 2) == 1 && le(b, 28, 2) == 24 && le(b, 30, 4) == 0 &&
                           le(b, 34, 4) == row * h && le(b, 38, 4) == 0 && le(b, 42, 4) == 0 &&
                           le(b, 46, 4) == 0 && le(b, 50, 4) == 0;
    if (!header_ok) fail("a saved file's header is wrong", k, c);
    for (std::size_t y = 0; y < h; ++y) {
        const std::size_t at = 54 + (h - 1 - y) * row;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t want = pixel_at(c, static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF;
            if (le(b, at + 3 * x, 3) != want) fail("a saved pixel differs from the canvas's", k, c);
        }
        for (std::size_t pad = w * 3; pad < row; ++pad)
            if (b[at + pad] != 0) fail("a saved row's padding is not zero", k, c);
    }
}

// Saves slot k's canvas. `sel`: the name (its low four bits); an old file
// put there first (bit 7); the old file's mode changed first (bits 4 and 5);
// a full disk (bit 6, then one byte for how much fits). A save must work
// exactly when it can, write the canvas's picture, keep the old file's mode
// and the link; one that fails leaves the old file byte for byte.
void save_op(canvas& c, int k, input& in) {
    folder_used = true;
    const std::uint8_t sel = in.byte();
    std::string name;
    const char* file = nullptr;  // the leaf written, or null when the save must fail
    switch ((sel & 15) % 11) {
        case 4: name = folder + "/missing/x.bmp"; break;
        case 5: name = in_folder("a.bmp") + std::string(1, '\0') + "tail"; break;
        case 6: name = ""; break;
        case 7: name = folder; break;  // a folder, not a file
        case 8: name = in_folder("fifo"); break;
        case 9: name = in_folder("link"), file = "b.bmp"; break;
        case 10: name = in_folder("dangling"); break;
        default: file = leaves[(sel & 15) % 11], name = in_folder(file); break;
    }
    const std::string path = file ? in_folder(file) : std::string();
    if (file && (sel & 0x80)) {
        // A new file, so that one left read-only before is no obstacle (as
        // it would be to anyone but root).
        const std::string junk(static_cast<std::size_t>(1 + sel % 97), static_cast<char>(sel));
        unlink(path.c_str());
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, junk.data(), junk.size()) != static_cast<ssize_t>(junk.size()))
            fail_plain("cannot put an old file in the saves' folder");
        close(fd);
    }
    static const mode_t modes[] = {0, 0600, 0644, 0400};
    if (file && ((sel >> 4) & 3)) chmod(path.c_str(), modes[(sel >> 4) & 3]);

    std::string old_bytes;
    struct stat old_stat {};
    const bool existed = file && read_file(path, old_bytes) && stat(path.c_str(), &old_stat) == 0;
    const bool full_disk = sel & 0x40;
    const std::size_t file_bytes =
        54 + ((static_cast<std::size_t>(c.width()) * 3 + 3) & ~std::size_t{3}) * static_cast<std::size_t>(c.height());
    // A link is followed to where it points; one to nothing yet is refused.
    const bool through_link = (sel & 15) % 11 == 9;
    const bool can = file && c.width() > 0 && !full_disk && (existed || !through_link) &&
                     !(existed && access(path.c_str(), W_OK) != 0);

    rlimit was{};
    struct sigaction xfsz {};
    if (full_disk) {
        // Writes past this many bytes fail, as on a full disk (and SIGXFSZ,
        // which libFuzzer would take as the end of the run, is ignored).
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit now = was;
        now.rlim_cur = static_cast<rlim_t>(in.byte()) * file_bytes / 256;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &xfsz);
        setrlimit(RLIMIT_FSIZE, &now);
    }
    const bool saved = c.save(name);
    if (full_disk) {
        setrlimit(RLIMIT_FSIZE, &was);
        sigaction(SIGXFSZ, &xfsz, nullptr);
    }

    if (saved != can) fail(saved ? "a save that cannot work succeeded" : "a save that can work failed", k, c);
    std::string now_bytes;
    const bool exists = file && read_file(path, now_bytes);
    if (saved) {
        if (!exists) fail("a save said true and wrote nothing", k, c);
        check_bmp(c, k, now_bytes);
        struct stat now_stat {};
        if (existed && (stat(path.c_str(), &now_stat) != 0 || (now_stat.st_mode & 07777) != (old_stat.st_mode & 07777)))
            fail("a save over a file changed its mode", k, c);
    } else if (exists != existed || now_bytes != old_bytes) {
        fail("a failed save changed the old file", k, c);
    }
    struct stat link {};
    if (lstat(in_folder("link").c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) fail("a save replaced the link", k, c);
    check_folder();
}

// ---------------------------------------------------------------------------
// The event queue
// ---------------------------------------------------------------------------

// Events reach the library two ways: as SDL's video driver reports them (it
// hands each to the event filter the library set, which takes it into the
// library's own queue), and pushed into SDL's own queue, which the library
// empties into its own whenever it looks. Each way keeps its order; the two
// may interleave. The harness tells them apart by what it posts (way_of).
constexpr int driver_way = 0, sdl_queue_way = 1;

// Where SDL's own queue would be full (127 events), a motion the driver
// reports right behind a motion it reported only moves that one; ticks wait
// 64 at most. The library's queue promises these.
constexpr std::size_t long_queue = 127;
constexpr int most_ticks = 64;

enum class kind { motion, key, button, tick, close, silent };

// One event posted and not yet reported, as gin will report it.
struct posted {
    kind what;
    event ev;
    bool may_merge = false;  // (the driver's way) a motion taken in while the queue's length was not known
    int run = 0;             // motions the filter took in one after another share a run
    long seq = 0;            // the order in which everything was posted, either way
};

// Keys each way presses: letters a..m, Up, Down and F1 the driver's way,
// n..z, Right, Left and F12 through SDL's queue.
const SDLKey way_specials[2][3] = {{SDLK_UP, SDLK_DOWN, SDLK_F1}, {SDLK_RIGHT, SDLK_LEFT, SDLK_F12}};
const int way_special_codes[2][3] = {{key_up, key_down, key_f1}, {key_right, key_left, key_f12}};

bool is_motion(const event& ev) { return ev.type == ev_mouse && ev.button == 0; }

bool same(const event& a, const event& b) {
    return a.keycode == b.keycode && a.pos_x == b.pos_x && a.pos_y == b.pos_y && a.button == b.button &&
           a.time == b.time && a.type == b.type;
}

// One translated event: only the fields of its kind may be set.
void check_event(const event& ev) {
    const bool ok = (ev.type == ev_key && ev.keycode != 0 && !ev.pos_x && !ev.pos_y && !ev.button && !ev.time) ||
                    (ev.type == ev_mouse && !ev.keycode && !ev.time) ||
                    (ev.type == ev_timer && !ev.keycode && !ev.pos_x && !ev.pos_y && !ev.button) ||
                    (ev.type == 0 && !ev.keycode && !ev.pos_x && !ev.pos_y && !ev.button && !ev.time && !gin);
    if (!ok) fail_event("an event fills fields of another kind", ev);
    // typed: nothing but for a press; else one letter's UTF-8 or nothing.
    const std::string t = typed(ev);
    if (!t.empty() && (ev.type != ev_key || ev.keycode <= 0)) fail_event("typed gave text for no key press", ev);
    const auto lead = t.empty() ? 0u : static_cast<unsigned char>(t[0]);
    const std::size_t len = t.empty() ? 0 : lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 9;
    bool well_formed = t.size() == len && (len != 1 || lead >= 0x20);
    for (std::size_t i = 1; i < t.size() && well_formed; ++i)
        well_formed = (static_cast<unsigned char>(t[i]) & 0xC0) == 0x80;
    if (!well_formed) fail_event("typed gave no single letter of UTF-8", ev);
}

class event_model {
public:
    // What each way has posted and gin has not reported, in order.
    std::deque<posted> way[2];
    bool timer_running = false;
    int timer_period = 0;       // the running timer's
    int shortest_period = 0;    // of every timer this input, 0 for none
    bool timer_ever = false;    // in this process
    // A timer was stopped or replaced, and what it queued before may not all
    // have been read yet; a settle reads it all.
    bool old_ticks = false;
    bool signal_close = false;  // (a child) a stop signal came: its close joins behind all, at the next look
    int real_ticks = 0;         // the timer's ticks read, for whoever counts them
    // Key repeat is on: a press of the key last pressed may come again
    // between the events posted (the harness's keys all repeat).
    bool repeat_on = false;
    int repeating = 0;          // the code of the last key press reported, 0 for none

    void new_input() {
        shortest_period = 0;
        tick_seq_ = 0;
        last_run_ = -1;
    }

    void timer(int period) { start_timer(period, 1, [period] { gin.timer(period); }); }

    // gin.fps(n): its period counted in whole ms, at least 1 (the bounds on
    // how many ticks may come only loosen).
    void fps(int n) {
        const int den = std::min(n, 1000);
        start_timer(n > 0 ? 1000 : 0, den, [n] { gin.fps(n); });
    }

    // A period of num / den ms (num 0 or less: the timer stops), started by
    // `call`, with the clock's bounds on its start: each of its ticks must be
    // due on its beat from there (tick_on_beat).
    template <class Call>
    void start_timer(int num, int den, Call call) {
        old_ticks = old_ticks || timer_running;
        beat_from_ = gin.time();
        call();
        beat_to_ = gin.time();
        beat_num_ = num;
        beat_den_ = den;
        timer_running = num > 0;
        const int period = timer_running ? std::max(1, num / den) : 0;
        timer_period = period;
        if (!timer_running) return;
        timer_ever = true;
        shortest_period = shortest_period ? std::min(shortest_period, period) : period;
    }

    // Whether a tick at `t` is due on the running timer's beat: round(k *
    // num / den) ms after some start the clock allows (a start more than a
    // few ms wide is not checked).
    bool tick_on_beat(long long t) const {
        if (beat_to_ - beat_from_ > 4) return true;
        const long long num = beat_num_, den = beat_den_;
        for (long long start = beat_from_; start <= beat_to_; ++start) {
            const long long e = t - start;
            if (e <= 0) continue;
            for (long long k = e * den / num; k <= e * den / num + 1; ++k)
                if (k > 0 && (2 * k * num + den) / (2 * den) == e) return true;
        }
        return false;
    }

    // A tick the harness posts: negative, so the timer's own (the time since
    // SDL started) never look like one, and odd or even by the way it went.
    int next_tick_code(int w) { return -2 - 2 * (tick_seq_++ % (1 << 28)) - w; }

    // Posts one event; `p`, when set, is what gin will report of it. False
    // when SDL's queue was full, where SDL drops what is pushed.
    bool post(const SDL_Event& e, std::optional<posted> p, int w) {
        SDL_Event copy = e;
        if (p) p->seq = ++posted_seq_;
        if (w == driver_way) {
            if (p) take_in(*p);
            SDL_EventFilter filter = SDL_GetEventFilter();
            if (!filter) fail_plain("the library's event filter is gone");
            if (filter(&copy) != 0) fail_plain("the event filter let an event on into SDL's queue as well");
        } else if (SDL_PushEvent(&copy) == 0) {
            if (!p) return true;
            p->run = ++runs_;
            way[sdl_queue_way].push_back(*p);
        } else {
            return false;
        }
        return true;
    }

    // Something waits to be reported, so a read cannot block: anything
    // posted but a silent event (a run of motions gives one at least).
    bool something_waits() const {
        if (signal_close) return true;
        for (const auto& q : way)
            for (const posted& p : q)
                if (p.what != kind::silent) return true;
        return false;
    }

    // Reads one event and checks it against what waits.
    void read_one(event& ev) {
        if (!gin) fail_plain("the harness read from a closed gin");
        gin >> ev;
        if (trace)
            std::fprintf(stderr, "  read {%d %d %d %d %d %d}\n", ev.keycode, ev.pos_x, ev.pos_y, ev.button, ev.time,
                         ev.type);
        looked();
        check_event(ev);
        if (ev.type == ev_timer && ev.time >= 0)
            real_tick(ev.time);
        else if (!is_repeat(ev))
            match(ev);
    }

    void key_repeat(bool on, int delay, int interval) {
        gin.key_repeat(on, delay, interval);
        repeat_on = on;
        repeating = 0;
    }

    // Reads what waits, and a marker tick posted behind it each way.
    void settle() {
        if (signal_close) fail_plain("settling before a stop signal's close");
        mark(driver_way);
        if (!way[sdl_queue_way].empty()) mark(sdl_queue_way);
        if (!way[0].empty() || !way[1].empty()) fail_plain("events posted before the markers were not reported");
        old_ticks = false;
    }

    // What waits, on stderr, for a report of a failed check.
    void dump() const {
        for (int w = 0; w < 2; ++w) {
            std::fprintf(stderr, "fuzz: waiting %s (%zu):", w ? "in SDL's queue" : "the driver's way", way[w].size());
            for (std::size_t i = 0; i < way[w].size() && i < 12; ++i) {
                const posted& p = way[w][i];
                std::fprintf(stderr, " [%d %d,%d b%d k%d t%d%s%s r%d]", static_cast<int>(p.what), p.ev.pos_x,
                             p.ev.pos_y, p.ev.button, p.ev.keycode, p.ev.time, p.seq > last_look_ ? " fresh" : "",
                             p.may_merge ? " may" : "", p.run);
            }
            std::fprintf(stderr, "\n");
        }
    }

    // A read of anything gin reports, the pumping it starts included.
    void looked() {
        last_look_ = posted_seq_;
    }

    std::size_t posted_waiting() const { return way[0].size() + way[1].size(); }

private:
    int tick_seq_ = 0;
    int runs_ = 0;
    long posted_seq_ = 0;
    long last_look_ = 0;  // posted_seq_ when the reader last looked
    // Silent events waiting the driver's way, and whether the reader may
    // have read past some of them already (it takes the driver's events
    // in before those from SDL's queue when it looks, whenever they came).
    int silent_driver_ = 0;
    bool silent_unsure_ = false;

    // Motions waiting the driver's way that the library may have merged (so
    // the queue's length is not known while there are any).
    int unsure_motions_ = 0;

    void forget_motions(std::deque<posted>& q, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) unsure_motions_ -= q[i].may_merge;
        q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    }

    void silent_gone(int n) {
        silent_driver_ -= n;
        if (silent_driver_ == 0) silent_unsure_ = false;
    }
    int last_run_ = -1, last_x_ = 0, last_y_ = 0;  // the last motion reported the driver's way
    Uint32 last_tick_ = 0;
    long long beat_from_ = 0, beat_to_ = 0;  // the running timer's start lies between these
    int beat_num_ = 0, beat_den_ = 1;        // and its period, num / den ms

    void take_in(posted p) {
        auto& q = way[driver_way];
        // The queue's length is known while no tick may be among it, nothing
        // waits in SDL's queue to join it when the reader looks, every silent
        // event it holds is still there, and no motion in it may have merged.
        const bool known =
            !timer_running && !old_ticks && !silent_unsure_ && unsure_motions_ == 0 && way[sdl_queue_way].empty();
        if (p.what == kind::silent) ++silent_driver_;
        if (p.what == kind::motion) {
            // (taken in since the reader last looked, so still in the filter's part of the queue)
            const bool follows = !q.empty() && q.back().what == kind::motion && q.back().seq > last_look_;
            if (known && follows && q.size() >= long_queue) {
                q.back().ev.pos_x = p.ev.pos_x;
                q.back().ev.pos_y = p.ev.pos_y;
                return;
            }
            p.may_merge = !known;
            unsure_motions_ += p.may_merge;
            p.run = follows ? q.back().run : ++runs_;
        }
        q.push_back(p);
    }

    void mark(int w) {
        const int code = next_tick_code(w);
        SDL_Event e{};
        e.user.type = SDL_USEREVENT;
        e.user.code = code;
        posted p{kind::tick, event{0, 0, 0, 0, code, ev_timer}};
        if (w == sdl_queue_way && SDL_PushEvent(&e) != 0) fail_plain("SDL's queue is full after the reader looked");
        if (w == sdl_queue_way)
            p.seq = ++posted_seq_, way[w].push_back(p);
        else
            post(e, p, w);
        event ev;
        do {
            read_one(ev);
        } while (!(ev.type == ev_timer && ev.time == code));
    }

    void real_tick(int time) {
        if (!timer_ever) fail_plain("a tick came, and no timer was ever started");
        if (!timer_running && !old_ticks) fail_plain("a tick came after its timer was stopped and all it had queued was read");
        const Uint32 t = static_cast<Uint32>(time);
        if (t > SDL_GetTicks()) fail_plain("a tick came from the future");
        if (t < last_tick_) fail_plain("ticks came out of order");
        // The running timer's ticks come after its start (an older timer's before).
        if (timer_running && time > beat_to_ && !tick_on_beat(time)) fail_plain("a tick came off its timer's beat");
        last_tick_ = t;
        ++real_ticks;
    }

    int way_of(const event& ev) const {
        switch (ev.type) {
            case ev_key: {
                const int code = std::abs(ev.keycode);
                for (int w = 0; w < 2; ++w) {
                    const int first = w ? 'n' : 'a';
                    if (code >= first && code < first + 13) return w;
                    for (int s : way_special_codes[w])
                        if (code == s) return w;
                }
                return -1;
            }
            case ev_mouse: return ev.pos_x & 1;
            case ev_timer: return (-ev.time) & 1;
            case 0:  // the close: whichever way has one
                for (int w = 0; w < 2; ++w)
                    for (const posted& p : way[w])
                        if (p.what == kind::close) return w;
                return -1;
            default: return -1;
        }
    }

public:
    // A press of the key repeating that is not the next one posted its way.
    bool is_repeat(const event& ev) {
        if (ev.type != ev_key || ev.keycode <= 0) return false;
        const int w = way_of(ev);
        const bool may_repeat = repeat_on && ev.keycode == repeating;
        if (w >= 0)
            for (const posted& p : way[w])
                if (p.what != kind::silent) {
                    // The same press posted: that one, unless it cannot come
                    // yet (from SDL's queue, behind the driver's way).
                    if (same(p.ev, ev) && !(may_repeat && w == sdl_queue_way && driver_way_before(p.seq))) {
                        if (repeat_on) repeating = ev.keycode;
                        return false;
                    }
                    break;
                }
        if (!may_repeat) return false;
        ++repeats;
        return true;
    }
    long repeats = 0;  // read, for the trace

    bool driver_way_before(long seq) const {
        for (const posted& p : way[driver_way])
            if (p.seq < seq && p.what != kind::silent) return true;
        return false;
    }

    // Any press read the key repeat takes over but those of Shift, Ctrl,
    // Alt, the Windows keys and the locks; a repeat of it may come.
    void any_read(const event& ev) {
        if (!repeat_on || ev.type != ev_key || ev.keycode <= 0) return;
        const int c = ev.keycode;
        if ((c >= key_lshift && c <= key_rwin) || (c >= key_numl && c <= key_scrl)) return;
        repeating = c;
    }

private:

    void match(const event& ev) {
        if (ev.type == 0 && signal_close) {
            // A stop signal's close comes behind everything that came before it.
            for (const auto& q : way)
                for (const posted& p : q)
                    if (p.what != kind::silent) fail_event("a stop signal's close came before events that were waiting", ev);
            way[0].clear();
            way[1].clear();
            silent_gone(silent_driver_);
            unsure_motions_ = 0;
            signal_close = false;
            return;
        }
        const int w = way_of(ev);
        if (w < 0) fail_event("gin reported an event nobody posted", ev);
        auto& q = way[w];
        for (;;) {
            while (!q.empty() && q.front().what == kind::silent) {  // read past, never reported
                q.pop_front();
                if (w == driver_way) silent_gone(1);
            }
            if (q.empty()) fail_event("gin reported an event nobody posted, or one twice", ev);
            const posted& head = q.front();
            if (is_motion(ev) && head.what == kind::motion) {
                // The first place of the head's run that fits; the ones
                // before it went into it, if they could merge.
                for (std::size_t j = 0; j < q.size() && q[j].what == kind::motion && q[j].run == head.run; ++j) {
                    if (j > 0 && !q[j].may_merge) break;
                    if (q[j].ev.pos_x == ev.pos_x && q[j].ev.pos_y == ev.pos_y) {
                        if (w == driver_way) last_run_ = head.run, last_x_ = ev.pos_x, last_y_ = ev.pos_y;
                        const long seq = q[j].seq;
                        forget_motions(q, j + 1);
                        if (w == sdl_queue_way) read_past_before(seq, ev);
                        return;
                    }
                }
            } else if (same(head.ev, ev) && !(head.what == kind::motion) == !is_motion(ev)) {
                const long seq = head.seq;
                q.pop_front();
                if (w == sdl_queue_way) read_past_before(seq, ev);
                return;
            }
            if (!drop_merged(q)) {
                dump();
                fail_event("gin reported an event out of order, or lost one before it", ev);
            }
        }
    }

    // An event from SDL's queue joins the library's queue when the reader
    // looks, behind every event the driver's way posted before it: those
    // were all read by now. The silent ones were read past (and no longer
    // count in the queue's length); any other was lost, or comes late.
    void read_past_before(long seq, const event& ev) {
        auto& q = way[driver_way];
        for (auto it = q.begin(); it != q.end() && it->seq < seq;) {  // (in the order posted)
            if (it->what == kind::silent) {
                it = q.erase(it);
                silent_gone(1);
            } else {
                dump();
                fail_event("an event from SDL's queue came before one the driver's way posted before it", ev);
            }
        }
        // Silent ones posted after it may have been read past too, or not.
        if (silent_driver_ > 0) silent_unsure_ = true;
    }

    // The rest of a run whose last place the last motion reported showed
    // went into that report.
    bool drop_merged(std::deque<posted>& q) {
        if (q.empty() || q.front().what != kind::motion || q.front().run != last_run_) return false;
        std::size_t n = 0;
        for (; n < q.size() && q[n].what == kind::motion && q[n].run == last_run_; ++n)
            if (!q[n].may_merge) return false;
        if (q[n - 1].ev.pos_x != last_x_ || q[n - 1].ev.pos_y != last_y_) return false;
        forget_motions(q, n);
        return true;
    }
};
event_model events;

SDL_Event key_event(SDLKey sym, Uint16 unicode, bool pressed) {
    SDL_Event e{};
    e.key.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.unicode = unicode;
    return e;
}

SDL_Event mouse_event(Uint8 type, Uint8 button, Uint16 x, Uint16 y, bool pressed) {
    SDL_Event e{};
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.type = type;
        e.button.button = button;
        e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Every motion of an input goes to a place of its own (its y counts them),
// so that a motion reported shows which of those posted it is: the last of
// those that went into it.
int motions_posted = 0;  // this input
void post_motion(int w, int x) {
    const auto ux = static_cast<Uint16>((x & 0x7FFF) * 2 + w), uy = static_cast<Uint16>(motions_posted++);
    events.post(mouse_event(SDL_MOUSEMOTION, 0, ux, uy, false), posted{kind::motion, event{0, ux, uy, 0, 0, ev_mouse}},
                w);
}

// One event of kind `how % 8` posted way w: a motion, a letter pressed, a
// letter released (reported by no one), an arrow or function key pressed or
// released, a button pressed or released, a tick, an event the library does
// not report, a key that types nothing.
void post_one(int w, std::uint8_t how, std::uint8_t a, std::uint8_t b) {
    const bool pressed = how & 0x80;
    const int letter = (w ? 'n' : 'a') + a % 13;
    switch (how % 8) {
        case 0: post_motion(w, a | b << 8); break;
        case 1:
            events.post(key_event(static_cast<SDLKey>(letter), static_cast<Uint16>(letter), true),
                        posted{kind::key, event{letter, 0, 0, 0, 0, ev_key}}, w);
            break;
        case 2:  // SDL gives releases no character: no key code, nothing reported
            events.post(key_event(static_cast<SDLKey>(letter), 0, false), posted{kind::silent, event{}}, w);
            break;
        case 3: {
            const int code = way_special_codes[w][a % 3];
            events.post(key_event(way_specials[w][a % 3], 0, pressed),
                        posted{kind::key, event{pressed ? code : -code, 0, 0, 0, 0, ev_key}}, w);
            break;
        }
        case 4: {
            const int button = 1 + ((how >> 4) & 7) % 5;
            const auto x = static_cast<Uint16>(2 * a + w), y = static_cast<Uint16>(b);
            events.post(mouse_event(pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, static_cast<Uint8>(button), x, y,
                                    pressed),
                        posted{kind::button, event{0, x, y, pressed ? button : -button, 0, ev_mouse}}, w);
            break;
        }
        case 5: {
            const int code = events.next_tick_code(w);
            SDL_Event e{};
            e.user.type = SDL_USEREVENT;
            e.user.code = code;
            events.post(e, posted{kind::tick, event{0, 0, 0, 0, code, ev_timer}}, w);
            break;
        }
        case 6: {
            static const Uint8 unreported[] = {SDL_ACTIVEEVENT, SDL_VIDEOEXPOSE, SDL_VIDEORESIZE, SDL_JOYAXISMOTION};
            SDL_Event e{};
            e.type = unreported[a % 4];
            events.post(e, std::nullopt, w);
            break;
        }
        default:  // Pause and an unknown key type nothing and are no special key
            events.post(key_event(a & 1 ? SDLK_PAUSE : SDLK_UNKNOWN, 0, pressed), posted{kind::silent, event{}}, w);
            break;
    }
}

// Many events in one go, as a moving pointer gives them: motions, with a
// key or a button every so often.
int flood_at = 0;  // where the pointer is, from 0 in each input
void flood(int w, std::uint8_t how, std::uint8_t count) {
    int& at = flood_at;
    const int n = 1 + count * 4, every = how >> 1;
    for (int i = 0; i < n && events.posted_waiting() < 60000; ++i, ++at) {
        if (every && i % every == every - 1)
            post_one(w, static_cast<std::uint8_t>(i % 2 ? 0x81 : 0x84), static_cast<std::uint8_t>(i),
                     static_cast<std::uint8_t>(at));
        else
            post_motion(w, at);
    }
}

// The window's close, read in this process: it comes in its place, its
// record is all zero, gin turns false and every read after it returns at
// once with nothing; then gin is opened again for the rest of the input.
void close_here(int w, std::uint8_t how) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    if (!events.post(e, posted{kind::close, event{}}, w)) events.post(e, posted{kind::close, event{}}, driver_way);
    event ev;
    do {
        events.read_one(ev);
    } while (gin);
    if (!same(ev, event{})) fail_event("the close's record is not all zero", ev);
    for (int i = 0; i <= how % 4; ++i) {
        if (how & 0x10) events.timer(i == 0 ? 1 : 0);  // a timer changes nothing for a closed gin
        ev = event{1, 2, 3, 4, 5, 6};
        if (gin >> ev) fail_plain("gin turned true again after the close");
        if (!same(ev, event{})) fail_event("a read after the close reported something", ev);
    }
    gin.*close_flag() = false;
    if (!gin) fail_plain("gin could not be opened again");
}

// Reads what waits, then waits for the timer, up to 60 ms of real time
// (rationed: the input ends here when refused): `how % 3` chooses what for.
void wait_for_ticks(std::uint8_t how, input& in) {
    const int period = events.timer_running ? events.timer_period : 0;
    const int variant = how % 3;
    events.settle();
    if (variant < 2 && (period == 0 || period > 20)) return;
    if (!waits.take()) {
        in.n = 0;
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    event ev;
    if (variant == 0) {
        // Until a tick comes: with nothing else waiting, the reader sleeps.
        const int before = events.real_ticks;
        while (events.real_ticks == before) events.read_one(ev);
    } else if (variant == 1) {
        // With 64 ticks waiting the timer queues no more, while they wait
        // in the library's queue or in SDL's.
        for (int i = 0; i < most_ticks; ++i) post_one(how >> 7, 5, 0, 0);
        const int before = events.real_ticks;
        SDL_Delay(60);
        const auto t1 = std::chrono::steady_clock::now();
        events.settle();
        // One may have come before the 64 were posted, and the timer may
        // fire while the reader reads them (rounded up: a tick at each end).
        const int allowed = 1 + static_cast<int>(ms_since(t1) / events.shortest_period) + 2;
        if (events.real_ticks - before > allowed) fail_plain("the timer queued ticks with 64 waiting");
    } else {
        // A pause with the timer as it is, then what came.
        SDL_Delay(5 + (how >> 2) % 20);
        const int before = events.real_ticks;
        const auto t1 = std::chrono::steady_clock::now();
        events.settle();
        const int fired = events.shortest_period ? static_cast<int>(ms_since(t1) / events.shortest_period) + 2 : 0;
        if (events.real_ticks - before > most_ticks + fired) fail_plain("more than 64 ticks waited");
    }
    waits.spend(ms_since(t0));
}

// Any SDL event but the close pushed into SDL's queue and read back (after
// what waits): its record may fill only the fields of its kind.
void read_any(input& in) {
    events.settle();
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    for (std::size_t i = 0; i < sizeof e; ++i) reinterpret_cast<std::uint8_t*>(&e)[i] = in.byte();
    e.type %= SDL_NUMEVENTS;  // SDL itself makes no others
    if (e.type == SDL_QUIT || e.type == SDL_SYSWMEVENT) e.type = SDL_KEYDOWN;
    const int marker = events.next_tick_code(sdl_queue_way);
    if (e.type == SDL_USEREVENT && e.user.code == marker) e.user.code = 0;
    SDL_Event tick{};
    tick.user.type = SDL_USEREVENT;
    tick.user.code = marker;
    if (SDL_PushEvent(&e) != 0 || SDL_PushEvent(&tick) != 0) fail_plain("SDL's queue is full after the reader looked");
    event ev;
    do {
        gin >> ev;
        events.looked();
        check_event(ev);
        events.any_read(ev);
    } while (!(ev.type == ev_timer && ev.time == marker));
}

// ---------------------------------------------------------------------------
// The end of an input in a process of its own
// ---------------------------------------------------------------------------

// How a child process ends its input (`ending % 8`): the close pushed into
// SDL's queue, or as the driver reports it; SIGTERM, or SIGINT, and its
// close read; SIGTERM, its close read, then SIGINT, which ends the process;
// SIGINT twice, which ends it; no close at all; SIGTERM and an end within
// its second of grace, never reading.
int ending_signal(std::uint8_t ending) { return ending % 8 == 4 || ending % 8 == 5 ? SIGINT : 0; }

// Canvases kept past the library's end, and the checks of what the end
// leaves. Built before every other static object (the lowest priority a
// program may give), so destroyed after them all: after the last start
// object has shut the library down.
struct after_the_end {
    std::optional<canvas> kept[5];
    bool screen_copy[5] = {};
    bool gin_closed = false;
    ~after_the_end();
};
after_the_end survivors __attribute__((init_priority(101)));

after_the_end::~after_the_end() {
    if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) fail_plain("SDL still runs after the library's end");
    if (gout.width() != 0 || gout.height() != 0) fail("the screen kept pixels after the end", 0, gout);
    canvas& screen = gout;
    if (screen.open(20, 20) || gout.open(30, 10, false) || gout.width() != 0)
        fail("the screen opened a window after the end", 0, gout);
    for (int k = 0; k < 5; ++k) {
        if (!kept[k]) continue;
        canvas& c = *kept[k];
        if (screen_copy[k] && (c.width() != 0 || c.height() != 0))
            fail("a copy of the screen kept pixels after the end", k, c);
        c << color(k, 7, 9) << box(3, 2) << line(-5, 8) << text("end") << dot << stamp(c, 1, 1);
        gout << stamp(c, 0, 0) << dot << refresh;
        screen = c;
        c = gout;
        if (c.width() != 0 || gout.width() != 0) fail("the screen gave pixels after the end", k, c);
    }
    canvas late(12, 9);  // a canvas made after the end is whole or empty
    late << box(4, 4) << text("x");
    if ((late.width() != 0 && late.width() != 12) || late.height() != (late.width() ? 9 : 0))
        fail("a canvas made after the end is not what was asked", 0, late);
    if (gin_closed) {
        event ev{1, 1, 1, 1, 1, 1};
        if ((gin >> ev) || !same(ev, event{})) fail_event("a read after the end reported something", ev);
    }
    gin.timer(5);
    gin.timer(0);
    // The profile of a coverage build is written at exit before this runs.
    if (__llvm_profile_write_file) __llvm_profile_write_file();
}

// Ends a child's input as `ending` says, keeps its canvases past the
// library's end, and exits.
[[noreturn]] void end_of_life(std::uint8_t ending) {
    event ev;
    const auto read_the_close = [&ev] {
        do {
            events.read_one(ev);
        } while (gin);
        if (!same(ev, event{})) fail_event("the close's record is not all zero", ev);
    };
    const auto stop = [](int sig) {
        raise(sig);
        events.signal_close = true;
    };
    switch (ending % 8) {
        case 0:
        case 1: {
            SDL_Event e{};
            e.type = SDL_QUIT;
            if (!events.post(e, posted{kind::close, event{}}, ending % 2 ? driver_way : sdl_queue_way))
                events.post(e, posted{kind::close, event{}}, driver_way);  // SDL's queue was full
            read_the_close();
            break;
        }
        case 2: stop(SIGTERM), read_the_close(); break;
        case 3: stop(SIGINT), read_the_close(); break;
        case 4:
            stop(SIGTERM), read_the_close();
            raise(SIGINT);
            fail_plain("a second stop signal did not end the program");
        case 5:
            stop(SIGINT);
            raise(SIGINT);
            fail_plain("a second stop signal did not end the program");
        case 6: break;
        default: stop(SIGTERM); break;
    }
    if (ending % 8 < 4) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1) gin.timer(1);
            if ((gin >> ev) || !same(ev, event{})) fail_event("a read after the close reported something", ev);
        }
        gin.timer(0);
        gout << color(1, 2, 3) << box(2, 2) << refresh;
    }
    survivors.gin_closed = !gin;
    for (int k = 0; k < 5; ++k) {
        const canvas* c = slot(static_cast<std::uint8_t>(k));
        if (!c) continue;
        survivors.kept[k].emplace(*c);
        survivors.screen_copy[k] = &inside::pixels(*c) == &inside::pixels(gout) && gout.width() > 0;
    }
    std::exit(0);
}

// Plays the rest of the input in a fresh process of this program (rationed:
// the input ends here when refused), and checks how it ended. In a child, a
// close read in this process instead.
void run_child(std::uint8_t ending, input& in) {
    if (child) {  // a child's own end comes when its input does
        close_here(ending & 1, ending);
        return;
    }
    if (!waits.take()) {
        in.n = 0;
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    std::string bytes(1, static_cast<char>(ending));
    bytes.append(reinterpret_cast<const char*>(in.p), in.n);
    in.n = 0;  // the rest is the child's

    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) fail_plain("no pipe for a child");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SKORN_FUZZ_CHILD=", 17) != 0) env.push_back(*e);
    std::string child_var = "SKORN_FUZZ_CHILD=" + child_folder;  // where it saves
    env.push_back(&child_var[0]);
    env.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (spawned != 0) fail_plain("no child process");
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t done = write(pipe_fds[1], bytes.data() + at, bytes.size() - at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;  // it ended early; its status tells
        at += static_cast<std::size_t>(done);
    }
    close(pipe_fds[1]);

    int status = 0;
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) break;
        if (got < 0 && errno != EINTR) fail_plain("lost the child process");
        if (ms_since(t0) > 20000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            fail_plain("a child process hung");
        }
        usleep(200);
    }
    waits.spend(ms_since(t0));
    const int sig = ending_signal(ending);
    const bool as_expected = sig ? WIFSIGNALED(status) && WTERMSIG(status) == sig
                                 : WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!as_expected) {
        std::fprintf(stderr, "fuzz: a child process with ending %d %s %d\n", ending % 8,
                     WIFSIGNALED(status) ? "was killed by signal" : "exited with", WIFSIGNALED(status)
                                                                                      ? WTERMSIG(status)
                                                                                      : WEXITSTATUS(status));
        std::abort();
    }
}

// Every pixel of two canvases the same, the top byte (alpha) too.
bool same_words(const canvas& a, const canvas& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (pixel_at(a, x, y) != pixel_at(b, x, y)) return false;
    return true;
}

// PNG: a small RGBA picture of the input's bytes loaded into a slot (so the
// stamps meet canvases with alpha), or a slot's canvas saved as PNG and
// loaded back the same, alpha and all.
void png_op(canvas* c, int k, std::uint8_t which, input& in) {
    folder_used = true;
    const std::string name = in_folder("e.png");
    if (which & 16) {
        if (k == 0) return;
        const int w = 1 + in.byte() % 16, h = 1 + in.byte() % 16;
        std::vector<std::uint16_t> samples;
        bool alpha = false;
        for (int i = 0; i < w * h * 4; ++i) {
            std::uint8_t v = in.byte();
            if (i % 4 == 3 && (which & 32)) v = v < 128 ? 0 : 255;  // often wholly there or not at all
            alpha = alpha || (i % 4 == 3 && v != 255);
            samples.push_back(v);
        }
        const skorn_test::png_bytes b = skorn_test::png_encode(w, h, samples, skorn_test::png_spec(6, 8));
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size())) fail_plain("cannot write a PNG");
        close(fd);
        if (!slots[k]) slots[k].emplace();
        if (!slots[k]->load(name) || slots[k]->width() != w || inside::pixels(*slots[k]).alpha != alpha)
            fail("a good PNG did not load as it is", k, *slots[k]);
        for (int i = 0; i < w * h; ++i) {
            const std::uint32_t a = samples[4 * i + 3];
            const std::uint32_t want = (alpha ? (255 - a) << 24 : 0) | samples[4 * i] << 16 | samples[4 * i + 1] << 8 | samples[4 * i + 2];
            if (pixel_at(*slots[k], i % w, i / w) != want) fail("a PNG's pixel loaded wrongly", k, *slots[k]);
        }
        return;
    }
    if (!c) return;
    const bool saved = c->save(name);
    if (saved != (c->width() > 0)) fail("a PNG save was answered wrongly", k, *c);
    if (!saved) return;
    canvas back;
    if (!back.load(name) || !same_words(back, *c) || inside::pixels(back).alpha != inside::pixels(*c).alpha) {
        // The window's pixels may have a top byte of SDL's; its colours count.
        bool colours = back.width() == c->width() && back.height() == c->height();
        for (int y = 0; colours && y < c->height(); ++y)
            for (int x = 0; colours && x < c->width(); ++x) colours = back.pixel(x, y) == c->pixel(x, y);
        if (!colours || inside::pixels(*c).alpha) fail("a saved PNG did not load back the same", k, *c);
    }
}

// The calls added for games and pictures: shapes, reading a pixel, numbers
// as text, loading a picture, the window's zoom and title, the text scale,
// UTF-8 text, PNG, rectangles by size, clearing, sound, and game input.
void run_added(int op, std::uint8_t which, canvas* c, int k, input& in) {
    switch (op) {
        case 0: case 1: case 2: case 3: case 4: case 5: {  // shapes, any size, the pen stays
            if (!c) break;
            const int a = in.number(*c), b = in.number(*c), d = in.number(*c), e = in.number(*c);
            const int ox = c->x(), oy = c->y();
            switch (op) {
                case 0: *c << circle(a); break;
                case 1: *c << fill_circle(a); break;
                case 2: *c << ellipse(a, b); break;
                case 3: *c << fill_ellipse(a, b); break;
                case 4: *c << triangle(a, b, d, e); break;
                default: *c << fill_triangle(a, b, d, e); break;
            }
            if (c->x() != ox || c->y() != oy) fail("a shape moved the pen", k, *c);
            break;
        }
        case 6: {  // reading a pixel: the stored colour inside, -1 outside
            if (!c) break;
            const int x = in.number(*c), y = in.number(*c);
            const bool inside_it = x >= 0 && y >= 0 && x < c->width() && y < c->height();
            const int want = inside_it ? static_cast<int>(pixel_at(*c, x, y) & 0xFFFFFFu) : -1;
            if (c->pixel(x, y) != want) fail("pixel read another colour", k, *c);
            break;
        }
        case 7: {  // numbers as text
            if (!c) break;
            const int n = in.number(*c);
            if (which & 8)
                *c << text(n);
            else
                *c << text(static_cast<double>(n) / (1 + (which >> 4)));
            break;
        }
        case 8: {  // loading: a file the saves left, junk, or no file; a refusal changes nothing
            if (!c) break;
            folder_used = true;
            const std::uint8_t sel = in.byte();
            static const char* const names[] = {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "fifo", "link", "dangling", ""};
            const std::string name = sel & 8 ? folder : in_folder(sel % 8 == 7 && (sel & 16) ? "e.png" : names[sel % 8]);
            const detail::surface_ref* had = &inside::pixels(*c);
            const int w = c->width(), h = c->height(), x = c->x(), y = c->y();
            if (!c->load(name) &&
                (&inside::pixels(*c) != had || c->width() != w || c->height() != h || c->x() != x || c->y() != y))
                fail("a refused load changed the canvas", k, *c);
            break;
        }
        case 9: {  // the zoom: small ones work, the rest are refused
            static const int zooms[] = {1, 2, 3, 0, -1, INT_MIN, INT_MAX, 1 << 16};
            const int z = zooms[which % 8];
            const int w = gout.width(), h = gout.height();
            const bool ok = gout.zoom(z);
            const bool fits = w == 0 || (static_cast<long long>(w) * z <= 16383 && static_cast<long long>(h) * z <= 32767);
            if ((z < 1 && ok) || (z >= 1 && z <= 3 && ok != fits) || (z > 3 && w > 0 && ok))
                fail("a zoom was answered wrongly", 0, gout);
            if (gout.width() != w || gout.height() != h) fail("a zoom changed the picture's size", 0, gout);
            if (ok) {
                zoomed = z;
                check_all();
                // Back to 1 at once: the event model posts and expects
                // positions in the window's pixels.
                if (!gout.zoom(1)) fail("the zoom could not go back to 1", 0, gout);
                zoomed = 1;
            }
            break;
        }
        case 10:  // any title
            gout.title(in.bytes());
            break;
        case 14: {  // key repeat on with any delay and interval, or off
            const int delay = in.number(gout), interval = in.number(gout);
            events.key_repeat(which & 1, delay, interval);
            break;
        }
        case 11: {  // the text scale: 1 and more taken, the rest refused and nothing changed
            if (!c) break;
            static const int scales[] = {1, 2, 3, 5, 0, -1, INT_MIN, INT_MAX};
            const int want = which & 8 ? in.number(*c) : scales[which >> 4 & 7];
            const int before = inside::text_scale(*c);
            const bool ok = in.byte() & 1 ? c->set_text_scale(want) : (*c << text_scale(want), want >= 1);
            if (ok != (want >= 1) || inside::text_scale(*c) != (ok ? want : before))
                fail("the text scale was answered wrongly", k, *c);
            break;
        }
        case 12: {  // UTF-8 text strung from pieces: the pen goes right or a line down, never up
            if (!c) break;
            std::string s;
            for (std::size_t n = in.byte() % 16; n > 0; --n) s += utf8_pieces[in.byte() % 16];
            const int x = c->x(), y = c->y();
            *c << text(s);
            if (c->y() < y || (c->y() == y && c->x() < x)) fail("text moved the pen back", k, *c);
            break;
        }
        case 13:
            png_op(c, k, which, in);
            break;
        case 22: {  // frames a second: a second's worth, too many (1000 at most), none or below
            static const int rates[] = {60, 1, 30, 1000, 1001, INT_MAX, 0, -1, INT_MIN, 7, 144, 999, 500, 59, 61, 3};
            events.fps(rates[which % 16]);
            break;
        }
        case 23: {  // random numbers: any range, inside it, and a seed gives the same again
            const int lo = in.number(gout), hi = in.number(gout);
            const unsigned seed = static_cast<unsigned>(in.number(gout));
            const int v = random_int(lo, hi);
            if (v < std::min(lo, hi) || v > std::max(lo, hi)) fail_plain("a random number fell outside its range");
            random_seed(seed);
            const int first = random_int(lo, hi);
            random_seed(seed);
            if (random_int(lo, hi) != first) fail_plain("a seed gave other numbers again");
            break;
        }
        case 15: case 16: {  // rectangles by size, any int, cut at the edges; the pen stays
            if (!c) break;
            const int w = in.number(*c), h = in.number(*c);
            const int ox = c->x(), oy = c->y();
            const bool call = which & 8;
            if (op == 15 && call)
                c->draw_filled_rect(w, h);
            else if (op == 15)
                *c << fill_rect(w, h);
            else if (call)
                c->draw_rect(w, h);
            else
                *c << rect(w, h);
            if (c->x() != ox || c->y() != oy) fail("a rectangle moved the pen", k, *c);
            break;
        }
        case 17: {  // clearing: every pixel that colour, the pen and the drawing colour kept
            if (!c) break;
            const int r = in.number(*c), g = in.number(*c), b = in.number(*c);
            const int ox = c->x(), oy = c->y(), drawing = inside::colour(*c);
            if (which & 8)
                *c << clear();
            else
                c->clear(r, g, b);
            const int want = which & 8 ? 0 : ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
            if (c->x() != ox || c->y() != oy || inside::colour(*c) != drawing)
                fail("clearing moved the pen or changed the colour", k, *c);
            // A surface whose lock was refused has no pixels to read.
            if (c->pixel(0, 0) != -1 && (c->pixel(0, 0) != want || c->pixel(c->width() - 1, c->height() - 1) != want))
                fail("clearing left a pixel of another colour", k, *c);
            break;
        }
        case 18: {  // sound: a tone, a file (fuzzed bytes as a WAV or an Ogg stream), a volume, play, stop
            static sound voice[2];
            sound& s = voice[which & 1];
            const std::uint8_t sel = in.byte();
            switch (sel % 5) {
                case 0: {
                    const int hz = in.number(gout), ms = in.number(gout);
                    if (s.tone(hz, ms) != (hz >= 20 && hz <= 20000 && ms >= 1 && ms <= 10000))
                        fail_plain("a tone was answered wrongly");
                    break;
                }
                case 1: {
                    folder_used = true;
                    static const std::string heads[] = {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), "OggS", "", "RIFF"};
                    std::string file = heads[(sel >> 3) % 4];
                    file += in.bytes();
                    const std::string name = in_folder("sound");
                    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
                        std::fwrite(file.data(), 1, file.size(), f);
                        std::fclose(f);
                    }
                    (void)s.load(sel & 4 ? folder : name);
                    unlink(name.c_str());  // only the saves stay in the folder
                    break;
                }
                case 2: {
                    const int v = in.number(gout);
                    if (s.volume(v) != (v >= 0 && v <= 100)) fail_plain("a volume was answered wrongly");
                    break;
                }
                case 3: (void)s.play(); break;
                default: s.stop(); break;
            }
            break;
        }
        default: {  // game input: what is held, where the pointer is, the clock
            const int code = in.number(gout);
            (void)gin.held(code);
            (void)gin.mouse_held(code);
            (void)gin.mouse_x();
            (void)gin.mouse_y();
            if (gin.time() < 0) fail_plain("the clock went below 0");
            // Asking takes in what waits, as a read's look does: motions
            // after it no longer merge with those before.
            events.looked();
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The operations
// ---------------------------------------------------------------------------

void run(input& in) {
    const std::uint8_t op = in.byte();
    const std::uint8_t which = in.byte();
    canvas* c = slot(which);
    const int k = which % 5;
    if (op >= 232) {
        if (trace) std::fprintf(stderr, "added op %d which %d (k %d)\n", op - 232, which, k);
        run_added(op - 232, which, c, k, in);
        return;
    }
    if (trace) std::fprintf(stderr, "op %d which %d (k %d) waiting %zu\n", op % 30, which, k, events.posted_waiting());
    switch (op % 30) {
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
        case 3: {  // assign through canvas&, to itself and to the screen too
            const canvas* from = slot(in.byte());
            if (!c || !from) break;
            const detail::surface_ref* had = &inside::pixels(*c);
            const int fx = from->x(), fy = from->y(), colour = inside::colour(*from);
            const bool transp = inside::see_through(*from);
            const int ox = c->x(), oy = c->y();
            const bool inside_screen = fx >= 0 && fy >= 0 && fx < gout.width() && fy < gout.height();
            const detail::surface_ref* from_pixels = &inside::pixels(*from);
            *c = *from;
            if (inside::colour(*c) != colour || inside::see_through(*c) != transp)
                fail("an assignment lost the colour or the switch", k, *c);
            if (k == 0) {  // the screen keeps its window and takes the pen only inside it
                if (&inside::pixels(gout) != had) fail("an assignment took the screen's window away", k, *c);
                if (c->x() != (inside_screen ? fx : ox) || c->y() != (inside_screen ? fy : oy))
                    fail("an assignment to the screen put its pen wrong", k, *c);
            } else if (&inside::pixels(*c) != from_pixels || c->x() != fx || c->y() != fy) {
                fail("an assignment did not share the pixels and the pen", k, *c);
            }
            break;
        }
        case 4: {  // reopen; the screen through gout or through canvas&
            if (!c) break;
            unsigned w = static_cast<unsigned>(in.number(*c)), h = static_cast<unsigned>(in.number(*c));
            cap(w, h);
            const std::uint8_t how = in.byte();
            const detail::surface_ref* had = &inside::pixels(*c);
            const int colour = inside::colour(*c);
            const bool ok = k == 0 && !(how & 2) ? gout.open(w, h, how & 1) : c->open(w, h);
            if (ok != (c->width() > 0)) fail("open's answer disagrees with the size", k, *c);
            if (ok && (c->width() != static_cast<int>(w) || c->height() != static_cast<int>(h) ||
                       c->x() != static_cast<int>(w / 2) || c->y() != static_cast<int>(h / 2)))
                fail("an open gave another size or put the pen off the middle", k, *c);
            if (inside::colour(*c) != colour) fail("an open changed the colour", k, *c);
            if (k == 0) {  // the old window is gone for every copy of the screen
                for (int j = 1; j < 5; ++j)
                    if (slots[j] && &inside::pixels(*slots[j]) == had && slots[j]->width() != 0)
                        fail("a copy of the screen kept the old window's pixels", j, *slots[j]);
            }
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
        case 17:
            if (c) save_op(*c, k, in);
            break;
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
            // A line's cells are its bytes when all are ASCII, and at least
            // a quarter of them otherwise (no letter is longer).
            const int scale = inside::text_scale(*c);
            if (c->cascent() != scaled_measure(13, scale) || c->cdescent() != scaled_measure(4, scale))
                fail("font metrics are not the scale's", k, *c);
            const long long most = scaled_measure(8LL * widest_line(s), scale);
            const long long least = scaled_measure(8LL * ((widest_line(s) + 3) / 4), scale);
            const bool ascii = std::all_of(s.begin(), s.end(), [](char ch) { return ch >= 0; });
            const int w = c->twidth(s);
            if (ascii ? w != most : (w > most || w < least || (w != INT_MAX && w % (8 * scale) != 0)))
                fail("twidth is not the widest line", k, *c);
            break;
        }
        case 20:
            read_any(in);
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
            inside::take(*slots[k], s);
            if ((slots[k]->width() > 0) != (s && how % 4 == 0))
                fail("a surface was taken or refused wrongly", k, *slots[k]);
            break;
        }
        case 22: {  // several small steps in one, to reach deeper states in fewer bytes
            if (!c) break;
            const int x = static_cast<signed char>(in.byte()), y = static_cast<signed char>(in.byte());
            *c << color(x, y, x ^ y) << skorn::move(x, y) << line(y, x) << box(-x, -y) << dot;
            break;
        }
        case 23: {  // the timer: started, replaced, stopped (0 and below stop it)
            static const int periods[] = {0, -1, 1, 2, 5, 9, 10, 11, 20, 33, 100, INT_MIN, INT_MAX, -10, 3, 65536};
            events.timer(periods[which % 16]);
            break;
        }
        case 24: {  // one event, the driver's way or through SDL's queue
            const std::uint8_t a = in.byte(), b = in.byte();
            post_one((which >> 3) & 1, which, a, b);
            break;
        }
        case 25:  // a flood of motions, with keys and buttons among them
            flood(which & 1, which, in.byte());
            break;
        case 26:  // reading: all that waits, or a few events
            if (which & 1)
                events.settle();
            else
                for (int n = 1 + (which >> 1) % 64; n > 0 && events.something_waits(); --n) {
                    event ev;
                    events.read_one(ev);
                }
            break;
        case 27:  // the window's close
            close_here(which & 1, which);
            break;
        case 28:  // waiting for the timer
            wait_for_ticks(which, in);
            break;
        default:  // the rest of the input in a process of its own, to the end
            run_child(which, in);
            break;
    }
}

// Each input starts from the same place: a 64 x 48 window, no canvases, no
// timer, nothing waiting.
void begin_input() {
    waits.new_input();
    events.new_input();
    flood_at = 0;
    motions_posted = 0;
    clear_folder();
    for (auto& s : slots) s.reset();
    gout.zoom(1);
    zoomed = 1;
    gout.open(64, 48);
    gout.set_color(255, 255, 255);
    gout.transparent(false);
    gout.set_text_scale(1);
    check_all();
}

void end_input() {
    if (events.timer_running) events.timer(0);
    events.settle();
    events.key_repeat(false, 0, 0);
    for (auto& s : slots) s.reset();
}

[[noreturn]] void run_as_child(const std::string& given_folder) {
    child = true;
    unsetenv("SKORN_FUZZ_CHILD");
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; (got = read(0, chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail_plain("cannot read the input");
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    make_folder(given_folder.c_str());
    SDL_ShowCursor(SDL_DISABLE);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    input in{data + (bytes.empty() ? 0 : 1), bytes.empty() ? 0 : bytes.size() - 1};
    begin_input();
    while (!in.empty()) {
        run(in);
        check_all();
    }
    end_of_life(bytes.empty() ? 0 : data[0]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    signal(SIGPIPE, SIG_IGN);  // a child that ended early shows in its status
    // A child keeps the library's own handling of the stop signals.
    if (const char* given = std::getenv("SKORN_FUZZ_CHILD")) run_as_child(given);
    make_folder(nullptr);
    SDL_ShowCursor(SDL_DISABLE);
    // The library turned Ctrl-C and kill into the window's close before main;
    // give them back to libFuzzer, which installs its handlers after this, so
    // that they stop the run (with its summary) instead.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    begin_input();
    input in{data, size};
    while (!in.empty()) {
        run(in);
        check_all();
    }
    end_input();
    return 0;
}
