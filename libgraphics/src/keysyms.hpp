// keysyms.hpp - SDL 1.2's key symbols, by number: the language both backends
// speak to the key tables. The desktop gets them from SDL itself (its build
// checks that they are these numbers); the browser turns its keys into them.
#ifndef SKORN_KEYSYMS_HPP
#define SKORN_KEYSYMS_HPP

// Tables laid out by hand, a row a line.
// clang-format off

namespace skorn {
namespace keysym {

// Keys that type a character are numbered by it (a key's unshifted character
// for letters, digits and signs); these are the ones the library names.
enum : int {
    backspace = 8, tab = 9, enter = 13, pause = 19, escape = 27, space = 32, del = 127,
    world_0 = 160,  // 160..255: keys of other alphabets
    kp0 = 256,      // 256..265: the keypad's digits
    kp_period = 266, kp_divide, kp_multiply, kp_minus, kp_plus, kp_enter, kp_equals,
    up = 273, down, right, left, insert, home, end, pageup, pagedown,
    f1 = 282, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15,
    numlock = 300, capslock, scrollock, rshift, lshift, rctrl, lctrl, ralt, lalt,
    rmeta, lmeta, lsuper, rsuper, mode, compose, help, print, sysreq, brk, menu
};

}  // namespace keysym
}  // namespace skorn

// clang-format on

#endif
