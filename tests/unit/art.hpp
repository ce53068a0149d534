// Small pictures drawn from a pen: a case names what it draws and the rows
// it must give ('#' white, '.' black); the shape and rectangle tables share it.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"

namespace skorn_test {

struct art_case {
    const char* name;
    int pen_x, pen_y;
    std::function<void(skorn::canvas&)> draw;
    std::vector<const char*> rows;  // '#' white, '.' black
};

inline void PrintTo(const art_case& c, std::ostream* os) { *os << c.name; }

// Draws the case on a black canvas of its rows' size and checks every pixel,
// and that the pen stayed where it was.
inline void expect_art(const art_case& a) {
    using namespace skorn;
    const int w = static_cast<int>(std::string(a.rows[0]).size()), h = static_cast<int>(a.rows.size());
    canvas c(w, h);
    c << move_to(a.pen_x, a.pen_y);
    a.draw(c);
    picture want(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.rows[y][x] == '#') want.at(x, y) = 0xFFFFFF;
    EXPECT_TRUE(same_picture(c, want));
    EXPECT_EQ(std::make_pair(c.x(), c.y()), std::make_pair(a.pen_x, a.pen_y));
}

}  // namespace skorn_test
