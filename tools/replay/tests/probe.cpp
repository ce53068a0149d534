// A small plain-SDL 1.2 program that uses SDL the way skorn programs do, and
// prints every event it reads so the tests can see exactly what arrived.
//
//   replay-probe [--timer MS] [--slow-after N] [--ignore-quit] [--poll] [--filter] [--slow MS]
//
// --timer MS       period of the timer started at start-up (default 30, 0 = none)
// --slow-after N   after N ticks the callback returns twice the period
// --ignore-quit    keep running after SDL_QUIT (to see the tool give up)
// --poll           read events with SDL_PollEvent + SDL_Delay instead of waiting
// --filter         an event filter drops presses of "b"; motion is ignored
// --slow MS        each event takes MS ms to handle (SDL_Delay)
//
// Keys: Escape ends with status 0, "q" with status 7, "r" replaces the timer
// with one of 50 ms, "s" stops it.  Every event is drawn, then the frame is flipped.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

Uint32 period = 30;
int slow_after = 0;
int ticks_seen = 0;

Uint32 on_timer(Uint32 interval, void*) {
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_USEREVENT;
    ev.user.code = static_cast<int>(SDL_GetTicks());
    SDL_PushEvent(&ev);
    ++ticks_seen;
    if (slow_after > 0 && ticks_seen == slow_after) return interval * 2;
    return interval;
}

int drop_b_presses(const SDL_Event* ev) {
    return !(ev->type == SDL_KEYDOWN && ev->key.keysym.sym == SDLK_b);
}

void put(SDL_Surface* s, int x, int y, Uint32 color) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = color;
}

// Returns the exit status when the event ends the program, -1 otherwise.
int handle(const SDL_Event& ev, SDL_Surface* screen, SDL_TimerID& timer, bool ignore_quit) {
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = ev.type == SDL_KEYDOWN;
            std::printf("%s sym=%d unicode=%d mod=%d\n", down ? "keydown" : "keyup",
                        ev.key.keysym.sym, ev.key.keysym.unicode, ev.key.keysym.mod);
            if (!down) break;
            // The background takes a color from the key, so frames differ by input.
            SDL_FillRect(screen, nullptr, 0x010203u * (ev.key.keysym.sym & 0x3F));
            if (ev.key.keysym.sym == SDLK_ESCAPE) return 0;
            if (ev.key.keysym.sym == SDLK_q) return 7;
            if (ev.key.keysym.sym == SDLK_r || ev.key.keysym.sym == SDLK_s) {
                SDL_RemoveTimer(timer);
                timer = ev.key.keysym.sym == SDLK_r ? SDL_AddTimer(50, on_timer, nullptr) : nullptr;
            }
            break;
        }
        case SDL_MOUSEMOTION:
            std::printf("motion x=%d y=%d xrel=%d yrel=%d state=%d\n", ev.motion.x, ev.motion.y,
                        ev.motion.xrel, ev.motion.yrel, ev.motion.state);
            put(screen, ev.motion.x, ev.motion.y, 0x00FF00);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            std::printf("%s button=%d state=%d x=%d y=%d\n",
                        ev.type == SDL_MOUSEBUTTONDOWN ? "buttondown" : "buttonup", ev.button.button,
                        ev.button.state, ev.button.x, ev.button.y);
            put(screen, ev.button.x, ev.button.y, 0xFF0000);
            break;
        case SDL_USEREVENT:
            std::printf("user code=%d now=%u\n", ev.user.code, SDL_GetTicks());
            put(screen, ev.user.code / 10 % screen->w, screen->h - 1, 0xFFFFFF);
            break;
        case SDL_QUIT:
            std::printf("quit\n");
            if (!ignore_quit) return 0;
            break;
        default:
            std::printf("other type=%d\n", ev.type);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    bool ignore_quit = false, poll = false, filter = false;
    Uint32 slow = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--timer") && i + 1 < argc) period = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--slow-after") && i + 1 < argc) slow_after = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--ignore-quit")) ignore_quit = true;
        else if (!std::strcmp(argv[i], "--poll")) poll = true;
        else if (!std::strcmp(argv[i], "--filter")) filter = true;
        else if (!std::strcmp(argv[i], "--slow") && i + 1 < argc) slow = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "replay-probe: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_EnableUNICODE(1);
    SDL_Surface* screen = SDL_SetVideoMode(32, 24, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) {
        std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        return 1;
    }
    SDL_FillRect(screen, nullptr, 0x202020);
    SDL_Flip(screen);
    if (filter) {
        SDL_SetEventFilter(drop_b_presses);
        SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    }
    SDL_TimerID timer = period ? SDL_AddTimer(period, on_timer, nullptr) : nullptr;

    int status = -1;
    while (status < 0) {
        SDL_Event ev;
        if (poll) {
            while (status < 0 && SDL_PollEvent(&ev)) status = handle(ev, screen, timer, ignore_quit);
            std::printf("frame now=%u\n", SDL_GetTicks());
            SDL_Flip(screen);
            SDL_Delay(10);
            continue;
        }
        if (!SDL_WaitEvent(&ev)) {
            std::printf("wait failed\n");
            continue;
        }
        status = handle(ev, screen, timer, ignore_quit);
        SDL_Flip(screen);
        if (slow) SDL_Delay(slow);
    }
    if (timer) SDL_RemoveTimer(timer);
    SDL_Quit();
    return status;
}
