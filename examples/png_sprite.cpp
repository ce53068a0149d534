// png_sprite - the eighth lesson: a picture with soft edges. A PNG file can
// say, for each pixel, how much of it is there (its alpha): ball.png is a
// ball whose edge pixels are partly see-through and whose corners are not
// there at all, with a black rim and black eyes that stay black. A canvas
// loaded from such a file keeps its alpha, and a stamp of it blends each
// pixel with what is under it, so the ball sits on any background with no
// dark specks round its edge and no transparent(true) needed. Every click
// stamps another ball there; s saves the window as window.png.
//
// Run: png_sprite             loads ball.png
//      png_sprite picture.png loads the file you name (a BMP works too)
// Escape or closing the window ends it.
#include <string>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char* argv[]) {
    string file = "ball.png";
    if (argc > 1) file = argv[1];

    canvas ball;
    const bool loaded = ball.load(file);            // false if it cannot

    gout.open(240, 160);
    for (int x = 0; x < 240; x += 20)               // stripes, so the edges show
        gout << color(40 + x / 2, 90, 200 - x / 2) << move_to(x, 0) << box(19, 159);

    if (!loaded) {
        gout << color(255, 255, 255) << move_to(10, 80) << text("could not load " + file) << refresh;
    } else {
        gout << stamp(ball, 120 - ball.width() / 2, 80 - ball.height() / 2);
        gout << color(255, 255, 255) << move_to(10, 20) << text("click to place a ball") << refresh;
    }

    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (loaded && ev.button == btn_left)        // centred where the click was
            gout << stamp(ball, ev.pos_x - ball.width() / 2, ev.pos_y - ball.height() / 2) << refresh;
        if (ev.keycode == 's') gout.save("window.png");
    }
    return 0;
}
