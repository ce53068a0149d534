// plain_surface.hpp - a surface in plain memory, in the library's own
// 0x00RRGGBB layout with no padding: what the page and the memory backend
// hand the library (plain_surface.cpp makes and frees them; backend.hpp's
// surface calls). The desktop's surfaces are SDL's own.
#ifndef SKORN_PLAIN_SURFACE_HPP
#define SKORN_PLAIN_SURFACE_HPP

#include <cstdint>

#include "backend.hpp"

struct skorn::detail::native_surface {
    int w = 0, h = 0;
    std::uint32_t* px = nullptr;  // w * h words, from calloc: a refusal is a null, not an abort
};

#endif
