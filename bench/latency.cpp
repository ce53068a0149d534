// How long an event takes to reach `gin >> ev`, and what waiting costs.
// Built against any edition of the library (bench/latency.sh builds it
// against two and runs them side by side), so it uses only the public
// interface, SDL, Xlib and XTEST.
//
//   latency ticks N      N ticks of a 10 ms timer: from the tick's firing
//   latency keys N       N key presses sent through XTEST: from the sending
//   latency motion N     N pointer motions sent through XTEST: from the sending
//   latency idle S       the CPU time the waiting thread (and the whole
//                        process) takes while it waits S seconds for an
//                        event that does not come
//   latency rate S P     S seconds of a P ms timer (P written fN: gin.fps(N),
//                        where the library has it): the ticks whose times
//                        fall in those seconds of the library's clock, and
//                        how late each came after its millisecond began
//
// Each prints one line: count, mean, median, 99th percentile and worst in
// milliseconds (or the CPU time). Keys and motion need an X display (the
// window gets the pointer, so keys go to it without a window manager).
//
// A tick's firing is when SDL's timer thread asked SDL_GetTicks() for the
// value the tick carries: that call is caught here (this program's own
// SDL_GetTicks comes before SDL's) and its moment kept with the microsecond.
// An XTEST event is timed twice: from just before it is sent (so the figure
// also holds the request's trip through the X server), and from the moment
// the program's own X connection became readable after the sending, as a
// thread watching that connection (poll(), never reading it) saw it; an
// event the program took before the watcher saw it is left out of the latter.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "graphics.hpp"

using namespace skorn;

namespace {

double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

pthread_t main_thread = pthread_self();

// When a thread other than the main one first saw each tick count.
constexpr int kept_ms = 1 << 16;
std::atomic<double> first_seen[kept_ms];

void report(const char* what, std::vector<double> d) {
    if (d.empty()) {
        std::printf("%s: nothing measured\n", what);
        return;
    }
    std::sort(d.begin(), d.end());
    double sum = 0;
    for (double v : d) sum += v;
    auto at = [&d](double q) { return d[std::min(d.size() - 1, static_cast<std::size_t>(q * static_cast<double>(d.size())))]; };
    std::printf("%s: %zu events, mean %.3f ms, median %.3f, p99 %.3f, worst %.3f\n", what, d.size(),
                sum / static_cast<double>(d.size()), at(0.5), at(0.99), d.back());
}

int ticks(int n) {
    gout.open(40, 30);
    gin.timer(10);
    event ev;
    std::vector<double> delays;
    int skipped = 0;
    while (static_cast<int>(delays.size()) < n && gin >> ev) {
        if (ev.type != ev_timer) continue;
        const double got = now_ms();
        const double fired = first_seen[ev.time % kept_ms].load();
        if (fired <= 0 || skipped < 5) {  // the first few settle the timer
            ++skipped;
            continue;
        }
        delays.push_back(got - fired);
    }
    gin.timer(0);
    report("ticks", delays);
    return 0;
}

// gin.fps(n) where this edition of the library has it.
template <class G>
auto start_fps(G& g, int n, int) -> decltype(g.fps(n), bool()) {
    g.fps(n);
    return true;
}
template <class G>
bool start_fps(G&, int, long) {
    return false;
}

// The real moment (on this program's clock) that SDL's count starts its
// millisecond, less the count: caught as the count moves on, the earliest
// of a few catches (a catch the scheduler delayed comes late).
double count_start() {
    double epoch = 1e300;
    for (int i = 0; i < 20; ++i) {
        const Uint32 was = SDL_GetTicks();
        Uint32 is;
        while ((is = SDL_GetTicks()) == was) {
        }
        epoch = std::min(epoch, now_ms() - is);
    }
    return epoch;
}

int rate(int seconds, const std::string& period) {
    gout.open(40, 30);
    const double epoch_first = count_start();
    const Uint32 first = SDL_GetTicks();
    const long long start = gin.time();
    if (period[0] == 'f') {
        if (!start_fps(gin, std::atoi(period.c_str() + 1), 0)) {
            std::printf("rate: this library has no gin.fps\n");
            return 0;
        }
    } else {
        gin.timer(std::atoi(period.c_str()));
    }
    const long long end = start + 1000LL * seconds;
    event ev;
    std::vector<std::pair<int, double>> came;  // each tick's time, and when it came
    while (gin >> ev) {
        if (ev.type != ev_timer) continue;
        if (ev.time > end) break;
        came.emplace_back(ev.time, now_ms());
    }
    gin.timer(0);
    // SDL's clock may run on another of the system's clocks than this one
    // (SDL 2's raw one, which the time service does not slew): the two are
    // matched at both ends, and in between by the line through them.
    const double epoch_last = count_start();
    const Uint32 last = SDL_GetTicks();
    std::vector<double> late;
    for (const auto& c : came) {
        const double along = last > first ? (c.first - static_cast<double>(first)) / (last - first) : 0;
        late.push_back(c.second - (epoch_first + along * (epoch_last - epoch_first) + c.first));
    }
    char what[64];
    std::snprintf(what, sizeof what, "rate %s: %zu ticks in %d s, late", period.c_str(), late.size(), seconds);
    report(what, late);
    return 0;
}

// XTEST, as loaded at run time (its library comes with the X server's tools).
struct xtest {
    int (*key)(Display*, unsigned, Bool, unsigned long) = nullptr;
    int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
    bool load() {
        void* lib = dlopen("libXtst.so.6", RTLD_NOW);
        if (!lib) return false;
        void* k = dlsym(lib, "XTestFakeKeyEvent");
        void* m = dlsym(lib, "XTestFakeMotionEvent");
        std::memcpy(&key, &k, sizeof k);
        std::memcpy(&motion, &m, sizeof m);
        return key && motion;
    }
};

// Sends XTEST input from a thread of its own, one event at a time, each
// once the one before has been read, after a pause of 5 to 9 ms.
struct sender {
    std::atomic<double> sent_at{0}, reached_at{0};
    std::atomic<int> sequence{0};
    std::atomic<bool> taken{true}, stop{false};
};

int xinput(int n, bool keys) {
    gout.open(200, 150);
    gout << refresh;
    Display* d = XOpenDisplay(nullptr);
    xtest x;
    if (!d || !x.load()) {
        std::fprintf(stderr, "latency: no X display, or no XTEST (libXtst.so.6)\n");
        return 2;
    }
    // The window is where SDL put it: find it under the pointer's root by
    // moving the pointer into the middle of the screen's only window.
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned count = 0;
    int wx = 0, wy = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count) && count > 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d, children[count - 1 - i], &a) && a.map_state == IsViewable && a.width == 200) {
                wx = a.x;
                wy = a.y;
                break;
            }
        }
    }
    if (children) XFree(children);
    x.motion(d, -1, wx + 100, wy + 75, CurrentTime);
    XSync(d, False);
    const KeyCode a_key = XKeysymToKeycode(d, 'a');

    sender s;
    std::thread t([&] {
        std::mt19937 rng(1);
        for (int i = 0; !s.stop; ++i) {
            while (!s.taken && !s.stop) usleep(100);
            if (keys) {  // released again: SDL takes a release within 2 ms of a press for a repeat
                x.key(d, a_key, False, CurrentTime);
                XSync(d, False);
            }
            usleep(5000 + rng() % 4000);
            s.taken = false;
            s.reached_at = 0;
            s.sent_at = now_ms();
            ++s.sequence;
            if (keys)
                x.key(d, a_key, True, CurrentTime);
            else
                x.motion(d, -1, wx + 50 + i % 100, wy + 40 + (i / 100) % 60, CurrentTime);
            XFlush(d);
        }
    });
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const int own_fd = SDL_GetWMInfo(&info) > 0 ? ConnectionNumber(info.info.x11.display) : -1;
    std::thread watcher([&] {
        for (int seen = 0; !s.stop;) {
            const int now_sent = s.sequence;
            if (now_sent == seen || s.taken) {
                seen = s.taken ? now_sent : seen;
                usleep(20);
                continue;
            }
            pollfd p{own_fd, POLLIN, 0};
            if (poll(&p, 1, 2) == 1) {
                double none = 0;
                s.reached_at.compare_exchange_strong(none, now_ms());
                seen = now_sent;
            }
        }
    });
    event ev;
    std::vector<double> delays, from_reaching;
    while (static_cast<int>(delays.size()) < n + 5 && gin >> ev) {
        const bool wanted = keys ? ev.type == ev_key && ev.keycode > 0 : ev.type == ev_mouse && ev.button == 0;
        if (!wanted || s.taken) continue;
        const double got = now_ms();
        delays.push_back(got - s.sent_at);
        const double reached = s.reached_at.exchange(-1);  // -1: too late to count
        if (reached > 0 && delays.size() > 5) from_reaching.push_back(got - reached);
        s.taken = true;
    }
    s.stop = true;
    t.join();
    watcher.join();
    if (keys) {
        x.key(d, a_key, False, CurrentTime);
        XSync(d, False);
    }
    XCloseDisplay(d);
    delays.erase(delays.begin(), delays.begin() + std::min<std::size_t>(5, delays.size()));
    report(keys ? "keys, from the sending" : "motion, from the sending", delays);
    report(keys ? "keys, from reaching the connection" : "motion, from reaching the connection", from_reaching);
    return 0;
}

// CPU seconds of the whole process, and of the calling thread alone (SDL's
// timer thread, which SDL 1.2 runs every millisecond, is not the library's).
double cpu_seconds(int who) {
    rusage r;
    getrusage(who, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

int idle(int seconds) {
    gout.open(40, 30);
    gout << refresh;
    event ev;
    gin.timer(seconds * 1000);  // the one event, at the end
    const double all0 = cpu_seconds(RUSAGE_SELF), own0 = cpu_seconds(RUSAGE_THREAD), t0 = now_ms();
    while (gin >> ev && ev.type != ev_timer) {
    }
    const double all = cpu_seconds(RUSAGE_SELF) - all0, own = cpu_seconds(RUSAGE_THREAD) - own0;
    const double wall = (now_ms() - t0) / 1e3;
    std::printf("idle: %.1f s waiting took %.1f ms of CPU in the waiting thread, %.1f ms in the process\n", wall,
                own * 1e3, all * 1e3);
    return 0;
}

}  // namespace

// Caught for the ticks: see above.
extern "C" Uint32 SDL_GetTicks(void) {
    using ticks_fn = Uint32 (*)();
    static ticks_fn real = [] {
        void* f = dlsym(RTLD_NEXT, "SDL_GetTicks");
        ticks_fn r;
        std::memcpy(&r, &f, sizeof r);
        return r;
    }();
    const Uint32 t = real();
    if (!pthread_equal(pthread_self(), main_thread)) {
        double none = 0;
        first_seen[t % kept_ms].compare_exchange_strong(none, now_ms());
    }
    return t;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const int n = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "ticks" && n > 0) return ticks(n);
    if ((mode == "keys" || mode == "motion") && n > 0) return xinput(n, mode == "keys");
    if (mode == "idle" && n > 0) return idle(n);
    if (mode == "rate" && n > 0 && argc > 3) return rate(n, argv[3]);
    std::fprintf(stderr, "usage: latency ticks|keys|motion N | idle SECONDS | rate SECONDS PERIOD\n");
    return 2;
}
