// skorn/detail/surface.hpp - the record of a canvas's pixels, which the
// header's inline drawing reads. The library's own: programs include
// graphics.hpp and never this file.
#ifndef SKORN_DETAIL_SURFACE_HPP
#define SKORN_DETAIL_SURFACE_HPP

#include <cstddef>
#include <cstdint>

namespace skorn {
namespace detail {
// A surface of the system under the library: SDL's own on a desktop, the
// library's own memory in a browser. Only the library looks inside.
struct native_surface;

// The pixels a canvas draws on, shared by every copy of that canvas (it
// counts them). A canvas without a surface points at `no_surface`, a record
// without pixels (size 0 x 0) that lives for the whole program, so each
// drawing operation needs no test of its own to stay harmless.
// A surface that SDL wants locked for direct access stays locked while a
// canvas holds it (the library's own calls on it get it unlocked for their
// duration), and a record without pixels points at a throwaway row, so a dot
// is one store with no call and no test on its way.
struct surface_ref {
    native_surface* native = nullptr;  // the surface, or null when none
    std::uint32_t* first = nullptr;    // pixel (0, 0); when there are none (or SDL
                                       // refused the lock) a throwaway row as wide
                                       // as any surface, with stride 0
    std::ptrdiff_t stride = 0;         // 32-bit words from one row to the next
    int w = 0;                         // width in pixels, 0 when no surface
    int h = 0;                         // height in pixels, 0 when no surface
    bool owned = false;                // freed with the last canvas that shares it
    bool locked = false;               // this record holds one lock of the surface
    long users = 0;                    // canvases holding it (no_surface counts none)
    bool alpha = false;                // each pixel's top byte is 255 - its alpha (see
                                       // pixels.hpp); else the top byte is 0 and unread
};
extern surface_ref no_surface;

// Holds the one screen (defined at the end of graphics.hpp).
union screen_storage;
}  // namespace detail

}  // namespace skorn

#endif
