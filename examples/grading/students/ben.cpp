// ben: the paddle one pixel to the right of where it should be.
#include <string>

#include "graphics.hpp"

using namespace skorn;

const int width = 400, height = 300;
const int paddle_x = 10, paddle_w = 6, paddle_h = 50, ball = 6;

int main() {
    gout.open(width, height);
    int bx = width / 2, by = height / 2, dx = -3, dy = 2;
    int py = height / 2 - paddle_h / 2;
    int score = 0;
    gin.timer(20);
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        // Key and mouse events wake the loop too; skipping them ties the ball's speed to the 20 ms
        // timer.
        if (ev.type != ev_timer) continue;
        if (gin.held(key_up) && py > 0) py -= 4;
        if (gin.held(key_down) && py < height - paddle_h) py += 4;
        bx += dx;
        by += dy;
        // The row starts at 150 and changes by 2, so it lands exactly on 0 and 294; the next step
        // leaves the edge, and dy is not turned twice.
        if (by <= 0 || by >= height - ball) dy = -dy;
        if (bx >= width - ball) dx = -dx;
        if (dx < 0 && bx <= paddle_x + paddle_w && by + ball >= py && by <= py + paddle_h) {
            dx = -dx;
            ++score;
        }
        if (bx < 0) {  // missed: the ball starts again in the middle
            // Only the position is reset; dx, dy and the score carry on.
            bx = width / 2;
            by = height / 2;
        }
        gout << color(0, 0, 0) << move_to(0, 0) << box(width - 1, height - 1);
        gout << color(255, 255, 255) << move_to(paddle_x + 1, py) << box(paddle_w - 1, paddle_h - 1);
        // box covers one pixel more than each argument, so 5 draws the ball's 6 pixels.
        gout << color(255, 200, 0) << move_to(bx, by) << box(ball - 1, ball - 1);
        gout << color(200, 200, 200) << move_to(300, 30) << text("score: " + std::to_string(score));
        gout << refresh;
    }
    return 0;
}
