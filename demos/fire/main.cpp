// fire - a flame rising from the bottom edge of a small window.
//
// What it shows: a grid of heat values, one cell per pixel. Each step feeds
// two hot cells somewhere along the bottom row, lets the heat rise by
// averaging every cell with its neighbours (the cell below counts twice, so
// the heat climbs), cools every cell by one, and draws the grid dot by dot in
// colours from black through red to orange.
//
// Controls: Escape, or closing the window, ends the program. Every event
// advances the fire by one step: the timer gives about 100 steps a second,
// and moving the mouse or pressing keys over the window makes it burn faster.
#include <cstdlib>

#include "graphics.hpp"

using namespace skorn;

int main() {
    // Start. The heat grid: 130 columns of 100 cells, t[x][y], all cold.
    int t[130][100];
    for (int x = 0; x < 130; ++x)
        for (int y = 0; y < 100; ++y)
            t[x][y] = 0;
    gout.open(130, 100);
    bool kilep = false;   // set by Escape
    gin.timer(10);
    event ev;

    // Loop: one step per pass; the first step runs before any event arrives.
    while (!kilep && gin) {
        // Seed: two neighbouring hot cells on the bottom row. rand() is never
        // seeded, so every run burns the same way.
        int k = rand() % 129;
        t[k + 1][99] = 255;
        t[k][99] = 255;

        // Rise, in place: t[x-1][y] is already this step's value, the cell
        // below and the right neighbour still the previous step's. The border
        // rows and columns are never averaged.
        for (int x = 1; x <= 128; ++x)
            for (int y = 1; y <= 98; ++y)
                t[x][y] = (t[x][y] + 2 * t[x][y + 1] + t[x - 1][y] + t[x + 1][y]) / 5;

        // Cool: every warm cell loses one unit, so nothing is drawn at 255.
        for (int x = 0; x < 130; ++x)
            for (int y = 0; y < 100; ++y)
                if (t[x][y] != 0)
                    --t[x][y];

        // Draw: heat v is the colour (v, v / 5, 0), black to orange.
        for (int x = 0; x < 130; ++x)
            for (int y = 0; y < 100; ++y) {
                int v = t[x][y];
                gout << move_to(x, y) << color(v, v / 5, 0) << dot;
            }
        gout << refresh;

        // Any event at all leads to the next step; only Escape ends the loop.
        gin >> ev;
        if (ev.keycode == key_escape)
            kilep = true;
    }
    return 0;
}
