// Counts the presented frames and saves the wanted ones; the latest is kept
// as a copy until the end when "last" is wanted.

#include "frames.hpp"

#include "files.hpp"
#include "sdl_next.hpp"
#include "session.hpp"

#include <cstdio>

namespace replay {

frames_state& frames() {
    static frames_state* s = new frames_state;  // never freed: in use until the process ends
    return *s;
}

namespace {

std::string frame_path(Uint32 n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.bmp", static_cast<unsigned>(n));
    return frames().out_dir + "/" + name;
}

// A frame that cannot be saved fails the run (see at_exit); the first such
// frame is told at once.
bool save_frame(SDL_Surface* surface, Uint32 n) {
    static const replay::bmp_encoder sdl = {REAL(SDL_RWFromMem), REAL(SDL_SaveBMP_RW),
                                           REAL(SDL_FreeRW)};
    std::string path = frame_path(n), error;
    if (replay::save_bmp(surface, path, sdl, error)) return true;
    if (frames().not_saved++ == 0)
        std::fprintf(stderr, "replay: cannot save frame %u as %s: %s\n", static_cast<unsigned>(n),
                     path.c_str(), error.c_str());
    return false;
}

}  // namespace

void flush_last_frame() {
    frames_state& s = frames();
    if (!s.last_copy) return;
    bool saved = save_frame(s.last_copy, s.last_copy_frame);
    logf("frame %u %s as the last one", static_cast<unsigned>(s.last_copy_frame),
         saved ? "saved" : "could not be saved");
    REAL(SDL_FreeSurface)(s.last_copy);
    s.last_copy = nullptr;
}

void present(SDL_Surface* surface) {
    frames_state& s = frames();
    if (!surface || s.in_present || s.in_set_mode) return;
    ++s.frame;
    bool save = s.wanted.wants(s.frame);
    bool saved = save && save_frame(surface, s.frame);
    logf("frame %u%s", static_cast<unsigned>(s.frame),
         saved ? " saved" : save ? " could not be saved" : "");
    if (s.wanted.last) {
        if (s.last_copy) REAL(SDL_FreeSurface)(s.last_copy);
        s.last_copy = nullptr;
        if (!save) {
            s.last_copy = REAL(SDL_ConvertSurface)(surface, surface->format, SDL_SWSURFACE);
            s.last_copy_frame = s.frame;
        }
    }
}

}  // namespace replay
