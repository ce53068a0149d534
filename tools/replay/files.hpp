// Reading a script and writing a picture, with every failure reported: the
// tools must never take a folder for an empty script or a cut-short file for
// a saved frame.
#pragma once

#include <SDL_rwops.h>
#include <SDL_video.h>

#include <cstddef>
#include <string>

namespace replay {

// The most a script may be.  A script is parsed whole before the program
// starts, so this bounds the memory that takes: about 50 MB at most, for a
// script that is one `type` line.
constexpr std::size_t max_script_bytes = 1 << 20;

// Reads the script at `path` (a file or a pipe, at most max_script_bytes);
// on failure fills `error` with a message that names the script as `name`.
bool read_script(const std::string& path, const std::string& name, std::string& text,
                 std::string& error);

// Opens `path` to be written from its start, as a new or emptied regular
// file; -1 with `error` set otherwise (a pipe is never opened).
int open_for_writing(const std::string& path, std::string& error);

// Writes all `size` bytes, or fails with `error` set.
bool write_all(int fd, const void* data, std::size_t size, std::string& error);

// Writes `size` bytes as the file `path`, or fails with `error` set and
// leaves no file behind.  Only a regular file is written, never a pipe.
bool write_file(const std::string& path, const void* data, std::size_t size, std::string& error);

// SDL's BMP encoder, handed in: the preload library reaches SDL only through
// dlsym, the other tools link it.
struct bmp_encoder {
    SDL_RWops* (*from_mem)(void* mem, int size);
    int (*save)(SDL_Surface* surface, SDL_RWops* dst, int freedst);
    void (*free_rw)(SDL_RWops* rw);
};

// Saves `surface` as a BMP file.  SDL's encoder writes into memory and the
// file is written with checked calls, since SDL's own file writer reports
// success when a full disk cuts the file short.
bool save_bmp(SDL_Surface* surface, const std::string& path, const bmp_encoder& sdl,
              std::string& error);

}  // namespace replay
