// SIGINT and SIGTERM, sent for real to programs on the library: a program
// that reads its events takes the first as the window's close and ends as it
// likes, even one slower than its timer that has a second's worth of ticks to
// read first; one that never reads them, or reads on after the close, ends by
// the signal about a second later, or at once on a second signal. A program
// ended so in the middle of a save leaves the old file and nothing beside it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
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

// Starts signal_child with `args` and waits for its "ready", which comes
// once its loop runs: its pid, or 0 (and `said`) if it never got ready.
pid_t start_child(std::vector<std::string> args, std::string& said) {
    int out[2];
    if (pipe(out) != 0) return 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addclose(&files, out[0]);
    args.insert(args.begin(), child_path);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, child_path, &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    for (double end = seconds() + 20; spawned && said.find("ready\n") == std::string::npos;) {
        pollfd p{out[0], POLLIN, 0};
        const int left = static_cast<int>((end - seconds()) * 1000);
        char buf[64];
        ssize_t n = 0;
        if (left <= 0 || poll(&p, 1, left) != 1 || (n = read(out[0], buf, sizeof buf)) <= 0) break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    if (spawned && said.find("ready\n") == std::string::npos) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    return spawned ? pid : 0;
}

// Its wait status within a deadline, or false (and it is killed).
bool ended(pid_t pid, double deadline, int& status) {
    pid_t done = 0;
    for (double end = seconds() + deadline; (done = waitpid(pid, &status, WNOHANG)) == 0 && seconds() < end;)
        usleep(10 * 1000);
    if (done == pid) return true;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

class Signals : public ::testing::TestWithParam<signal_case> {};

TEST_P(Signals, EndAsTheyShould) {
    const signal_case& c = GetParam();
    std::string said;
    const pid_t pid = start_child({c.kind}, said);
    ASSERT_NE(pid, 0) << "the program never got ready; it said: " << said;

    for (std::size_t i = 0; i < c.sent.size(); ++i) {
        if (i) usleep(100 * 1000);
        kill(pid, c.sent[i]);
    }
    // It ends within a deadline; SIGKILL only ends a failed case.
    int status = 0;
    ASSERT_TRUE(ended(pid, 15, status)) << "still running 15 s after the signal";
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

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

bool has_temp(const std::string& folder) {
    for (const auto& n : entries(folder))
        if (n.rfind(".skorn-", 0) == 0) return true;
    return false;
}

std::string bytes_of(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct save_case {
    const char* name;
    bool stopped_through_the_grace;  // else a second signal, SIGINT, ends it at once
    int killed_by;
};

void PrintTo(const save_case& c, std::ostream* os) { *os << c.name; }

class SignalDuringASave : public ::testing::TestWithParam<save_case> {};

// The program saves a 48 MB picture over an old file and is ended by a
// signal once the temporary file is there: by a second signal, or by the
// first once its second of grace is over (the program held stopped through
// it, so the save cannot finish first). The old file stays, and nothing is
// beside it. A save that finished before the signal came is tried again.
TEST_P(SignalDuringASave, LeavesTheOldFileAndNoTemporaryOne) {
    const save_case& c = GetParam();
    std::string pattern = ::testing::TempDir() + "skorn-signal-save-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    const std::string folder = pattern, old = folder + "/picture.bmp";
    const std::string old_bytes(1000, 'o');
    int cut = 0;
    for (int attempt = 0; attempt < 10 && !cut; ++attempt) {
        std::ofstream(old, std::ios::binary) << old_bytes;
        std::string said;
        const pid_t pid = start_child({"save", old}, said);
        ASSERT_NE(pid, 0) << "the program never got ready; it said: " << said;
        for (const double end = seconds() + 20; !has_temp(folder) && seconds() < end;) usleep(200);
        kill(pid, SIGTERM);
        usleep(1000);  // its handler has run
        kill(pid, c.stopped_through_the_grace ? SIGSTOP : SIGINT);
        if (c.stopped_through_the_grace) {
            usleep(1500 * 1000);
            kill(pid, SIGCONT);
        }
        int status = 0;
        ASSERT_TRUE(ended(pid, 15, status)) << "still running 15 s after the signal";
        if (WIFEXITED(status) && WEXITSTATUS(status) == 3) continue;  // the save finished first
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.killed_by);
        cut = attempt + 1;
    }
    ASSERT_NE(cut, 0) << "every save finished before the signal";
    RecordProperty("attempts", cut);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"picture.bmp"}) << "a temporary file is left";
    EXPECT_TRUE(bytes_of(old) == old_bytes) << "the old file changed";
    for (const auto& n : entries(folder)) unlink((folder + "/" + n).c_str());
    rmdir(folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    RealSignals, SignalDuringASave,
    ::testing::Values(save_case{"second_signal", false, SIGINT}, save_case{"grace_runs_out", true, SIGTERM}),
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
