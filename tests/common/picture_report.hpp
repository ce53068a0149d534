// What a failed picture comparison leaves behind: the first differing pixels
// in words, colours as 0xRRGGBB, and three BMP files to look at (the actual
// picture, the expected one, and a difference: the differing pixels red over
// a dimmed expected). Plain C++, so the browser build of the library cases
// shares it with the desktop tests.
#ifndef SKORN_TEST_PICTURE_REPORT_HPP
#define SKORN_TEST_PICTURE_REPORT_HPP

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "picture.hpp"

namespace skorn_test {

// 0xRRGGBB; all eight digits when the unused top byte is set, as a stray
// write there is a fault of its own.
inline std::string hex(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, v >> 24 ? "0x%08X" : "0x%06X", static_cast<unsigned>(v));
    return s;
}

constexpr std::uint32_t difference_mark = 0xFF0000;

// Same size as the larger of the two: where they differ (or only one has a
// pixel) red, elsewhere the expected colour at a quarter of its brightness,
// so that the shape stays readable and no dimmed colour looks like the mark.
inline picture difference(const picture& actual, const picture& want) {
    picture d(actual.w > want.w ? actual.w : want.w, actual.h > want.h ? actual.h : want.h, difference_mark);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            const bool in_a = x < actual.w && y < actual.h, in_w = x < want.w && y < want.h;
            if (in_a && in_w && actual.at(x, y) == want.at(x, y)) d.at(x, y) = (want.at(x, y) >> 2) & 0x3F3F3F;
        }
    return d;
}

// A 24-bit bottom-up BMP, which every viewer opens.
inline bool write_bmp(const std::string& path, const picture& p) {
    if (p.w <= 0 || p.h <= 0) return false;
    const std::uint32_t stride = (static_cast<std::uint32_t>(p.w) * 3 + 3) / 4 * 4;
    const std::uint32_t data = stride * static_cast<std::uint32_t>(p.h);
    std::string out;
    auto le = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 255);
    };
    out += "BM";
    le(54 + data, 4), le(0, 4), le(54, 4);
    le(40, 4), le(static_cast<std::uint32_t>(p.w), 4), le(static_cast<std::uint32_t>(p.h), 4), le(1, 2), le(24, 2);
    le(0, 4), le(data, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    for (int y = p.h - 1; y >= 0; --y) {
        for (int x = 0; x < p.w; ++x) le(p.at(x, y), 3);
        out.append(stride - static_cast<std::uint32_t>(p.w) * 3, '\0');
    }
    std::ofstream f(path, std::ios::binary);
    return static_cast<bool>(f.write(out.data(), static_cast<std::streamsize>(out.size())));
}

// Saves NAME.actual.bmp, NAME.expected.bmp and NAME.difference.bmp in the
// folder (made if missing; NAME made safe for a file name) and says where,
// as an absolute path when the folder is relative; "" if nothing was saved.
inline std::string save_mismatch(const std::string& folder, const std::string& name, const picture& actual,
                                 const picture& want) {
    std::string safe;
    for (char ch : name) safe += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    std::string dir = folder;
    char cwd[4096];
    if (!dir.empty() && dir[0] != '/' && getcwd(cwd, sizeof cwd)) dir = std::string(cwd) + "/" + dir;
#if defined(_WIN32)
    mkdir(dir.c_str());  // it may be there already
#else
    mkdir(dir.c_str(), 0777);  // it may be there already
#endif
    const std::string stem = dir + "/" + safe;
    bool saved = write_bmp(stem + ".expected.bmp", want);
    saved = write_bmp(stem + ".actual.bmp", actual) || saved;
    saved = write_bmp(stem + ".difference.bmp", difference(actual, want)) || saved;
    return saved ? stem + ".{actual,expected,difference}.bmp" : "";
}

// The size, or the first `shown` differing pixels and how many differ: one
// line each, starting with a line break.
inline std::string describe_mismatch(const picture& actual, const picture& want, int shown = 8) {
    if (actual.w != want.w || actual.h != want.h)
        return "\n  size " + std::to_string(actual.w) + "x" + std::to_string(actual.h) + ", expected " +
               std::to_string(want.w) + "x" + std::to_string(want.h);
    std::string r;
    long differ = 0;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            if (actual.at(x, y) != want.at(x, y) && differ++ < shown)
                r += "\n  (" + std::to_string(x) + "," + std::to_string(y) + ") is " + hex(actual.at(x, y)) +
                     ", expected " + hex(want.at(x, y));
    return r + "\n  " + std::to_string(differ) + " pixels differ";
}

}  // namespace skorn_test

#endif
