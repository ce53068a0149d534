// A program that forks with its window open on X: the child ends with
// exit(0), which runs the library's end, or (with the argument "signal") by
// SIGTERM from the parent while it waits. The parent then draws, shows and
// reads a few ticks of its timer (SDL is pumped over the X connection the
// child shared). It says "alive" and ends with status 0 when all went well;
// a connection the child broke ends it with Xlib's status 1.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    const bool by_signal = argc > 1 && !std::strcmp(argv[1], "signal");
    gout.open(120, 90);
    gout << color(255, 0, 0) << move_to(10, 10) << box(50, 40) << refresh;
    const pid_t pid = fork();
    if (pid == 0) {
        if (by_signal)
            for (;;) pause();
        std::exit(0);
    }
    if (by_signal) {
        usleep(50 * 1000);
        kill(pid, SIGTERM);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return 2;
    if (by_signal ? !WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM : !WIFEXITED(status) || WEXITSTATUS(status))
        return 3;
    gin.timer(10);
    event ev;
    for (int ticks = 0; ticks < 20 && gin >> ev;) {
        if (ev.type != ev_timer) continue;
        gout << color(0, 255, 0) << move_to(ticks, 60) << dot << refresh;
        ++ticks;
    }
    if (!gin) return 4;
    std::printf("alive\n");
    return 0;
}
