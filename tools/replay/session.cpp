// Starts and ends the run: reads the settings before main, writes the log,
// and at exit saves the last frame and fails a run whose frames were lost.
//
// Settings come from the environment (the `replay` launcher sets them):
//   REPLAY_SCRIPT       script file (required)
//   REPLAY_SCRIPT_NAME  name used in messages (default: REPLAY_SCRIPT)
//   REPLAY_FRAMES       all | none | list such as 1,5,10-20,marked,last (default last)
//   REPLAY_OUT          folder for frame-NNNNNN.bmp and frames.tsv (default .)
//   REPLAY_LOG          file that gets a line per notable call, "-" = stderr
//   REPLAY_PACE         reads (default) | clock: when the script plays

#include "session.hpp"

#include "clock.hpp"
#include "files.hpp"
#include "frames.hpp"
#include "player.hpp"
#include "script.hpp"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace replay {

session_state& session() {
    static session_state* s = new session_state;  // never freed: in use until the process ends
    return *s;
}

session_state& use() {
    session_state& s = session();
    s.used = true;
    return s;
}

void logf(const char* fmt, ...) {
    session_state& s = session();
    if (s.log_path.empty()) return;
    if (!s.log) {
        s.log = s.log_path == "-" ? stderr : std::fopen(s.log_path.c_str(), "a");
        if (!s.log) {
            std::fprintf(stderr, "replay: cannot write the log %s\n", s.log_path.c_str());
            s.log_path.clear();
            return;
        }
    }
    std::fprintf(s.log, "t=%u ", static_cast<unsigned>(timing().now.load()));
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(s.log, fmt, ap);
    va_end(ap);
    std::fputc('\n', s.log);
    std::fflush(s.log);
}

namespace {

void configure() {
    session_state& s = session();
    if (s.configured) return;
    s.configured = true;
    player_state& p = player();
    frames_state& f = frames();
    const char* path = std::getenv("REPLAY_SCRIPT");
    const char* name = std::getenv("REPLAY_SCRIPT_NAME");
    const char* wanted = std::getenv("REPLAY_FRAMES");
    const char* out = std::getenv("REPLAY_OUT");
    const char* log = std::getenv("REPLAY_LOG");
    const char* pace = std::getenv("REPLAY_PACE");
    std::string error;
    if (pace && *pace) {
        if (std::strcmp(pace, "clock") != 0 && std::strcmp(pace, "reads") != 0) {
            std::fprintf(stderr, "replay: REPLAY_PACE: \"%s\" is neither reads nor clock\n", pace);
            _exit(exit_script);
        }
        p.pace_clock = std::strcmp(pace, "clock") == 0;
    }
    if (!replay::parse_frames(wanted && *wanted ? wanted : "last", f.wanted, error)) {
        std::fprintf(stderr, "replay: REPLAY_FRAMES: %s\n", error.c_str());
        _exit(exit_script);
    }
    if (out && *out) f.out_dir = out;
    if (log && *log) s.log_path = log;
    if (!path || !*path) {
        // Nothing to play: the window is closed at the first wait.
        p.script_name = "(no REPLAY_SCRIPT)";
        return;
    }
    p.script_name = name && *name ? name : path;
    std::string text;
    if (!replay::read_script(path, p.script_name, text, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        _exit(exit_script);
    }
    if (!replay::parse_script(text, p.script_name, p.script, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        _exit(exit_script);
    }
}

// A frame (or frames.tsv) that could not be saved fails a run the program
// itself ended with status 0 (a failure of its own says more).  Registered before main, so it
// runs after everything else at exit, the last frame's saving included.
void at_exit(int status, void*) {
    session_state& s = session();
    if (!s.used) return;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
        flush_last_frame();
    }
    const Uint32 not_saved = frames().not_saved;
    if ((not_saved == 0 && !frames().table_failed) || status != 0) return;
    if (not_saved > 1)
        std::fprintf(stderr, "replay: %u frames in all could not be saved\n",
                     static_cast<unsigned>(not_saved));
    std::fflush(nullptr);
    _exit(exit_not_saved);
}

// Parse before main so a bad script stops the program before it starts.
__attribute__((constructor)) void replay_init() {
    configure();
    on_exit(at_exit, nullptr);
}

__attribute__((destructor)) void replay_fini() {
    session_state& s = session();
    if (!s.used) return;
    std::lock_guard<std::recursive_timed_mutex> lock(s.mutex);
    flush_last_frame();
    player_state& p = player();
    if (p.pc < p.script.steps.size())
        logf("end: the program finished before the script; next unplayed line %d",
             p.script.steps[p.pc].line);
    else if (p.close_sent)
        logf("end: script played to the end, close delivered");
    else
        logf("end: script played to the end");
}

}  // namespace

}  // namespace replay
