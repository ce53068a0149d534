// start_window: opens a small window, shows a frame and ends with status 0,
// saying on standard error which video driver SDL started. Run by
// start_test.sh with and without a display.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    // The SDL it runs on: 1.2.15 is SDL 1.2 itself, 1.2.50 on the one over SDL 2.
    if (argc > 1 && std::strcmp(argv[1], "--sdl-patch") == 0) {
        std::printf("%d\n", SDL_Linked_Version()->patch);
        return 0;
    }
    if (!gout.open(64, 48)) return 2;
    gout << color(255, 0, 0) << move_to(8, 8) << box(20, 20) << refresh;
    char name[32] = "";
    SDL_VideoDriverName(name, sizeof name);
    std::fprintf(stderr, "driver %s\n", name);
    return 0;
}
