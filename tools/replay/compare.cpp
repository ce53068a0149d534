// replay-compare REFERENCE FRAME DIFF: compares two BMP pictures pixel by
// pixel as RGB.  Identical: status 0.  Different: writes DIFF (the reference
// dimmed to grey, differing pixels in red) and exits with status 3.  A
// picture that cannot be read: status 66.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

// Loads a BMP as 32-bit 0x00RRGGBB whatever its depth.
SDL_Surface* load(const char* path) {
    SDL_Surface* raw = SDL_LoadBMP(path);
    if (!raw) {
        std::fprintf(stderr, "replay: cannot read %s: %s\n", path, SDL_GetError());
        return nullptr;
    }
    SDL_Surface* rgb =
        SDL_CreateRGBSurface(SDL_SWSURFACE, raw->w, raw->h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (rgb) SDL_BlitSurface(raw, nullptr, rgb, nullptr);
    SDL_FreeSurface(raw);
    return rgb;
}

Uint32 at(SDL_Surface* s, int x, int y) {
    return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: replay-compare REFERENCE FRAME DIFF\n");
        return 64;
    }
    const char* ref_path = argv[1];
    const char* frame_path = argv[2];
    SDL_Surface* ref = load(ref_path);
    SDL_Surface* frame = ref ? load(frame_path) : nullptr;
    if (!ref || !frame) return 66;

    int w = std::max(ref->w, frame->w), h = std::max(ref->h, frame->h);
    SDL_Surface* diff =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    long differ = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool in_ref = x < ref->w && y < ref->h, in_frame = x < frame->w && y < frame->h;
            Uint32 out = 0xFF0000;
            if (in_ref && in_frame && at(ref, x, y) == at(frame, x, y)) {
                Uint32 c = at(ref, x, y);
                Uint32 grey = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3 / 3 + 32;
                out = grey * 0x010101;
            } else {
                ++differ;
            }
            static_cast<Uint32*>(diff->pixels)[y * (diff->pitch / 4) + x] = out;
        }
    }
    int status = 0;
    if (differ) {
        status = 3;
        if (SDL_SaveBMP(diff, argv[3]) != 0)
            std::fprintf(stderr, "replay: cannot write %s: %s\n", argv[3], SDL_GetError());
        std::fprintf(stderr, "replay: %s differs from %s in %ld of %ld pixels", frame_path,
                     ref_path, differ, static_cast<long>(w) * h);
        if (ref->w != frame->w || ref->h != frame->h)
            std::fprintf(stderr, " (sizes %dx%d and %dx%d)", frame->w, frame->h, ref->w, ref->h);
        std::fprintf(stderr, "; differences in red in %s\n", argv[3]);
    } else {
        std::fprintf(stderr, "replay: %s matches %s\n", frame_path, ref_path);
    }
    SDL_FreeSurface(diff);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(ref);
    return status;
}
