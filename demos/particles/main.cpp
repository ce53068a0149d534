// particles - a cloud of coloured points, each chasing the next one.
//
// What it shows: a list of points in three dimensions where every point takes
// one step a tick towards the next point of the list (the last one chases the
// first), so the points trace pursuit curves and the cloud draws together;
// and a simple 3-D view: the box of points is turned about a vertical axis
// by an angle that follows the mouse, and each point is drawn as a square.
//
// Controls:
//   moving the mouse left and right   turns the view
//   Space                             adds 100 points
//   Escape, or closing the window, ends the program
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.hpp"

using namespace skorn;

// One point of the cloud: a position in the 800 x 400 x 255 box and a colour.
struct particle {
    float x, y, z;
    unsigned char r, g, b;
};

// Moves p, element i of the list, one unit towards the next element (the last
// one towards the first). Only p changes.
void chase(particle& p, const std::vector<particle>& list, std::size_t i) {
    const particle& t = list[(i + 1) % list.size()];
    float tx = t.x, ty = t.y, tz = t.z;
    float d = std::sqrt((tx - p.x) * (tx - p.x) + (ty - p.y) * (ty - p.y) + (tz - p.z) * (tz - p.z));
    // Sitting on its target, a point has no direction to go: it waits, rather
    // than dividing by zero and turning into not-a-number.
    if (d == 0) return;
    p.x += (tx - p.x) / d;
    p.y += (ty - p.y) / d;
    p.z += (tz - p.z) / d;
}

int main() {
    // Start: the window, the timer and the first hundred points.
    gout.open(800, 400, false);
    gin.timer(20);   // a tick every 20 ms
    std::vector<particle> list;
    // Appends n points at random places with random colours. The draws come
    // in this order, blue before red.
    auto add = [&list](int n) {
        for (int i = 0; i < n; i++) {
            particle p;
            p.x = std::rand() % 800;
            p.y = std::rand() % 400;
            p.z = std::rand() % 255;
            p.b = static_cast<unsigned char>(std::rand() % 255);
            p.g = static_cast<unsigned char>(std::rand() % 255);
            p.r = static_cast<unsigned char>(std::rand() % 255);
            list.push_back(p);
        }
    };
    add(100);

    int mx = 0, my = 0;   // last mouse position; (0, 0) until the mouse reports one
    bool quit = false;
    event ev;

    // Loop: one event per pass; only timer events draw.
    while (gin && !quit) {
        gin >> ev;
        if (ev.type == ev_mouse) {
            mx = ev.pos_x;
            my = ev.pos_y;
        }
        if (ev.type == ev_timer) {
            // Frame: clear, chase, turn the view, draw the squares, then the label.
            gout << color(0, 0, 0) << move_to(0, 0) << box(799, 399);

            // In place and in order: each point steps towards where its
            // target stands now, which may already be this tick's new place.
            for (std::size_t i = 0; i < list.size(); i++) chase(list[i], list, i);

            // Turned about the vertical axis through x = 400, z = 128; the
            // depth after turning is not needed for a flat view.
            std::vector<particle> view = list;
            double a = mx / 100.0;
            for (std::size_t j = 0; j < view.size(); j++)
                view[j].x = 400 + std::sin(a) * (400 - list[j].x) - std::cos(a) * (128 - list[j].z);

            // Only squares that fit wholly inside the window are drawn.
            for (const particle& p : view)
                if (p.x > 0 && p.x < 794 && p.y > 0 && p.y < 394)
                    gout << move_to(static_cast<int>(p.x), static_cast<int>(p.y))
                         << color(p.r, p.g, p.b) << box(5, 5);

            gout << color(255, 255, 255) << move_to(10, 360) << text("Particlek :");
            std::stringstream ss;
            ss << list.size() << " " << mx << " " << my;
            gout << text(ss.str()) << refresh;
        }
        if (ev.keycode == key_space) add(100);
        if (ev.keycode == key_escape) quit = true;
    }
    return 0;
}
