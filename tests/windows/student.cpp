// A student's one-file program, built from the Windows kit as its README
// says: it draws, saves, reads its save back and says so.
#include "graphics.hpp"

#include <iostream>

using namespace skorn;

int main() {
    gout.open(64, 48);
    gout << color(10, 20, 200) << move_to(0, 0) << box(63, 47) << color(255, 255, 0) << move_to(2, 2)
         << text("ok") << refresh;
    if (!gout.save("student.bmp")) return 2;
    canvas back;
    if (!back.load("student.bmp")) return 3;
    std::cout << "student: saved and read back" << std::endl;
    return 0;
}
