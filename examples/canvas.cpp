// canvas - the third lesson: drawing off screen. A canvas is a picture of its
// own, not shown anywhere; you draw on it like on gout, then stamp it onto
// the window as often as you like. Here a little house is drawn once and
// stamped three times: as it is (its black background comes along), and with
// transparency switched on (black pixels are left out, so the sky shows
// through). At the end the window's picture is saved as a BMP file.
//
// Run: canvas               saves the picture as canvas.bmp in the current folder
//      canvas picture.bmp   saves it under the name you give
// Any key or closing the window ends it.
#include <string>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char* argv[]) {
    string file = "canvas.bmp";
    if (argc > 1) file = argv[1];                   // a name from the command line

    // The house: 40 x 40 pixels on black. Nothing of this shows yet.
    canvas house(40, 40);
    house << color(200, 60, 40) << move_to(5, 20) << box(29, 19);       // the walls
    house << color(120, 70, 30);                                        // the roof: a line
    for (int x = 4; x <= 35; ++x)                                       // from its top to
        house << move_to(19, 4) << line_to(x, 19);                      // each point below
    house << color(255, 230, 120) << move_to(15, 28) << box(9, 11);     // the door

    gout.open(320, 200);
    gout << color(90, 160, 230) << move_to(0, 0) << box(319, 199);     // the sky
    gout << color(60, 140, 60) << move_to(0, 150) << box(319, 49);     // the grass

    gout << stamp(house, 30, 111);                  // as it is: a black square around it
    house.transparent(true);                        // from now on black is left out
    gout << stamp(house, 140, 111) << stamp(house, 250, 111);

    gout << color(255, 255, 255) << move_to(20, 30) << text("without and with transparency");
    gout << refresh;

    if (gout.save(file))                            // the window's picture, as a file
        gout << move_to(20, 60) << text("saved as " + file) << refresh;
    else
        gout << move_to(20, 60) << text("could not save " + file) << refresh;

    event ev;
    while (gin >> ev && ev.type != ev_key) {        // until a key is pressed
    }
    return 0;
}
