// replay-run [--preload LIB] SECONDS PROGRAM [ARGS...]: runs PROGRAM and
// tells how it ended, so the launcher can tell a timeout, a kill by a signal
// and an exit status apart (a shell sees 137 for both SIGKILL and exit(137)).
//
//   the program's own exit status  when it exits by itself
//   124  it ran longer than SECONDS (0 = no limit) of real time and was
//        stopped: SIGTERM, then SIGKILL 5 s later
//   71   it was killed by a signal that was not the timeout's
//   126, 127  it could not be started (127: not found)
//   64   bad arguments
//
// Each case but the program's own status prints one line on standard error.
// --preload puts LIB first in the program's LD_PRELOAD (and not in this
// helper's).  SIGTERM, SIGINT, SIGHUP and SIGQUIT sent to the helper are
// passed on to the program.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitKilled = 71;
constexpr int kExitTimeout = 124;
constexpr long kGraceSeconds = 5;  // from SIGTERM to SIGKILL

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int usage() {
    std::fprintf(stderr, "usage: replay-run [--preload LIB] SECONDS PROGRAM [ARGS...]\n");
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    const char* preload = nullptr;
    if (i + 1 < argc && !std::strcmp(argv[i], "--preload")) {
        preload = argv[i + 1];
        i += 2;
    }
    if (argc - i < 2) return usage();
    const char* limit_text = argv[i++];
    char* end = nullptr;
    errno = 0;
    unsigned long limit = std::strtoul(limit_text, &end, 10);
    if (!*limit_text || *end || errno || limit > 1000000000UL || limit_text[0] == '-') {
        std::fprintf(stderr, "replay: bad --timeout \"%s\" (whole seconds)\n", limit_text);
        return kExitUsage;
    }
    char** program = argv + i;

    // Signals are taken with sigtimedwait, so they are blocked from here on;
    // the program gets the mask and the handlers this helper was given.
    sigset_t waited, old;
    sigemptyset(&waited);
    for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&waited, sig);
    signal(SIGCHLD, SIG_DFL);  // an ignored SIGCHLD would reap the program unseen
    sigprocmask(SIG_BLOCK, &waited, &old);

    int report[2];  // tells the errno of a failed exec
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::perror("replay: pipe");
        return 126;
    }
    pid_t child = fork();
    if (child < 0) {
        std::perror("replay: fork");
        return 126;
    }
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        if (preload) {
            const char* was = std::getenv("LD_PRELOAD");
            std::string value = preload;
            if (was && *was) value += std::string(":") + was;
            setenv("LD_PRELOAD", value.c_str(), 1);
        }
        execvp(program[0], program);
        int err = errno;
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int exec_error = 0;
    ssize_t got;
    while ((got = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got != static_cast<ssize_t>(sizeof exec_error)) exec_error = 0;

    bool timed_out = false, killed = false;
    double deadline = limit ? now() + static_cast<double>(limit) : 0;
    int status = 0;
    while (true) {
        pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child) break;
        if (r < 0 && errno != EINTR) {
            std::perror("replay: waitpid");
            return 126;
        }
        timespec wait_for = {3600, 0};
        if (deadline > 0 && !killed) {
            double left = deadline - now();
            if (left < 0) left = 0;
            wait_for.tv_sec = static_cast<time_t>(left);
            wait_for.tv_nsec = static_cast<long>((left - static_cast<double>(wait_for.tv_sec)) * 1e9);
        }
        int sig = sigtimedwait(&waited, nullptr, &wait_for);
        if (sig < 0 && errno == EAGAIN && deadline > 0 && !killed && now() >= deadline) {
            if (!timed_out) {
                timed_out = true;
                kill(child, SIGTERM);
                deadline = now() + kGraceSeconds;
            } else {
                killed = true;
                kill(child, SIGKILL);
            }
        } else if (sig > 0 && sig != SIGCHLD) {
            kill(child, sig);
        }
    }

    if (exec_error) {
        std::fprintf(stderr, "replay: cannot run %s: %s\n", program[0], std::strerror(exec_error));
        return exec_error == ENOENT ? 127 : 126;
    }
    if (timed_out) {
        std::fprintf(stderr, "replay: the program ran longer than %lu s and was stopped\n", limit);
        return kExitTimeout;
    }
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        const char* abbrev = sigabbrev_np(sig);
        std::string name = abbrev ? std::string("SIG") + abbrev + ": " : "";
        std::fprintf(stderr, "replay: the program was killed by signal %d (%s%s)%s\n", sig,
                     name.c_str(), strsignal(sig), WCOREDUMP(status) ? ", core dumped" : "");
        return kExitKilled;
    }
    return WEXITSTATUS(status);
}
