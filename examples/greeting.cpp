// greeting - the tenth lesson: a greeting card. Text is UTF-8, as the editor
// saves this file, so the accented letters are written as they are: every
// letter of the font (the Central European ones too) draws as itself, and
// one it lacks, like €, draws a box with a question mark. text_scale makes
// the title big; twidth and cascent grow with it, so they still centre it.
//
// Up and Down make the title bigger or smaller; Escape ends.
#include "graphics.hpp"

using namespace skorn;

const int width = 360, height = 220;

void draw_card(int size) {
    gout << color(250, 240, 220) << move_to(0, 0) << box(width - 1, height - 1);  // the paper
    gout << color(200, 40, 60) << move_to(8, 8) << line(width - 17, 0) << line(0, height - 17)
         << line(-(width - 17), 0) << line(0, -(height - 17));                     // a red frame

    const string title = "Szia, Győző!";
    gout << text_scale(size);  // each pixel of the font a size x size block
    // Centred across; the pen stands on the row under the letters, so the
    // title's top is cascent() rows above it.
    gout << move_to((width - gout.twidth(title)) / 2, 30 + gout.cascent()) << text(title);

    gout << text_scale(1) << color(40, 40, 60) << move_to(30, 130)
         << text("Boldog születésnapot!\nWszystkiego najlepszego, Łucjo!\nVšechno nejlepší, Šárko!");
    gout << color(120, 120, 140) << move_to(20, 200) << text("Up, Down: the title's size; Escape ends.");
    gout << refresh;
}

int main() {
    gout.title("Greeting card");
    gout.open(width, height);
    int size = 3;  // 12 letters of 3 x 8 pixels: 288 of the 360 across
    draw_card(size);

    event ev;
    while (gin >> ev && ev.keycode != key_escape) {
        if (ev.keycode == key_up && size < 3) draw_card(++size);
        if (ev.keycode == key_down && size > 1) draw_card(--size);
    }
    return 0;
}
