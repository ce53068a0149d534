// pictures.cpp - see pictures.hpp. stb's decoder is compiled here too, with
// the library's own settings (PNG alone, from memory), for the peer side.
#include "pictures.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef SKORN_BENCH_SFML
#include <SFML/Graphics/Image.hpp>
#endif

#include "graphics.hpp"
#include "png_file.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

using namespace skorn;

namespace bench_pictures {

namespace {

// A disc with a soft edge, as sprites are: see-through corners, an opaque
// middle, a ring of pixels in between.
void sprite_pixel(int x, int y, unsigned char rgba[4]) {
    // Doubling the coordinates keeps the centre, which falls at 15.5 between pixels, in whole
    // numbers. Corner (0, 0) gives d2 = 961 + 961 = 1922, past outer, so it is fully transparent.
    const int dx = 2 * x - 31, dy = 2 * y - 31, d2 = dx * dx + dy * dy;  // (2 * distance)^2
    // In the same doubled units: opaque up to 13 pixels from the centre, transparent from 16 on.
    const int inner = 26 * 26, outer = 32 * 32;
    rgba[0] = static_cast<unsigned char>(200 + x);
    rgba[1] = static_cast<unsigned char>(120 + y * 2);
    rgba[2] = static_cast<unsigned char>(40 + x * 3);
    // In the ring alpha falls linearly with the squared distance: pixel (1, 15) has d2 = 841 + 1 =
    // 842, so alpha is 255 * 182 / 348 = 133.
    rgba[3] = static_cast<unsigned char>(d2 <= inner ? 255 : d2 >= outer ? 0 : 255 * (outer - d2) / (outer - inner));
}

// An empty TMPDIR counts as unset and falls back to /tmp.
std::string temp_file(const char* leaf) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/skorn-bench-" + leaf;
}

void write_bytes(const std::string& name, const std::vector<unsigned char>& b) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Null until make_alpha_sprite has run; alpha_sprites_lib dereferences it unchecked, so that call
// must come first.
canvas* sprite = nullptr;

// Both sides take their positions from here, so they stamp the same places. The moduli keep a 32 x
// 32 sprite wholly inside 800 x 600; the last of 100 stamps, k = 99, lands at (693, 495).
void place(int k, int& x, int& y) {
    x = k * 7 % (800 - 32);
    y = k * 5 % (600 - 32);
}

// The file stays on disk after make_png, because png_load_lib opens it by name on every call.
std::string png_name;
std::vector<unsigned char> png_bytes;
canvas* loaded = nullptr;

}  // namespace

void make_alpha_sprite() {
    if (sprite) return;
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned char p[4];
            sprite_pixel(x, y, p);
            // Four interleaved samples per pixel, row by row, widened to 16 bits for the encoder.
            samples.insert(samples.end(), {p[0], p[1], p[2], p[3]});
        }
    const std::string name = temp_file("sprite.png");
    write_bytes(name, skorn_test::png_encode(32, 32, samples, skorn_test::png_spec(6, 8)));
    sprite = new canvas;
    if (!sprite->load(name)) std::fprintf(stderr, "bench: the alpha sprite did not load\n");
    std::remove(name.c_str());
}

__attribute__((noinline)) void alpha_sprites_lib() {
    for (int k = 0; k < alpha_stamps; ++k) {
        int x, y;
        place(k, x, y);
        gout << stamp(*sprite, x, y);
    }
}

#ifdef SKORN_BENCH_SFML
namespace {
sf::Image* sfml_window = nullptr;
// Filled from sprite_pixel too, so both sides blend the same colours and alpha.
sf::Image* sfml_sprite = nullptr;
}  // namespace

void make_sfml_alpha_sprite() {
    if (sfml_window) return;
    sfml_window = new sf::Image;
    sfml_window->create(800, 600, sf::Color::Black);
    sfml_sprite = new sf::Image;
    sfml_sprite->create(32, 32);
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x) {
            unsigned char p[4];
            sprite_pixel(static_cast<int>(x), static_cast<int>(y), p);
            sfml_sprite->setPixel(x, y, sf::Color(p[0], p[1], p[2], p[3]));
        }
}

__attribute__((noinline)) void alpha_sprites_sfml() {
    for (int k = 0; k < alpha_stamps; ++k) {
        int x, y;
        place(k, x, y);
        // An empty source rectangle means the whole image to SFML, and the final true turns alpha
        // blending on.
        sfml_window->copy(*sfml_sprite, static_cast<unsigned>(x), static_cast<unsigned>(y), sf::IntRect(0, 0, 0, 0),
                          true);
    }
}
#endif

// A picture as a photo or a game's background is: gradients, shapes and
// some noise, so that it compresses as such pictures do. Saved by the
// library (stb's writer), read back as bytes for stb's side.
void make_png() {
    if (loaded) return;
    canvas c(800, 600);
    unsigned seed = 1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same noise, and so the same
            // picture, on every run.
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>((seed >> 16) & 15);
            c << move_to(static_cast<unsigned>(x), static_cast<unsigned>(y))
              << color(x * 255 / 800 + noise, y * 255 / 600, (x + y) % 256 / 2 + noise) << dot;
        }
    // Circle centres stay at least 20 pixels from each edge: i = 1 gives centre (117, 81) and
    // radius 11.
    for (int i = 0; i < 40; ++i)
        c << move_to(static_cast<unsigned>(i * 97 % 760 + 20), static_cast<unsigned>(i * 61 % 560 + 20))
          << color(i * 40, 255 - i * 6, i * 17) << fill_circle(10 + i % 20);
    png_name = temp_file("800x600.png");
    if (!c.save(png_name)) std::fprintf(stderr, "bench: cannot save %s\n", png_name.c_str());
    std::ifstream in(png_name, std::ios::binary);
    png_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Left empty here: the decoding happens in png_load_lib. The pointer also marks the setup as
    // done for later calls.
    loaded = new canvas;
    std::fprintf(stderr, "bench: the 800 x 600 PNG is %zu bytes\n", png_bytes.size());
}

__attribute__((noinline)) void png_load_lib() {
    // Reads and decodes the file anew into the same canvas; aborting keeps a failed load from
    // passing as a quick one.
    if (!loaded->load(png_name)) std::abort();
}

__attribute__((noinline)) void png_load_stb() {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA output whatever the file holds; n receives the file's own channel
    // count. The buffer belongs to the caller, so each call includes its allocation and release.
    unsigned char* p = stbi_load_from_memory(png_bytes.data(), static_cast<int>(png_bytes.size()), &w, &h, &n, 4);
    if (!p) std::abort();
    stbi_image_free(p);
}

}  // namespace bench_pictures
