// Runs on the SDL it was built against: the library loaded has the version of
// the headers compiled in. Two SDL 1.2 implementations can sit side by side
// (run-tests --compat unpacks the second privately), and a program that
// loaded the other one would still start and mostly work.
#include <SDL.h>

#include <cstdio>

int main() {
    SDL_version built;
    SDL_VERSION(&built);
    const SDL_version* running = SDL_Linked_Version();
    std::printf("built against SDL %d.%d.%d, running on SDL %d.%d.%d\n", built.major, built.minor, built.patch,
                running->major, running->minor, running->patch);
    return built.major == running->major && built.minor == running->minor && built.patch == running->patch ? 0 : 1;
}
