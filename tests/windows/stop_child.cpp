// A program on the library that Ctrl-Break is sent to: "reads" reads its
// events until the window closes and ends with 0; "ignores" never reads
// them (so only the grace's end stops it). Says "ready" once its window is
// open.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    const bool reads = argc > 1 && std::strcmp(argv[1], "reads") == 0;
    if (!gout.open(40, 30)) return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    if (!reads) {
        Sleep(30000);
        return 4;
    }
    event ev;
    while (gin >> ev) {}
    return 0;
}
