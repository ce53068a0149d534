// zoom - the fifth lesson: a small picture, seen big, in a window with a
// title. The picture is 130 x 100 pixels, the fire programs' size, which on
// today's screens is a stamp: zoom(4) shows each pixel as a 4 x 4 block, in
// a window of 520 x 400. The program still draws in its own 130 x 100 pixels,
// gets the mouse in them, and saves a picture of 130 x 100.
//
// Paint with the left button held down. The right button takes the next
// paint, which the window's title names. S saves painting.bmp; Escape ends.
#include "graphics.hpp"

using namespace skorn;

const int width = 130, height = 100;

struct paint {
    string name;
    int red, green, blue;
};
const paint paints[] = {{"red", 230, 40, 40},   {"yellow", 250, 210, 40}, {"green", 60, 200, 80},
                        {"blue", 60, 120, 250}, {"white", 255, 255, 255}, {"black", 0, 0, 0}};
const int paint_count = 6;

int main() {
    gout.zoom(4);                          // before open: the window opens 4 times as big
    gout.title("Pixel painter: red");      // the window's title (by default the program's name)
    gout.open(width, height);

    gout << color(30, 30, 40) << move_to(0, 0) << box(width - 1, height - 1);
    gout << color(120, 120, 140) << move_to(4, 16) << text("paint me");
    gout << refresh;

    int now = 0;              // the paint in use
    bool painting = false;    // the left button is down
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.button == btn_right) {
            now = (now + 1) % paint_count;
            gout.title("Pixel painter: " + paints[now].name);
        }
        if (ev.button == btn_left) {
            painting = true;
            gout << move_to(ev.pos_x, ev.pos_y);    // where the stroke starts
        }
        if (ev.button == -btn_left) painting = false;
        if (ev.type == ev_mouse && painting) {
            // The position is in the picture's own pixels, 0..129 and 0..99:
            // a line from the last one, so that a fast stroke has no gaps.
            const paint& p = paints[now];
            gout << color(p.red, p.green, p.blue) << line_to(ev.pos_x, ev.pos_y) << refresh;
        }
        if (ev.keycode == 's') gout.save("painting.bmp");    // 130 x 100, the picture's own size
    }
    return 0;
}
