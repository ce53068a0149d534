// SIGINT and SIGTERM, sent for real to programs on the library: a program
// that reads its events takes the first as the window's close and ends as it
// likes, even one slower than its timer that has a second's worth of ticks to
// read first; one that never reads them, or reads on after the close, ends by
// the signal about a second later, or at once on a second signal.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* child_path = nullptr;  // signal_child, from the command line

struct signal_case {
    const char* name;
    const char* kind;       // signal_child's argument
    std::vector<int> sent;  // one after the other
    int killed_by;          // 0: ends by itself with status 0
};

void PrintTo(const signal_case& c, std::ostream* os) { *os << c.name; }

double seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class Signals : public ::testing::TestWithParam<signal_case> {};

TEST_P(Signals, EndAsTheyShould) {
    const signal_case& c = GetParam();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addclose(&files, out[0]);
    char* argv[] = {const_cast<char*>(child_path), const_cast<char*>(c.kind), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, child_path, &files, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);

    // Its "ready" comes once its loop runs, within a deadline.
    std::string said;
    for (double end = seconds() + 20; said.find("ready\n") == std::string::npos;) {
        pollfd p{out[0], POLLIN, 0};
        const int left = static_cast<int>((end - seconds()) * 1000);
        char buf[64];
        ssize_t n = 0;
        if (left <= 0 || poll(&p, 1, left) != 1 || (n = read(out[0], buf, sizeof buf)) <= 0) break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (said.find("ready\n") == std::string::npos) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the program never got ready; it said: " << said;
    }

    for (std::size_t i = 0; i < c.sent.size(); ++i) {
        if (i) usleep(100 * 1000);
        kill(pid, c.sent[i]);
    }
    // It ends within a deadline; SIGKILL only ends a failed case.
    int status = 0;
    pid_t done = 0;
    for (double end = seconds() + 15; (done = waitpid(pid, &status, WNOHANG)) == 0 && seconds() < end;)
        usleep(10 * 1000);
    if (done != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "still running 15 s after the signal";
    }
    if (c.killed_by) {
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.killed_by);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealSignals, Signals,
    ::testing::Values(signal_case{"reader_sigterm", "reader", {SIGTERM}, 0},
                      signal_case{"reader_sigint", "reader", {SIGINT}, 0},
                      signal_case{"slow_reader_sigterm", "slow", {SIGTERM}, 0},
                      signal_case{"never_reads_sigterm", "never-reads", {SIGTERM}, SIGTERM},
                      signal_case{"never_reads_sigint", "never-reads", {SIGINT}, SIGINT},
                      signal_case{"never_reads_two_sigints", "never-reads", {SIGINT, SIGINT}, SIGINT},
                      signal_case{"never_reads_sigint_then_sigterm", "never-reads", {SIGINT, SIGTERM}, SIGTERM},
                      signal_case{"reads_on_after_the_close_sigterm", "reads-on", {SIGTERM}, SIGTERM},
                      signal_case{"reads_on_after_the_close_sigint", "reads-on", {SIGINT}, SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: signals_test SIGNAL_CHILD\n");
        return 2;
    }
    child_path = argv[1];
    return RUN_ALL_TESTS();
}
