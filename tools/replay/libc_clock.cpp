// The C library's clocks and sleeps, replaced so that a program that reads
// the time (or seeds rand from it) or sleeps gives the same frames every run:
// the wall clock is a fixed day plus the virtual time, the monotonic and CPU
// clocks are the virtual time, and a sleep only moves the clock, as
// SDL_Delay does.
//
// Only the program's main thread sees this, and only in a process with SDL
// loaded (a --wrap command is another process).  Other threads keep the real
// clocks: SDL's own, the program's, and this library's end-of-run watch,
// whose timed waits must still wait.  SDL's own calls stay real too, so SDL
// behaves as without this library.
//
// A timed wait on the main thread (std::condition_variable's wait_for,
// timed_mutex's try_lock_for) computes its deadline from the virtual clock
// but the system waits by the real one: the deadline is moved onto the real
// clock, so such a wait waits for the other threads as long as it was asked
// to, in real time; one that ends by its time moves the virtual clock to the
// deadline, as a sleep does, since the caller reads the clock to tell.
//
// The library's wait for input sleeps in poll() between pumps, as a safety
// net for input that no pump would bring; under a replay input comes only
// from pumping the script, so that sleep is cut short while the script
// plays: a `wait` line then costs no real time.

#include "clock.hpp"
#include "player.hpp"
#include "sdl_next.hpp"
#include "session.hpp"

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

using namespace replay;

namespace {

// 2001-01-01 00:00:00 UTC, in seconds since 1970.
constexpr std::int64_t wall_epoch = 978307200;

// A sleep longer than this only stops the run at the clock's end anyway.
constexpr std::uint64_t longest_sleep_ms = std::uint64_t(1) << 40;

bool sdl_loaded() {
    static const bool loaded = dlsym(RTLD_NEXT, "SDL_Init") != nullptr;
    return loaded;
}

bool virtual_here(void* caller) {
    return sdl_loaded() && std::this_thread::get_id() == session().main_thread &&
           !from_any_sdl(caller);
}

enum class kind { real, wall, monotonic };

kind kind_of(clockid_t id) {
    switch (id) {
        case CLOCK_REALTIME:
        case CLOCK_REALTIME_COARSE:
        case CLOCK_REALTIME_ALARM:
        case CLOCK_TAI:
            return kind::wall;
        case CLOCK_MONOTONIC:
        case CLOCK_MONOTONIC_RAW:
        case CLOCK_MONOTONIC_COARSE:
        case CLOCK_BOOTTIME:
        case CLOCK_BOOTTIME_ALARM:
        case CLOCK_PROCESS_CPUTIME_ID:
        case CLOCK_THREAD_CPUTIME_ID:
            return kind::monotonic;
        default:
            return kind::real;  // another process's or thread's CPU clock
    }
}

std::uint64_t now_ms() { return timing().now; }

timespec as_timespec(kind k) {
    const std::uint64_t ms = now_ms();
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000) + (k == kind::wall ? wall_epoch : 0);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    return ts;
}

// A whole number of milliseconds, a part of one counted as one, so that a
// loop that sleeps until a time always gets there.
std::uint64_t ceil_ms(const timespec& t) {
    const auto sec = static_cast<std::uint64_t>(t.tv_sec);
    if (sec >= longest_sleep_ms / 1000) return longest_sleep_ms;
    return sec * 1000 + (static_cast<std::uint64_t>(t.tv_nsec) + 999999) / 1000000;
}

// glibc declares the pointers never null; a program may pass one anyway.
bool given(const void* p) { return p != nullptr; }

bool valid(const timespec* t) {
    return t && t->tv_sec >= 0 && t->tv_nsec >= 0 && t->tv_nsec < 1000000000L;
}

std::int64_t ns_of(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A deadline on the virtual clock, as the time left to it and the same time
// left on the real one.
struct timed_wait {
    std::uint64_t left_ms = 0;
    timespec real{0, 0};

    timed_wait(clockid_t id, kind k, const timespec& deadline) {
        timespec now;
        REAL(clock_gettime)(id, &now);
        std::int64_t left = ns_of(deadline) - ns_of(as_timespec(k));
        if (left < 0) left = 0;
        if (left > std::int64_t(longest_sleep_ms) * 1000000) left = std::int64_t(longest_sleep_ms) * 1000000;
        left_ms = (static_cast<std::uint64_t>(left) + 999999) / 1000000;
        const std::int64_t at = ns_of(now) + left;
        real = timespec{static_cast<time_t>(at / 1000000000), static_cast<long>(at % 1000000000)};
    }

    // The wait's result, after the clock has moved if it ended by its time.
    int ended(int result) const {
        if (result == ETIMEDOUT) let_time_pass(left_ms);
        return result;
    }
};

}  // namespace

// The library hides its names; these must be seen to replace libc's.
#define REPLACES __attribute__((visibility("default")))

extern "C" {

REPLACES time_t time(time_t* t) noexcept {
    if (!virtual_here(__builtin_return_address(0))) return REAL(time)(t);
    const time_t now = as_timespec(kind::wall).tv_sec;
    if (t) *t = now;
    return now;
}

REPLACES int gettimeofday(struct timeval* tv, void* tz) noexcept {
    if (!virtual_here(__builtin_return_address(0))) return REAL(gettimeofday)(tv, tz);
    const int r = REAL(gettimeofday)(tv, tz);  // fills the (obsolete) zone, if asked
    if (r == 0 && given(tv)) {
        const timespec ts = as_timespec(kind::wall);
        tv->tv_sec = ts.tv_sec;
        tv->tv_usec = ts.tv_nsec / 1000;
    }
    return r;
}

REPLACES int clock_gettime(clockid_t id, struct timespec* ts) noexcept {
    const kind k = kind_of(id);
    if (k == kind::real || !given(ts) || !virtual_here(__builtin_return_address(0)))
        return REAL(clock_gettime)(id, ts);
    *ts = as_timespec(k);
    return 0;
}

REPLACES int timespec_get(struct timespec* ts, int base) noexcept {
    if (base != TIME_UTC || !given(ts) || !virtual_here(__builtin_return_address(0)))
        return REAL(timespec_get)(ts, base);
    *ts = as_timespec(kind::wall);
    return base;
}

REPLACES clock_t clock(void) noexcept {
    if (!virtual_here(__builtin_return_address(0))) return REAL(clock)();
    return static_cast<clock_t>(now_ms() * (CLOCKS_PER_SEC / 1000));
}

REPLACES int nanosleep(const struct timespec* req, struct timespec* rem) {
    if (!valid(req) || !virtual_here(__builtin_return_address(0))) return REAL(nanosleep)(req, rem);
    let_time_pass(ceil_ms(*req));
    if (rem) *rem = timespec{0, 0};
    return 0;
}

REPLACES int clock_nanosleep(clockid_t id, int flags, const struct timespec* req, struct timespec* rem) {
    const kind k = kind_of(id);
    if (k == kind::real || id == CLOCK_THREAD_CPUTIME_ID || !valid(req) ||
        !virtual_here(__builtin_return_address(0)))
        return REAL(clock_nanosleep)(id, flags, req, rem);
    if (flags & TIMER_ABSTIME) {
        // Until a time on that clock: as long as is left, if any.
        const timespec now = as_timespec(k);
        if (req->tv_sec > now.tv_sec || (req->tv_sec == now.tv_sec && req->tv_nsec > now.tv_nsec)) {
            timespec left{req->tv_sec - now.tv_sec, req->tv_nsec - now.tv_nsec};
            if (left.tv_nsec < 0) {
                --left.tv_sec;
                left.tv_nsec += 1000000000L;
            }
            let_time_pass(ceil_ms(left));
        }
        return 0;
    }
    let_time_pass(ceil_ms(*req));
    if (rem) *rem = timespec{0, 0};
    return 0;
}

REPLACES int usleep(useconds_t us) {
    if (!virtual_here(__builtin_return_address(0))) return REAL(usleep)(us);
    let_time_pass((static_cast<std::uint64_t>(us) + 999) / 1000);
    return 0;
}

REPLACES unsigned int sleep(unsigned int seconds) {
    if (!virtual_here(__builtin_return_address(0))) return REAL(sleep)(seconds);
    let_time_pass(static_cast<std::uint64_t>(seconds) * 1000);
    return 0;
}

REPLACES int pthread_cond_clockwait(pthread_cond_t* cond, pthread_mutex_t* mutex, clockid_t id,
                                    const struct timespec* deadline) {
    const kind k = kind_of(id);
    if (k == kind::real || !valid(deadline) || !virtual_here(__builtin_return_address(0)))
        return REAL(pthread_cond_clockwait)(cond, mutex, id, deadline);
    const timed_wait w(id, k, *deadline);
    return w.ended(REAL(pthread_cond_clockwait)(cond, mutex, id, &w.real));
}

// A condition's own clock is not known here; the usual one (and the one
// std::condition_variable uses) is the wall clock.
REPLACES int pthread_cond_timedwait(pthread_cond_t* cond, pthread_mutex_t* mutex,
                                    const struct timespec* deadline) {
    if (!valid(deadline) || !virtual_here(__builtin_return_address(0)))
        return REAL(pthread_cond_timedwait)(cond, mutex, deadline);
    const timed_wait w(CLOCK_REALTIME, kind::wall, *deadline);
    return w.ended(REAL(pthread_cond_timedwait)(cond, mutex, &w.real));
}

REPLACES int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t id,
                                     const struct timespec* deadline) noexcept {
    const kind k = kind_of(id);
    if (k == kind::real || !valid(deadline) || !virtual_here(__builtin_return_address(0)))
        return REAL(pthread_mutex_clocklock)(mutex, id, deadline);
    const timed_wait w(id, k, *deadline);
    return w.ended(REAL(pthread_mutex_clocklock)(mutex, id, &w.real));
}

REPLACES int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* deadline) noexcept {
    if (!valid(deadline) || !virtual_here(__builtin_return_address(0)))
        return REAL(pthread_mutex_timedlock)(mutex, deadline);
    const timed_wait w(CLOCK_REALTIME, kind::wall, *deadline);
    return w.ended(REAL(pthread_mutex_timedlock)(mutex, &w.real));
}

// While the script plays, nothing but a pump brings input, so a sleep in
// poll() for it is only a look: what is ready now is returned, and nothing
// at once, without the time.  Before the program has used SDL, and once the
// script has ended, poll() waits as it would.
REPLACES int poll(struct pollfd* fds, nfds_t n, int timeout) {
    if (timeout == 0 || !session().used || !virtual_here(__builtin_return_address(0)))
        return REAL(poll)(fds, n, timeout);
    {
        std::lock_guard<std::recursive_timed_mutex> lock(session().mutex);
        const player_state& p = player();
        if (p.close_sent) return REAL(poll)(fds, n, timeout);
    }
    return REAL(poll)(fds, n, 0);
}

}  // extern "C"
