// A window whose program sets a title of 16 MiB, which X refuses whole (it
// ended such a program): the window must stay, with the title cut. Runs
// until it is closed.
#include <string>

#include "graphics.hpp"
using namespace skorn;

int main() {
    gout.open(60, 40);
    gout.title(std::string(16 << 20, 'x'));
    gout << color(255, 255, 255) << move_to(5, 20) << text("long") << refresh;
    event ev;
    while (gin >> ev && ev.keycode != key_escape) {}
}
