// A learner's program that loads the picture beside it: the browser tests
// build it as a page (as `./run --web loads-a-sprite.cpp` does), which
// packages sprite.bmp with it, and the README's check runs it on the desktop
// with ./run from another folder. The window shows the sprite at (5, 7) on dark
// blue; a name that is not there is refused. The exit status says which
// load failed (0: none).
#include "graphics.hpp"

using namespace skorn;

int main() {
    canvas sprite;
    const bool loaded = sprite.load("sprite.bmp");
    const bool refused = !sprite.load("not-there.bmp");
    gout.open(64, 48);
    gout << color(0, 0, 80) << move_to(0, 0) << box(63, 47) << stamp(sprite, 5, 7) << refresh;
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
    }
    return (loaded ? 0 : 1) + (refused ? 0 : 2);
}
