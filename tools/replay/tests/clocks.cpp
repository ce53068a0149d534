// A plain SDL 1.2 program that prints what libc's clocks, std::chrono and
// rand say, at the start and at each event, so the tests can see the clocks
// a program gets under replay.
//
//   replay-clocks            the run described below
//   replay-clocks --rand N   prints rand() after srand(N), without SDL
//
// One line at the start (with rand after srand(time(0))), then one for
// each timer tick (a 25 ms timer, and the only frames it presents: none
// before the first tick) and key: "s" first sleeps with usleep(1500), "n"
// with std::this_thread::sleep_for(10 ms), "u" until steady_clock's
// now + 30 ms, "w" until system_clock's now + 1 s, "t" asks another thread
// whether it sees the real wall clock, "c" waits on a condition variable
// that nobody signals, for 30 ms and until system_clock's now + 30 ms.  Escape or the close ends it.
#include <SDL.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

long long ms_of(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000; }

long long clock_ms(clockid_t id) {
    timespec t;
    clock_gettime(id, &t);
    return ms_of(t);
}

template <typename Clock>
long long chrono_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void print(const char* what) {
    timeval tv;
    gettimeofday(&tv, nullptr);
    timespec utc;
    timespec_get(&utc, TIME_UTC);
    std::printf(
        "%s ticks=%u time=%lld tod=%lld real=%lld mono=%lld raw=%lld boot=%lld cpu=%lld clock=%lld "
        "system=%lld steady=%lld hires=%lld utc=%lld\n",
        what, SDL_GetTicks(), static_cast<long long>(time(nullptr)),
        static_cast<long long>(tv.tv_sec) * 1000 + tv.tv_usec / 1000, clock_ms(CLOCK_REALTIME),
        clock_ms(CLOCK_MONOTONIC), clock_ms(CLOCK_MONOTONIC_RAW), clock_ms(CLOCK_BOOTTIME),
        clock_ms(CLOCK_PROCESS_CPUTIME_ID), static_cast<long long>(clock()) * 1000 / CLOCKS_PER_SEC,
        chrono_ms<std::chrono::system_clock>(), chrono_ms<std::chrono::steady_clock>(),
        chrono_ms<std::chrono::high_resolution_clock>(), ms_of(utc));
    std::fflush(stdout);
}

Uint32 on_timer(Uint32 interval, void*) {
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    ev.type = SDL_USEREVENT;
    SDL_PushEvent(&ev);
    return interval;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "--rand")) {
        std::srand(static_cast<unsigned>(std::atol(argv[2])));
        std::printf("%d\n", std::rand());
        return 0;
    }
    std::srand(static_cast<unsigned>(time(nullptr)));
    std::printf("rand=%d\n", std::rand());
    print("start");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return 1;
    SDL_Surface* screen = SDL_SetVideoMode(8, 8, 32, SDL_SWSURFACE);
    if (!screen) return 1;
    SDL_AddTimer(25, on_timer, nullptr);
    SDL_Event ev;
    while (SDL_WaitEvent(&ev)) {
        if (ev.type == SDL_QUIT) break;
        if (ev.type == SDL_USEREVENT) {
            print("tick");
            SDL_Flip(screen);
        }
        if (ev.type != SDL_KEYDOWN) continue;
        using namespace std::chrono;
        switch (ev.key.keysym.sym) {
            case SDLK_ESCAPE: SDL_Quit(); return 0;
            case SDLK_s: usleep(1500); break;
            case SDLK_n: std::this_thread::sleep_for(milliseconds(10)); break;
            case SDLK_u: std::this_thread::sleep_until(steady_clock::now() + milliseconds(30)); break;
            case SDLK_w: std::this_thread::sleep_until(system_clock::now() + seconds(1)); break;
            case SDLK_t: {
                // Another thread: the real clock, and its sleep leaves this one's alone.
                bool real = false;
                std::thread([&real] {
                    std::this_thread::sleep_for(milliseconds(20));
                    real = time(nullptr) > 1600000000;
                }).join();
                std::printf("thread: %s wall clock\n", real ? "the real" : "a virtual");
                break;
            }
            case SDLK_c: {
                std::mutex m;
                std::condition_variable cv;
                std::unique_lock<std::mutex> lock(m);
                const bool for_ended = cv.wait_for(lock, milliseconds(30)) == std::cv_status::timeout;
                const bool until_ended =
                    cv.wait_until(lock, system_clock::now() + milliseconds(30)) == std::cv_status::timeout;
                std::printf("condition: %s, %s\n", for_ended ? "timed out" : "woken",
                            until_ended ? "timed out" : "woken");
                break;
            }
            default: break;
        }
        print(SDL_GetKeyName(ev.key.keysym.sym));
    }
    SDL_Quit();
    return 0;
}
