// library.hpp - what the library's own files share: the limits of a
// picture, the one clipping of rectangles (`area`), the records of pixels and
// their locks (canvas.cpp), and where the
// pointer lands in a zoomed window (window.cpp). Internal: only the
// library's .cpp files include it.
#ifndef SKORN_LIBRARY_HPP
#define SKORN_LIBRARY_HPP

#include <algorithm>
#include <cstdint>

#include "graphics.hpp"

namespace skorn {
namespace lib {

// Largest sizes whose every pixel an SDL_Rect can still address (positions are
// 16-bit signed) and whose pixel memory SDL can size without overflowing an
// int (rows are width * 4 bytes, a 16-bit pitch).
constexpr long long max_width = 16383;
constexpr long long max_height = 32767;

inline bool size_fits(long long w, long long h) { return w >= 1 && h >= 1 && w <= max_width && h <= max_height; }

// Where a dot lands when a canvas has no pixels: with stride 0, any pen any
// surface allows (a copy of a closed window keeps its pen) falls in this row.
extern std::uint32_t no_pixels[max_width];

inline bool has_pixels(const detail::surface_ref& r) { return r.first != no_pixels; }

// What a drawing call did, in pixels (at least 1, whatever it drew), for the
// page's turns (detail::drawn): an estimate that may be high but is never far
// low, so a loop of big calls yields as often as one of dots.
inline void drew(long long pixels) {
    detail::drawn(static_cast<int>(std::min<long long>(std::max(pixels, 1LL), 1 << 30)));
}

// A rectangle in full-width integers. Every rectangle drawn is cut down here
// first, so that no size or position can wrap around or reach outside the
// picture.
struct area {
    long long x, y, w, h;

    // Cuts the area to [0, cw) x [0, ch); moving its left or top edge inwards
    // also moves `follower` (the other end of a copy) by the same amount.
    bool clip_to(long long cw, long long ch, area* follower = nullptr) {
        if (x < 0) {
            w += x;
            if (follower) follower->x -= x;
            x = 0;
        }
        if (y < 0) {
            h += y;
            if (follower) follower->y -= y;
            y = 0;
        }
        w = std::min(w, cw - x);
        h = std::min(h, ch - y);
        return w > 0 && h > 0;
    }

    // Where the area starts in a picture it was clipped to.
    std::uint32_t* in(const detail::surface_ref& s) const { return s.first + y * s.stride + x; }
};

// The record of the open window's pixels, whichever canvases hold it (the
// screen, copies of it); null while no window is open.
extern detail::surface_ref* window_pixels;

// One more canvas on the record; the last to drop it frees it, and the
// surface with it when the canvas made that surface itself.
detail::surface_ref* share(detail::surface_ref* r);
void drop(detail::surface_ref* r);

// Opens the pixels for direct stores: a surface that must be locked is
// locked here and stays so; if that is refused, dots go to the throwaway row.
void lock_pixels(detail::surface_ref& r);
// Gives the lock back (if held); dots go to the throwaway row until the
// pixels are locked again.
void unlock_pixels(detail::surface_ref& r);
// Forgets a held lock without giving it back (the surface is another
// process's to unlock).
void forget_lock(detail::surface_ref* r);
// Gives back every lock still held, while SDL still runs to take them.
void unlock_every_surface();

// Where the pointer is in the program's own pixels: a zoomed window's
// position divided by its zoom, kept inside the picture.
void to_own_pixels(int& x, int& y);

}  // namespace lib
}  // namespace skorn

#endif
