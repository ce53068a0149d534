// A first program as a learner writes it, in one file: the browser tests build
// it as a page of its own (as `./run --web learner.cpp` does). A click paints
// a red square where it was, Space counts, and the count is the exit status.
#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(200, 150);
    gout << color(0, 0, 80) << move_to(0, 0) << box(199, 149);
    gout << color(255, 255, 0) << move_to(10, 30) << text("Click me!") << refresh;
    int spaces = 0;
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.button == btn_left) {
            gout << color(255, 0, 0) << move_to(ev.pos_x, ev.pos_y) << box(4, 4) << refresh;
        }
        if (ev.keycode == key_space) {
            spaces = spaces + 1;
        }
    }
    return spaces;
}
