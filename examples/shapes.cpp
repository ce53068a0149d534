// shapes - the sixth lesson: circles, ellipses and triangles, numbers as
// text, and reading the colour of a pixel. A little landscape is drawn with
// shapes; click anywhere and the program reads the colour under the pointer
// with gout.pixel, shows it in a round sample, and writes its red, green and
// blue as numbers, with how many clicks there were.
//
// Every shape is drawn round the pen (circles and ellipses) or from it
// (triangles), and the pen stays where it was. Shapes may reach past the
// window's edge: the part outside is simply cut off.
//
// Escape or closing the window ends it.
#include "graphics.hpp"

using namespace skorn;

void landscape() {
    gout << color(90, 160, 230) << move_to(0, 0) << box(399, 299);        // the sky
    gout << color(250, 200, 40) << move_to(340, 50) << fill_circle(30);   // the sun
    gout << color(255, 255, 255) << move_to(110, 60) << fill_ellipse(45, 15)
         << move_to(150, 50) << fill_ellipse(30, 12);                     // a cloud
    gout << color(60, 140, 60) << move_to(200, 299) << fill_ellipse(260, 70); // a hill, half outside
    // A house: its walls a box, its roof a triangle from the roof's left end.
    gout << color(200, 60, 40) << move_to(60, 180) << box(60, 50);
    gout << color(120, 70, 30) << move_to(50, 180) << fill_triangle(80, 0, 40, -40);
    gout << color(40, 40, 40) << move_to(90, 163) << circle(6);          // a round window
}

// The sample: a disc of the picked colour with a white rim, and its numbers.
void show(int picked, int clicks) {
    const int red = picked >> 16, green = (picked >> 8) & 255, blue = picked & 255;
    gout << color(30, 30, 30) << move_to(190, 240) << box(209, 59);      // the panel
    gout << color(red, green, blue) << move_to(220, 270) << fill_circle(20);
    gout << color(255, 255, 255) << circle(20);
    gout << move_to(250, 264) << text("red ") << text(red) << text(" green ") << text(green);
    gout << move_to(250, 284) << text("blue ") << text(blue) << text(" clicks ") << text(clicks);
}

int main() {
    gout.open(400, 300);
    landscape();
    gout << color(255, 255, 255) << move_to(10, 290) << text("click to pick a colour") << refresh;

    int clicks = 0;
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.type == ev_mouse && ev.button == btn_left) {
            // The colour under the pointer, read before the panel covers anything.
            const int picked = gout.pixel(ev.pos_x, ev.pos_y);
            ++clicks;
            if (picked >= 0) show(picked, clicks);
            gout << refresh;
        }
    }
    return 0;
}
