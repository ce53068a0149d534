// With key repeat on, writes each key event to the file named by its
// argument, a line each: its code and gin.time() when it was read. Escape
// ends it.
#include <cstdio>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    gout.open(160, 120);
    gout << refresh;
    gin.key_repeat(true);
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type != ev_key) continue;
        std::fprintf(out, "%d %lld\n", ev.keycode, gin.time());
        std::fflush(out);
    }
    std::fclose(out);
    return 0;
}
