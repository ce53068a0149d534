// replay-compare REFERENCE FRAME DIFF: compares two BMP pictures pixel by
// pixel as RGB.  Identical: status 0.  Different: writes DIFF (the reference
// dimmed to grey, differing pixels in red) and exits with status 3.  A
// picture that cannot be read: status 66, never a verdict.
//
// Pictures are read with the library's own BMP reader, which takes the
// headers other writers use (108 and 124 bytes, with a palette) that SDL's
// reader gets wrong: a misread reference would differ everywhere.
//
// Memory stays within the two pictures and one of the reference's size: the
// difference picture never grows to cover both when their sizes differ.
#include "bmp.hpp"
#include "files.hpp"

#include <SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// The largest side of a picture read: a zoomed window may be larger than a
// canvas.
constexpr long long most_side = 32767;

struct picture {
    int w = 0, h = 0;
    std::unique_ptr<std::uint32_t[]> px;  // 0x00RRGGBB, top row first
};

bool fail(const char* path, const std::string& why) {
    std::fprintf(stderr, "replay: cannot read %s: %s\n", path, why.c_str());
    return false;
}

// Reads a whole BMP file as 0x00RRGGBB pixels whatever its depth.
bool load(const char* path, picture& out) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(path, std::strerror(errno));
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return fail(path, "not a regular file");
    }
    const std::size_t most = skorn::bmp::most_file_bytes(most_side, most_side);
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    if (size > most) {
        close(fd);
        return fail(path, "too large for a picture");
    }
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[size + 1]);
    if (!bytes) {
        close(fd);
        return fail(path, "not enough memory");
    }
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, bytes.get() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    skorn::bmp::layout l;
    if (!skorn::bmp::check(bytes.get(), got, most_side, most_side, l))
        return fail(path,
                    "not a BMP picture the tool reads (uncompressed, 1, 4, 8, 24 or 32 bits a "
                    "pixel, at most 32767 x 32767)");
    out.w = l.w;
    out.h = l.h;
    out.px.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(l.w) * l.h]);
    if (!out.px)
        return fail(path, "no memory for its " + std::to_string(l.w) + " x " + std::to_string(l.h) +
                              " pixels");
    skorn::bmp::decode(bytes.get(), l, out.px.get(), l.w);
    return true;
}

std::uint32_t at(const picture& p, int x, int y) {
    return p.px[static_cast<std::size_t>(y) * p.w + x];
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
    picture ref, frame;
    if (!load(ref_path, ref) || !load(frame_path, frame)) return 66;

    // Pixels outside the overlap differ; the count is over the box that
    // holds both pictures.
    const int ow = std::min(ref.w, frame.w), oh = std::min(ref.h, frame.h);
    const long box = static_cast<long>(std::max(ref.w, frame.w)) * std::max(ref.h, frame.h);
    long same = 0;
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) same += at(ref, x, y) == at(frame, x, y);
    const long differ = box - same;
    const bool sizes_differ = ref.w != frame.w || ref.h != frame.h;

    int status = 0;
    if (differ) {
        status = 3;
        // The difference picture has the reference's size: red where the
        // frame differs from it or does not reach.
        std::string where;
        SDL_Surface* diff = SDL_CreateRGBSurface(SDL_SWSURFACE, ref.w, ref.h, 32, 0xFF0000,
                                                 0x00FF00, 0x0000FF, 0);
        if (diff) {
            for (int y = 0; y < ref.h; ++y) {
                for (int x = 0; x < ref.w; ++x) {
                    Uint32 c = at(ref, x, y), out = 0xFF0000;
                    if (x < ow && y < oh && at(frame, x, y) == c) {
                        Uint32 grey = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3 / 3 + 32;
                        out = grey * 0x010101;
                    }
                    static_cast<Uint32*>(diff->pixels)[y * (diff->pitch / 4) + x] = out;
                }
            }
            const replay::bmp_encoder sdl = {SDL_RWFromMem, SDL_SaveBMP_RW, SDL_FreeRW};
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
            std::fprintf(stderr, " (sizes %dx%d and %dx%d)", frame.w, frame.h, ref.w, ref.h);
        std::fprintf(stderr, "%s\n", where.c_str());
    } else {
        std::fprintf(stderr, "replay: %s matches %s\n", frame_path, ref_path);
    }
    return status;
}
