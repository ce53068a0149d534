// animation - the fourth lesson: moving pictures with a timer. The timer
// sends an event every 20 ms; at each one the ball moves a step, bounces off
// the walls, and the whole picture is drawn again. Drawing only when the timer
// says so keeps the speed the same on a fast computer and a slow one.
//
// Space stops the timer and starts it again (the ball pauses); Escape ends.
#include "graphics.hpp"

using namespace skorn;

const int width = 320, height = 240;
const int radius = 10;

// A filled circle around (cx, cy): one horizontal line for each of its rows.
void ball(int cx, int cy) {
    for (int dy = -radius; dy <= radius; ++dy) {
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius) ++dx;   // half the row's width
        gout << move_to(cx - dx, cy + dy) << line(2 * dx, 0);
    }
}

int main() {
    gout.open(width, height);
    int x = 60, y = 50;      // the ball's centre
    int vx = 3, vy = 2;      // how far it moves at each tick
    bool running = true;
    gin.timer(20);           // a timer event every 20 ms

    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.keycode == key_space) {
            running = !running;
            gin.timer(running ? 20 : 0);       // 0 stops the timer
        }
        if (ev.type != ev_timer) continue;     // only the timer moves the ball

        x += vx;
        y += vy;
        if (x - radius < 0 || x + radius > width - 1) {    // a side wall: turn back
            vx = -vx;
            x += 2 * vx;
        }
        if (y - radius < 0 || y + radius > height - 1) {   // the floor or the ceiling
            vy = -vy;
            y += 2 * vy;
        }

        gout << color(0, 0, 0) << move_to(0, 0) << box(width - 1, height - 1);   // clear
        gout << color(250, 200, 40);
        ball(x, y);
        gout << refresh;
    }
    return 0;
}
