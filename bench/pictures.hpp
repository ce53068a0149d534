// pictures.hpp - the PNG and alpha pairs of the benchmark (pictures.cpp):
// a 32 x 32 sprite with alpha stamped over the window against SFML's
// alpha-blended sf::Image::copy, and an 800 x 600 PNG loaded against stb's
// decoder called alone on the same file's bytes.
#ifndef SKORN_BENCH_PICTURES_HPP
#define SKORN_BENCH_PICTURES_HPP

namespace bench_pictures {

constexpr int alpha_stamps = 100;
void make_alpha_sprite();  // after the 800 x 600 window is open
void alpha_sprites_lib();
#ifdef SKORN_BENCH_SFML
void make_sfml_alpha_sprite();
void alpha_sprites_sfml();
#endif

void make_png();  // the 800 x 600 file, once
void png_load_lib();
void png_load_stb();

}  // namespace bench_pictures

#endif
