// png.hpp - PNG files, both ways, through stb's decoder and writer, which
// png.cpp alone compiles. Reading: the chunks are walked and each one's CRC
// checked, and the picture's size judged against the bytes that could hold
// it, before the decoder makes a single pixel; a file it then refuses is
// refused whole. Writing: the picture as 8-bit RGB (RGBA for a canvas with
// alpha), made in memory before the file is begun.
// Internal: canvas::save and canvas::load use it, a fuzz target feeds the
// reader anything.
//
// Pixels with alpha keep it in their top byte as how see-through they are,
// 255 - alpha: 0 is opaque, so whatever the library draws on such a picture
// (the colour word, top byte 0) is opaque.
#ifndef SKORN_PNG_HPP
#define SKORN_PNG_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skorn {
namespace png {

// The 8 bytes every PNG file starts with.
extern const char signature[8];

// The signature and the first chunk, IHDR, whole: enough to know the size.
constexpr std::size_t header_bytes = 8 + 8 + 13 + 4;

// How far reading should go, given the file's first n bytes (as
// backend::file_read asks): the chunks one after another, as far as IEND;
// header_bytes while it has fewer. 0 refuses the file (no signature, a
// first chunk that is no IHDR, a chunk whose length or type is none PNG
// allows, a size past max_w x max_h).
std::size_t wanted_bytes(const unsigned char* d, std::size_t n, long long max_w, long long max_h);

// A decoded picture: w * h pixels of 8-bit red, green, blue and alpha.
class image {
public:
    image() = default;
    image(const image&) = delete;
    image& operator=(const image&) = delete;
    ~image();

    int w = 0;
    int h = 0;
    bool alpha = false;  // some pixel is not wholly opaque
    unsigned char* rgba = nullptr;
};

// Decodes a whole file of at most max_w x max_h pixels into `out` (empty
// before); false, with `out` still empty, for anything else: bytes cut
// short, a bad CRC or zlib stream, a chunk out of order, too few pixels.
bool read(const unsigned char* d, std::size_t n, long long max_w, long long max_h, image& out);

// The picture as pixels: with keep_alpha, its alpha as png.hpp's top byte
// says; without, over black (the colours blended as a stamp blends them),
// top byte 0.
void to_pixels(const image& p, std::uint32_t* first, std::ptrdiff_t stride, bool keep_alpha);

// The bytes of a PNG file of the picture (w, h > 0); with alpha, RGBA from
// the top bytes, else RGB. False when there is no memory for them.
bool write(const std::uint32_t* first, std::ptrdiff_t stride, int w, int h, bool alpha,
           std::vector<unsigned char>& file);

}  // namespace png
}  // namespace skorn

#endif
