// catch - the tenth lesson: a small game. Hold the arrow keys (or A and D)
// to fly the ship left and right and catch the falling stars; the score is
// a number written with text. Escape ends the game, P pauses it.
//
// What it puts together:
// - a game's round: wait for the timer's tick (gin >> ev), then take what
//   else came with gin.poll, so keys pressed between two rounds count too;
// - keys held down: gin.held(key_left) is true for as long as the key is down,
//   so the ship flies while a key is held, not once per press;
// - shapes: each star is a filled circle, the ground a filled triangle fan;
// - numbers as text: text(score);
// - a picture from a file: the ship is ship.bmp, beside this lesson, or the
//   file named on the command line (if it cannot be loaded, a box stands in);
// - a sound: a short beep (a tone) for every star caught, and a lower one
//   for a star missed. play() returns at once and the game goes on while it
//   sounds; with no sound device it says false and the game is the same.
#include "graphics.hpp"

using namespace skorn;

const int width = 240, height = 180;
const int ground = height - 12;               // the ship flies just above it

int main(int argc, char* argv[]) {
    gout.open(width, height);
    gout.title("catch");

    canvas ship;
    if (!ship.load(argc > 1 ? argv[1] : "ship.bmp")) {  // looked for in the current folder
        ship.open(14, 11);
        ship << color(200, 200, 220) << move_to(0, 0) << box(13, 10);
    }
    ship.transparent(true);                   // its black is left out

    sound caught, lost;
    caught.tone(880, 60);                     // 880 Hz for 60 ms: a high beep
    lost.tone(220, 150);                      // a low one, longer
    lost.volume(60);                          // and quieter
    const int half = ship.width() / 2;

    int x = width / 2;                        // the ship's middle
    int star_x = 40, star_y = 0;              // the falling star
    int score = 0, missed = 0, next = 0;
    bool paused = false;

    gin.timer(40);                            // 25 rounds a second
    event ev;
    while (gin >> ev) {                       // wait for the next event
        bool tick = ev.type == ev_timer;
        do {                                  // this one and all that waits
            if (ev.keycode == key_escape) return 0;
            if (ev.keycode == 'p') paused = !paused;
            tick = tick || ev.type == ev_timer;
        } while (gin.poll(ev));
        if (!tick || paused) continue;

        if ((gin.held(key_left) || gin.held('a')) && x - half > 0) x -= 4;
        if ((gin.held(key_right) || gin.held('d')) && x + half < width - 1) x += 4;

        star_y += 3;
        if (star_y >= ground - 6) {           // the star reached the ship's row
            if (star_x >= x - half - 3 && star_x <= x + half + 3) {
                ++score;
                caught.play();
            } else {
                ++missed;
                lost.play();
            }
            next = (next * 7 + 3) % 11;       // somewhere else, the same every game
            star_x = 20 + next * 20;
            star_y = 0;
        }

        gout << color(10, 10, 40) << move_to(0, 0) << box(width - 1, height - 1)       // the night
             << color(40, 90, 40) << move_to(0, height - 1) << fill_triangle(width - 1, 0, width / 2, -8)
             << color(255, 220, 60) << move_to(star_x, star_y + 6) << fill_circle(5)    // the star
             << stamp(ship, x - half, ground - ship.height())
             << color(255, 255, 255) << move_to(4, 16) << text("caught ") << text(score)
             << move_to(130, 16) << text("missed ") << text(missed) << refresh;
    }
}
