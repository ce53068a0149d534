// fountain - a full-screen fountain of grey drops that follows the mouse.
//
// What it shows: small squares, the drops, spray upward from a source point,
// fall under gravity, bounce off the bottom line and the side edges, fade to
// black and are born again at the source. The screen is never cleared: each
// frame paints every drop black at its old place, moves them all, and paints
// them again at their new places.
//
// Controls: the source follows the mouse (moving it or pressing a button);
// Space throws in 100 more drops; Escape, or closing the window, ends the
// program.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics.hpp"

using namespace skorn;

// One drop. Positions are in a frame centred on the window, y downward;
// velocities are in pixels per tick.
struct drop {
    double x, y;    // position
    double vx, vy;  // velocity
    int bright;     // grey level: 255 at birth, 5 less each tick
};

// A drop at the source (ex, ey). Two draws, first for vx, then for vy.
// New drops subtract 5.0 and spread evenly to both sides; reborn drops
// subtract 4.0 and so drift to the right.
drop fakad(int ex, int ey, double shift) {
    int r1 = rand();
    int r2 = rand();
    drop d;
    d.x = ex;
    d.y = ey;
    d.vx = (r1 % 500) / 50.0 - shift;  // -5.00 .. 4.98 for a new drop
    d.vy = (-r2 % 500) / 50.0;         // -9.98 .. 0: up, or still
    d.bright = 255;
    return d;
}

// Whether the drop's 4 x 4 square lies wholly inside the 800 x 600 window.
bool latszik(const drop& d) {
    return -400 < d.x && d.x < 397 && -300 < d.y && d.y < 297;
}

// Paints a drop's square: the pixel of (x, y) is (x + 400, y + 300),
// truncated; box(3, 3) fills 4 x 4 pixels from the pen.
void rajzol(const drop& d, int grey) {
    gout << color(grey, grey, grey)
         << move_to(static_cast<int>(d.x + 400), static_cast<int>(d.y + 300)) << box(3, 3);
}

int main() {
    // Start: the whole screen, 100 drops at the centre, a tick every 40 ms.
    gout.open(800, 600, true);
    int ex = 0, ey = 0;         // the source, centre of the window
    std::vector<drop> cseppek;  // the drops; the array only ever grows
    for (int i = 0; i < 100; ++i)
        cseppek.push_back(fakad(ex, ey, 5.0));
    gin.timer(40);

    event ev;
    while (gin) {
        gin >> ev;

        // Any mouse event, motion or button, moves the source.
        if (ev.type == ev_mouse) {
            ex = ev.pos_x - 400;
            ey = ev.pos_y - 300;
        }

        // Only timer events carry a time: one frame per tick.
        if (ev.time != 0) {
            // Erase everything first, so that no black square covers a drop
            // drawn in this frame.
            for (const drop& d : cseppek)
                if (latszik(d))
                    rajzol(d, 0);

            for (drop& d : cseppek) {
                // A drop beyond a side wall turns back, and brightens.
                if (d.x < -400 || d.x > 400) {
                    d.vx = -d.vx;
                    d.bright = std::min(d.bright + 100, 255);
                }
                // A drop about to pass the floor line bounces, and brightens.
                if (d.y + d.vy > 297) {
                    d.vy = -d.vy;
                    d.bright = std::min(d.bright + 50, 255);
                }
                d.x += d.vx;
                d.y += d.vy;
                d.vy += 0.3;    // gravity
                d.bright -= 5;  // fade
                // A faded drop, or one below the floor, is born again in place.
                if (d.bright < 0 || d.y > 297)
                    d = fakad(ex, ey, 4.0);
                // Drops out of sight keep moving but are not drawn.
                if (latszik(d))
                    rajzol(d, d.bright);
            }
            gout << refresh;
        }

        // Space adds a burst at the source, wherever the mouse put it.
        if (ev.keycode == key_space)
            for (int i = 0; i < 100; ++i)
                cseppek.push_back(fakad(ex, ey, 5.0));

        if (ev.keycode == key_escape)
            break;
    }
    return 0;
}
