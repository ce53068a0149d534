// Every call of the header as a program makes them; it must compile with no
// warning under the strictest flags a course may set (header.strict.*).
#include <skorn/graphics.hpp>
#include "graphics.hpp"
using namespace skorn;
// Exit status tells where a run stopped: 1 for a refused zoom or the long condition below, 2 for a
// key or button held, 3 for a negative time.
int main() {
    gout.title("strict");
    if (!gout.zoom(2)) return 1;
    gout.open(100, 100);
    canvas c(10, 10), d;
    d = c;
    d.open(5, 5);
    c.transparent(true);
    c << move(1, 1) << dot << line_to(2, 2) << box_to(3, 3) << stamp(d, 0, 0, 2, 2, 1, 1);
    // Evaluation stops at the first false operand, so the text and size getters are called only
    // after both loads and the save have returned false.
    if (!c.load("/nonexistent/x.bmp") && !gout.load("") && !c.save("/nonexistent/x.bmp") && c.twidth("ab") > c.cascent() + c.cdescent() + c.width() + c.height()) return 1;
    gout << move_to(5, 5) << color(1, 2, 3) << line(3, 4) << box(2, 2) << text("hi") << text('a') << stamp(c, 1, 1) << refresh;
    // Types narrower than int must reach text() below without a cast, an ambiguous overload or a
    // conversion warning.
    short small = 3;
    unsigned char byte = 200;
    gout << fill_circle(5) << circle(-1) << ellipse(3, 2) << fill_ellipse(0, 4) << triangle(1, 2, 3, 4)
         << fill_triangle(-5, 1, 2, 8) << text(42) << text(2.5) << text(-7L) << text(2.5f) << text(small)
         << text(byte) << text(true) << text(key_up) << text(btn_left) << text(ev_key) << text(std::string("s")) << text(gout.pixel(1, 1));
    c.draw_circle(1);
    c.draw_filled_circle(1);
    c.draw_ellipse(1, 2);
    c.draw_filled_ellipse(1, 2);
    c.draw_triangle(1, 2, 3, 4);
    c.draw_filled_triangle(1, 2, 3, 4);
    event ev;
    gin.timer(10);
    // ev.keycode is read only after >> has succeeded.
    while (gin >> ev && ev.keycode != key_escape) {}
    while (gin.poll(ev)) {}
    if (gin.held(key_left) || gin.held('w') || gin.mouse_held(btn_left)) return 2;
    // The casts make both arguments unsigned, so move_to must accept these as well as plain ints.
    gout << move_to(static_cast<unsigned>(gin.mouse_x()), static_cast<unsigned>(gin.mouse_y())) << dot;
    return gin.time() < 0 ? 3 : 0;
}
