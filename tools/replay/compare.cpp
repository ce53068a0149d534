// replay-compare REFERENCE FRAME DIFF: compares two BMP pictures pixel by
// pixel as RGB.  Identical: status 0.  Different: writes DIFF (the reference
// dimmed to grey, differing pixels in red) and exits with status 3.  A
// picture that cannot be read: status 66.
//
// Memory stays within the two pictures and one of the reference's size: the
// difference picture never grows to cover both when their sizes differ.
#include "files.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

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
    if (!rgb || SDL_BlitSurface(raw, nullptr, rgb, nullptr) != 0) {
        std::fprintf(stderr, "replay: cannot read %s: no memory for its %d x %d pixels\n", path,
                     raw->w, raw->h);
        SDL_FreeSurface(rgb);
        rgb = nullptr;
    }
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
    const char* diff_path = argv[3];
    SDL_Surface* ref = load(ref_path);
    SDL_Surface* frame = ref ? load(frame_path) : nullptr;
    if (!ref || !frame) {
        SDL_FreeSurface(ref);
        return 66;
    }

    // Pixels outside the overlap differ; the count is over the box that
    // holds both pictures.
    const int ow = std::min(ref->w, frame->w), oh = std::min(ref->h, frame->h);
    const long box = static_cast<long>(std::max(ref->w, frame->w)) * std::max(ref->h, frame->h);
    long same = 0;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) same += at(ref, x, y) == at(frame, x, y);
    const long differ = box - same;
    const bool sizes_differ = ref->w != frame->w || ref->h != frame->h;

    int status = 0;
    if (differ) {
        status = 3;
        // The difference picture has the reference's size: red where the
        // frame differs from it or does not reach.
        std::string where;
        SDL_Surface* diff = SDL_CreateRGBSurface(SDL_SWSURFACE, ref->w, ref->h, 32, 0xFF0000,
                                                 0x00FF00, 0x0000FF, 0);
        if (diff) {
            for (int y = 0; y < ref->h; ++y) {
                for (int x = 0; x < ref->w; ++x) {
                    Uint32 c = at(ref, x, y), out = 0xFF0000;
                    if (x < ow && y < oh && at(frame, x, y) == c) {
                        Uint32 grey = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3 / 3 + 32;
                        out = grey * 0x010101;
                    }
                    static_cast<Uint32*>(diff->pixels)[y * (diff->pitch / 4) + x] = out;
                }
            }
            const replay::BmpEncoder sdl = {SDL_RWFromMem, SDL_SaveBMP_RW, SDL_FreeRW};
            std::string error;
            if (replay::save_bmp(diff, diff_path, sdl, error))
                where = std::string("; differences in red in ") + diff_path;
            else
                where = std::string("; cannot write ") + diff_path + ": " + error;
            SDL_FreeSurface(diff);
        } else {
            where = "; no difference picture: not enough memory";
        }
        std::fprintf(stderr, "replay: %s differs from %s in %ld of %ld pixels", frame_path,
                     ref_path, differ, box);
        if (sizes_differ)
            std::fprintf(stderr, " (sizes %dx%d and %dx%d)", frame->w, frame->h, ref->w, ref->h);
        std::fprintf(stderr, "%s\n", where.c_str());
    } else {
        std::fprintf(stderr, "replay: %s matches %s\n", frame_path, ref_path);
    }
    SDL_FreeSurface(frame);
    SDL_FreeSurface(ref);
    return status;
}
