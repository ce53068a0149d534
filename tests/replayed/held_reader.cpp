// Prints, at every tick of a 10 ms timer, which of ő and ű (245 and 251)
// are held: "held" and the codes. Escape ends it.
#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(8, 8);
    gin.timer(10);
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type != ev_timer) continue;
        std::printf("held%s%s\n", gin.held(245) ? " 245" : "", gin.held(251) ? " 251" : "");
    }
    return 0;
}
