// mousefire - draw flames with the mouse.
//
// What it shows: the fire of the `fire` program, fed not at random along the
// bottom row but at the mouse pointer. Each timer tick puts a small block of
// heat at the feeding point (255 in the pointer's row, random heat in the row
// above), lets the heat rise and cool, and draws the grid dot by dot.
//
// Controls: move the mouse over the window to move the flame; it keeps
// burning where the pointer left the window. Escape, or closing the window,
// ends the program. The fire advances on timer ticks only, about 100 steps a
// second, however much the mouse moves.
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
    int fx = 1, fy = 98;  // the feeding point, bottom left until the mouse comes
    event ev = {};        // all zero: the first pass only shows the black window

    // Loop. The kind of an event is told by the field it fills: time for the
    // timer, a position for the mouse, keycode for the keyboard.
    while (!kilep && gin) {
        if (ev.time != 0) {
            // Feed: a block three cells wide from the point to the right, cut
            // off at the right edge; random heat in the row above (none when
            // the point is on row 0), full heat in the point's row. Each
            // random number is drawn only for a cell that is written.
            if (fy > 0) {
                t[fx][fy - 1] = rand() % 127 + 128;
                if (fx <= 128)
                    t[fx + 1][fy - 1] = rand() % 255;
                if (fx <= 127)
                    t[fx + 2][fy - 1] = rand() % 255;
            }
            t[fx][fy] = 255;
            if (fx <= 128)
                t[fx + 1][fy] = 255;
            if (fx <= 127)
                t[fx + 2][fy] = 255;

            // Rise, in place: t[x-1][y] is already this step's value, the
            // cell below and the right neighbour still the previous step's.
            for (int x = 1; x <= 128; ++x)
                for (int y = 1; y <= 98; ++y)
                    t[x][y] = (t[x][y] + 2 * t[x][y + 1] + t[x - 1][y] + t[x + 1][y]) / 5;

            // Cool: every warm cell loses one unit.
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
        } else if (ev.pos_x != 0) {
            // Any mouse event moves the point, buttons or not. Column 0 cannot
            // be told from "no position", so it never moves the point. The
            // library keeps positions inside the window; the bounds only keep
            // the grid safe from any other source of events.
            if (ev.pos_x > 0 && ev.pos_x < 130 && ev.pos_y >= 0 && ev.pos_y < 100) {
                fx = ev.pos_x;
                fy = ev.pos_y;
            }
        }

        // Present every pass, even when nothing was drawn.
        gout << refresh;

        gin >> ev;
        if (ev.keycode == key_escape)
            kilep = true;
    }
    return 0;
}
