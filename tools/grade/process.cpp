// process.cpp - commands run in a folder of their own, with a time limit, and
// the pool. Everything a child needs is made before fork: between fork and
// exec only async-signal-safe calls, as other threads may hold locks.
#include "process.hpp"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Runs commands as children, each in a process group of its own, measures the processor time of
// one, and spreads jobs over threads. run and cpu_share both begin with start, which lets prepare
// build the argument and environment lists and then forks. Both poll with waitpid, so that they
// can watch the clock meanwhile, and signal the whole group when they are done, so that processes
// the command started go with it.
extern char** environ;

namespace grade {
namespace {

using clock_type = std::chrono::steady_clock;

double since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// envp points into env_strings and argv into the command's own strings, so neither may change or
// go away before the child has been forked.
struct prepared {
    std::vector<std::string> env_strings;
    std::vector<char*> argv, envp;
};

void prepare(const command& c, prepared& p) {
    for (char** e = environ; *e; ++e) {
        // Names are compared with their equals sign: an own PATH= entry replaces the inherited
        // PATH but leaves PATHS alone.
        const char* eq = std::strchr(*e, '=');
        bool replaced = false;
        for (const auto& mine : c.env)
            if (eq && mine.compare(0, static_cast<std::size_t>(eq - *e) + 1, *e,
                                   static_cast<std::size_t>(eq - *e) + 1) == 0)
                replaced = true;
        if (!replaced) p.env_strings.emplace_back(*e);
    }
    for (const auto& mine : c.env) p.env_strings.push_back(mine);
    // Waits until env_strings is complete, since a later push_back could move the strings and
    // leave these pointers dangling.
    for (auto& s : p.env_strings) p.envp.push_back(&s[0]);
    p.envp.push_back(nullptr);
    for (const auto& a : c.argv) p.argv.push_back(const_cast<char*>(a.c_str()));
    p.argv.push_back(nullptr);
}

pid_t start(const command& c, prepared& p) {
    prepare(c, p);
    const char* out = c.out_file.empty() ? "/dev/null" : c.out_file.c_str();
    const char* err = c.err_file.empty() ? "/dev/null" : c.err_file.c_str();
    const char* folder = c.folder.empty() ? nullptr : c.folder.c_str();
    pid_t pid = fork();
    if (pid != 0) {
        if (pid > 0) setpgid(pid, pid);  // both sides, so a kill never misses it
        return pid;
    }
    setpgid(0, 0);
    // An ignored signal stays ignored across exec, so the command gets the default back.
    signal(SIGPIPE, SIG_DFL);
    int in = open("/dev/null", O_RDONLY);
    int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // With one name for both, a single descriptor is shared; opening the file twice would give two
    // offsets, and the two streams would overwrite each other.
    const bool same = std::strcmp(out, err) == 0;
    int e = same ? o : open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // Comes after the files are opened, so relative output names count from the caller's folder, a
    // relative program path from the new one.
    if (folder && chdir(folder) != 0) _exit(126);
    // Takes argv[0] as a path and returns only on failure; a bare name is then looked up along
    // PATH by the next call.
    execve(p.argv[0], p.argv.data(), p.envp.data());
    execvpe(p.argv[0], p.argv.data(), p.envp.data());
    // ending reads both statuses as "could not be started". _exit leaves alone the stdio buffers
    // copied from the parent.
    _exit(errno == ENOENT ? 127 : 126);
}

void pause_a_moment() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

// User and system time of a running process, in seconds, from /proc; -1
// when it cannot be read.
double cpu_now(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The command's name stands in parentheses and may itself hold blanks or a ")", so counting
    // fields starts after the last one.
    const std::size_t paren = all.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream rest(all.substr(paren + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 to 13 come first; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 13; ++i) rest >> field;
    if (!(rest >> utime >> stime)) return -1;
    // Clock ticks to seconds: 250 ticks at 100 a second are 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

outcome run(const command& c) {
    outcome r;
    prepared p;
    const auto t0 = clock_type::now();
    pid_t pid = start(c, p);
    if (pid < 0) return r;
    r.started = true;
    int st = 0;
    for (;;) {
        pid_t got = waitpid(pid, &st, WNOHANG);
        if (got == pid) break;
        if (got < 0 && errno != EINTR) return r;
        // A limit of 0 or less means none.
        if (c.limit_s > 0 && since(t0) > c.limit_s && !r.timed_out) {
            r.timed_out = true;
            // A negative pid addresses the whole group.
            kill(-pid, SIGTERM);
            // A group that does not go within 5 s is killed.
            const auto t1 = clock_type::now();
            while (waitpid(pid, &st, WNOHANG) == 0) {
                if (since(t1) > 5) kill(-pid, SIGKILL);
                pause_a_moment();
            }
            break;
        }
        pause_a_moment();
    }
    kill(-pid, SIGKILL);  // whatever it left behind
    r.wall_s = since(t0);
    // One of status and signal is filled in, also after a time-out, which is why ending looks at
    // timed_out first.
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
    return r;
}

// Lets the command run for settle_s so that its start is not counted, measures over span_s, then
// kills it. Gives -1 when it could not be started or ended by itself before the measurement was
// done.
double cpu_share(const command& c, double settle_s, double span_s) {
    prepared p;
    const auto t0 = clock_type::now();
    pid_t pid = start(c, p);
    if (pid < 0) return -1;
    int st = 0;
    bool ended = false;
    double first = -1, first_at = 0, share = -1;
    while (!ended) {
        if (waitpid(pid, &st, WNOHANG) == pid) {
            ended = true;
            break;
        }
        const double t = since(t0);
        if (first < 0 && t >= settle_s) {
            first = cpu_now(pid);
            first_at = t;
            if (first < 0) break;
        } else if (first >= 0 && t >= settle_s + span_s) {
            const double last = cpu_now(pid);
            // Processor time over real time: from 0.30 s to 0.40 s used during 2 s gives 0.05.
            // Several busy threads can bring it above 1.
            if (last >= 0) share = (last - first) / (since(t0) - first_at);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(-pid, SIGKILL);
    if (!ended) {
        struct rusage use;
        wait4(pid, &st, 0, &use);
        // Without /proc: the whole run's time, its start included.
        if (first < 0 && share < 0) {
            const double cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                               static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
            share = cpu / since(t0);
        }
    }
    return ended ? -1 : share;
}

void in_parallel(int n, int workers, const std::function<void(int)>& job) {
    // Each index is handed out once, to whichever thread is free, so job must bear being called
    // from several threads at once and in no fixed order.
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    if (workers < 1) workers = 1;
    // With n at 0 no thread is started and the call returns at once.
    if (workers > n) workers = n;
    for (int w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (int i; (i = next++) < n;) job(i);
        });
    for (auto& t : pool) t.join();
}

int cores() {
    cpu_set_t set;
    // Counts the cores this process may run on, which can be fewer than the machine has.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::string read_text(const std::string& path, std::size_t most) {
    // Opened at the end, so that tellg gives the size. A missing file and an empty one both come
    // back as "".
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return "";
    const std::streamoff size = f.tellg();
    if (size <= 0) return "";
    std::string s(std::min(static_cast<std::size_t>(size), most), '\0');
    f.seekg(0);
    f.read(&s[0], static_cast<std::streamsize>(s.size()));
    // Drops the zero bytes left over when less was read than the size promised.
    s.resize(static_cast<std::size_t>(f.gcount()));
    return s;
}

}  // namespace grade
