// A loop that never waits: it polls, asks what is held and draws a frame,
// round after round, moving a dot by the time passed while keys are held.
// Run through replay, whose clock stands still between script lines, it
// shows that such a program still gets its script, the same way every run.
#include <string>

#include "graphics.hpp"

using namespace skorn;

int main() {
    gout.open(160, 120);
    int x = 80 * 1000, y = 60 * 1000;  // thousandths of a pixel
    int last = gin.time();
    event ev;
    bool done = false;
    while (gin && !done) {
        while (gin.poll(ev))
            if (ev.keycode == key_escape) done = true;
        const int now = gin.time();
        const int step = 100 * (now - last);
        last = now;
        if (gin.held(key_right)) x += step;
        if (gin.held('w')) y -= step;
        if (gin.mouse_held(btn_left)) {
            x = gin.mouse_x() * 1000;
            y = gin.mouse_y() * 1000;
        }
        gout << color(0, 0, 0) << move_to(0, 0) << box(159, 119);
        gout << color(120, 220, 120) << move_to(x / 1000, y / 1000) << dot;
        gout << color(200, 200, 200) << move_to(2, 115) << text(std::to_string(now));
        gout << refresh;
    }
    return 0;
}
