// A program on the library that Ctrl-Break is sent to: "reads" reads its
// events until the window closes and ends with 0; "ignores" never reads
// them (so only the grace's end stops it). Says "ready" once its window is
// open. A second argument "delivered": it hands itself the Ctrl-Break as
// the system would (where the system sends none).
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "graphics.hpp"
#include "platform.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    const bool reads = argc > 1 && std::strcmp(argv[1], "reads") == 0;
    if (!gout.open(40, 30)) return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    if (argc > 2 && std::strcmp(argv[2], "delivered") == 0 &&
        !skorn::platform::deliver_console_event(CTRL_BREAK_EVENT))
        return 5;
    if (!reads) {
        Sleep(30000);
        return 4;
    }
    event ev;
    while (gin >> ev) {}
    return 0;
}
