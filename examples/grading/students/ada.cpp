// ada: right, in a style of her own: a struct for the game and a function
// for each step.
#include <string>

#include "graphics.hpp"

using namespace skorn;

// The state of one game, positions being top-left corners. main owns it, and at each timer event
// step changes it before draw shows it.
struct game {
    int bx = 200, by = 150, dx = -3, dy = 2;
    int py = 125;
    int score = 0;
};

void step(game& g) {
    if (gin.held(key_up) && g.py > 0) g.py -= 4;
    if (gin.held(key_down) && g.py < 300 - 50) g.py += 4;
    g.bx += g.dx;
    g.by += g.dy;
    if (g.by <= 0 || g.by >= 300 - 6) g.dy = -g.dy;
    if (g.bx >= 400 - 6) g.dx = -g.dx;
    // True when ball and paddle overlap: 16 is the paddle's column 10 plus its width 6. Asking for
    // dx < 0 counts a hit once: a ball turned at column 8 is still within reach at 11 on the next
    // tick, but moving right.
    if (g.dx < 0 && g.bx <= 16 && g.by + 6 >= g.py && g.by <= g.py + 50) {
        g.dx = -g.dx;
        g.score++;
    }
    if (g.bx < 0) {
        g.bx = 200;
        g.by = 150;
    }
}

void draw(const game& g) {
    gout << color(0, 0, 0) << move_to(0, 0) << box(399, 299);
    gout << color(255, 255, 255) << move_to(10, g.py) << box(5, 49);
    gout << color(255, 200, 0) << move_to(g.bx, g.by) << box(5, 5);
    gout << color(200, 200, 200) << move_to(300, 30) << text("score: " + std::to_string(g.score));
    gout << refresh;
}

int main() {
    gout.open(400, 300);
    game g;
    gin.timer(20);
    event ev;
    while (gin >> ev) {
        if (ev.keycode == key_escape) break;
        if (ev.type == ev_timer) {
            step(g);
            draw(g);
        }
    }
}
