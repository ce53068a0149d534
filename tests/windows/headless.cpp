// The dummy video driver for the Windows test binaries unless told otherwise,
// set before any static object is built (headless.cpp's, without setenv).
#include <cstdlib>

__attribute__((constructor(101))) static void default_to_the_dummy_video_driver() {
    if (!std::getenv("SDL_VIDEODRIVER")) _putenv_s("SDL_VIDEODRIVER", "dummy");
}
