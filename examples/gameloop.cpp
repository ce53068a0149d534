// gameloop - the ninth lesson: a game loop. Each round of the loop waits
// for something to happen (most often the timer, every 20 ms), takes every
// other event that waits without waiting for more (gin.poll), asks which
// keys are held down right now (gin.held), moves the dot by the time passed
// since the last round (gin.time), and draws one frame. Moving by the time
// passed keeps the speed the same however often the loop goes round; waiting
// first keeps it from drawing frames no one can see with a processor busy.
//
// The arrow keys (or W, A, S, D) move the dot while they are held; holding
// the left mouse button puts it where the pointer is. Escape ends.
#include <string>

#include "graphics.hpp"

using namespace skorn;

const int width = 320, height = 240;
const int speed = 100;  // pixels a second

int main() {
    gout.open(width, height);
    // The dot's place in thousandths of a pixel, so that steps smaller than
    // a pixel add up instead of being lost.
    int x = width / 2 * 1000, y = height / 2 * 1000;
    long long last = gin.time();  // milliseconds since the program started

    gin.timer(20);          // something happens at least every 20 ms

    event ev;
    bool done = false;
    while (!done && gin >> ev) {               // waits for the next event
        do {
            if (ev.keycode == key_escape) done = true;
        } while (gin.poll(ev));                // and takes every other one waiting, none waited for

        const long long now = gin.time();
        const int step = speed * (now - last);   // thousandths of a pixel: 100 px/s is 0.1 px a millisecond
        last = now;
        if (gin.held(key_left) || gin.held('a')) x -= step;
        if (gin.held(key_right) || gin.held('d')) x += step;
        if (gin.held(key_up) || gin.held('w')) y -= step;
        if (gin.held(key_down) || gin.held('s')) y += step;
        if (gin.mouse_held(btn_left)) {
            x = gin.mouse_x() * 1000;
            y = gin.mouse_y() * 1000;
        }
        // Keep the whole dot (5 x 5 pixels) inside the window.
        if (x < 2000) x = 2000;
        if (x > (width - 3) * 1000) x = (width - 3) * 1000;
        if (y < 2000) y = 2000;
        if (y > (height - 3) * 1000) y = (height - 3) * 1000;

        gout << color(0, 0, 0) << move_to(0, 0) << box(width - 1, height - 1);   // clear
        gout << color(120, 220, 120) << move_to(x / 1000 - 2, y / 1000 - 2) << box(4, 4);
        gout << color(200, 200, 200) << move_to(10, 20) << text("time: " + std::to_string(now) + " ms");
        gout << refresh;
    }
    return 0;
}
