// physics - the tenth lesson: 60 frames a second, and random numbers.
// gin.fps(60) sends 60 timer events a second, each carrying the millisecond
// it was due (17, 33, 50, 67, ...), so the balls fall at the same speed on
// every computer. Where they start is random: random_int(lo, hi) gives a
// whole number from lo to hi. The numbers are the same every run (and on
// every computer) until random_seed changes them: Space seeds them with the
// clock and throws the balls again. For new ones each run, call
// random_seed(time(nullptr)) (from <ctime>) at the start.
//
// Escape ends.
#include "graphics.hpp"

using namespace skorn;

const int width = 320, height = 240;
const int radius = 6, floor_y = height - 1 - radius;
const int count = 6;

struct ball {
    int x, y;    // the centre
    int vx, vy;  // how far it moves at each frame
};

// Each ball somewhere in the upper half, drifting left or right.
void throw_balls(ball balls[]) {
    for (int i = 0; i < count; ++i) {
        balls[i].x = random_int(radius, width - 1 - radius);
        balls[i].y = random_int(radius, height / 2);
        balls[i].vx = random_int(-3, 3);
        balls[i].vy = 0;
    }
}

// One frame: gravity pulls each ball down a little more; the floor throws
// it back up, a fifth slower; the walls turn it round.
void step(ball& b) {
    b.vy += 1;
    b.x += b.vx;
    b.y += b.vy;
    if (b.y > floor_y) {
        b.y = floor_y;
        b.vy = -b.vy * 4 / 5;
    }
    if (b.x < radius || b.x > width - 1 - radius) {
        b.vx = -b.vx;
        b.x += 2 * b.vx;
    }
}

int main() {
    gout.open(width, height);
    ball balls[count];
    throw_balls(balls);
    gin.fps(60);  // 60 timer events a second

    const int colours[count][3] = {{250, 80, 80}, {80, 250, 80}, {80, 120, 250},
                                   {250, 220, 60}, {220, 80, 250}, {60, 230, 230}};
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.keycode == key_space) {
            random_seed(static_cast<unsigned>(gin.time()));  // other numbers from now on
            throw_balls(balls);
        }
        if (ev.type != ev_timer) continue;

        gout << color(0, 0, 0) << move_to(0, 0) << box(width - 1, height - 1);
        for (int i = 0; i < count; ++i) {
            step(balls[i]);
            gout << color(colours[i][0], colours[i][1], colours[i][2]) << move_to(balls[i].x, balls[i].y)
                 << fill_circle(radius);
        }
        gout << color(255, 255, 255) << move_to(4, 16) << text(ev.time) << text(" ms") << refresh;
    }
    return 0;
}
