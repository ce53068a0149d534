// library_cases - the cases of a window in a page, built twice: on the
// desktop (a unit test, which holds the expectations to SDL) and as a browser
// page (the browser tests run it in Chromium): the window's title and zoom,
// loading, and in the page the key codes of DOM keyboard events dispatched to
// it, the mouse, what is held, the timer and the page's limits. Drawing,
// shapes, text and canvases are the unit tables' (tests/unit), which run in a
// page of their own too (tests/web/unit).
//
// Each case prints "ok NAME" or "FAIL NAME: why"; the last line counts them,
// and the exit status is 0 only when all passed. Last of all it draws a
// picture on the window, shows it and saves it as library_cases.bmp (in the
// folder given as the first argument on the desktop, as a download in the
// page): the browser tests compare that file and the page's canvas with the
// desktop's file.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <SDL.h>
#endif

#include "../common/picture.hpp"
#include "../common/picture_report.hpp"
#include "../common/probe.hpp"
#include "graphics.hpp"

using namespace skorn;

namespace {

// Only check() changes these. main() prints both and takes the exit status from failed, so a case
// that bypasses check() cannot fail the run.
int passed = 0, failed = 0;

// Prints one line for each call and lets the run go on after a failure, so one bad case does not
// hide the later ones. The why text is built by the caller even when the check passes, but is
// printed only on failure.
void check(const std::string& name, bool ok, const std::string& why = "") {
    if (ok) {
        ++passed;
        std::printf("ok %s\n", name.c_str());
    } else {
        ++failed;
        std::printf("FAIL %s: %s\n", name.c_str(), why.c_str());
    }
}

using skorn_test::picture;

// Reads (and writes) any canvas's pixels as the library stores them.
using probe = skorn_test::canvas_probe;

// Where the cases write their files: the folder given on the desktop, the
// page's working folder (its in-memory files) in a page.
std::string work_folder = ".";

// On the desktop a mismatch leaves its pictures under test-failures/ in the
// work folder; the page has nowhere to show them.
void same(const std::string& name, const picture& got, const picture& want) {
    if (got == want) {
        check(name, true);
        return;
    }
    std::string why = skorn_test::describe_mismatch(got, want);
#ifndef __EMSCRIPTEN__
    const std::string saved = skorn_test::save_mismatch(work_folder + "/test-failures", name, got, want);
    if (!saved.empty()) why += "\n  pictures saved as " + saved;
#endif
    check(name, false, why);
}

void same(const std::string& name, const canvas& c, const picture& want) { same(name, probe::read(c), want); }

// The final picture's sprite: each pixel tells where it came from, and black
// where (x + y) % 3 == 0.
canvas patterned(int w, int h) {
    // For example (1, 1) gets the colour (1, 1, 1), while (1, 2) is black because its sum is 3. A
    // block copied from the wrong place therefore shows, and black pixels for the transparent
    // cases are spread all over.
    canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c << move_to(x, y) << ((x + y) % 3 ? color(x, y, 1) : color(0, 0, 0)) << dot;
    return c;
}

// ---- the window, shown and saved ------------------------------------------------------

// The picture the browser tests compare, as drawn on the window.
// ---- the window's title and zoom -------------------------------------------------

// What the window shows: on the desktop SDL's window surface, in the page
// the picture the page's <canvas> is given.
picture window_shown() {
#ifdef __EMSCRIPTEN__
    const int w = EM_ASM_INT({ return skornWeb.image ? skornWeb.image.width : 0; });
    const int h = EM_ASM_INT({ return skornWeb.image ? skornWeb.image.height : 0; });
    picture p(w, h);
    // The image holds four bytes a pixel, red first, and the fourth is left out here: 200, 0, 0
    // becomes 0xC80000. $0 is an address in bytes and HEAPU32 counts in words, hence the shift by
    // 2.
    EM_ASM(
        {
            var d = skornWeb.image.data;
            for (var i = 0; i < $1; ++i) HEAPU32[($0 >> 2) + i] = (d[4 * i] << 16) | (d[4 * i + 1] << 8) | d[4 * i + 2];
        },
        p.px.data(), w * h);
    return p;
#else
    // The surface belongs to SDL and is not freed here. Its pixels are read as 32-bit words,
    // between lock and unlock; pitch is in bytes, so it is divided by 4 to step by words. The mask
    // drops the top byte, which the expected pictures do not have.
    SDL_Surface* s = SDL_GetVideoSurface();
    picture p(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            p.at(x, y) = static_cast<const std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] & 0xFFFFFF;
    SDL_UnlockSurface(s);
    return p;
#endif
}

std::string window_title() {
#ifdef __EMSCRIPTEN__
    // The returned text lives in a buffer that Emscripten uses again at the next such call; making
    // a std::string of it at once keeps a copy.
    return emscripten_run_script_string("document.title");
#else
    // SDL keeps ownership of both strings. A null title becomes an empty string, because a
    // std::string must not be built from a null pointer.
    char *title = nullptr, *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return title ? title : "";
#endif
}

// Repeats each pixel as a k x k block: with k = 3, the shown pixel (5, 7) comes from (1, 2). k
// must be at least 1.
picture scaled(const picture& p, int k) {
    picture s(p.w * k, p.h * k);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) s.at(x, y) = p.at(x / k, y / k);
    return s;
}

void same_shown(const std::string& name, const picture& want) {
    same(name, window_shown(), want);
}

// A 24-bit BMP file of w x h whose pixels tell their places apart, with
// `extra` bytes after the rows (which a reader has no need of).
std::string write_bmp(const std::string& leaf, int w, int h, std::size_t extra = 0) {
    const std::string name = work_folder + "/" + leaf;
    const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> b(54 + row * static_cast<std::size_t>(h) + extra, 0);
    const auto put = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(10, 54), put(14, 40), put(18, static_cast<std::uint32_t>(w)), put(22, static_cast<std::uint32_t>(h));
    b[26] = 1, b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = 54 + row * static_cast<std::size_t>(h - 1 - y) + static_cast<std::size_t>(x) * 3;
            b[at] = static_cast<unsigned char>(x * 40), b[at + 1] = static_cast<unsigned char>(y * 60), b[at + 2] = 7;
        }
    for (std::size_t i = b.size() - extra; i < b.size(); ++i) b[i] = 0x5A;
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return name;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return name;
}

void window_cases() {
    gout.title("Cases: a title");
    check("title_set_before_open_is_the_windows", window_title() == "Cases: a title", window_title());
    check("zoom_refuses_less_than_1", !gout.zoom(0) && !gout.zoom(-3) && !gout.zoom(INT_MIN));
    check("zoom_before_open", gout.zoom(3));
    gout.open(7, 5);
#ifndef __EMSCRIPTEN__
    SDL_ShowCursor(SDL_DISABLE);  // the dummy driver paints it into the window
#endif
    gout << color(10, 20, 30) << move_to(0, 0) << dot << color(200, 0, 0) << move_to(6, 4) << dot << color(0, 0, 255)
         << move_to(1, 2) << box(3, 1) << refresh;
    picture want(7, 5);
    want.at(0, 0) = 0x0A141E;
    want.at(6, 4) = 0xC80000;
    want.fill(1, 2, 4, 3, 0x0000FF);
    same("zoom_draws_in_the_programs_own_pixels", gout, want);
    same_shown("zoom_shows_each_pixel_as_a_3x3_block", scaled(want, 3));
    check("zoom_too_large_is_refused", !gout.zoom(16383 / 7 + 1) && !gout.zoom(INT_MAX));
    same_shown("zoom_refused_changes_nothing", scaled(want, 3));
    gout.title("Cases: another");
    check("title_set_while_open_shows_at_once", window_title() == "Cases: another", window_title());
    gout.title(std::string(1 << 20, 'x'));
    check("title_long_is_cut_at_255_bytes", window_title() == std::string(255, 'x'),
          std::to_string(window_title().size()) + " bytes");
    gout.title(std::string(254, 'a') + "\xc3\xa9");
    check("title_cut_keeps_whole_characters", window_title() == std::string(254, 'a'),
          std::to_string(window_title().size()) + " bytes");
    gout.title("Cases: another");
    check("zoom_after_open", gout.zoom(2));
    same_shown("zoom_after_open_shows_the_picture_at_once", scaled(want, 2));
    same("zoom_after_open_keeps_the_picture", gout, want);
#ifdef __EMSCRIPTEN__
    // The pointer at the page's canvas pixel (x, y) of the 14 x 10 window.
    const auto at = [](const char* type, int x, int y) {
        char js[512];
        std::snprintf(js, sizeof js,
                      "(function(){var c=document.getElementById('canvas'),r=c.getBoundingClientRect();"
                      "c.dispatchEvent(new MouseEvent('%s',{bubbles:true,cancelable:true,button:0,"
                      "clientX:r.left+(%d+0.5)*r.width/c.width,clientY:r.top+(%d+0.5)*r.height/c.height}));})()",
                      type, x, y);
        emscripten_run_script(js);
    };
    event ev;
    at("mousemove", 13, 9);
    gin >> ev;
    check("zoom_mouse_motion_in_the_programs_pixels", ev.type == ev_mouse && ev.pos_x == 6 && ev.pos_y == 4,
          std::to_string(ev.pos_x) + "," + std::to_string(ev.pos_y));
    at("mousedown", 3, 2);
    gin >> ev;
    check("zoom_mouse_press_in_the_programs_pixels", ev.button == btn_left && ev.pos_x == 1 && ev.pos_y == 1,
          std::to_string(ev.pos_x) + "," + std::to_string(ev.pos_y));
    emscripten_run_script("window.dispatchEvent(new MouseEvent('mouseup', {button: 0}));");
    gin >> ev;
#endif
    // Loading opens a window of the picture's size: a picture whose window
    // would be too large at zoom 2 is refused, and the window stays.
    const std::string wide = write_bmp("wide.bmp", 8192, 1);
    check("load_refuses_a_picture_too_large_once_zoomed", !gout.load(wide));
    same("load_refused_keeps_the_picture", gout, want);
    gout << refresh;
    same_shown("load_refused_keeps_the_window", scaled(want, 2));
    std::remove(wide.c_str());
    {
        // Bytes after the rows are not the picture's: it loads from its own.
        const std::string tail = write_bmp("tail.bmp", 5, 3, 100000);
        canvas c(2, 2);
        picture p(5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) p.at(x, y) = 0x070000u | static_cast<std::uint32_t>(y * 60 << 8 | x * 40);
        check("load_reads_what_the_header_declares", c.load(tail));
        same("load_with_bytes_after_the_rows", c, p);
        std::remove(tail.c_str());
    }
    check("zoom_1_again", gout.zoom(1));
    same_shown("zoom_1_shows_the_picture_as_it_is", want);
}

// Draws with most of the library on one canvas, some of it cut at the edges, so that one
// comparison covers it all. Order matters here: later shapes cover earlier ones, and each colour
// holds until the next is set.
void final_picture(const std::string& file) {
    gout.open(61, 37);
    canvas sprite = patterned(16, 12);
    sprite.transparent(true);
    gout << color(20, 40, 60) << move_to(0, 0) << box(60, 36) << color(255, 128, 1) << move_to(3, 4) << line(50, 9)
         << color(200, 0, 200) << move_to(40, 20) << box(-8, 14) << stamp(sprite, 30, 2) << color(255, 255, 255)
         << move_to(2, 33) << text("Ag") << color(0, 200, 120) << move_to(8, 6) << fill_circle(9) << color(250, 250, 0)
         << circle(5) << move_to(58, 30) << fill_ellipse(12, 5) << color(90, 60, 255) << move_to(20, 36)
         << fill_triangle(30, -20, 45, 0) << color(255, 255, 255) << triangle(30, -20, 45, 0) << refresh;
    // (8, 6) is the centre of the filled circle, whose colour (0, 200, 120) is 0x00C878; the
    // yellow circle around it is only an outline of radius 5. Column 61 is one past the last.
    check("pixel_reads_the_window", gout.pixel(8, 6) == 0x00C878 && gout.pixel(61, 0) == -1,
          std::to_string(gout.pixel(8, 6)));
    check("window_saves", gout.save(file));
}

#ifdef __EMSCRIPTEN__
// ---- keys, mouse and timer in the page ----------------------------------------------------

struct key_case {
    const char* name;
    const char* init;  // a KeyboardEvent's init, as JavaScript
    const char* type;  // keydown or keyup
    int want;          // 0: not reported
};

// A marker (F15's press) follows each dispatched key, so that "not reported"
// shows as the marker read first.
void keys() {
    const key_case table[] = {
        {"letter", "{key: 'a', code: 'KeyA'}", "keydown", 'a'},
        {"letter_with_shift", "{key: 'A', code: 'KeyA', shiftKey: true}", "keydown", 'A'},
        {"letter_release_is_not_reported", "{key: 'a', code: 'KeyA'}", "keyup", 0},
        {"up", "{key: 'ArrowUp', code: 'ArrowUp'}", "keydown", key_up},
        {"up_release", "{key: 'ArrowUp', code: 'ArrowUp'}", "keyup", -key_up},
        {"left_without_a_code", "{key: 'ArrowLeft'}", "keydown", key_left},
        {"escape", "{key: 'Escape', code: 'Escape'}", "keydown", key_escape},
        {"escape_release_is_not_reported", "{key: 'Escape', code: 'Escape'}", "keyup", 0},
        {"enter", "{key: 'Enter', code: 'Enter'}", "keydown", key_enter},
        {"keypad_enter", "{key: 'Enter', code: 'NumpadEnter'}", "keydown", key_enter},
        {"backspace", "{key: 'Backspace', code: 'Backspace'}", "keydown", key_backspace},
        {"tab", "{key: 'Tab', code: 'Tab'}", "keydown", key_tab},
        {"space", "{key: ' ', code: 'Space'}", "keydown", key_space},
        {"delete_wins_over_its_character", "{key: 'Delete', code: 'Delete'}", "keydown", key_delete},
        {"o_double_acute", "{key: '\\u0151', code: 'BracketLeft'}", "keydown", 245},
        {"u_double_acute", "{key: '\\u0171', code: 'Backslash'}", "keydown", 251},
        {"euro_with_altgr", "{key: '\\u20AC', code: 'KeyE', altKey: true, ctrlKey: true}", "keydown", 128},
        {"s_caron", "{key: '\\u0161', code: 'KeyS'}", "keydown", 154},
        {"latin1_letter", "{key: '\\u00E9', code: 'Digit2'}", "keydown", 0xE9},
        {"outside_the_code_page", "{key: '\\u0416', code: 'Semicolon'}", "keydown", 1046},
        {"ctrl_c_types_its_control_character", "{key: 'c', code: 'KeyC', ctrlKey: true}", "keydown", 3},
        {"f1", "{key: 'F1', code: 'F1'}", "keydown", key_f1},
        {"f12", "{key: 'F12', code: 'F12'}", "keydown", key_f12},
        {"right_shift", "{key: 'Shift', code: 'ShiftRight', location: 2}", "keydown", key_rshift},
        {"left_shift_release", "{key: 'Shift', code: 'ShiftLeft', location: 1}", "keyup", -key_lshift},
        {"right_shift_without_a_code", "{key: 'Shift', location: 2}", "keydown", key_rshift},
        {"left_ctrl", "{key: 'Control', code: 'ControlLeft', location: 1}", "keydown", key_lctrl},
        {"right_alt", "{key: 'Alt', code: 'AltRight', location: 2}", "keydown", key_ralt},
        {"windows_key", "{key: 'Meta', code: 'MetaLeft', location: 1}", "keydown", key_lwin},
        {"menu", "{key: 'ContextMenu', code: 'ContextMenu'}", "keydown", key_menu},
        {"home", "{key: 'Home', code: 'Home'}", "keydown", key_home},
        {"page_down", "{key: 'PageDown', code: 'PageDown'}", "keydown", key_pgdn},
        {"caps_lock", "{key: 'CapsLock', code: 'CapsLock'}", "keydown", key_capsl},
        {"keypad_digit", "{key: '8', code: 'Numpad8', location: 3}", "keydown", '8'},
        {"keypad_without_num_lock_is_not_reported", "{key: 'ArrowUp', code: 'Numpad8', location: 3}", "keydown",
         0},
        {"pause_is_not_reported", "{key: 'Pause', code: 'Pause'}", "keydown", 0},
        {"a_dead_key_is_not_reported", "{key: 'Dead', code: 'Equal'}", "keydown", 0},
        {"a_repeat_is_not_reported", "{key: 'a', code: 'KeyA', repeat: true}", "keydown", 0},
    };
    for (const key_case& k : table) {
        // k.init is pasted into the script as JavaScript source, and its fields are added to the
        // two common ones. Both key presses go out in one script, so the marker is queued right
        // after the key.
        const std::string js = std::string("window.dispatchEvent(new KeyboardEvent('") + k.type +
                               "', Object.assign({bubbles: true, cancelable: true}, " + k.init +
                               "))); window.dispatchEvent(new KeyboardEvent('keydown', {key: 'F15', code: 'F15'}));";
        emscripten_run_script(js.c_str());
        event ev;
        gin >> ev;
        const int want = k.want ? k.want : key_f15;
        const bool ok = ev.type == ev_key && ev.keycode == want && ev.pos_x == 0 && ev.button == 0 && ev.time == 0;
        // The marker is read only after the expected key has come. If the marker itself came
        // first, the queue would be empty and another >> would wait for an event that nobody
        // sends.
        if (k.want && ok) gin >> ev;  // the marker
        check(std::string("key_") + k.name, ok && (!k.want || ev.keycode == key_f15),
              "keycode " + std::to_string(ev.keycode) + ", type " + std::to_string(ev.type));
    }
}

// Mouse events at window pixels, through the canvas's place on the page.
void mouse() {
    // The zoom is 1 since window_cases(), so the canvas pixels aimed at below are also the
    // positions the events must carry.
    gout.open(100, 80);
    // more is a JavaScript object whose fields are added to the event, such as the DOM's button
    // number, where 2 is the right one. The finished script must fit in the 512 characters, or it
    // would be cut short.
    const auto at = [](const char* type, int x, int y, const char* more) {
        char js[512];
        std::snprintf(js, sizeof js,
                      "(function(){var c=document.getElementById('canvas'),r=c.getBoundingClientRect();"
                      "var e={bubbles:true,cancelable:true,clientX:r.left+(%d+0.5)*r.width/c.width,"
                      "clientY:r.top+(%d+0.5)*r.height/c.height};Object.assign(e,%s);"
                      "c.dispatchEvent(new %s('%s',e));})()",
                      x, y, more, type[0] == 'w' ? "WheelEvent" : "MouseEvent", type);
        emscripten_run_script(js);
    };
    event ev;
    at("mousemove", 12, 34, "{}");
    gin >> ev;
    check("mouse_motion", ev.type == ev_mouse && ev.pos_x == 12 && ev.pos_y == 34 && ev.button == 0);
    at("mousedown", 99, 0, "{button: 2}");
    gin >> ev;
    check("mouse_right_press", ev.type == ev_mouse && ev.pos_x == 99 && ev.pos_y == 0 && ev.button == btn_right);
    at("mouseup", 5, 6, "{button: 2}");
    gin >> ev;
    check("mouse_right_release", ev.type == ev_mouse && ev.pos_x == 5 && ev.pos_y == 6 && ev.button == -btn_right);
    at("wheel", 7, 8, "{deltaY: 120}");
    gin >> ev;
    // Kept before the next read overwrites ev: one notch gives two events, and the check needs
    // both.
    const bool down = ev.button == btn_wheeldown;
    gin >> ev;
    check("mouse_wheel_notch_is_a_press_and_a_release", down && ev.button == -btn_wheeldown && ev.pos_x == 7);
}

// What is held follows the DOM's keys and mouse as they come, whether or not
// the program reads them; the page losing the keyboard lets all go. poll
// hands out the same events as >>, and false at once when none waits.
void game_input() {
    gout.open(100, 80);
    const auto run = [](const std::string& js) { emscripten_run_script(js.c_str()); };
    const auto key = [&](const char* type, const char* init) {
        run(std::string("window.dispatchEvent(new KeyboardEvent('") + type +
            "', Object.assign({bubbles: true, cancelable: true}, " + init + ")));");
    };
    const auto mouse = [&](const char* target, const char* type, int x, int y, int button) {
        char js[512];
        std::snprintf(js, sizeof js,
                      "(function(){var c=document.getElementById('canvas'),r=c.getBoundingClientRect();"
                      "%s.dispatchEvent(new MouseEvent('%s',{bubbles:true,cancelable:true,button:%d,"
                      "clientX:r.left+(%d+0.5)*r.width/c.width,clientY:r.top+(%d+0.5)*r.height/c.height}));})()",
                      target, type, button, x, y);
        run(js);
    };
    const auto blur = [&] { run("window.dispatchEvent(new Event('blur'));"); };
    event ev;
    blur();
    while (gin.poll(ev)) {
    }
    check("poll_on_nothing_is_false_with_a_zero_record",
          !gin.poll(ev) && ev.type == 0 && ev.keycode == 0 && ev.time == 0);

    key("keydown", "{key: 'w', code: 'KeyW'}");
    check("held_letter_either_case", gin.held('w') && gin.held('W') && !gin.held('a'));
    const bool got = gin.poll(ev);
    check("poll_gives_the_key", got && ev.type == ev_key && ev.keycode == 'w' && !gin.poll(ev));
    key("keyup", "{key: 'w', code: 'KeyW'}");
    check("a_letters_release_is_held_state_only", !gin.held('w') && !gin.poll(ev));

    key("keydown", "{key: ' ', code: 'Space'}");
    key("keydown", "{key: 'ArrowLeft', code: 'ArrowLeft'}");
    key("keydown", "{key: '!', code: 'Digit1', shiftKey: true}");
    check("held_space_arrow_and_shifted_digit",
          gin.held(key_space) && gin.held(key_left) && gin.held('!') && gin.held('1') && !gin.held(key_right));
    key("keyup", "{key: ' ', code: 'Space'}");
    check("space_released", !gin.held(key_space) && gin.held(key_left));
    blur();
    check("blur_lets_every_key_go", !gin.held(key_left) && !gin.held('1'));

    mouse("c", "mousemove", 12, 34, 0);
    check("pointer_where_it_moved", gin.mouse_x() == 12 && gin.mouse_y() == 34 && !gin.mouse_held(btn_left));
    mouse("c", "mousedown", 50, 60, 0);
    mouse("c", "mousedown", 50, 60, 2);
    check("buttons_held", gin.mouse_held(btn_left) && gin.mouse_held(btn_right) && !gin.mouse_held(btn_middle) &&
                              gin.mouse_x() == 50 && gin.mouse_y() == 60);
    mouse("window", "mouseup", 51, 61, 0);
    check("button_released", !gin.mouse_held(btn_left) && gin.mouse_held(btn_right));
    blur();
    check("blur_lets_every_button_go", !gin.mouse_held(btn_right) && gin.mouse_x() == 51);
    mouse("window", "mouseup", 52, 62, 2);
    check("a_release_after_the_blur", !gin.mouse_held(btn_right) && gin.mouse_x() == 52);
    check("any_int_is_not_held", !gin.held(0) && !gin.held(INT_MIN) && !gin.held(-key_left) &&
                                     !gin.mouse_held(0) && !gin.mouse_held(INT_MAX) && !gin.mouse_held(-1));
    int n = 0;
    while (gin.poll(ev)) ++n;
    // Space, Left and ! pressed (the release of Space unreported); a motion,
    // two presses and two releases.
    check("poll_gave_every_event_in_the_queue", n == 8, std::to_string(n) + " events");

    // Keys without a code the page knows (letters of another alphabet: one
    // symbol for them all) are told apart by what they are: ő is 245, ű 251.
    key("keydown", "{key: '\\u0151'}");
    key("keydown", "{key: '\\u0171'}");
    key("keyup", "{key: '\\u0171'}");
    check("keys_without_a_code_are_held_apart", gin.held(245) && !gin.held(251));
    key("keyup", "{key: '\\u0151'}");
    check("keys_without_a_code_let_go", !gin.held(245));
    while (gin.poll(ev)) {
    }

    gin.timer(10);
    bool tick = false;
    while (!tick)
        if (gin.poll(ev)) tick = ev.type == ev_timer;
    const int now = gin.time();
    gin.timer(0);
    check("a_tick_by_poll_is_on_the_clock", ev.time <= now && ev.time >= 0 && now - ev.time < 1000,
          std::to_string(ev.time) + " at " + std::to_string(now));
    while (gin.poll(ev)) {
    }
}

// The page's C++ side takes every kind the build numbered, the last too (the
// focus lost lets the held key go), and none past them: such a number is
// neither queued nor told to the library.
void raw_kinds() {
    event ev;
    while (gin.poll(ev)) {
    }
    emscripten_run_script("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'q', code: 'KeyQ'}));");
    const int past = EM_ASM_INT({
        var n = Object.keys(skornKinds).length;
        return _skorn_web_arrived(n, 0, 0, 0, 0, 0, 0, 0) + _skorn_web_arrived(-1, 0, 0, 0, 0, 0, 0, 0);
    });
    const int waiting = EM_ASM_INT({ return skornWeb.queue.length; });
    check("a_kind_past_the_last_is_not_queued", past == 0 && waiting == 1 && gin.held('q'),
          std::to_string(waiting) + " waiting");
    EM_ASM({ _skorn_web_arrived(Object.keys(skornKinds).length - 1, 0, 0, 0, 0, 0, 0, 0); });
    check("the_last_kind_is_taken", !gin.held('q'));
    while (gin.poll(ev)) {
    }
}

// Sizes the page's memory cannot hold are refused as on a desktop (where
// these sizes are allowed, but the memory may be missing), not the end of the
// program; a save the page cannot offer says so.
void limits() {
    {
        // At four bytes a pixel this is 2,147,287,044 bytes, just under 2 GiB. Either outcome is
        // accepted, but not a canvas with only one side set. The block ends before the next case
        // so that its memory is given back first.
        canvas big(16383, 32767);
        check("the_largest_canvas_is_made_whole_or_refused",
              big.width() == 0 ? big.height() == 0 : big.width() == 16383 && big.height() == 32767);
    }
    {
        canvas big;
        // Here the answer of open() must also agree with the size: true with the full size, false
        // with 0 x 0.
        const bool said = big.open(16383, 32767);
        check("the_largest_canvas_is_opened_whole_or_refused",
              said ? big.width() == 16383 && big.height() == 32767 : big.width() == 0 && big.height() == 0);
    }
    const bool opened = gout.open(16383, 32767);
    check("the_largest_window_is_refused", !opened && gout.width() == 0, std::to_string(gout.width()));
    // A refused open must not leave the window unusable.
    check("a_window_opens_after_a_refused_one", gout.open(20, 10) && gout.width() == 20);

    canvas c(4, 4);
    // The browser's function is set aside and must be put back below: final_picture() still has to
    // save its file through the page.
    emscripten_run_script("window.skornKeptUrl = URL.createObjectURL; URL.createObjectURL = undefined;");
    check("save_says_false_when_the_page_cannot_offer_the_download", !c.save("x.bmp"));
    emscripten_run_script("URL.createObjectURL = window.skornKeptUrl;");
    // The name ends at the folder's slash, leaving nothing to call the file.
    check("save_says_false_without_a_file_name", !c.save("pictures/"));
}

void ticks() {
    gin.timer(20);
    event ev;
    std::vector<int> t;
    while (t.size() < 5 && gin >> ev)
        if (ev.type == ev_timer) t.push_back(ev.time);
    gin.timer(0);
    bool ok = t.size() == 5;
    for (std::size_t i = 1; ok && i < t.size(); ++i) ok = t[i] - t[i - 1] >= 15;
    check("timer_ticks_carry_their_times", ok && t.back() - t.front() >= 4 * 20 - 10);

    // On the library's beat, from the call: a 16 ms timer every 16 ms (not
    // every 20), 60 a second on 16.67 ms rounded; the clock may move on a
    // millisecond between reading it and the call.
    const struct {
        int fps;
        std::vector<int> due;
    } beats[] = {{0, {16, 32, 48, 64, 80, 96, 112}}, {60, {17, 33, 50, 67, 83, 100, 117}}};
    for (const auto& b : beats) {
        const long long start = gin.time();
        if (b.fps)
            gin.fps(b.fps);
        else
            gin.timer(16);
        std::vector<int> at;
        while (at.size() < b.due.size() && gin >> ev)
            if (ev.type == ev_timer) at.push_back(static_cast<int>(ev.time - start));
        gin.timer(0);
        bool on_beat = at.size() == b.due.size() && (at[0] == b.due[0] || at[0] == b.due[0] + 1);
        std::string seen;
        for (std::size_t i = 0; i < at.size(); ++i) {
            on_beat = on_beat && at[i] - b.due[i] == at[0] - b.due[0];
            seen += std::to_string(at[i]) + " ";
        }
        check(b.fps ? "fps_60_ticks_on_its_beat" : "timer_16_ticks_every_16_ms", on_beat, seen);
    }

    // A program busy for a second while a 10 ms timer runs: ticks stop
    // queueing at 64 waiting.
    const auto busy = [] {
        for (const double end = emscripten_get_now() + 1000; emscripten_get_now() < end;) {
        }
    };
    gin.timer(10);
    busy();
    int waiting = 0, last = 0;
    bool in_order = true;
    for (int reads = 0; reads < 64; ++reads) {  // a round of polls quicker than the timer
        if (!gin.poll(ev) || ev.type != ev_timer) break;
        ++waiting;
        in_order = in_order && ev.time >= last;
        last = ev.time;
    }
    check("timer_keeps_at_most_64_ticks_waiting", waiting == 64 && in_order, std::to_string(waiting) + " ticks");
    // Busy again, then a key: it comes behind one tick, the latest, not
    // behind the 64.
    gin.timer(10);
    const int busy_from = static_cast<int>(gin.time());
    busy();
    emscripten_run_script("window.dispatchEvent(new KeyboardEvent('keydown', {key: 'k', code: 'KeyK'}));");
    int before_key = 0;
    while (gin >> ev && ev.type == ev_timer) {
        ++before_key;
        last = ev.time;
    }
    gin.timer(0);
    check("a_key_comes_behind_one_tick_of_a_backlog", before_key == 1 && ev.keycode == 'k' && last >= busy_from + 600,
          std::to_string(before_key) + " ticks before the key, the last at " + std::to_string(last - busy_from));
}
#endif

#ifdef __EMSCRIPTEN__
// ---- typing in the page ---------------------------------------------------------------------

// typed gives a DOM key's letter as UTF-8, and a held key repeats by the
// library's clock: the browser's own repeats never reach the program, and
// the key's release stops the library's.
void typing() {
    gout.open(100, 80);
    const auto key = [](const char* type, const char* init) {
        emscripten_run_script((std::string("window.dispatchEvent(new KeyboardEvent('") + type +
                               "', Object.assign({bubbles: true, cancelable: true}, " + init + ")));")
                                  .c_str());
    };
    const struct {
        const char* name;
        const char* init;
        const char* want;
    } letters[] = {
        {"o_double_acute", "{key: '\\u0151', code: 'BracketLeft'}", u8"ő"},
        {"s_caron", "{key: '\\u0161', code: 'KeyS'}", u8"š"},
        {"euro_with_altgr", "{key: '\\u20AC', code: 'KeyE', altKey: true, ctrlKey: true}", u8"€"},
        {"capital_a", "{key: 'A', code: 'KeyA', shiftKey: true}", "A"},
        {"enter_types_nothing", "{key: 'Enter', code: 'Enter'}", ""},
        {"left_types_nothing", "{key: 'ArrowLeft', code: 'ArrowLeft'}", ""},
    };
    event ev;
    for (const auto& l : letters) {
        key("keydown", l.init);
        const bool got = gin.poll(ev);
        check(std::string("typed_") + l.name, got && ev.type == ev_key && typed(ev) == l.want,
              "keycode " + std::to_string(ev.keycode) + " typed '" + typed(ev) + "'");
        key("keyup", l.init);
        while (gin.poll(ev)) {
        }
    }

    gin.key_repeat(true, 60, 20);
    const long long t0 = gin.time();
    key("keydown", "{key: 'Backspace', code: 'Backspace'}");
    gin >> ev;
    const bool pressed = ev.keycode == key_backspace;
    key("keydown", "{key: 'Backspace', code: 'Backspace', repeat: true}");  // the browser's own: left out
    gin >> ev;
    const long long first = gin.time() - t0;
    const bool repeated = ev.keycode == key_backspace;
    gin >> ev;
    const long long second = gin.time() - t0;
    check("a_held_key_repeats_after_the_delay_then_every_interval",
          pressed && repeated && ev.keycode == key_backspace && first >= 60 && second >= 80 && gin.held(key_backspace),
          "at " + std::to_string(first) + " and " + std::to_string(second) + " ms");
    key("keyup", "{key: 'Backspace', code: 'Backspace'}");
    key("keydown", "{key: 'F15', code: 'F15'}");  // a marker, let go at once (it would repeat too)
    key("keyup", "{key: 'F15', code: 'F15'}");
    while (gin >> ev && ev.keycode == key_backspace) {
    }
    bool marker = ev.keycode == key_f15;
    gin >> ev;
    marker = marker && ev.keycode == -key_f15;
    emscripten_sleep(120);
    check("its_release_stops_it", marker && !gin.poll(ev), "keycode " + std::to_string(ev.keycode));
    gin.key_repeat(false);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) work_folder = argv[1];
    window_cases();
#ifdef __EMSCRIPTEN__
    keys();
    mouse();
    game_input();
    typing();
    ticks();
    raw_kinds();
    limits();
#endif
    final_picture(work_folder + "/library_cases.bmp");
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
