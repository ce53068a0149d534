// image.cpp - a canvas to a file and a file to a canvas. Saving writes BMP;
// loading chooses its decoder by the file's first bytes from `formats`. The
// BMP file's bytes are in bmp.hpp; what reads and writes files is behind
// backend.hpp.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "backend.hpp"
#include "bmp.hpp"
#include "graphics.hpp"
#include "library.hpp"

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

// A kind of picture file load takes, known by its first bytes. Its functions
// see the whole file as read so far, magic included.
struct image_format {
    const char* magic;  // the file's first bytes
    std::size_t magic_bytes;
    std::size_t header_bytes;  // enough of the file for `wanted` to size the rest
    // How many bytes of the file the decoder needs, given the first n (as
    // backend::file_read asks); 0 refuses the file.
    std::size_t (*wanted)(const unsigned char* d, std::size_t n);
    // The size of the picture a whole file holds; false, if the file is none
    // the decoder takes (of at most max_width x max_height).
    bool (*measure)(const unsigned char* d, std::size_t n, int& w, int& h);
    // The picture of a file that measure took, into pixels of its size.
    void (*decode)(const unsigned char* d, std::size_t n, std::uint32_t* first, std::ptrdiff_t stride);
};

constexpr image_format formats[] = {
    {"BM", 2, bmp::most_header_bytes,
     [](const unsigned char* d, std::size_t n) { return bmp::wanted_bytes(d, n, max_width, max_height); },
     [](const unsigned char* d, std::size_t n, int& w, int& h) {
         bmp::layout l;
         if (!bmp::check(d, n, max_width, max_height, l)) return false;
         w = l.w;
         h = l.h;
         return true;
     },
     [](const unsigned char* d, std::size_t n, std::uint32_t* first, std::ptrdiff_t stride) {
         bmp::layout l;
         if (bmp::check(d, n, max_width, max_height, l)) bmp::decode(d, l, first, stride);
     }},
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

}  // namespace

// The file is written with the library's own encoder, row by row, to a file
// the backend turns into the named one only once all of it is written.
bool canvas::save(const string& file) const {
    const detail::surface_ref& s = *record;
    // A name with a NUL in it would quietly save under a shorter name.
    if (!has_pixels(s) || s.w == 0 || file.find('\0') != string::npos) return false;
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
    int w = 0, h = 0;
    if (!f || !f->measure(bytes.data(), bytes.size(), w, h) || !do_load(w, h)) return false;
    const detail::surface_ref& s = *record;
    f->decode(bytes.data(), bytes.size(), s.first, s.stride);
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
