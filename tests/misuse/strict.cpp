// Every call of the header as a program makes them; it must compile with no
// warning under the strictest flags a course may set (header.strict.*).
#include <skorn/graphics.hpp>
#include "graphics.hpp"
using namespace skorn;
int main() {
    gout.open(100, 100);
    canvas c(10, 10), d;
    d = c;
    d.open(5, 5);
    c.transparent(true);
    c << move(1, 1) << dot << line_to(2, 2) << box_to(3, 3) << stamp(d, 0, 0, 2, 2, 1, 1);
    if (!c.save("/nonexistent/x.bmp") && c.twidth("ab") > c.cascent() + c.cdescent() + c.width() + c.height()) return 1;
    gout << move_to(5, 5) << color(1, 2, 3) << line(3, 4) << box(2, 2) << text("hi") << text('a') << stamp(c, 1, 1) << refresh;
    event ev;
    gin.timer(10);
    while (gin >> ev && ev.keycode != key_escape) {}
    while (gin.poll(ev)) {}
    if (gin.held(key_left) || gin.held('w') || gin.mouse_held(btn_left)) return 2;
    gout << move_to(static_cast<unsigned>(gin.mouse_x()), static_cast<unsigned>(gin.mouse_y())) << dot;
    return gin.time() < 0 ? 3 : 0;
}
