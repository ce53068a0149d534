// platform.hpp - what the operating system does for the desktop backend, apart
// from SDL: waking the reader, sleeping until it is woken, the stop signals
// and their grace, and reading and writing files. platform_posix.cpp does it
// with POSIX calls, platform_win32.cpp with Windows' own. Internal:
// the SDL backend's files (sdl_video.cpp, sdl_events.cpp) and the page's
// file reading use it.
#ifndef SKORN_PLATFORM_HPP
#define SKORN_PLATFORM_HPP

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace skorn {
namespace platform {

// ---- the process -----------------------------------------------------------

// At the library's start, before SDL looks for signal handlers of its own:
// notes this process as the one that started, makes the wake-up and takes
// the stop signals.
void start();
void stop();                 // gives the stop signals back
bool in_starting_process();  // false in a child forked from it
// The program's file name without its folder (nor, on Windows, ".exe"):
// the window's title until the program sets one.
const char* program_name();
// The environment, for SDL to read (setenv and unsetenv where there are).
void set_env(const char* name, const char* value, bool replace);
void unset_env(const char* name);

// ---- waking the reader -------------------------------------------------------

// Made at start (also alone, for tests): true if there is a wake-up. Where
// the system has no eventfd, a pipe stands in.
enum class wake_kind { best, pipe };
bool make_wake(wake_kind kind = wake_kind::best);

// From any thread or a signal handler: wakes a sleep() now or the next one.
// A wake-up not yet taken back spares the next its system call.
void wake();
bool wake_pending();
void take_wakes();  // takes back every wake-up given so far

// Sleeps until woken, `connection` (a descriptor, or -1) has something, or
// timeout_ms pass. The window system's own queue is the caller's to look at
// first: this knows only descriptors.
struct slept {
    bool anything = false;  // woken or the connection stirred; false: the time ran out
    bool woken = false;     // the wake-up was found written
};
slept sleep(int connection, int timeout_ms);

// ---- stop signals -----------------------------------------------------------

// SIGINT or SIGTERM, the first that came since start; 0 if none.
int stop_signal();
// The program has read an event (the close asked for, when `is_close`):
// the reading a stop signal's grace waits for.
void event_read(bool is_close);
#ifdef _WIN32
// Hands the library a console's Ctrl-C (0), Ctrl-Break (1) or close (2) as
// the system does, on a thread of its own; false when the library does not
// take them. For tests: wine sends none to a program without a terminal.
bool deliver_console_event(unsigned long what);
#endif

// ---- files ------------------------------------------------------------------

// A file written beside the named one and renamed over it at the end, so the
// named file is the old one or the new one whole, never part of either.
struct replacement;
replacement* replace_begin(const std::string& name);
bool replace_write(replacement* r, const unsigned char* bytes, std::size_t n);
bool replace_end(replacement* r, bool keep);  // r is gone
// A save left half done as the process ends: its temporary file goes.
void remove_unfinished();

// How many bytes of a file its reader wants in all, given the n read so far
// (at d): asked first with none, then each time those are in. More than n
// asks for more; n or fewer ends the reading; 0 refuses the file.
using wanted_fn = std::size_t (*)(const unsigned char* d, std::size_t n);

// Only a regular file is read: opening does not wait (a FIFO with no writer
// would block a plain open), and a folder, a FIFO or a device is refused once
// open. The file is read only as far as `wanted` asks, so a long file whose
// first bytes say it is nothing wanted is refused without reading the rest,
// and no more memory is taken than the file holds. A file that ends before
// what is wanted gives what it holds; the reader judges that.
bool read_wanted(const std::string& name, wanted_fn wanted, std::vector<unsigned char>& bytes);

// The rule each platform's read_wanted reads an open file of `size` bytes
// by: read_some(at, n) reads up to n bytes to `at`, giving how many (0 at
// the end, -1 on an error). False, and `bytes` untouched, when the file is
// refused, a read fails or there is no memory for what is wanted.
template <class read_fn>
bool read_as_wanted(unsigned long long size, wanted_fn wanted, read_fn read_some, std::vector<unsigned char>& bytes) {
    try {
        std::vector<unsigned char> got;
        std::size_t have = 0;
        bool ended = false;
        for (;;) {
            const std::size_t want = wanted(got.data(), have);
            if (want == 0) return false;
            if (want <= have || ended || have == size) break;
            // No more than the file holds, however much a header claims.
            got.resize(static_cast<std::size_t>(std::min<unsigned long long>(want, size)));
            while (have < got.size()) {
                const long long n = read_some(got.data() + have, got.size() - have);
                if (n < 0) return false;
                if (n == 0) {
                    ended = true;
                    break;
                }
                have += static_cast<std::size_t>(n);
            }
        }
        got.resize(have);
        bytes.swap(got);
        return true;
    } catch (...) {  // no memory for the bytes
        return false;
    }
}

}  // namespace platform
}  // namespace skorn

#endif
