// Test programs run without a display unless told otherwise. This runs before
// any static object is built, so before the library starts SDL; without it
// SDL would fall back to drawing in the terminal.
#include <cstdlib>

__attribute__((constructor(101))) static void default_to_the_dummy_video_driver() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}
