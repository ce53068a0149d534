// platform_posix.cpp - platform.hpp on POSIX (Linux first): the wake-up is an
// eventfd (a pipe where there is none), the sleep a poll(), the stop signals
// sigaction and timers, a save a temporary file fsync'd and renamed.
#include "platform.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
// Linux's own calls: an eventfd for the wake-up and timer_create for the
// grace. Elsewhere (macOS), or built with SKORN_PORTABLE_POSIX to check that
// path on Linux, a pipe wakes and a stop signal has no timed grace: the
// first is the close, a second ends the program.
#if defined(__linux__) && !defined(SKORN_PORTABLE_POSIX)
#define SKORN_LINUX_CALLS 1
#include <sys/eventfd.h>
#else
#define SKORN_LINUX_CALLS 0
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace skorn {
namespace platform {

namespace {

// The process that started the library. A child forked from it shares its
// window's X connection, so it leaves the window and SDL alone, and it has
// no window of its own to close: a stop signal ends it at once (its grace
// timers were not inherited either).
pid_t starter = 0;

// ---- the wake-up -------------------------------------------------------------

// Written whenever something joins the library's queue from another thread
// (a tick) or a signal comes, so that a waiting reader wakes at once. An
// eventfd is one descriptor, read and written; a pipe is two, and one byte
// a wake-up.
int wake_read = -1, wake_write = -1;
bool wake_is_eventfd = false;
std::atomic<bool> pending{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a lock-free flag, for the signal handler");

bool make_pipe(int ends[2]) {
    if (pipe(ends) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        fcntl(ends[i], F_SETFL, fcntl(ends[i], F_GETFL) | O_NONBLOCK);
        fcntl(ends[i], F_SETFD, FD_CLOEXEC);
    }
    return true;
}

// ---- stop signals ---------------------------------------------------------------

// SIGINT and SIGTERM. SDL would turn them into a close, which a program that
// never reads its events, or reads on after the close, never acts on: so the
// library takes them itself. The first becomes the window's close, queued
// behind what came before it. The program then has a second to take it, and
// a second after that to end; a program still reading its way through the
// events before the close gets another second each time. After that, or at
// a second signal, the signal ends it as it would have without the library.
constexpr int stop_signals[] = {SIGINT, SIGTERM};
constexpr long grace_seconds = 1;
volatile sig_atomic_t first_stop = 0;   // the first one that came
volatile sig_atomic_t events_read = 0;  // by the program, counted as it reads
volatile sig_atomic_t close_taken = 0;  // the program has read the close
sig_atomic_t read_at_last_grace = 0;    // (the handler's own)
#if SKORN_LINUX_CALLS
timer_t grace[2];  // sends its signal again when the grace is over
#endif
bool grace_made[2], caught[2];

int index_of(int sig) { return sig == SIGINT ? 0 : 1; }

// The temporary file a save is writing, for the signal handler to remove
// before the signal ends the process (its name is set before the file is
// made, and the flag cleared once it is renamed or removed). Only the
// process that named it removes it: a child forked meanwhile holds a copy
// of the name.
char temp_name[PATH_MAX];
volatile sig_atomic_t temp_named = 0;
pid_t temp_owner = 0;

void remove_temp() {  // async-signal-safe
    if (temp_named && getpid() == temp_owner) unlink(temp_name);
}

// Ends the process as the signal would have without the library (from its
// handler: delivered with its default action once the handler returns).
void end_by(int sig) {
    remove_temp();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

void give_grace(int sig) {
    const int i = index_of(sig);
    if (!grace_made[i]) return;
#if SKORN_LINUX_CALLS
    itimerspec once{};
    once.it_value.tv_sec = grace_seconds;
    timer_settime(grace[i], 0, &once, nullptr);
#endif
}

void on_stop_signal(int sig, siginfo_t* info, void*) {
    const int saved = errno;
#if SKORN_LINUX_CALLS
    const bool grace_over = info && info->si_code == SI_TIMER;
#else
    (void)info;
    const bool grace_over = false;
#endif
    if (getpid() != starter) {
        end_by(sig);
    } else if (!first_stop) {
        first_stop = sig;
        read_at_last_grace = events_read;
        give_grace(sig);
        wake();
    } else if (grace_over && !close_taken && events_read != read_at_last_grace) {
        read_at_last_grace = events_read;
        give_grace(sig);
    } else {
        end_by(sig);
    }
    errno = saved;
}

// Only where nothing else has a say: a signal ignored or caught before the
// library started stays so (SDL does the same).
void catch_stop_signals() {
    for (int i = 0; i < 2; ++i) {
        const int sig = stop_signals[i];
        struct sigaction was {};
        if (sigaction(sig, nullptr, &was) != 0 || (was.sa_flags & SA_SIGINFO) || was.sa_handler != SIG_DFL) continue;
#if SKORN_LINUX_CALLS
        sigevent again{};
        again.sigev_notify = SIGEV_SIGNAL;
        again.sigev_signo = sig;
        grace_made[i] = timer_create(CLOCK_MONOTONIC, &again, &grace[i]) == 0;
#endif
        struct sigaction mine {};
        mine.sa_sigaction = on_stop_signal;
        sigemptyset(&mine.sa_mask);
        mine.sa_flags = SA_RESTART | SA_SIGINFO;
        caught[i] = sigaction(sig, &mine, nullptr) == 0;
    }
}

void release_stop_signals() {
    for (int i = 0; i < 2; ++i) {
#if SKORN_LINUX_CALLS
        if (grace_made[i]) timer_delete(grace[i]);
#endif
        grace_made[i] = false;
        if (!caught[i]) continue;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(stop_signals[i], &dfl, nullptr);
        caught[i] = false;
    }
}

}  // namespace

// ---- the process -----------------------------------------------------------

void start() {
    starter = getpid();
    if (wake_read < 0) make_wake();
    catch_stop_signals();
}

void stop() { release_stop_signals(); }

bool in_starting_process() { return getpid() == starter; }

const char* program_name() {
#if defined(__GLIBC__)
    return program_invocation_short_name;
#elif defined(__APPLE__) || defined(__FreeBSD__)
    return getprogname();
#else
    return "skorn";
#endif
}

void set_env(const char* name, const char* value, bool replace) { setenv(name, value, replace ? 1 : 0); }

void unset_env(const char* name) { unsetenv(name); }

// ---- waking the reader -------------------------------------------------------

bool make_wake(wake_kind kind) {
    if (wake_read >= 0) {
        close(wake_read);
        if (wake_write != wake_read) close(wake_write);
        wake_read = wake_write = -1;
    }
    pending.store(false);
#if SKORN_LINUX_CALLS
    if (kind == wake_kind::best) {
        const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd >= 0) {
            wake_read = wake_write = fd;
            wake_is_eventfd = true;
            return true;
        }
    }
#else
    (void)kind;
#endif
    int ends[2];
    if (!make_pipe(ends)) return false;
    wake_read = ends[0];
    wake_write = ends[1];
    wake_is_eventfd = false;
    return true;
}

void wake() {
    if (wake_write < 0 || pending.exchange(true)) return;
    // async-signal-safe; a full counter or pipe wakes the reader all the same
    if (wake_is_eventfd) {
        const std::uint64_t one = 1;
        const ssize_t done = write(wake_write, &one, sizeof one);
        (void)done;
    } else {
        const char one = 1;
        const ssize_t done = write(wake_write, &one, 1);
        (void)done;
    }
}

bool wake_pending() { return pending.load(); }

void take_wakes() {
    pending.store(false);
    if (wake_read < 0) return;
    // An eventfd gives its whole count in one read; a pipe holds a byte for
    // each wake-up, read until it is empty (it never blocks).
    unsigned char got[64];
    while (read(wake_read, got, wake_is_eventfd ? sizeof(std::uint64_t) : sizeof got) > 0 && !wake_is_eventfd) {}
}

slept sleep(int connection, int timeout_ms) {
    pollfd fds[2];
    nfds_t n = 0;
    if (wake_read >= 0) fds[n++] = {wake_read, POLLIN, 0};
    if (connection >= 0) fds[n++] = {connection, POLLIN, 0};
    const int got = poll(fds, n, timeout_ms);
    slept s;
    s.anything = got > 0;
    s.woken = got > 0 && wake_read >= 0 && (fds[0].revents & POLLIN);
    return s;
}

// ---- stop signals -----------------------------------------------------------

int stop_signal() { return first_stop; }

void event_read(bool is_close) {
    events_read = events_read + 1;
    if (is_close && first_stop && !close_taken) {
        close_taken = 1;
        give_grace(first_stop);  // a second from now to end
    }
}

// ---- files ------------------------------------------------------------------

// Written beside the named file under a name of its own, then renamed over
// it: a rename replaces a file whole, so the old one stays until the new
// one is all there (and on the disk: fsync reports what writing left unsaid).
struct replacement {
    int fd = -1;
    std::string temp;    // the file being written
    std::string target;  // what it becomes
};

replacement* replace_begin(const std::string& name) {
    try {
        // A link is followed: the picture goes where it points, the link stays.
        std::string target = name;
        struct stat st {};
        if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            char* real = realpath(name.c_str(), nullptr);
            if (!real) return nullptr;
            target = real;
            std::free(real);
        }
        const bool exists = stat(target.c_str(), &st) == 0;
        if (exists && (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0)) return nullptr;
        if (!exists && errno != ENOENT) return nullptr;
        const std::size_t slash = target.rfind('/');
        if (target.empty() || slash == target.size() - 1) return nullptr;
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);

        auto f = std::make_unique<replacement>();
        f->target = target;
        static unsigned serial = 0;
        for (int tries = 0; f->fd < 0 && tries < 100; ++tries) {
            f->temp = folder + "/.skorn-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
            // Named for the signal handler before the file exists, so that no
            // moment has it there unnamed (a name too long for open fails).
            temp_named = 0;
            if (f->temp.size() >= sizeof temp_name) return nullptr;
            std::memcpy(temp_name, f->temp.c_str(), f->temp.size() + 1);
            temp_owner = getpid();
            temp_named = 1;
            // 0666 as a new file would get it; the umask takes its share.
            f->fd = open(f->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (f->fd < 0) temp_named = 0;  // not ours: someone else's file by that name
            if (f->fd < 0 && errno != EEXIST) return nullptr;
        }
        if (f->fd < 0) return nullptr;
        if (exists) {
            // The new file keeps the old one's permissions and, where allowed, its owner.
            if (fchown(f->fd, st.st_uid, st.st_gid) != 0) {
                // Only root may give a file away; anyone else's copy is theirs.
            }
            fchmod(f->fd, st.st_mode & 07777);
        }
        return f.release();
    } catch (...) {  // out of memory for a name
        return nullptr;
    }
}

bool replace_write(replacement* f, const unsigned char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = write(f->fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool replace_end(replacement* f, bool keep) {
    const std::unique_ptr<replacement> gone(f);
    keep = keep && fsync(f->fd) == 0;
    keep = close(f->fd) == 0 && keep;
    keep = keep && rename(f->temp.c_str(), f->target.c_str()) == 0;
    if (!keep) unlink(f->temp.c_str());
    temp_named = 0;  // only now: a signal before this finds the name gone, or removes it
    return keep;
}

void remove_unfinished() { remove_temp(); }

bool read_wanted(const std::string& name, wanted_fn wanted, std::vector<unsigned char>& bytes) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    int fd;
    do fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
        const auto read_some = [fd](unsigned char* at, std::size_t n) -> long long {
            for (;;) {
                const ssize_t got = read(fd, at, n);
                if (got >= 0) return got;
                if (errno != EINTR && errno != EAGAIN) return -1;
            }
        };
        ok = read_as_wanted(static_cast<unsigned long long>(st.st_size), wanted, read_some, bytes);
    }
    close(fd);
    return ok;
}

}  // namespace platform
}  // namespace skorn
