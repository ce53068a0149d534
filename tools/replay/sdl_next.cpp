// Finds the real SDL functions and the address range of SDL's own code.

#include "sdl_next.hpp"

#include "session.hpp"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace replay {

void* next_symbol_or_exit(const char* name) {
    // A default lookup could return this library's own replacement, which would then call itself.
    void* p = dlsym(RTLD_NEXT, name);
    if (!p) {
        std::fprintf(stderr, "replay: %s not found; is the program linked with SDL 1.2?\n", name);
        // _exit skips the exit handlers and destructors, so no last frame is saved and no end line
        // is logged.
        _exit(exit_no_sdl);
    }
    return p;
}

namespace {

struct address_range {
    std::uintptr_t begin = 0, end = 0;
};

// `data` comes in with the wanted load address in begin and leaves with the whole range; returning
// 0 moves on to the next loaded object, 1 stops the walk.
int find_segments(dl_phdr_info* info, std::size_t, void* data) {
    auto* r = static_cast<address_range*>(data);
    if (info->dlpi_addr != r->begin) return 0;
    std::uintptr_t lo = UINTPTR_MAX, hi = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD) continue;
        lo = std::min<std::uintptr_t>(lo, info->dlpi_addr + ph.p_vaddr);
        // Gaps between segments count as inside: offsets 0-0x5000 and 0x6000-0x7000 give one range
        // of 0x7000 bytes.
        hi = std::max<std::uintptr_t>(hi, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    r->begin = lo;
    r->end = hi;
    return 1;
}

}  // namespace

// The range is looked up once; if that fails it stays 0 to 0 and every caller gets false.
bool from_sdl(void* caller) {
    static const address_range sdl = [] {
        address_range r;
        Dl_info info;
        void* f = dlsym(RTLD_NEXT, "SDL_Init");
        if (!f || !dladdr(f, &info)) return r;
        r.begin = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        if (!dl_iterate_phdr(find_segments, &r)) r = address_range();
        return r;
    }();
    auto a = reinterpret_cast<std::uintptr_t>(caller);
    return a >= sdl.begin && a < sdl.end;
}

bool from_any_sdl(void* caller) {
    // Asked on the main thread only, mostly from the same few places.
    static void* last = nullptr;
    static bool last_answer = false;
    if (caller == last) return last_answer;
    Dl_info info;
    bool sdl = false;
    if (dladdr(caller, &info) && info.dli_fname) {
        const char* base = std::strrchr(info.dli_fname, '/');
        // Only the file name's prefix counts, so libSDL-1.2.so.0 and libSDL2-2.0.so.0 both match.
        sdl = std::strncmp(base ? base + 1 : info.dli_fname, "libSDL", 6) == 0;
    }
    last = caller;
    last_answer = sdl;
    return sdl;
}

}  // namespace replay
