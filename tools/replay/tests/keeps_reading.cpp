// A program on the library that goes on reading after the window's close:
// `gin >> ev` (or, given "poll", gin.poll) then returns at once, forever.
#include "graphics.hpp"

using namespace skorn;

int main(int argc, char**) {
    gout.open(32, 24);
    event ev;
    for (;;) {
        if (argc > 1)
            gin.poll(ev);
        else
            gin >> ev;
    }
}
