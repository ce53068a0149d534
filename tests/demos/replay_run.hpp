// Runs a built demo program through tools/replay and reads back what it did:
// the saved frames, the log of its presents and of the script lines played,
// and its exit status.
#ifndef DEMOS_REPLAY_RUN_HPP
#define DEMOS_REPLAY_RUN_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace demos_test {

// A whole picture, 0x00RRGGBB per pixel, row after row.
struct picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;

    picture() = default;
    picture(int w, int h) : w(w), h(h), px(static_cast<std::size_t>(w) * h, 0) {}
    std::uint32_t& at(int x, int y) { return px[static_cast<std::size_t>(y) * w + x]; }
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

inline std::uint32_t rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}
inline int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 255); }
inline int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 255); }
inline int blue(std::uint32_t p) { return static_cast<int>(p & 255); }

// Reads an uncompressed 24- or 32-bit BMP; an empty picture if it cannot.
picture load_bmp(const std::string& path);

// "" when the pictures are equal, otherwise where and how they first differ.
std::string difference(const picture& want, const picture& got);

struct run_result {
    int status = -1;                 // the program's exit status, as replay reports it
    std::string dir;                 // where the frames and the log are
    std::vector<std::string> log;    // the log, a line each
    // Frames presented after each script line, before the next one is played;
    // [0] counts those before the first line.
    std::vector<int> frames_after_line;

    int frames() const;              // frames presented in all
    bool saved(int n) const;         // whether frame n was saved
    picture frame(int n) const;      // frame n (1 = the first presented)
    std::string log_line(const std::string& text) const;  // the first log line holding text, or ""
};

// Runs `program` under replay with `script` (lines separated by '\n'),
// saving the frames that `frames` names (replay's --frames syntax).
run_result replay(const std::string& program, const std::string& script,
                  const std::string& frames = "all");

}  // namespace demos_test

#endif
