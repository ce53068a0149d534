// replay-check [--frames SPEC] [SCRIPT [NAME]]: checks a frame list and/or
// parses a replay script without running anything, so the launcher can refuse
// bad input before the program starts.  Status 64 for a bad frame list, 65 for
// a bad script (an unreadable one, a folder, or one over the size limit).
//
// replay-check --lock FD: locks the file open as FD (the launcher's, shared
// with it) for as long as any process holds it open.  Status 0 locked, 75
// when another run holds the lock, 1 when the file cannot be locked at all.
#include "files.hpp"
#include "script.hpp"

#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    int i = 1;
    if (argc == 3 && !std::strcmp(argv[1], "--lock")) {
        // flock's lock belongs to the open file, which the launcher keeps.
        if (flock(std::atoi(argv[2]), LOCK_EX | LOCK_NB) == 0) return 0;
        return errno == EWOULDBLOCK ? 75 : 1;
    }
    if (i + 1 < argc && !std::strcmp(argv[i], "--frames")) {
        replay::frame_spec frames;
        std::string error;
        if (!replay::parse_frames(argv[i + 1], frames, error)) {
            std::fprintf(stderr, "replay: --frames: %s\n", error.c_str());
            return 64;
        }
        i += 2;
    }
    if (i == argc) return 0;
    if (argc - i > 2) {
        std::fprintf(stderr, "usage: replay-check [--frames SPEC] [SCRIPT [NAME]]\n");
        return 64;
    }
    std::string name = argc - i == 2 ? argv[i + 1] : argv[i];
    std::string text, error;
    if (!replay::read_script(argv[i], name, text, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 65;
    }
    replay::parsed_script script;
    if (!replay::parse_script(text, name, script, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 65;
    }
    return 0;
}
