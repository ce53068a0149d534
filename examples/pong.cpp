// pong - the tenth lesson: a bat and a ball. Hold the up and down arrows (or
// W and S) to move the bat; the ball bounces off the court's edges and the
// bat, and a ball the bat misses counts. Escape ends the game.
//
// What it puts together:
// - clearing: each frame starts with clear(...), the whole window in one step;
// - rectangles by size: fill_rect(w, h) and rect(w, h) draw w x h pixels
//   with the pen at their top-left corner (negative sizes go left and up);
// - cut at the edges: the bat may go down until only its top shows; the
//   part outside the window is left out, where a box would not be drawn at
//   all.
#include "graphics.hpp"

using namespace skorn;

const int width = 240, height = 180;
const int bat_x = 8, bat_w = 5, bat_h = 36;   // the bat's column, its size
const int ball = 5;                           // the ball is ball x ball pixels

int main() {
    gout.open(width, height);
    gout.title("pong");

    int bat = 72;                             // the bat's top row
    int x = width / 2, y = height / 2;        // the ball's top-left corner
    int dx = 3, dy = 2;                       // and how far it goes each round
    int hits = 0, missed = 0;

    gin.timer(40);                            // 25 rounds a second
    event ev;
    while (gin >> ev) {
        bool tick = false;
        do {                                  // this event and all that wait
            if (ev.keycode == key_escape) return 0;
            tick = tick || ev.type == ev_timer;
        } while (gin.poll(ev));
        if (!tick) continue;

        if ((gin.held(key_up) || gin.held('w')) && bat > 0) bat -= 4;
        if ((gin.held(key_down) || gin.held('s')) && bat < height - 8) bat += 4;  // 8 rows still show

        x += dx;
        y += dy;
        if (y < 1) y = 1, dy = -dy;           // the top edge
        if (y > height - 1 - ball) y = height - 1 - ball, dy = -dy;  // the bottom edge
        if (x > width - 1 - ball) x = width - 1 - ball, dx = -dx;    // the right edge
        if (dx < 0 && x <= bat_x + bat_w) {   // at the bat's column
            if (y + ball > bat && y < bat + bat_h) {
                x = bat_x + bat_w;
                dx = -dx;
                ++hits;
            } else {                          // missed: the ball starts again in the middle
                ++missed;
                x = width / 2;
                y = height / 2;
            }
        }

        gout << clear(0, 60, 30)                                           // the court
             << color(255, 255, 255) << move_to(0, 0) << rect(width, height);  // its edge
        for (int row = 4; row < height; row += 16) gout << move_to(width / 2, row) << fill_rect(2, 8);  // the net
        gout << color(255, 220, 60) << move_to(bat_x, bat) << fill_rect(bat_w, bat_h)  // cut at the bottom
             << color(255, 255, 255) << move_to(x, y) << fill_rect(ball, ball)
             << move_to(126, 20) << text("hit ") << text(hits) << text(" miss ") << text(missed) << refresh;
    }
}
