// A learner's program that loads the PNG beside it, a ball with soft edges:
// the browser tests build it as a page, which packages ball.png with it. The
// window shows the ball at (5, 7) over two colours of stripes, blended by
// its alpha; a name that is not there is refused. The exit status says
// which load failed (0: none).
#include "graphics.hpp"

using namespace skorn;

int main() {
    canvas ball;
    const bool loaded = ball.load("ball.png");
    const bool refused = !ball.load("not-there.png");
    gout.open(64, 48);
    for (int x = 0; x < 64; x += 4)
        gout << color(x % 8 ? 200 : 0, 40, x % 8 ? 0 : 160) << move_to(x, 0) << box(3, 47);
    gout << stamp(ball, 5, 7) << refresh;
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
    }
    return (loaded ? 0 : 1) + (refused ? 0 : 2);
}
