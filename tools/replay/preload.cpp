// Preloaded into an SDL 1.2 program: input comes from a script instead of a
// window system, time is virtual, and presented frames are saved as BMP files.
//
// Settings come from the environment (the `replay` launcher sets them):
//   REPLAY_SCRIPT       script file (required)
//   REPLAY_SCRIPT_NAME  name used in messages (default: REPLAY_SCRIPT)
//   REPLAY_FRAMES       all | none | list such as 1,5,10-20,last (default last)
//   REPLAY_OUT          folder for frame-NNNNNN.bmp (default .)
//   REPLAY_LOG          file that gets a line per notable call, "-" = stderr
//   REPLAY_PACE         reads (default) | clock: when the script plays (below)
//
// Nothing runs on a real timer thread: the program's timer callback is called
// from inside SDL_WaitEvent/SDL_PollEvent/SDL_PumpEvents on the calling
// thread, so a replay is the same every time.
//
// The script plays when the program looks for events and has none waiting.
// With REPLAY_PACE=clock it also plays as the program's own clock passes it
// (SDL_Delay), whether the program reads or not, as a real window system and
// timer would go on while a slow program works: events then pile up in SDL's
// queue, and what finds it full is lost, as in SDL.

#include "files.h"
#include "script.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kExitScript = 65;    // the script or a setting is bad
constexpr int kExitGaveUp = 69;    // the program kept waiting after the close
constexpr int kExitNoSdl = 70;     // an SDL function could not be found
constexpr int kExitNotSaved = 73;  // a frame could not be saved
constexpr int kWaitsAfterEnd = 10; // failed SDL_WaitEvent calls before giving up
constexpr long kPollsAfterEnd = 100000;
constexpr int kGraceAfterEnd = 5;  // real seconds from the last close to the program's end
constexpr Uint32 kDefaultPeriod = 10;  // a tick before any timer ever ran

template <typename F>
F next_symbol(const char* name) {
    void* p = dlsym(RTLD_NEXT, name);
    if (!p) {
        std::fprintf(stderr, "replay: %s not found; is the program linked with SDL 1.2?\n", name);
        _exit(kExitNoSdl);
    }
    F f;
    static_assert(sizeof f == sizeof p, "function and object pointers differ in size");
    std::memcpy(&f, &p, sizeof f);
    return f;
}

// The real SDL function `name`, looked up once.
#define REAL(name) \
    ([]() { static auto f = next_symbol<decltype(&name)>(#name); return f; }())

// True when SDL itself made the call: SDL's timer thread sleeps with
// SDL_Delay, SDL_SetEventFilter drains the queue with SDL_PollEvent, and
// SDL_SetVideoMode may flip.  Such calls must reach the real functions rather
// than play the script, move the virtual clock or count as frames.
struct Range {
    std::uintptr_t begin = 0, end = 0;
};

int find_segments(dl_phdr_info* info, std::size_t, void* data) {
    auto* r = static_cast<Range*>(data);
    if (info->dlpi_addr != r->begin) return 0;
    std::uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        lo = std::min<std::uintptr_t>(lo, info->dlpi_addr + ph.p_vaddr);
        hi = std::max<std::uintptr_t>(hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    r->begin = lo;
    r->end = hi;
    return 1;
}

bool from_sdl(void* caller) {
    static const Range sdl = [] {
        Range r;
        Dl_info info;
        void* f = dlsym(RTLD_NEXT, "SDL_Init");
        if (!f || !dladdr(f, &info)) return r;
        r.begin = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        if (!dl_iterate_phdr(find_segments, &r)) r = Range();
        return r;
    }();
    auto a = reinterpret_cast<std::uintptr_t>(caller);
    return a >= sdl.begin && a < sdl.end;
}

#define PASS_SDL_CALLS(name, ...) \
    if (from_sdl(__builtin_return_address(0))) return REAL(name)(__VA_ARGS__)

[[noreturn]] void clock_overflow();

// The virtual clock.  SDL_GetTicks counts in 32 bits, so the clock never
// passes 2^32 - 1 ms: a run that would move it further is stopped rather
// than wrapped.  Times computed from it (a timer's next firing, the end of a
// wait) are 64-bit, so one beyond that range stops the run only when the
// clock would get there.
class Clock {
public:
    Uint32 load() const { return static_cast<Uint32>(ms_.load()); }
    operator std::uint64_t() const { return ms_.load(); }
    Clock& operator=(std::uint64_t ms) {
        if (ms > UINT32_MAX) clock_overflow();
        ms_ = ms;
        return *this;
    }
    Clock& operator+=(std::uint64_t ms) { return *this = ms_.load() + ms; }

private:
    std::atomic<std::uint64_t> ms_{0};
};

struct Timer {
    int id = 0;
    bool active = false;
    Uint32 interval = 0;
    std::uint64_t due = 0;
    SDL_NewTimerCallback callback = nullptr;
    SDL_TimerCallback old_callback = nullptr;  // SDL_SetTimer's kind
    void* param = nullptr;
};

enum class Advance { Progress, WaitOver, Exhausted };

struct State {
    bool configured = false;
    bool used = false;  // any SDL call arrived: this process is the program
    replay::Script script;
    std::string script_name;
    replay::FrameSpec frames;
    std::string out_dir = ".";
    std::string log_path;
    std::FILE* log = nullptr;

    std::recursive_timed_mutex mutex;
    Clock now;
    std::thread::id main_thread = std::this_thread::get_id();

    // script position
    std::size_t pc = 0;
    int logged_line = 0;
    Uint32 done_in_step = 0;  // ticks of a `tick N` already fired
    bool in_wait = false;
    std::uint64_t wait_until = 0;
    bool close_sent = false;
    int waits_after_end = 0;
    long polls_after_end = 0;
    bool pace_clock = false;     // REPLAY_PACE=clock
    unsigned long reached = 0;   // events posted and timer callbacks made

    // input devices as the program sees them
    Uint8 keys[SDLK_LAST] = {};
    // The characters of keys without an SDL symbol (ő, ű), each a key of
    // its own: its scancode is its place here plus one.
    std::vector<std::uint16_t> unnamed_keys;
    int mods = KMOD_NONE;
    int mouse_x = 0, mouse_y = 0;
    int rel_x = 0, rel_y = 0;
    Uint8 buttons = 0;
    bool cursor_wanted = true;

    std::vector<std::unique_ptr<Timer>> timers;
    Timer* legacy_timer = nullptr;
    Uint32 last_period = kDefaultPeriod;

    // frames
    bool in_present = false;
    bool in_set_mode = false;
    Uint32 frame = 0;
    SDL_Surface* last_copy = nullptr;  // latest unsaved frame, for "last"
    Uint32 last_copy_frame = 0;
    Uint32 frames_not_saved = 0;
};

State& st() {
    static State* s = new State;  // never freed: in use until the process ends
    return *s;
}

void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* fmt, ...) {
    State& s = st();
    if (s.log_path.empty()) return;
    if (!s.log) {
        s.log = s.log_path == "-" ? stderr : std::fopen(s.log_path.c_str(), "a");
        if (!s.log) {
            std::fprintf(stderr, "replay: cannot write the log %s\n", s.log_path.c_str());
            s.log_path.clear();
            return;
        }
    }
    std::fprintf(s.log, "t=%u ", static_cast<unsigned>(s.now.load()));
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(s.log, fmt, ap);
    va_end(ap);
    std::fputc('\n', s.log);
    std::fflush(s.log);
}

std::string frame_path(Uint32 n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.bmp", static_cast<unsigned>(n));
    return st().out_dir + "/" + name;
}

// A frame that cannot be saved fails the run (see at_exit); the first such
// frame is told at once.
bool save_bmp(SDL_Surface* surface, Uint32 n) {
    static const replay::BmpEncoder sdl = {REAL(SDL_RWFromMem), REAL(SDL_SaveBMP_RW),
                                           REAL(SDL_FreeRW)};
    std::string path = frame_path(n), error;
    if (replay::save_bmp(surface, path, sdl, error)) return true;
    if (st().frames_not_saved++ == 0)
        std::fprintf(stderr, "replay: cannot save frame %u as %s: %s\n", static_cast<unsigned>(n),
                     path.c_str(), error.c_str());
    return false;
}

// Writes the kept copy of the latest frame, if it was not saved already.
void flush_last_frame() {
    State& s = st();
    if (!s.last_copy) return;
    bool saved = save_bmp(s.last_copy, s.last_copy_frame);
    logf("frame %u %s as the last one", static_cast<unsigned>(s.last_copy_frame),
         saved ? "saved" : "could not be saved");
    REAL(SDL_FreeSurface)(s.last_copy);
    s.last_copy = nullptr;
}

void present(SDL_Surface* surface) {
    State& s = st();
    if (!surface || s.in_present || s.in_set_mode) return;
    ++s.frame;
    bool save = s.frames.wants(s.frame);
    bool saved = save && save_bmp(surface, s.frame);
    logf("frame %u%s", static_cast<unsigned>(s.frame),
         saved ? " saved" : save ? " could not be saved" : "");
    if (s.frames.last) {
        if (s.last_copy) REAL(SDL_FreeSurface)(s.last_copy);
        s.last_copy = nullptr;
        if (!save) {
            s.last_copy = REAL(SDL_ConvertSurface)(surface, surface->format, SDL_SWSURFACE);
            s.last_copy_frame = s.frame;
        }
    }
}

void configure() {
    State& s = st();
    if (s.configured) return;
    s.configured = true;
    const char* path = std::getenv("REPLAY_SCRIPT");
    const char* name = std::getenv("REPLAY_SCRIPT_NAME");
    const char* frames = std::getenv("REPLAY_FRAMES");
    const char* out = std::getenv("REPLAY_OUT");
    const char* log = std::getenv("REPLAY_LOG");
    const char* pace = std::getenv("REPLAY_PACE");
    std::string error;
    if (pace && *pace) {
        if (std::strcmp(pace, "clock") != 0 && std::strcmp(pace, "reads") != 0) {
            std::fprintf(stderr, "replay: REPLAY_PACE: \"%s\" is neither reads nor clock\n", pace);
            _exit(kExitScript);
        }
        s.pace_clock = std::strcmp(pace, "clock") == 0;
    }
    if (!replay::parse_frames(frames && *frames ? frames : "last", s.frames, error)) {
        std::fprintf(stderr, "replay: REPLAY_FRAMES: %s\n", error.c_str());
        _exit(kExitScript);
    }
    if (out && *out) s.out_dir = out;
    if (log && *log) s.log_path = log;
    if (!path || !*path) {
        // Nothing to play: the window is closed at the first wait.
        s.script_name = "(no REPLAY_SCRIPT)";
        return;
    }
    s.script_name = name && *name ? name : path;
    std::string text;
    if (!replay::read_script(path, s.script_name, text, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        _exit(kExitScript);
    }
    if (!replay::parse_script(text, s.script_name, s.script, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        _exit(kExitScript);
    }
}

// A frame that could not be saved fails a run the program itself ended with
// status 0 (a failure of its own says more).  Registered before main, so it
// runs after everything else at exit, the last frame's saving included.
void at_exit(int status, void*) {
    State& s = st();
    if (!s.used) return;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
        flush_last_frame();
    }
    if (s.frames_not_saved == 0 || status != 0) return;
    if (s.frames_not_saved > 1)
        std::fprintf(stderr, "replay: %u frames in all could not be saved\n",
                     static_cast<unsigned>(s.frames_not_saved));
    std::fflush(nullptr);
    _exit(kExitNotSaved);
}

// Parse before main so a bad script stops the program before it starts.
__attribute__((constructor)) void replay_init() {
    configure();
    on_exit(at_exit, nullptr);
}

__attribute__((destructor)) void replay_fini() {
    State& s = st();
    if (!s.used) return;
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    flush_last_frame();
    if (s.pc < s.script.steps.size())
        logf("end: the program finished before the script; next unplayed line %d",
             s.script.steps[s.pc].line);
    else if (s.close_sent)
        logf("end: script played to the end, close delivered");
    else
        logf("end: script played to the end");
}

State& use() {
    State& s = st();
    s.used = true;
    return s;
}

// ---- events -----------------------------------------------------------

// Hands a device event to SDL the way its own drivers do: respecting
// SDL_EventState and the program's event filter, and lost when SDL's queue
// is full.
void post(SDL_Event ev) {
    State& s = st();
    if (REAL(SDL_EventState)(ev.type, SDL_QUERY) == SDL_IGNORE) return;
    ++s.reached;
    SDL_EventFilter filter = REAL(SDL_GetEventFilter)();
    if (filter && !filter(&ev)) return;
    if (REAL(SDL_PushEvent)(&ev) != 0) logf("event lost: SDL's queue is full (type %d)", ev.type);
}

int modifier_of(Uint16 sym) {
    switch (sym) {
        case SDLK_LSHIFT: return KMOD_LSHIFT;
        case SDLK_RSHIFT: return KMOD_RSHIFT;
        case SDLK_LCTRL: return KMOD_LCTRL;
        case SDLK_RCTRL: return KMOD_RCTRL;
        case SDLK_LALT: return KMOD_LALT;
        case SDLK_RALT: return KMOD_RALT;
        case SDLK_LMETA: return KMOD_LMETA;
        case SDLK_RMETA: return KMOD_RMETA;
        case SDLK_MODE: return KMOD_MODE;
        default: return 0;
    }
}

void key_event(const replay::Step& step, bool down) {
    State& s = st();
    // Like SDL, the modifier state is updated before the event is built.
    if (step.sym == SDLK_NUMLOCK || step.sym == SDLK_CAPSLOCK) {
        if (down) s.mods ^= step.sym == SDLK_NUMLOCK ? KMOD_NUM : KMOD_CAPS;
    } else if (int m = modifier_of(step.sym)) {
        s.mods = down ? (s.mods | m) : (s.mods & ~m);
    }
    if (step.sym != SDLK_UNKNOWN && step.sym < SDLK_LAST) s.keys[step.sym] = down ? 1 : 0;
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = static_cast<SDLKey>(step.sym);
    ev.key.keysym.mod = static_cast<SDLMod>(s.mods | step.shift);
    // A window system gives every key a number of its own, so that a
    // program can tell the keys SDL has no symbol for apart, releases too
    // (which carry no character): here the first 255 such characters of a
    // run, in the order they come.
    if (step.sym == SDLK_UNKNOWN) {
        auto& seen = s.unnamed_keys;
        auto at = std::find(seen.begin(), seen.end(), step.unicode);
        if (at == seen.end() && seen.size() < 255) at = seen.insert(seen.end(), step.unicode);
        if (at != seen.end()) ev.key.keysym.scancode = static_cast<Uint8>(at - seen.begin() + 1);
    }
    // SDL 1.2 only translates on presses, and only when asked to.
    ev.key.keysym.unicode = down && REAL(SDL_EnableUNICODE)(-1) == 1 ? step.unicode : 0;
    post(ev);
}

// SDL 1.2 keeps reported pointer positions inside the window, so a script's
// position beyond it arrives at the nearest edge, as a real pointer would.
void keep_inside_window(int& x, int& y) {
    if (SDL_Surface* screen = REAL(SDL_GetVideoSurface)()) {
        x = std::max(0, std::min(x, screen->w - 1));
        y = std::max(0, std::min(y, screen->h - 1));
    }
}

void motion_to(int x, int y) {
    keep_inside_window(x, y);
    State& s = st();
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_MOUSEMOTION;
    ev.motion.state = s.buttons;
    ev.motion.x = static_cast<Uint16>(x);
    ev.motion.y = static_cast<Uint16>(y);
    ev.motion.xrel = static_cast<Sint16>(x - s.mouse_x);
    ev.motion.yrel = static_cast<Sint16>(y - s.mouse_y);
    s.rel_x += x - s.mouse_x;
    s.rel_y += y - s.mouse_y;
    s.mouse_x = x;
    s.mouse_y = y;
    post(ev);
}

void button_event(const replay::Step& step, bool down) {
    State& s = st();
    if (step.has_xy) {
        // A position on a button line moves the pointer without a motion event.
        int x = step.x, y = step.y;
        keep_inside_window(x, y);
        s.rel_x += x - s.mouse_x;
        s.rel_y += y - s.mouse_y;
        s.mouse_x = x;
        s.mouse_y = y;
    }
    Uint8 mask = static_cast<Uint8>(SDL_BUTTON(step.button));
    s.buttons = down ? (s.buttons | mask) : (s.buttons & ~mask);
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = static_cast<Uint8>(step.button);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = static_cast<Uint16>(s.mouse_x);
    ev.button.y = static_cast<Uint16>(s.mouse_y);
    post(ev);
}

// ---- timers -----------------------------------------------------------

Timer* next_timer() {
    Timer* best = nullptr;
    for (auto& t : st().timers)
        if (t->active && (!best || t->due < best->due)) best = t.get();
    return best;  // ties go to the timer added first
}

Timer* add_timer(Uint32 interval) {
    State& s = st();
    auto t = std::make_unique<Timer>();
    t->id = static_cast<int>(s.timers.size()) + 1;
    t->active = true;
    t->interval = interval;
    // A zero period would fire forever without the clock moving.
    t->due = s.now + std::max<Uint32>(interval, 1);
    s.last_period = std::max<Uint32>(interval, 1);
    s.timers.push_back(std::move(t));
    return s.timers.back().get();
}

void remove_timer(Timer* t, const char* why) {
    t->active = false;
    if (st().legacy_timer == t) st().legacy_timer = nullptr;
    logf("timer remove #%d period=%u%s", t->id, static_cast<unsigned>(t->interval), why);
}

void fire(Timer* t) {
    State& s = st();
    if (t->due > s.now) s.now = t->due;
    ++s.reached;
    Uint32 next = t->callback ? t->callback(t->interval, t->param) : t->old_callback(t->interval);
    if (!t->active) return;  // the callback removed its own timer
    if (next == 0) {
        remove_timer(t, " (callback returned 0)");
        return;
    }
    if (next != t->interval) {
        logf("timer #%d period %u -> %u", t->id, static_cast<unsigned>(t->interval),
             static_cast<unsigned>(next));
        t->interval = next;
        s.last_period = next;
    }
    t->due = s.now + next;
}

// ---- the script ---------------------------------------------------------

// Plays the next piece of the script: one whole line, one tick of a `tick N`,
// or one timer firing inside a `wait`.
Advance advance() {
    State& s = st();
    if (s.pc >= s.script.steps.size()) return Advance::Exhausted;
    const replay::Step& step = s.script.steps[s.pc];
    if (step.line != s.logged_line) {
        s.logged_line = step.line;
        std::string text = s.script.lines[static_cast<std::size_t>(step.line) - 1];
        text.erase(0, text.find_first_not_of(" \t"));
        logf("line %d: %s", step.line, text.c_str());
    }
    switch (step.op) {
        case replay::Op::Press: key_event(step, true); break;
        case replay::Op::Release: key_event(step, false); break;
        case replay::Op::Key: key_event(step, true); key_event(step, false); break;
        case replay::Op::Move: motion_to(step.x, step.y); break;
        case replay::Op::Down: button_event(step, true); break;
        case replay::Op::Up: button_event(step, false); break;
        case replay::Op::Click: button_event(step, true); button_event(step, false); break;
        case replay::Op::Close: {
            SDL_Event ev;
            std::memset(&ev, 0, sizeof ev);
            ev.type = SDL_QUIT;
            post(ev);
            break;
        }
        case replay::Op::Tick: {
            if (Timer* t = next_timer()) {
                fire(t);
            } else {
                s.now += s.last_period;
                logf("tick with no timer running: clock moved %u ms",
                     static_cast<unsigned>(s.last_period));
            }
            if (++s.done_in_step < step.count) return Advance::Progress;
            s.done_in_step = 0;
            break;
        }
        case replay::Op::Wait: {
            if (!s.in_wait) {
                s.in_wait = true;
                s.wait_until = s.now + step.count;
            }
            Timer* t = next_timer();
            if (t && t->due <= s.wait_until) {
                fire(t);
                return Advance::Progress;
            }
            s.now = std::max<std::uint64_t>(s.now, s.wait_until);
            s.in_wait = false;
            ++s.pc;
            return Advance::WaitOver;
        }
    }
    ++s.pc;
    return Advance::Progress;
}

[[noreturn]] void give_up() {
    logf("end: gave up: the program kept waiting for events after the close");
    flush_last_frame();
    std::fprintf(stderr,
                 "replay: the script %s has ended and the window was closed, but the program "
                 "keeps waiting for events; stopping it\n",
                 st().script_name.c_str());
    std::fflush(nullptr);
    _exit(kExitGaveUp);
}

// A program that reads on after the close without ending (a loop whose reads
// return at once, never reaching SDL) would spin until --timeout, with no
// read here to count: a real-time grace stops it instead.
void watch_the_end() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(kGraceAfterEnd));
        State& s = st();
        // A main thread stuck inside a call of its own keeps the frame.
        std::unique_lock<std::recursive_timed_mutex> lock(s.mutex, std::defer_lock);
        if (lock.try_lock_for(std::chrono::seconds(1))) {
            logf("end: gave up: the program had not ended %d s after the close", kGraceAfterEnd);
            flush_last_frame();
        }
        std::fprintf(stderr,
                     "replay: the script %s has ended and the window was closed, but the program "
                     "had not ended %d s later; stopping it\n",
                     s.script_name.c_str(), kGraceAfterEnd);
        std::fflush(nullptr);
        _exit(kExitGaveUp);
    }).detach();
}

void clock_overflow() {
    State& s = st();
    logf("end: the virtual clock would pass 4294967295 ms");
    flush_last_frame();
    std::string where = s.script_name;
    if (s.logged_line > 0) where += ":" + std::to_string(s.logged_line);
    std::fprintf(stderr,
                 "replay: %s: the virtual clock would pass 4294967295 ms, the most SDL_GetTicks "
                 "can count; stopping the program\n",
                 where.c_str());
    std::fflush(nullptr);
    _exit(kExitScript);
}

// Delivers (or, with a null pointer, peeks at) the next queued event.
bool take(SDL_Event* ev) { return REAL(SDL_PollEvent)(ev) == 1; }

// When the next piece of the script happens on the virtual clock: input
// takes no time, a tick comes when the next timer is due, a wait fires the
// timers due within it and then ends.
std::uint64_t next_piece_time() {
    State& s = st();
    const replay::Step& step = s.script.steps[s.pc];
    Timer* t = next_timer();
    const std::uint64_t now = s.now;
    switch (step.op) {
        case replay::Op::Tick:
            return t ? std::max(t->due, now) : now + s.last_period;
        case replay::Op::Wait: {
            const std::uint64_t until = s.in_wait ? s.wait_until : now + step.count;
            return t && t->due <= until ? std::max(t->due, now) : until;
        }
        default:
            return now;
    }
}

// REPLAY_PACE=clock: the clock moves to `until`, and the script with it.
void play_until(std::uint64_t until) {
    State& s = st();
    while (s.pc < s.script.steps.size() && next_piece_time() <= until) advance();
    if (until > s.now) s.now = until;
}

// After the script: close the window once, then report "no event".
bool end_of_script() {
    State& s = st();
    if (s.close_sent) return false;
    s.close_sent = true;
    logf("script finished: closing the window");
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_QUIT;
    post(ev);
    watch_the_end();
    return true;
}

}  // namespace

// ---- the replaced SDL functions ----------------------------------------

extern "C" {

int SDL_WaitEvent(SDL_Event* event) {
    PASS_SDL_CALLS(SDL_WaitEvent, event);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    while (true) {
        if (take(event)) return 1;
        if (advance() != Advance::Exhausted) continue;
        if (end_of_script()) continue;
        if (++s.waits_after_end > kWaitsAfterEnd) give_up();
        return 0;
    }
}

// A polling program sees the script one line per poll; `wait` lines are
// where it gets an empty poll, i.e. where it draws its frames.
int SDL_PollEvent(SDL_Event* event) {
    PASS_SDL_CALLS(SDL_PollEvent, event);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    while (true) {
        if (take(event)) return 1;
        Advance a = advance();
        if (a == Advance::WaitOver) return take(event) ? 1 : 0;
        if (a == Advance::Progress) continue;
        if (end_of_script()) continue;
        if (++s.polls_after_end > kPollsAfterEnd) give_up();
        return 0;
    }
}

Uint32 SDL_GetTicks(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_GetTicks)();
    return st().now.load();
}

// A program that pumps SDL's events itself, as one that reads the keyboard's
// state does or one that keeps its own queue: like a poll, each pump plays
// the script until something reaches the program (an event, to SDL's queue
// or the program's event filter, or a timer callback) or a `wait` line ends.
void SDL_PumpEvents(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_PumpEvents)();
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    REAL(SDL_PumpEvents)();
    SDL_Event queued;
    if (REAL(SDL_PeepEvents)(&queued, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) return;
    const unsigned long before = s.reached;
    while (true) {
        Advance a = advance();
        if (s.reached != before || a == Advance::WaitOver) return;
        if (a == Advance::Progress) continue;
        if (end_of_script()) return;
        if (++s.polls_after_end > kPollsAfterEnd) give_up();
        return;
    }
}

// No real time passes: a delay only moves the clock.  Only the main thread's
// delays do, so that the program's other threads cannot make a run differ.
void SDL_Delay(Uint32 ms) {
    PASS_SDL_CALLS(SDL_Delay, ms);
    State& s = use();
    if (std::this_thread::get_id() != s.main_thread) return REAL(SDL_Delay)(ms);
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    if (s.pace_clock)
        play_until(static_cast<std::uint64_t>(s.now) + ms);
    else
        s.now += ms;
}

SDL_TimerID SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param) {
    PASS_SDL_CALLS(SDL_AddTimer, interval, callback, param);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    if (!callback) return nullptr;
    Timer* t = add_timer(interval);
    t->callback = callback;
    t->param = param;
    logf("timer add #%d period=%u", t->id, static_cast<unsigned>(interval));
    // The id is the timer's number: there is no SDL timer behind it.
    return reinterpret_cast<SDL_TimerID>(static_cast<std::uintptr_t>(t->id));
}

SDL_bool SDL_RemoveTimer(SDL_TimerID id) {
    PASS_SDL_CALLS(SDL_RemoveTimer, id);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    auto n = reinterpret_cast<std::uintptr_t>(id);
    if (n == 0 || n > s.timers.size() || !s.timers[n - 1]->active) return SDL_FALSE;
    remove_timer(s.timers[n - 1].get(), "");
    return SDL_TRUE;
}

int SDL_SetTimer(Uint32 interval, SDL_TimerCallback callback) {
    PASS_SDL_CALLS(SDL_SetTimer, interval, callback);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    if (s.legacy_timer) remove_timer(s.legacy_timer, "");
    if (interval && callback) {
        Timer* t = add_timer(interval);
        t->old_callback = callback;
        s.legacy_timer = t;
        logf("timer add #%d period=%u", t->id, static_cast<unsigned>(interval));
    }
    return 0;
}

SDL_Surface* SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    // SDL clears (and may flip) the new surface itself: that is no frame.
    s.in_set_mode = true;
    SDL_Surface* surface = REAL(SDL_SetVideoMode)(width, height, bpp, flags);
    s.in_set_mode = false;
    if (!surface) {
        logf("video mode %dx%d bpp=%d flags=0x%08x failed: %s", width, height, bpp,
             static_cast<unsigned>(flags), REAL(SDL_GetError)());
        return surface;
    }
    logf("video mode %dx%d bpp=%d flags=0x%08x", width, height, bpp,
         static_cast<unsigned>(flags));
    // The dummy driver paints SDL's own cursor into the surface.
    REAL(SDL_ShowCursor)(SDL_DISABLE);
    return surface;
}

int SDL_ShowCursor(int toggle) {
    PASS_SDL_CALLS(SDL_ShowCursor, toggle);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    int was = s.cursor_wanted ? SDL_ENABLE : SDL_DISABLE;
    if (toggle != SDL_QUERY) s.cursor_wanted = toggle != SDL_DISABLE;
    // Saved frames hold only what the program drew, so the cursor stays off.
    REAL(SDL_ShowCursor)(SDL_DISABLE);
    return was;
}

int SDL_Flip(SDL_Surface* screen) {
    PASS_SDL_CALLS(SDL_Flip, screen);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    bool outer = !s.in_present;
    present(screen);
    s.in_present = true;
    int r = REAL(SDL_Flip)(screen);
    if (outer) s.in_present = false;
    return r;
}

void SDL_UpdateRects(SDL_Surface* screen, int count, SDL_Rect* rects) {
    PASS_SDL_CALLS(SDL_UpdateRects, screen, count, rects);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    bool outer = !s.in_present;
    present(screen);
    s.in_present = true;
    REAL(SDL_UpdateRects)(screen, count, rects);
    if (outer) s.in_present = false;
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    PASS_SDL_CALLS(SDL_UpdateRect, screen, x, y, w, h);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    bool outer = !s.in_present;
    present(screen);
    s.in_present = true;
    REAL(SDL_UpdateRect)(screen, x, y, w, h);
    if (outer) s.in_present = false;
}

void SDL_Quit(void) {
    State& s = use();
    {
        std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
        flush_last_frame();
    }
    REAL(SDL_Quit)();
}

Uint8 SDL_GetMouseState(int* x, int* y) {
    PASS_SDL_CALLS(SDL_GetMouseState, x, y);
    State& s = use();
    if (x) *x = s.mouse_x;
    if (y) *y = s.mouse_y;
    return s.buttons;
}

Uint8 SDL_GetRelativeMouseState(int* x, int* y) {
    PASS_SDL_CALLS(SDL_GetRelativeMouseState, x, y);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    if (x) *x = s.rel_x;
    if (y) *y = s.rel_y;
    s.rel_x = s.rel_y = 0;
    return s.buttons;
}

// SDL reports a warp as pointer motion.
void SDL_WarpMouse(Uint16 x, Uint16 y) {
    PASS_SDL_CALLS(SDL_WarpMouse, x, y);
    State& s = use();
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    motion_to(x, y);
}

Uint8* SDL_GetKeyState(int* numkeys) {
    PASS_SDL_CALLS(SDL_GetKeyState, numkeys);
    State& s = use();
    if (numkeys) *numkeys = SDLK_LAST;
    return s.keys;
}

SDLMod SDL_GetModState(void) {
    if (from_sdl(__builtin_return_address(0))) return REAL(SDL_GetModState)();
    return static_cast<SDLMod>(use().mods);
}

void SDL_SetModState(SDLMod modstate) {
    PASS_SDL_CALLS(SDL_SetModState, modstate);
    use().mods = modstate;
}

}  // extern "C"
