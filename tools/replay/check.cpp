// replay-check SCRIPT [NAME]: parses a replay script without running
// anything, so the launcher can refuse a bad script before the program starts.
#include "script.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: replay-check SCRIPT [NAME]\n");
        return 64;
    }
    std::string name = argc == 3 ? argv[2] : argv[1];
    std::string text, error;
    if (!replay::read_file(argv[1], text)) {
        std::fprintf(stderr, "replay: cannot read the script %s\n", name.c_str());
        return 65;
    }
    replay::Script script;
    if (!replay::parse_script(text, name, script, error)) {
        std::fprintf(stderr, "replay: %s\n", error.c_str());
        return 65;
    }
    return 0;
}
