// image.cpp - a canvas to a file and a file to a canvas. Saving writes PNG
// for a name ending in .png, else BMP; loading chooses its decoder by the
// file's first bytes from `formats`. The files' bytes are in bmp.hpp and
// png.hpp; what reads and writes files is behind backend.hpp.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "backend.hpp"
#include "bmp.hpp"
#include "graphics.hpp"
#include "library.hpp"
#include "png.hpp"

namespace skorn {

namespace {

using lib::has_pixels;
using lib::max_height;
using lib::max_width;

// Where a file is gathered before it goes out: its header and at least one
// row of the widest picture, so saving needs no memory of its own.
unsigned char file_chunk[1 << 16];
static_assert(sizeof file_chunk >= bmp::header_bytes && sizeof file_chunk >= (max_width * 3 + 3),
              "the chunk holds the header and any row");

// What a decoder found a whole file to hold: the picture's size, whether it
// has alpha, and (for a decoder that must decode to know the file good) the
// decoded picture.
struct found {
    int w = 0;
    int h = 0;
    bool alpha = false;
    png::image decoded;
};

// A kind of picture file load takes, known by its first bytes. Its functions
// see the whole file as read so far, magic included.
struct image_format {
    const char* magic;  // the file's first bytes
    std::size_t magic_bytes;
    std::size_t header_bytes;  // enough of the file for `wanted` to size the rest
    // How many bytes of the file the decoder needs, given the first n (as
    // backend::file_read asks); 0 refuses the file.
    std::size_t (*wanted)(const unsigned char* d, std::size_t n);
    // What a whole file holds; false, if the file is none the decoder takes
    // (of at most max_width x max_height).
    bool (*check)(const unsigned char* d, std::size_t n, found& f);
    // The picture of a file that check took, into pixels of its size; its
    // alpha kept only with keep_alpha.
    void (*decode)(const unsigned char* d, std::size_t n, const found& f, std::uint32_t* first, std::ptrdiff_t stride,
                   bool keep_alpha);
};

constexpr image_format formats[] = {
    {"BM", 2, bmp::most_header_bytes,
     [](const unsigned char* d, std::size_t n) { return bmp::wanted_bytes(d, n, max_width, max_height); },
     [](const unsigned char* d, std::size_t n, found& f) {
         bmp::layout l;
         if (!bmp::check(d, n, max_width, max_height, l)) return false;
         f.w = l.w;
         f.h = l.h;
         return true;
     },
     [](const unsigned char* d, std::size_t n, const found&, std::uint32_t* first, std::ptrdiff_t stride, bool) {
         bmp::layout l;
         if (bmp::check(d, n, max_width, max_height, l)) bmp::decode(d, l, first, stride);
     }},
    {png::signature, sizeof png::signature, png::header_bytes,
     [](const unsigned char* d, std::size_t n) { return png::wanted_bytes(d, n, max_width, max_height); },
     [](const unsigned char* d, std::size_t n, found& f) {
         if (!png::read(d, n, max_width, max_height, f.decoded)) return false;
         f.w = f.decoded.w;
         f.h = f.decoded.h;
         f.alpha = f.decoded.alpha;
         return true;
     },
     [](const unsigned char*, std::size_t, const found& f, std::uint32_t* first, std::ptrdiff_t stride,
        bool keep_alpha) { png::to_pixels(f.decoded, first, stride, keep_alpha); }},
};

// What is read of every file before its format is chosen.
constexpr std::size_t most_first_bytes() {
    std::size_t most = 0;
    for (const image_format& f : formats) most = std::max({most, f.header_bytes, f.magic_bytes});
    return most;
}
constexpr std::size_t first_bytes = most_first_bytes();

const image_format* format_of(const unsigned char* d, std::size_t n) {
    for (const image_format& f : formats)
        if (n >= f.magic_bytes && std::memcmp(d, f.magic, f.magic_bytes) == 0) return &f;
    return nullptr;
}

// The reader's question (see backend::file_read), answered by the format the
// first bytes name; a file shorter than those is judged on what it holds.
std::size_t wanted(const unsigned char* d, std::size_t n) {
    if (n < first_bytes) return first_bytes;
    const image_format* f = format_of(d, n);
    return f ? f->wanted(d, n) : 0;
}

// A name ending in .png, in any case.
bool names_png(const string& file) {
    if (file.size() < 4) return false;
    const char* e = file.c_str() + file.size() - 4;
    return e[0] == '.' && (e[1] | 0x20) == 'p' && (e[2] | 0x20) == 'n' && (e[3] | 0x20) == 'g';
}

}  // namespace

// The file is written to a name the backend turns into the named one only
// once all of it is written: a BMP with the library's own encoder, row by
// row; a PNG made whole in memory first.
bool canvas::save(const string& file) const {
    const detail::surface_ref& s = *record;
    // A name with a NUL in it would quietly save under a shorter name.
    if (!has_pixels(s) || s.w == 0 || file.find('\0') != string::npos) return false;
    if (names_png(file)) {
        std::vector<unsigned char> bytes;
        if (!png::write(s.first, s.stride, s.w, s.h, s.alpha, bytes)) return false;
        backend::file* out = backend::file_begin(file, bytes.size());
        return out && backend::file_end(out, backend::file_write(out, bytes.data(), bytes.size()));
    }
    backend::file* out = backend::file_begin(file, bmp::file_bytes(s.w, s.h));
    if (!out) return false;
    const bool written =
        bmp::write(s.first, s.stride, s.w, s.h, file_chunk, sizeof file_chunk,
                   [out](const unsigned char* bytes, std::size_t n) { return backend::file_write(out, bytes, n); });
    return backend::file_end(out, written);
}

// The file is checked whole before anything changes, so a bad one leaves the
// canvas as it was; do_load then gives the canvas pixels of the picture's
// size, which the decoder fills.
bool canvas::load(const string& file) {
    std::vector<unsigned char> bytes;
    if (!backend::file_read(file, wanted, bytes)) return false;
    const image_format* f = format_of(bytes.data(), bytes.size());
    found p;
    if (!f || !f->check(bytes.data(), bytes.size(), p) || !do_load(p.w, p.h)) return false;
    // The window's pixels have no alpha: there the picture is shown over black.
    detail::surface_ref& s = *record;
    s.alpha = p.alpha && &s != lib::window_pixels;
    f->decode(bytes.data(), bytes.size(), p, s.first, s.stride, s.alpha);
    return true;
}

// A canvas gets new pixels of its own, as open gives (copies keep the old
// ones); refused, it keeps what it had.
bool canvas::do_load(int width, int height) {
    canvas fresh;
    fresh.attach(backend::create(width, height), true);
    if (!has_pixels(*fresh.record)) return false;
    std::swap(record, fresh.record);  // the old pixels go with `fresh`
    pt_x = fresh.pt_x;
    pt_y = fresh.pt_y;
    return true;
}

}  // namespace skorn
