// replay-run [--preload LIB] [--parent PID] SECONDS PROGRAM [ARGS...]: runs
// PROGRAM and tells how it ended, so the launcher can tell a timeout, a kill
// by a signal and an exit status apart (a shell sees 137 for both SIGKILL and
// exit(137)).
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
// passed on to the program, and SIGKILL follows 5 s later.
//
// Nothing outlives the run: the program gets a process group of its own,
// and the whole group is killed when the program ends, at the timeout, and
// when this helper dies, even by SIGKILL: a watchdog outside both groups
// kills the program's group then.  --parent PID (the launcher) makes this
// helper die with its parent, which a grader's timeout may SIGKILL.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int exit_usage = 64;
constexpr int exit_killed = 71;
constexpr int exit_timeout = 124;
constexpr long grace_seconds = 5;  // from SIGTERM to SIGKILL

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int usage() {
    std::fprintf(stderr, "usage: replay-run [--preload LIB] [--parent PID] SECONDS PROGRAM [ARGS...]\n");
    return exit_usage;
}

// Asks for `sig` when the parent dies; false when it is gone already (it
// died before the request, or is not `parent`).
bool die_with_parent(int sig, pid_t parent) {
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, sig);
#else
    (void)sig;
#endif
    return getppid() == parent;
}

// The watchdog: waits on `guard` until this helper says the run is over
// (a byte) or dies (end of file), and then kills the program's group, whose
// number comes first.  It sits in a group of its own, so a kill of the
// launcher's group leaves it to clean up, and holds none of the caller's
// pipes, so a caller that reads the output is not kept waiting.
void watch(int guard) {
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
        if (null > 2) close(null);
    }
    pid_t group = 0;
    ssize_t got;
    while ((got = read(guard, &group, sizeof group)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof group)) _exit(0);
    char done;
    while ((got = read(guard, &done, 1)) < 0 && errno == EINTR) {
    }
    if (got != 1) kill(-group, SIGKILL);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    int i = 1;
    const char* preload = nullptr;
    long parent = 0;
    if (i + 1 < argc && !std::strcmp(argv[i], "--preload")) {
        preload = argv[i + 1];
        i += 2;
    }
    if (i + 1 < argc && !std::strcmp(argv[i], "--parent")) {
        parent = std::atol(argv[i + 1]);
        if (parent <= 0) return usage();
        i += 2;
    }
    if (argc - i < 2) return usage();
    const char* limit_text = argv[i++];
    char* end = nullptr;
    errno = 0;
    unsigned long limit = std::strtoul(limit_text, &end, 10);
    if (!*limit_text || *end || errno || limit > 1000000000UL || limit_text[0] == '-') {
        std::fprintf(stderr, "replay: bad --timeout \"%s\" (whole seconds)\n", limit_text);
        return exit_usage;
    }
    char** program = argv + i;

    // Signals are taken with sigtimedwait, so they are blocked from here on;
    // the program gets the mask and the handlers this helper was given.
    sigset_t waited, old;
    sigemptyset(&waited);
    for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&waited, sig);
    signal(SIGCHLD, SIG_DFL);  // an ignored SIGCHLD would reap the program unseen
    sigprocmask(SIG_BLOCK, &waited, &old);

    // SIGKILL: the watchdog cleans up after this helper.
    if (parent && !die_with_parent(SIGKILL, static_cast<pid_t>(parent))) return exit_killed;
    const pid_t self = getpid();
    int guard[2];
    if (pipe2(guard, O_CLOEXEC) != 0) {
        std::perror("replay: pipe");
        return 126;
    }
    pid_t watchdog = fork();
    if (watchdog < 0) {
        std::perror("replay: fork");
        return 126;
    }
    if (watchdog == 0) {
        close(guard[1]);
        watch(guard[0]);
    }
    close(guard[0]);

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
        setpgid(0, 0);
        if (!die_with_parent(SIGKILL, self)) _exit(127);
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
    setpgid(child, child);  // as the child does: whichever runs first
    {
        ssize_t sent = write(guard[1], &child, sizeof child);
        (void)sent;  // a watchdog that is gone cannot be helped
    }
    close(report[1]);
    int exec_error = 0;
    ssize_t got;
    while ((got = read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got != static_cast<ssize_t>(sizeof exec_error)) exec_error = 0;

    bool timed_out = false, killed = false, stopping = false;
    double deadline = limit ? now() + static_cast<double>(limit) : 0;
    int status = 0;
    while (true) {
        // Seen ended but not yet reaped, so the group's number stays its own
        // until what the program left behind is killed.
        siginfo_t info;
        info.si_pid = 0;
        int r = waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid == child) break;
        if (r < 0 && errno != EINTR) {
            std::perror("replay: waitid");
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
            if (!timed_out && !stopping) {
                timed_out = true;
                kill(-child, SIGTERM);
                deadline = now() + grace_seconds;
            } else {
                killed = true;
                kill(-child, SIGKILL);
            }
        } else if (sig > 0 && sig != SIGCHLD) {
            kill(-child, sig);
            if (!stopping && !timed_out) {
                // Asked to stop: what does not stop is killed.
                stopping = true;
                deadline = now() + grace_seconds;
            }
        }
    }
    kill(-child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    {
        const char done = 1;
        ssize_t sent = write(guard[1], &done, 1);
        (void)sent;
    }
    close(guard[1]);
    while (waitpid(watchdog, nullptr, 0) < 0 && errno == EINTR) {
    }

    if (exec_error) {
        std::fprintf(stderr, "replay: cannot run %s: %s\n", program[0], std::strerror(exec_error));
        return exec_error == ENOENT ? 127 : 126;
    }
    if (timed_out) {
        std::fprintf(stderr, "replay: the program ran longer than %lu s and was stopped\n", limit);
        return exit_timeout;
    }
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        const char* abbrev = sigabbrev_np(sig);
        std::string name = abbrev ? std::string("SIG") + abbrev + ": " : "";
        std::fprintf(stderr, "replay: the program was killed by signal %d (%s%s)%s\n", sig,
                     name.c_str(), strsignal(sig), WCOREDUMP(status) ? ", core dumped" : "");
        return exit_killed;
    }
    return WEXITSTATUS(status);
}
