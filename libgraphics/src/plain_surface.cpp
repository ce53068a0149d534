// plain_surface.cpp - backend.hpp's surfaces for the backends whose pixels
// are plain memory (the page, the memory backend): one block of w * h words,
// never locked.
#include "plain_surface.hpp"

#include <cstdlib>
#include <new>

namespace skorn {
namespace backend {

// A size the memory cannot hold (16383 x 32767 is 2 GB, a page's whole
// memory) is refused, as on a desktop, rather than ending the program.
surface* create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    auto s = new (std::nothrow) surface;
    if (!s) return nullptr;
    s->px = static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 4));
    if (!s->px) {
        delete s;
        return nullptr;
    }
    s->w = w;
    s->h = h;
    return s;
}

void release(surface* s) {
    if (!s) return;
    std::free(s->px);
    delete s;
}

bool shape(surface* s, int& w, int& h) {
    if (!s) return false;
    w = s->w;
    h = s->h;
    return true;
}

bool pixels(surface* s, std::uint32_t*& first, std::ptrdiff_t& stride, bool&) {
    if (!s) return false;
    first = s->px;
    stride = s->w;
    return true;
}

void unlock(surface*) {}

}  // namespace backend
}  // namespace skorn
