// sprite - the seventh lesson: a picture from a file. canvas::load reads a BMP
// file into a canvas, which then has the picture's size and pixels; you stamp
// it like any canvas. Load can fail (no such file, or not a picture it
// reads), so it answers true or false: check it. Here a little ship, drawn
// in a paint program and saved as ship.bmp, flies over a starry sky; its
// black background is left out with transparency. Every click stamps
// another ship there.
//
// Files without a folder in their name are looked up in the current folder:
// ./run sprite runs the lesson in examples/, where ship.bmp is, and its page
// (./run --web sprite) carries the .bmp files of examples/ along.
//
// Run: sprite              loads ship.bmp
//      sprite picture.bmp  loads the file you name
// Escape or closing the window ends it.
#include <string>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char* argv[]) {
    string file = "ship.bmp";
    if (argc > 1) file = argv[1];                   // a name from the command line

    canvas ship;
    const bool loaded = ship.load(file);            // false if it cannot

    gout.open(320, 200);
    gout << color(10, 10, 40) << move_to(0, 0) << box(319, 199);      // the night
    gout << color(255, 255, 255);
    for (int i = 0; i < 40; ++i)                                        // the stars
        gout << move_to(i * 73 % 320, i * 41 % 150 + 30) << dot;

    if (!loaded) {
        gout << color(255, 80, 80) << move_to(10, 100) << text("could not load " + file) << refresh;
    } else {
        ship.transparent(true);                     // black is left out
        const int w = ship.width(), h = ship.height();
        gout << stamp(ship, 160 - w / 2, 100 - h / 2);
        gout << move_to(10, 20) << text(file + ": " + std::to_string(w) + " x " + std::to_string(h));
        gout << move_to(10, 190) << text("click to place a ship") << refresh;
    }

    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (loaded && ev.button == btn_left)        // centred where the click was
            gout << stamp(ship, ev.pos_x - ship.width() / 2, ev.pos_y - ship.height() / 2) << refresh;
    }
    return 0;
}
