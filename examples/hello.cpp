// hello - the first lesson: open a window, draw lines and boxes, write text,
// show the picture, and wait until Escape is pressed or the window is closed.
#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(320, 200);                                   // a 320 x 200 window, pen in its middle

    gout << color(0, 0, 80) << move_to(0, 0) << box(319, 199);      // a dark blue background
    gout << color(255, 200, 0) << move_to(20, 20) << line(280, 0)   // a yellow frame
         << line(0, 160) << line(-280, 0) << line(0, -160);
    gout << color(200, 30, 30) << move_to(40, 60) << box(60, 40);   // a red box
    gout << color(255, 255, 255) << move_to(120, 80) << text("Hello, world!");
    gout << move_to(120, 110) << text("Escape ends.");
    gout << refresh;                                       // nothing shows until refresh

    event ev;
    while (gin >> ev && ev.keycode != key_escape) {        // wait; a closed window ends it too
    }
    return 0;
}
