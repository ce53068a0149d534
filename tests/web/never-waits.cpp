// A program that never waits: it draws (or watches the clock) in a loop and
// never refreshes or reads an event, as first programs do. The browser tests
// build it as a page and check that the page stays responsive meanwhile and
// can be left. The page's address says which loop it runs: #dots, #lines,
// #boxes, #text, #pixels or #clock.
#include <emscripten.h>

#include "graphics.hpp"

using namespace skorn;

EM_JS(int, which_loop, (), { return ['#dots', '#lines', '#boxes', '#text', '#pixels', '#clock'].indexOf(location.hash); });

int main() {
    const int loop = which_loop();
    gout.open(160, 120);
    // Blue: the loop has begun; the page shows it only if it gets a turn.
    gout << color(0, 0, 80) << move_to(0, 0) << box(159, 119) << refresh;
    if (loop == 5) {
        // Four seconds by the library's clock, then green, then Escape ends it.
        const int until = gin.time() + 4000;
        while (gin.time() < until) {
        }
        gout << color(0, 255, 0) << move_to(0, 0) << box(159, 119) << refresh;
        event ev;
        while (gin >> ev && ev.keycode != key_escape) {
        }
        return 5;
    }
    int sum = 0;
    for (unsigned i = 0;; ++i) {
        gout << color(static_cast<int>(i), 0, 0) << move_to(static_cast<int>(i % 150), static_cast<int>(i / 150 % 100));
        switch (loop) {
            case 0: gout << dot; break;
            case 1: gout << line(9, 9); break;
            case 2: gout << move_to(0, 0) << box(159, 119); break;
            case 3: gout << move_to(0, 20) << text("Never waits"); break;
            default: sum += gout.pixel(static_cast<int>(i % 160), 5); break;
        }
    }
    return sum;
}
