// With key repeat on, prints each key event as it comes: its code and, in
// brackets, what it typed. Escape ends it.
#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(8, 8);
    gin.key_repeat(true);
    event ev;
    while (gin >> ev && ev.keycode != key_escape)
        if (ev.type == ev_key) std::printf("%d [%s]\n", ev.keycode, typed(ev).c_str());
    return 0;
}
