// snowflakes - a thousand snowflakes falling at different depths.
//
// What it shows: a periodic timer that drives an animation, a growable array
// of small objects that each move and draw themselves, and reading the mouse
// and keyboard from the same event stream as the timer.
//
// Each flake is one grey pixel: the nearer it is, the brighter it is, the
// more it jitters sideways and the faster it falls. The line at the bottom
// shows the number of flakes and the last mouse position.
//
// Controls:
//   left mouse button (held)   whirls the flakes counter-clockwise around the pointer
//   right mouse button (held)  whirls them clockwise
//   Space                      adds 500 flakes
//   Escape, or closing the window, ends the program
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.hpp"

using namespace skorn;

// One snowflake. A plain value: the flakes live by value in one array.
class hopihe {
public:
    float x;   // column in pixels
    float y;   // row in pixels, growing downwards; negative while thrown above the window
    int z;     // nearness 0..254: 254 is nearest, and it is also the grey level

    // A new flake at a random place in an X x Y window, at a random depth.
    hopihe(int X, int Y) {
        x = std::rand() % X;
        y = std::rand() % Y;
        z = std::rand() % 255;
    }

    // Pushes the flake around the point (X, Y), which lies in the plane of
    // depth 255. da = 0 would pull it straight towards the point; +pi/2 and
    // -pi/2 turn the push sideways, which makes the whirl.
    void vonz(int X, int Y, double da) {
        double a = std::atan2(y - Y, x - X);   // float arguments: the single-precision atan2
        double dx = x - static_cast<double>(X);
        double dy = y - static_cast<double>(Y);
        double r = dx * dx + dy * dy + (255 - z) * (255 - z);   // squared distance, at least 1
        // Near flakes close to the point are flung hardest: the push falls off with r.
        x += (-100000 * std::cos(a + da)) / (r + 1);
        y += (-100000 * std::sin(a + da)) / (r + 1);
    }

    // One step of drifting and falling, wrapping at the window's edges.
    void megy(int X, int Y) {
        double v = z / 100.0;                  // 0 .. 2.54 pixels
        int n = static_cast<int>(v * 200) + 1;
        x = x + (std::rand() % n) / 100.0 - v;   // sideways, -v .. +v
        while (x < 0) x += X;
        while (x >= X) x -= X;
        int m = static_cast<int>(v * 100) + 1;
        y = y + (std::rand() % m) / 100.0 + 1;   // down, 1 .. 1 + v
        while (y >= Y) y -= Y;
        // A flake thrown above the window falls back into view by itself.
    }

    // One pixel of grey level z. A flake still above the window is not drawn:
    // the pen would refuse to go there and the dot would land elsewhere.
    void rajzol() {
        int px = static_cast<int>(x);
        int py = static_cast<int>(y);
        if (px < 0 || py < 0 || px >= gout.width() || py >= gout.height()) return;
        gout << move_to(px, py) << color(z, z, z) << dot;
    }
};

int main() {
    // Start: the window, the timer and the first thousand flakes.
    int XX = 400, YY = 400;
    bool eggmb = false;    // left button held
    bool egjgmb = false;   // right button held
    gout.open(XX, YY, false);
    event ev;
    bool kilep = false;
    int egx = 0, egy = 0;  // last mouse position; (0, 0) until the mouse reports one
    gin.timer(80);         // a frame every 80 ms
    std::vector<hopihe> v;
    for (int i = 0; i < 1000; i++) v.push_back(hopihe(XX, YY));

    // Loop: one event per pass; only timer events draw.
    while (gin && !kilep) {
        gin >> ev;

        // A button counts as held from its press to its release.
        if (ev.button == btn_left) eggmb = true;
        if (ev.button == -btn_left) eggmb = false;
        if (ev.button == btn_right) egjgmb = true;
        if (ev.button == -btn_right) egjgmb = false;

        if (ev.type == ev_mouse) {
            egx = ev.pos_x;
            egy = ev.pos_y;
        }

        if (ev.type == ev_timer) {
            // Frame: whirl, clear, move and draw every flake, then the label.
            if (eggmb)
                for (hopihe& h : v) h.vonz(egx, egy, 1.5707963267948966);
            if (egjgmb)
                for (hopihe& h : v) h.vonz(egx, egy, -1.5707963267948966);

            gout << color(0, 0, 0) << move_to(0, 0) << box(XX - 1, YY - 1);
            for (hopihe& h : v) {
                h.megy(XX, YY);
                h.rajzol();
            }

            gout << color(255, 255, 255) << move_to(10, YY - 40) << text("hopihek :");
            std::stringstream ss;
            ss << v.size() << " " << egx << " " << egy << std::endl;
            std::string s;
            std::getline(ss, s);
            gout << text(s);
            gout << refresh;
        }

        if (ev.keycode == key_space)
            for (int i = 0; i < 500; i++) v.push_back(hopihe(XX, YY));
        if (ev.keycode == key_escape) kilep = true;
    }
    return 0;
}
