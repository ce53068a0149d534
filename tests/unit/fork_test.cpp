// A program on the library that forks: the child shares the window's
// connection to the window system, so its end must leave the window and SDL
// to the parent, and it has no window of its own to close, so a stop signal
// ends it at once. SDL_Quit is stood in for here, to tell a child's call.
#include <dlfcn.h>
#include <poll.h>
#include <time.h>

#include "events.hpp"
#include "support.hpp"

using namespace skorn;
using namespace skorn_test;

namespace {

const pid_t test_process = getpid();
constexpr int quit_in_child = 99;  // the status of a child that shut SDL down

double seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Waits for a child for up to `deadline` seconds: its exit status, 128 + the
// signal that ended it, or -1 if it still ran (it is killed then).
int end_of(pid_t pid, double deadline) {
    int status = 0;
    for (const double end = seconds() + deadline; waitpid(pid, &status, WNOHANG) == 0;) {
        if (seconds() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        usleep(5 * 1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

extern "C" void SDL_Quit(void) {
    if (getpid() != test_process) _exit(quit_in_child);
    using quit_fn = void (*)();
    static const quit_fn real = reinterpret_cast<quit_fn>(dlsym(RTLD_NEXT, "SDL_Quit"));
    real();
}

namespace {

// The child's exit runs the library's end (the last start object goes): it
// must not shut SDL down, and the parent's window, events and timer go on.
TEST(Fork, AChildsExitLeavesTheWindowToTheParent) {
    gin.timer(0);
    open_window(20, 10);
    gout << color(255, 0, 0) << move_to(1, 1) << dot << refresh;
    const pid_t pid = fork();
    if (pid == 0) {
        gout << color(0, 255, 0) << move_to(2, 2) << dot;
        std::exit(0);
    }
    // (A loaded machine's sanitizer build was seen to take over 10 s to end
    // the child once in forty runs: the deadline only bounds a child that hangs.)
    ASSERT_EQ(end_of(pid, 30), 0) << "the child shut SDL down (" << quit_in_child << ") or failed";

    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    gout << color(0, 0, 255) << move_to(3, 3) << dot << refresh;
    picture want(20, 10);  // (the dummy driver's window is memory: the child's dot stayed with it)
    want.at(1, 1) = 0xFF0000;
    want.at(3, 3) = 0x0000FF;
    EXPECT_TRUE(same_picture(gout, want));
    drain();
    push(key_event(SDL_KEYDOWN, SDLK_a, 'a'));
    event ev{};
    ASSERT_TRUE(gin >> ev);
    EXPECT_EQ(ev.keycode, 'a');
    gin.timer(5);
    ASSERT_TRUE(gin >> ev);
    EXPECT_EQ(ev.type, ev_timer);
    gin.timer(0);
    drain();
}

struct child_case {
    const char* name;
    bool reads;  // the child reads its events (and would take the signal as a close)
};

void PrintTo(const child_case& c, std::ostream* os) { *os << c.name; }

class ForkedChild : public ::testing::TestWithParam<child_case> {};

// Ended by the signal itself, at once; before, one that never read ran on
// (its grace timer stayed with the parent) and one that read took a close.
TEST_P(ForkedChild, EndsAtOnceOnAStopSignal) {
    gin.timer(0);
    open_window(20, 10);
    drain();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        signal(SIGALRM, SIG_DFL);  // SDL ignores it
        alarm(20);                 // the parent gives up long before
        const bool reads = GetParam().reads;
        if (write(ready[1], "r", 1) != 1) _exit(3);
        event ev;
        for (int i = 0;; ++i) {
            if (reads && !(gin >> ev)) _exit(2);  // took the signal as a close
            gout << color(i, 0, 0) << move_to(i % 20, 0) << dot;
        }
    }
    close(ready[1]);
    char got = 0;
    pollfd p{ready[0], POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);
    usleep(20 * 1000);  // into its loop
    kill(pid, SIGTERM);
    // Generous: this asks that it ends, not how fast.
    EXPECT_EQ(end_of(pid, 5), 128 + SIGTERM) << "-1: still running 5 s after SIGTERM";
    gout << dot << refresh;
    EXPECT_TRUE(gin);
}

INSTANTIATE_TEST_SUITE_P(Signals, ForkedChild,
                         ::testing::Values(child_case{"never_reads", false}, child_case{"reads", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
