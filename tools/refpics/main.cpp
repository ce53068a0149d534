// refpics OUT_DIR - writes the reference (OUT_DIR/reference.md) and the
// picture of each of its examples (OUT_DIR/NAME.bmp). Every example below is
// compiled here and the very same code is both run and quoted, so a picture
// always shows what its example draws with the library as it is.
// make-reference.sh turns the pictures into PNGs beside docs/reference.md.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "graphics.hpp"

using namespace skorn;

namespace {

// The size stage() gives its canvas and draws its grid for. The numbers are also written out
// elsewhere: the intro speaks of 120 x 70 and of the pen at (60, 35), and the examples use
// coordinates chosen within this size, such as random_int(0, 119). Change them together, or the
// page no longer describes its pictures. The picture of a window example has the size of the
// window's surface instead.
const int pic_w = 120, pic_h = 70;  // every picture's canvas

// One item of the page: a section title, or an example with its text, its code and a way to draw
// it. It is an aggregate that the macros below fill in member order, so a new member belongs at
// the end and with a default; in the middle it would shift the values the macros pass. The
// defaults of the two flags are what lets PICTURE and NO_PICTURE stop after draw.
struct entry {
    // Not being empty is what makes an entry a section: main then writes the title and goes on to
    // the next entry without using the other members.
    std::string heading;   // a section title when there is no code
    // Used twice by main: in the example's heading, between backquotes unless plain is set, and as
    // the alternative text of its picture. It is copied as it stands, so one entry can cover
    // several names, as "x(), y()" does.
    std::string name;      // as written in the heading
    // Without folder or ending: for "dot" main saves dot.bmp and the page links ref/dot.png. Each
    // has to be different, since a second entry with the same name would overwrite the first one's
    // picture. An empty one also means that main does not call draw.
    std::string file;      // picture's name, "" for none
    // Markdown, copied to the page unchanged, so backquotes in it mark code there. Despite the
    // name it may be a whole paragraph.
    std::string sentence;
    // Made by the preprocessor's # operator, which drops comments and turns each line break or run
    // of blanks between tokens into one blank. The example therefore arrives as a single line, and
    // code_lines breaks it up again. String literals keep their escapes, so a \n inside one is
    // still a backslash and an n on the page.
    std::string code;      // the example, as written below
    // Gets the canvas that stage() made. The macros for pictures name that parameter gout, which
    // hides the library's window inside the example, so the quoted code can read like a program's.
    // It is null for a section; calling an empty std::function would throw, but main has moved on
    // to the next entry by then.
    std::function<void(canvas&)> draw;
    // Set by NOTE_PICTURE and NOTE, so that a title such as "Text at the edges" is printed as
    // words, not as code. It changes nothing about how the example is run.
    bool plain = false;    // a heading in words, not a name of the library
    // Set by WINDOW_PICTURE, whose lambda leaves its canvas parameter unnamed: gout in such an
    // example is the library's real window. main still passes a canvas from stage(), then puts the
    // result of window_shown() in its place before saving.
    bool window = false;   // run on the real window; its picture is what the window shows
};

// An example drawn on a fresh canvas named gout, so it reads as a program
// drawing on the window. The code is kept as the compiler saw it.
#define PICTURE(name, file, sentence, ...) \
    entry{"", name, file, sentence, #__VA_ARGS__, [](canvas & gout) { __VA_ARGS__ }}
// An example that is compiled but not run: the window itself, or events.
#define NO_PICTURE(name, sentence, ...) \
    entry{"", name, "", sentence, #__VA_ARGS__, [](canvas&) { if (false) { __VA_ARGS__ } }}
// An example run on the window itself, whose picture is what the window
// shows (the dummy video driver's window).
#define WINDOW_PICTURE(name, file, sentence, ...) \
    entry{"", name, file, sentence, #__VA_ARGS__, [](canvas&) { __VA_ARGS__ }, false, true}
// Only heading is filled; the strings after it are empty, draw is null and both flags keep their
// defaults. The title itself must not be empty, or main would take the entry for an example and
// write a heading without a name.
#define SECTION(title) entry{title, "", "", "", "", nullptr}
// The same under a heading in words: things to know rather than names.
#define NOTE_PICTURE(title, file, sentence, ...) \
    entry{"", title, file, sentence, #__VA_ARGS__, [](canvas & gout) { __VA_ARGS__ }, true}
// Like NO_PICTURE, but with plain set. The body stands behind if (false), so the compiler still
// checks every name and type in it: an example that no longer fits the library stops the build
// instead of staying on the page. Since it never runs, it may wait for events or open windows. The
// example is taken as variadic arguments because a comma outside round brackets, as in `sound low,
// high;`, would otherwise end the argument; __VA_ARGS__ puts the pieces together again, commas
// included.
#define NOTE(title, sentence, ...) \
    entry{"", title, "", sentence, #__VA_ARGS__, [](canvas&) { if (false) { __VA_ARGS__ } }, true}

// The order here is the order of the page and also the order in which main runs the examples, all
// in one process. They share the window, the random numbers and the current folder, so an example
// should set up what it depends on: the one for random_int seeds first, and the one for load saves
// its sprite before loading it. A new entry goes under the section it belongs to, since a section
// reaches to the next SECTION.
const std::vector<entry>& entries() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid for main's whole loop and a later call would not build the list again. Every macro
    // expands to one element of this initialiser, which is why each ends with a comma after its
    // closing bracket.
    static const std::vector<entry> all = {
        SECTION("Drawing with <<"),
        PICTURE("operator<<", "shift", "Applies a manipulator to a canvas and hands the canvas back, so manipulators chain from left to right.",
                gout << color(255, 80, 80) << line(40, 0) << line(0, 25);),
        PICTURE("color(r, g, b)", "color", "Sets the drawing colour from red, green and blue, 0 to 255 each; only the low 8 bits of each number count.",
                gout << color(255, 0, 0) << move_to(10, 10) << box(30, 50);
                gout << color(0, 200, 0) << move_to(45, 10) << box(30, 50);
                gout << color(60, 120, 255) << move_to(80, 10) << box(30, 50);),
        PICTURE("clear(r, g, b), clear()", "clear", "Paints every pixel of the canvas in the colour red, green, blue (only the low 8 bits of each count), or black with clear(); the pen and the drawing colour stay. A frame of a game starts with it.",
                gout << color(255, 0, 0) << move_to(10, 10) << box(50, 30);
                gout << clear(0, 0, 80) << move_to(10, 40) << text("cleared");),
        PICTURE("move_to(x, y)", "move_to", "Puts the pen on the point (x, y), counted from the top-left corner, which is (0, 0); a point outside is refused and the pen stays.",
                gout << move_to(10, 10) << dot << move_to(100, 50) << dot;
                gout << move_to(10, 60) << text("(10,10)");),
        PICTURE("move(x, y)", "move", "Moves the pen by (x, y) from where it is; a move that would leave the canvas is refused. With `using namespace std;` write `skorn::move(x, y)`: plain `move(x, y)` is then ambiguous with `std::move` and does not compile.",
                gout << move(-50, -20) << box(10, 10) << move(20, 0) << box(10, 10) << move(20, 0) << box(10, 10);),
        PICTURE("dot", "dot", "Paints the pixel under the pen.",
                for (int i = 0; i < 12; ++i) gout << move_to(10 + 8 * i, 60 - 4 * i) << dot;),
        PICTURE("line(x, y)", "line", "A line from the pen along the vector (x, y), both ends painted; the pen ends on its last pixel, so lines chain. A line stops at the edge.",
                gout << move_to(10, 60) << line(40, -50) << line(40, 50) << line(-80, 0);),
        PICTURE("line_to(x, y)", "line_to", "A line from the pen to the point (x, y); the pen ends there.",
                gout << move_to(10, 10) << line_to(110, 60) << line_to(110, 10) << line_to(10, 60);),
        PICTURE("box(x, y)", "box", "A filled box from the pen to the pen plus (x, y), both corners included; the pen ends on the far corner. A box whose far corner is outside is not drawn.",
                gout << move_to(10, 10) << box(40, 20) << color(255, 200, 0) << box(30, 30);),
        PICTURE("box_to(x, y)", "box_to", "A filled box from the pen to the point (x, y), both corners included.",
                gout << move_to(20, 10) << box_to(100, 60);),
        PICTURE("fill_rect(w, h)", "fill_rect", "A filled rectangle of w x h pixels with the pen at one corner: rightwards from the pen's pixel for a positive w, leftwards for a negative one, and down or up likewise for h. So fill_rect(3, 2) from (10, 10) covers columns 10 to 12 and rows 10 and 11, fill_rect(-3, -2) columns 8 to 10 and rows 9 and 10. A w or h of 0 draws nothing, 1 or -1 a line 1 pixel wide through the pen. The pen stays where it is; unlike a box, the rectangle is cut at the edges like the shapes, so a paddle reaching past the bottom keeps the part inside.",
                gout << move_to(10, 10) << fill_rect(40, 20) << color(255, 200, 0) << fill_rect(-10, -10);
                gout << color(0, 150, 255) << move_to(100, 40) << fill_rect(10, 100);),
        PICTURE("rect(w, h)", "rect", "The outline of fill_rect(w, h), 1 pixel wide: the first and last of its rows and columns, so a rectangle 1 or 2 pixels across is all outline. The pen stays; the part outside the canvas is cut off.",
                gout << move_to(10, 10) << rect(40, 20) << color(255, 200, 0) << rect(-10, -10);
                gout << color(0, 150, 255) << move_to(100, 40) << rect(30, 50);),
        PICTURE("circle(r)", "circle", "A circle of radius r round the pen, which stays where it is: the rim of fill_circle(r). Radius 0 is the pen's pixel; a negative radius draws nothing. The part outside the canvas is cut off.",
                gout << circle(30) << circle(10) << move_to(0, 0) << circle(20);),
        PICTURE("fill_circle(r)", "fill_circle", "A filled circle of radius r round the pen: the pixels whose centres are within r + 1/2 of the pen's, that is dx * dx + dy * dy <= r * r + r. Cut at the edges like every shape.",
                gout << color(255, 200, 0) << fill_circle(30) << color(255, 0, 0) << fill_circle(2);
                gout << move_to(110, 60) << color(0, 150, 255) << fill_circle(25);),
        PICTURE("ellipse(rx, ry)", "ellipse", "An ellipse round the pen, rx pixels to each side and ry up and down: the rim of fill_ellipse(rx, ry). ellipse(r, r) is circle(r).",
                gout << ellipse(50, 20) << ellipse(10, 30);),
        PICTURE("fill_ellipse(rx, ry)", "fill_ellipse", "A filled ellipse round the pen: the pixels whose centres are within the ellipse of half-axes rx + 1/2 and ry + 1/2. A radius of 0 gives a line 1 pixel thick.",
                gout << color(0, 200, 100) << fill_ellipse(50, 15) << color(255, 255, 255) << fill_ellipse(0, 30);),
        PICTURE("triangle(x1, y1, x2, y2)", "triangle", "A triangle with corners at the pen, the pen plus (x1, y1) and the pen plus (x2, y2): the three lines that line draws from corner to corner. The pen stays.",
                gout << move_to(10, 60) << triangle(50, -50, 100, 0);),
        PICTURE("fill_triangle(x1, y1, x2, y2)", "fill_triangle", "The same triangle filled: the pixels whose centres are inside it. A centre exactly on an edge counts for the top and left edges only, so two triangles that share an edge fill it once, with no gap; a triangle whose corners are in one line covers nothing.",
                gout << move_to(10, 60) << color(255, 120, 0) << fill_triangle(50, -50, 100, 0);
                gout << color(0, 120, 255) << fill_triangle(100, 0, 50, 9);),
        PICTURE("text(s)", "text", "Writes s with the built-in 8 x 17 font, starting at the pen, which stands on the row under the letters; each `\\n` starts a new line under the first. The pen ends where the next letter would go, so texts one after the other continue the line. Also takes one char.",
                gout << move_to(10, 25) << text("Hello!\nSecond line");),
        PICTURE("text(n)", "text_number", "Writes a number as std::cout writes it: an integer in full, a floating-point number with up to six digits (2.5, 0.333333 for 1.0 / 3, 1e+06 for a million). A char is still a character: text('A') writes A, text(65) writes 65. An enum writes its number too: text(key_escape) writes 27, text(btn_left) writes 1.",
                int score = 42;
                gout << move_to(10, 20) << text("score ") << text(score);
                gout << move_to(10, 40) << text(2.5) << text(" ") << text(-7) << text(" ") << text(1e6);
                gout << move_to(10, 60) << text('A') << text(65);),
        NOTE_PICTURE("UTF-8 text", "text_utf8", "Text is UTF-8, as editors save it. Every letter of the font, printable ASCII and the Central European letters of ISO 8859-2 (the font sheet in the README), draws as itself in one cell; a letter the font lacks (ж, €, an emoji) draws this box with a question mark, one cell wide. A byte that is not part of a UTF-8 letter draws as its ISO 8859-2 letter, as an escape means it: \"\\xf5\" writes ő. twidth counts the cells the same way.",
                gout << move_to(5, 25) << text("Győző ŠŽ ąę");
                gout << move_to(5, 55) << text("ж € \xf5");),
        PICTURE("text_scale(k)", "text_scale", "Text from now on k times as big: each pixel of the font a k x k block, crisp. twidth, cascent and cdescent grow alike, and the pen moves as at scale 1, k times as far: on by 8 k per letter, down by 17 k at a line break, onto the last column where the right edge stops the text. Scaled text is cut at the edges like the shapes. A k below 1 is refused and changes nothing; text_scale(1) goes back. Each canvas has its own scale, and copies take it with the colour.",
                gout << move_to(4, 45) << text_scale(3) << text("Big") << text_scale(1) << text(" tiny");),
        NOTE_PICTURE("Text at the edges", "text_edges", "At scale 1, a text whose cells would cross the top or the bottom edge is not drawn at all, and the pen stays: the pen's row must be at least cascent() (13) from the top and more than cdescent() (4) from the bottom. Scaled text is cut at the edges instead. Any text stops at the right edge, with the pen on the last column.",
                gout << move_to(5, 8) << text("dropped") << move_to(5, 68) << text("dropped");
                gout << move_to(5, 40) << text("drawn") << move_to(70, 12) << text_scale(2) << text("cut");),
        PICTURE("stamp(c, x, y)", "stamp", "Copies the whole of canvas c with its top-left corner at (x, y); with c's transparency on, its black pixels are left out.",
                canvas tile(20, 20);
                tile << color(255, 200, 0) << move_to(0, 0) << line(19, 19) << move_to(19, 0) << line(-19, 19);
                gout << stamp(tile, 10, 10) << stamp(tile, 40, 25) << stamp(tile, 70, 40);),
        PICTURE("stamp(c, x1, y1, w, h, x, y)", "stamp_block", "Copies the block of canvas c at (x1, y1), w x h pixels, to (x, y); -1 as the size means up to c's edge.",
                canvas tile(40, 40);
                tile << color(0, 200, 255) << move_to(0, 0) << box(39, 39) << color(255, 0, 0) << move_to(0, 0) << line(39, 39);
                gout << stamp(tile, 0, 0, 20, 40, 10, 15) << stamp(tile, 20, 20, -1, -1, 60, 15);),
        NO_PICTURE("refresh", "Shows on the screen everything drawn on the window since the last refresh; nothing shows before it. On other canvases it does nothing.",
                   gout << box(20, 20) << refresh;),

        SECTION("Canvases: pictures off screen"),
        PICTURE("canvas", "canvas", "A picture with a pen, a drawing colour and a transparency switch. The window gout is one; make your own to draw off screen and stamp them on the window.",
                canvas pic(40, 30);
                pic << color(255, 200, 0) << box(15, 10);
                gout << stamp(pic, 10, 10) << stamp(pic, 70, 30);),
        PICTURE("canvas(w, h)", "canvas_wh", "An off-screen canvas of w x h black pixels, its pen in the middle, the colour white.",
                canvas pic(30, 20);
                pic << line(10, 5);
                gout << stamp(pic, 10, 10) << stamp(pic, 60, 30);),
        PICTURE("canvas()", "canvas_empty", "A canvas without pixels: drawing on it changes nothing until open gives it some.",
                canvas later;
                later << box(10, 10);
                later.open(30, 20);
                later << box(10, 5);
                gout << stamp(later, 10, 10);),
        PICTURE("copies", "copies", "A copy of a canvas shares its pixels; each copy has its own pen, colour, switch and text scale.",
                canvas a(50, 40);
                canvas b = a;
                a << color(255, 0, 0) << line(20, 0);
                b << color(0, 255, 0) << line(0, 15);
                gout << stamp(a, 10, 10);),
        PICTURE("open(w, h)", "open", "Gives a canvas new black pixels of w x h with the pen in the middle; false, and no pixels, if the size is refused (0, or above 16383 x 32767).",
                canvas pic;
                if (pic.open(50, 20)) pic << box(20, 8);
                gout << stamp(pic, 10, 10);),
        PICTURE("transparent(on)", "transparent", "When on, black pixels of this canvas are left out when it is stamped. A canvas with alpha (see load) goes by its alpha alone, on or off.",
                canvas star(30, 30);
                star << color(255, 255, 0) << move_to(0, 15) << line(29, 0) << move_to(15, 0) << line(0, 29);
                gout << stamp(star, 10, 20);
                star.transparent(true);
                gout << color(80, 80, 200) << move_to(60, 20) << box(40, 30) << stamp(star, 65, 20);),
        PICTURE("save(file)", "save", "Writes the picture to a file, whole or not at all: a PNG if the name ends in .png (in any case), with the alpha of a canvas that has it (RGB for one without), else a BMP of 24 bits. False if it cannot, and a file already there is then left as it was (a folder, a FIFO or a device is refused at once). A program that Ctrl-C or SIGTERM ends in the middle of a save leaves the old file too, with nothing beside it. This picture is the file it writes.",
                gout << color(255, 120, 0) << move_to(10, 10) << box(99, 49);
                gout.save("picture.bmp");),
        PICTURE("load(file)", "load", "Reads a BMP or PNG file into the canvas (which of the two its first bytes say), which takes the picture's size and pixels (new ones: copies made before keep the old), the pen in the middle; colour and transparency stay. It reads what save writes and what paint programs save: BMP of 24 and 32 bits a pixel, or 1, 4 and 8 with a palette, uncompressed; PNG of every kind (grey, colour, palette, with alpha or tRNS, 1 to 16 bits, interlaced; 16 bits keep their high byte). False, and the canvas left as it was, for a file that is missing, not a picture it reads, cut short or damaged anywhere (a PNG's every CRC is checked), or bigger than a canvas can be. Only the header and what it declares are read (a PNG's chunks up to IEND), so a long file that is no picture is refused at once, and bytes after the picture are left alone. On gout the window takes the picture's size, as gout.open would, and shows it at the next refresh; a picture whose window would be too large at the zoom asked for is refused, and the window stays as it was. A name without a folder is looked up in the current folder: ./run runs a program in the folder of its source, and a page carries the .bmp and .png files beside its source. Here a sprite is saved, then loaded back and stamped twice.",
                canvas made(16, 12);
                made << color(255, 200, 0) << move_to(0, 11) << line(8, -11) << line(7, 11) << line(-15, 0);
                made.save("sprite.bmp");
                canvas sprite;
                if (sprite.load("sprite.bmp")) gout << stamp(sprite, 10, 10) << stamp(sprite, 60, 30);
                if (!sprite.load("no-such-file.bmp")) gout << move_to(10, 65) << text("kept");),
        NOTE_PICTURE("Pictures with alpha", "alpha", "A PNG can say of each pixel how much of it is there, its alpha: 0 not at all, 255 wholly. A canvas loaded from a PNG with any pixel not wholly there keeps its alpha, and a stamp of it blends each pixel with what is under it, channel by channel: (s * a + d * (255 - a) + 127) / 255, rounded so exactly (0 leaves what is under it, 255 covers it, black included, with no transparent(true)). Onto another canvas with alpha the two combine (alpha a + (da * (255 - a) + 127) / 255, the colours weighted by what each covers). What the pen draws on such a canvas is opaque; pixel(x, y) gives its colour alone; a PNG whose pixels are all opaque loads as the same picture in BMP would. The window's pixels have no alpha: gout.load shows such a picture over black. Here ball.png (a ball with a soft edge and a black rim) is stamped over stripes.",
                     for (int x = 0; x < 120; x += 15) gout << color(40 + x, 90, 200 - x) << move_to(x, 0) << box(14, 69);
                     canvas ball;
                     if (ball.load("ball.png")) gout << stamp(ball, 10, 10) << stamp(ball, 50, 30) << stamp(ball, 100, 50);),
        PICTURE("set_color(r, g, b)", "set_color", "The function behind color: sets the drawing colour.",
                gout.set_color(0, 255, 128);
                gout.draw_box(40, 20);),
        PICTURE("set_text_scale(k)", "set_text_scale", "The function behind text_scale: text from now on k times as big; false, and the scale as it was, if k is below 1.",
                if (gout.set_text_scale(2)) gout.draw_text("x2");
                if (!gout.set_text_scale(0)) gout.draw_text("!");),
        PICTURE("move_point(x, y)", "move_point", "The function behind move: moves the pen by (x, y); false, and no move, if that point is outside.",
                if (gout.move_point(-50, -25)) gout.draw_box(10, 10);
                if (gout.move_point(500, 0)) gout.draw_box(10, 10);),
        PICTURE("draw_dot()", "draw_dot", "The function behind dot: paints the pixel under the pen.",
                for (int i = 0; i < 10; ++i) { gout.move_point(4, 2); gout.draw_dot(); }),
        PICTURE("draw_line(x, y)", "draw_line", "The function behind line: a line from the pen along (x, y).",
                gout.draw_line(40, -20);
                gout.draw_line(-10, 40);),
        PICTURE("draw_box(x, y)", "draw_box", "The function behind box: a filled box from the pen to the pen plus (x, y).",
                gout.draw_box(-40, -20);),
        PICTURE("draw_filled_rect(w, h), draw_rect(w, h)", "draw_rect", "The functions behind fill_rect and rect, with the same numbers; the pen stays.",
                gout.draw_filled_rect(-40, -20);
                gout.draw_rect(40, 20);),
        PICTURE("draw_text(s)", "draw_text", "The function behind text: writes s at the pen.",
                gout.move_point(-50, 0);
                gout.draw_text("draw_text");),
        PICTURE("blitfrom(c, x1, y1, w, h, x, y)", "blitfrom", "The function behind stamp: copies c's block at (x1, y1) of w x h to (x, y); -1 in x1, y1 means 0, in w, h the whole.",
                gout << color(255, 0, 0) << move_to(5, 5) << box(30, 30) << color(255, 255, 255) << move_to(5, 5) << line(30, 30);
                gout.blitfrom(gout, 5, 5, 16, 31, 60, 20);),
        PICTURE("x(), y()", "xy", "The pen's column and row.",
                gout << move_to(20, 50) << line(30, -20);
                gout << text(std::to_string(gout.x()) + "," + std::to_string(gout.y()));),
        PICTURE("width(), height()", "width", "The canvas's size in pixels; 0 for a canvas without pixels.",
                gout << move_to(0, 0) << line(gout.width() - 1, gout.height() - 1);),
        PICTURE("cascent(), cdescent()", "ascent", "Rows a line of text takes above the pen's row (13) and from it down (4): a line of text is 17 rows high. Both grow with the text scale.",
                gout << move_to(10, 35) << text("Bgjy Hey");
                gout << color(255, 0, 0) << move_to(5, 35 - gout.cascent()) << line(70, 0);
                gout << color(0, 200, 255) << move_to(5, 35 + gout.cdescent()) << line(70, 0);),
        PICTURE("twidth(s)", "twidth", "The width in pixels of s's widest line: 8 per letter (a UTF-8 letter is one), times the text scale.",
                gout << move_to((gout.width() - gout.twidth("middle")) / 2, 40) << text("middle");),
        PICTURE("pixel(x, y)", "pixel", "The colour of the pixel at (x, y) as one number 0xRRGGBB (red times 65536, plus green times 256, plus blue); -1 for a point outside the canvas or a canvas without pixels. Works on gout too.",
                gout << color(255, 128, 0) << fill_circle(8);
                const int c = gout.pixel(60, 35);
                gout << move_to(5, 65) << color(c >> 16, (c >> 8) & 255, c & 255) << text(c) << text(" ") << text(gout.pixel(-1, 0));),
        PICTURE("draw_circle(r), draw_filled_circle(r), ...", "draw_shapes", "The functions behind the shapes: draw_circle, draw_filled_circle, draw_ellipse, draw_filled_ellipse, draw_triangle and draw_filled_triangle, with the same numbers as circle, fill_circle, ellipse, fill_ellipse, triangle and fill_triangle.",
                gout.draw_filled_circle(12);
                gout.draw_ellipse(40, 20);
                gout.draw_triangle(-55, -30, -55, 30);),
        NO_PICTURE("refresh()", "The function behind refresh: shows the window's picture; does nothing on other canvases.",
                   gout.refresh();),

        SECTION("The window"),
        NO_PICTURE("gout", "The window: a canvas whose pixels are shown on the screen. There is only one; it is ready before any global object is built and until the last one is gone, so globals may use it (and gin) too. Where no window can be shown at all (no display, or one that refuses the program), the program ends before main with status 1 and one line on standard error saying why and what to do.",
                   gout.open(400, 300);
                   gout << text("Hello") << refresh;),
        NO_PICTURE("gout.open(w, h, fullscreen)", "Opens the window, w x h, black, pen in the middle (or the whole screen when fullscreen is true); false if refused. Opening again replaces the window. Without fullscreen, and through a `canvas&` that is gout, it opens a window too.",
                   gout.open(640, 480);
                   gout.open(800, 600, true);),
        NO_PICTURE("gout.title(t)", "Sets the window's title, shown by the window's frame (in a browser, the page's title). It may come before open, and kept for every window opened after, or while the window is open, which shows it at once. Until a program sets one, the title is the program's name: its file's name without the folder, or in a browser the page's name. A title longer than 255 bytes is cut there (never inside a UTF-8 character), since no frame shows more and X refuses a very long one.",
                   gout.title("Snake");
                   gout.open(320, 200);
                   gout.title("Snake: 3 points");),
        WINDOW_PICTURE("gout.zoom(k)", "zoom", "Shows each pixel of the window as a block of k x k, for a small picture on a big screen: the window on the screen is k times as wide and as high, while the program draws, gets the mouse (positions divided by k, inside the picture) and saves in its own pixels, and width() and height() stay its own. Before open, it applies to every window opened; after, the window opens again at the new size with its picture, which it shows at once. False, and nothing changed, for k below 1 or a window that would be too large (more than 16383 x 32767 on the screen). `zoom(1)`, the start, shows each pixel as one. This picture is what the window shows.",
                       gout.zoom(4);
                       gout.open(30, 18);
                       gout << color(255, 200, 0) << move_to(2, 2) << box(8, 8);
                       gout << color(255, 255, 255) << move_to(13, 13) << text("Hi") << refresh;),
        NO_PICTURE("gout = c", "The window cannot share another canvas's pixels: assigning a canvas to gout (through a `canvas&` too) takes its pen when that lies inside the window, its colour and its switch; the window keeps its own pixels.",
                   canvas c(50, 50);
                   c << move_to(10, 10) << color(255, 0, 0);
                   gout = c;
                   gout << box(5, 5) << refresh;),
        NO_PICTURE("groutput", "The type of gout. `groutput::instance()` and `groutput::the_screen` name the same one window; write gout.",
                   groutput& screen = groutput::instance();
                   screen << refresh;),

        SECTION("Events"),
        NO_PICTURE("event", "One event: `type` (ev_key, ev_mouse, ev_timer; 0 once the window is closed), `keycode`, `pos_x`, `pos_y`, `button` and `time`; the fields its kind does not fill are 0. `time` is an int, which holds 2^31 ms (24.8 days): a program that runs longer sees it start again from 0 (`gin.time()` goes on).",
                   event ev;
                   gin >> ev;),
        NO_PICTURE("gin >> ev", "Waits for the next event and fills ev; in a condition it is false once the window has been closed (`gin.wait_event(ev)` does the same). Before the window is open, and after it is closed, see Good to know below.",
                   event ev;
                   while (gin >> ev && ev.keycode != key_escape) {}),
        NO_PICTURE("keycode", "A key press gives its code (see the table below), its release the same code negated; a key that types a character gives the character's code. The release of a key that types a character is not reported (see Which key releases are reported).",
                   event ev;
                   if (gin >> ev && ev.type == ev_key && ev.keycode == 'a') gout << text("a") << refresh;),
        PICTURE("typed(ev)", "typed", "The letter a key press typed, as UTF-8 text to add to a string that `text` draws: \"a\", \"A\" with Shift, \"ő\", \"Ž\", \"€\". Empty for a release, a mouse or timer event, and keys that type nothing: Shift, Ctrl, Alt, the arrows, the F-keys, and Enter, Tab, Backspace and Escape, which a program handles by their codes (key_enter, ...). A letter outside ASCII has its Windows-1250 number as its key code (ő is 245), which is not the font's; typed gives the letter itself. Codes 128 to 255 count as Windows-1250, so a Latin-1 letter that code page lacks (ñ, å: none of them is in the font) comes out as the Windows-1250 letter of its number. The lesson name is a whole name-entry screen.",
                string name = "Ann";
                event press = event();
                press.type = ev_key;
                press.keycode = 'a';
                name += typed(press);
                gout << color(60, 70, 100) << move_to(5, 22) << box(109, 26);
                gout << color(255, 255, 255) << move_to(10, 40) << text(name + "_");),
        NO_PICTURE("button, pos_x, pos_y", "A mouse event: the pointer's position, and the button pressed (btn_left 1, btn_middle 2, btn_right 3, btn_wheelup 4, btn_wheeldown 5), its release negated, 0 for a plain move.",
                   event ev;
                   if (gin >> ev && ev.button == btn_left) gout << move_to(ev.pos_x, ev.pos_y) << dot << refresh;),
        NO_PICTURE("gin.timer(ms)", "Sends a timer event every ms milliseconds; 0 or less stops it, and a new call starts again from its own time. Tick n is due n * ms after the call, and its `time` is that millisecond (since the start), so the period is kept exactly whatever the system's own timer rounds to: `gin.timer(16)` ticks 62.5 times a second. Each comes within about a millisecond of its time on a machine with a core to spare; under replay exactly then.",
                   gin.timer(40);
                   gin.timer(0);),
        NO_PICTURE("gin.key_repeat(on, delay, interval)", "For typing: while on, a key held down gives its press again `delay` ms after it went down and then every `interval` ms (500 and 33 unless given; at least 1 each), until it is let go, another key is pressed (which then repeats), the window loses the keyboard or closes. No release comes in between, and `gin.held` stays as the keys are. Shift, Ctrl, Alt, the Windows keys and the lock keys neither repeat nor stop the key that does. Off at the start, so a program that does not ask gets one press per key. The library makes the repeats from its own clock, not the system's, so the desktop, the page and a replay give the same ones; a program that reads late still gets every repeat that fell due, each in its place among its other events. They are no ticks: the limits on waiting ticks (see gin) never drop one, and a tick folded away leaves them. `gin.key_repeat(false)` stops them.",
                   gin.key_repeat(true);
                   event ev;
                   string name;
                   while (gin >> ev && ev.keycode != key_enter) name += typed(ev);),
        NO_PICTURE("gin.fps(n)", "The timer at n events a second (at most 1000: more is 1000); 0 or less stops it, as `gin.timer(0)` does, and either call replaces the other. Tick k is due round(k * 1000 / n) ms after the call, halves up, and carries that millisecond: `gin.fps(60)` gives 60 a second, at 17, 33, 50, 67, 83, 100, ... ms, never drifting.",
                   gin.fps(60);
                   event ev;
                   while (gin >> ev && ev.keycode != key_escape)
                       if (ev.type == ev_timer) gout << refresh;),
        NO_PICTURE("gin.poll(ev)", "Takes the next event without waiting: true and ev filled if one waits (the same events, in the same order, as `gin >> ev` gives), false at once (ev all zero) if none does, and false once the window has been closed. For a loop that draws as fast as it likes; see A game loop below.",
                   event ev;
                   while (gin.poll(ev))
                       if (ev.keycode == key_escape) return;),
        NO_PICTURE("gin.held(code)", "Whether a key is held down right now, by its key code: `key_left`, `key_space`, `key_enter`, or a character such as `'w'` (a letter in either case: 'w' and 'W' are the same key; a key that typed '!' with Shift is both '!' and '1'). It follows the keyboard as the window gets it, whether or not the program reads its events, including the releases of letters, Space and Enter that the events do not report. Everything is let go when the window loses the keyboard (another window is clicked) or is closed. Any other int is simply not held.",
                   if (gin.held(key_right) || gin.held('d')) gout << move(1, 0);),
        NO_PICTURE("gin.mouse_x(), gin.mouse_y()", "Where the pointer is in the window, in its pixels: where it was last seen over it ((0, 0) before it has come). No event needs to be read for it.",
                   gout << move_to(gin.mouse_x(), gin.mouse_y()) << dot;),
        NO_PICTURE("gin.mouse_held(button)", "Whether a mouse button is held down right now: `btn_left`, `btn_middle` or `btn_right`. Let go when the window loses the keyboard or is closed; any other int is not held.",
                   if (gin.mouse_held(btn_left)) gout << move_to(gin.mouse_x(), gin.mouse_y()) << dot;),
        NO_PICTURE("gin.time()", "Milliseconds since the program started, as a `long long`: the same clock as a timer event's `time`, so a tick's time is never later than `gin.time()` read after it. It never goes back and never starts again; a tick's int `time` is this clock's count past whole 2^31 ms (24.8 days). Under replay it is the script's clock.",
                   long long start = gin.time();
                   gout << text("ms: " + std::to_string(gin.time() - start));),
        NO_PICTURE("gin", "The event source: keys, mouse and timer, one at a time, in order. Its type is grinput; `grinput::instance()` is the same object. A program slower than its input loses no key, button or close: only ticks (at most 64 wait) and, once 127 events wait, pointer motion (merged into the latest position) are let go. Nor does it get them late: a key, button, wheel notch or close behind more than two ticks comes behind one, the latest (the ticks ahead of it become that one), however many waited; with no such input waiting, ticks wait as they came. Ctrl-C (SIGINT) or SIGTERM closes the window, as the window's close button does; a program that has not ended about a second later, or gets a second one, is stopped by it. A child process forked from the program has no window to close: the signal stops it at once, and its end leaves the window and SDL to the parent.",
                   event ev;
                   grinput::instance() >> ev;),
        NO_PICTURE("string", "skorn::string is std::string, for text.",
                   string s = "Hello";
                   gout << text(s);),

        SECTION("Random numbers"),
        PICTURE("random_int(lo, hi)", "random_int", "A whole number from lo to hi, both included, each as likely as the others; lo and hi may come in either order, and any two ints make a range (`random_int(INT_MIN, INT_MAX)` too). The numbers are the library's own (PCG32), so a seed gives the same ones on the desktop, in a page, on Windows and under replay. Work each out in a statement of its own: in `move_to(random_int(0, 119), random_int(0, 69))` the compiler picks which of the two is drawn first, and compilers differ.",
                random_seed(7);
                for (int i = 0; i < 40; ++i) {
                    // The bounds are both included and match the canvas, whose columns run from 0
                    // to 119. Every point drawn is therefore inside, and move_to has none to
                    // refuse; with 120 as the bound, a refused move would now and then paint a dot
                    // where the pen already stood. A comment at this place does not reach the
                    // page, as comments are gone before the example is made into a string.
                    int x = random_int(0, 119);
                    // Rows run from 0 to 69. This draw comes second in each round, so exchanging
                    // the two statements would give other points from the same seed and change the
                    // picture.
                    int y = random_int(0, 69);
                    // By the rule quoted for fill_circle, radius 2 covers the pixels with dx * dx
                    // + dy * dy <= 6: a block of 5 x 5 without its four corners, where the sum is
                    // 8, so 21 pixels. Near an edge the dot is cut, not dropped, so a point in
                    // column 0 still shows.
                    gout << color(255, 200, 0) << move_to(x, y) << fill_circle(2);
                }),
        NO_PICTURE("random_seed(seed)", "Starts the numbers again from seed: the same seed, the same numbers after it. A program that never seeds starts as from `random_seed(1)`, the same every run (as rand() does), so a run can be replayed and graded; for other numbers each run, seed once at the start with the time of day.",
                   random_seed(time(nullptr));
                   int die = random_int(1, 6);
                   gout << text(die);),
        SECTION("Sound"),
        NO_PICTURE("sound", "A sound to play: made as a tone or loaded from a file. `play()` returns at once and the sound plays on beside the program while it draws and waits; up to 8 play at once. Copies share the samples. The library mixes every sound itself, in integers, so a sound gives the same samples on every machine and in a page.",
                   sound beep;
                   beep.tone(880, 60);
                   beep.play();),
        NO_PICTURE("s.tone(hz, ms)", "Makes the sound a beep of hz (20 to 20000) for ms (1 to 10000) milliseconds: a square wave at a quarter of full scale (8192 of 32767), 44,100 samples a second, rising from silence over its first 5 ms and falling back over its last 5 ms, so that it starts and ends without a click. False, and the sound as it was, for numbers outside.",
                   sound low, high;
                   low.tone(220, 150);
                   high.tone(1760, 30);),
        NO_PICTURE("s.load(file)", "Takes the sound of a WAV file (PCM of 8 or 16 bits) or an Ogg Vorbis file, mono or stereo, at any rate from 1,000 to 192,000 samples a second (played at the sound device's own, stepped linearly between the file's samples), chosen by the file's first bytes. A file of more than 64 MiB or six minutes (2^24 samples a side), a truncated or damaged one, or any other kind is refused: false, and the sound keeps what it had.",
                   sound coin;
                   if (!coin.load("coin.wav")) coin.tone(1200, 40);),
        NO_PICTURE("s.play()", "Starts the sound, beside whatever plays already, and returns at once; the same sound may play several times over itself. With 8 playing, a ninth takes the place of the one that started first. The first play opens the sound device (a program that never plays never touches it). False when nothing is loaded, or when there is no device: a machine without sound, a page before its first key or click (see Where sound plays); the program goes on the same.",
                   sound beep;
                   beep.tone(440, 100);
                   if (!beep.play()) gout << text("(no sound)");),
        NO_PICTURE("s.volume(v)", "How loud the sound's next plays are, from 0 (silent) to 100 (as made or loaded, the start): each sample is multiplied by v / 100. A play already sounding keeps its volume. False, and no change, outside 0 to 100. Sounds playing together add up, and their sum is cut at the largest sample (32767): several loud ones at once clip.",
                   sound music;
                   music.load("music.ogg");
                   music.volume(40);
                   music.play();),
        NO_PICTURE("s.stop()", "Silences every play of the sound, and of its copies, at once.",
                   sound music;
                   music.load("music.ogg");
                   music.play();
                   music.stop();),
        NOTE("Where sound plays", "On the desktop through SDL's audio, 44,100 stereo samples a second; `SDL_AUDIODRIVER` chooses the device as SDL does. Its `dummy` driver is a device that plays to nowhere, so play says true there, and its `disk` driver writes what would be heard to the file `SDL_DISKAUDIOFILE` names. With no device at all, play says false every time. Under replay the sound goes to the dummy driver; `replay --sound FILE` captures it instead as a WAV, on the script's clock, the same every run. In a page: through Web Audio, at the browser's rate; a browser lets a page sound only after the first key or click on it, so plays before that say false.",
             sound beep;
             beep.tone(440, 100);
             beep.play();),

        SECTION("Good to know"),
        NOTE_PICTURE("A box that does not fit is not drawn", "box_outside", "A box is drawn only when its far corner is inside the canvas; otherwise nothing at all is drawn and the pen stays where it was. A line, by contrast, is drawn up to the edge (here in red, along the same vector as the missing box).",
                     gout << color(255, 200, 0) << move_to(10, 10) << box(30, 20);
                     gout << move_to(60, 40) << box(100, 20);
                     gout << color(255, 0, 0) << move_to(60, 40) << line(100, 20);),
        NOTE_PICTURE("Shapes share edges without gaps", "shared_edges", "Filled triangles that share an edge fill each pixel of it once: here a box cut in four triangles round its middle, each in its own colour, with no gap and no pixel drawn twice. The far corners of a triangle's right and bottom edges belong to its neighbours, as in a tiling.",
                     gout << move_to(20, 10) << color(255, 0, 0) << fill_triangle(80, 0, 40, 25);
                     gout << move_to(100, 10) << color(0, 200, 0) << fill_triangle(0, 50, -40, 25);
                     gout << move_to(100, 60) << color(0, 100, 255) << fill_triangle(-80, 0, -40, -25);
                     gout << move_to(20, 60) << color(255, 200, 0) << fill_triangle(0, -50, 40, -25);),
        NOTE_PICTURE("Clearing the window", "clear_box", "`gout << clear()` clears the window to black in one step (see clear). A box does it too, from the top-left corner to the bottom-right one: `gout << move_to(0, 0) << color(0, 0, 0) << box_to(gout.width() - 1, gout.height() - 1);`. But `box(gout.width(), gout.height())` from (0, 0), one pixel more each way, reaches past the corner and draws nothing; `fill_rect(gout.width(), gout.height())` from (0, 0) covers the whole window. Here the box clears it to dark blue, to be seen.",
                     gout << color(255, 0, 0) << move_to(10, 10) << box(50, 30);
                     gout << move_to(0, 0) << color(0, 0, 80) << box_to(gout.width() - 1, gout.height() - 1);
                     gout << color(255, 255, 255) << move_to(10, 40) << text("cleared");),
        NOTE_PICTURE("A refused move leaves the pen where it was", "refused_move", "A `move_to` or `move` to a point outside the canvas changes nothing, so whatever follows is drawn from where the pen was: here the box from (20, 20), and the line from the box's far corner.",
                     gout << move_to(20, 20) << move_to(500, 30) << box(10, 10);
                     gout << move(200, 0) << line(40, 0);),
        NOTE("Reading events before the window is open", "`gin >> ev` waits for the next event. Keys and the mouse come from the window, so before `gout.open` only a timer (`gin.timer`) can end the wait: without one, the program waits for ever (until it is stopped from outside, with Ctrl-C say). Open the window first.",
             gout.open(400, 300);
             event ev;
             gin >> ev;),
        NOTE("A game loop", "A game goes round a loop, one frame a round: each round waits for the next event (with a timer running, one comes every few milliseconds), takes every other event that waits with `gin.poll`, asks which keys are held with `gin.held`, moves things by the time passed since the last round (`gin.time`), draws the frame and shows it. Moving by the time passed keeps the speed the same however often the loop goes round; waiting first keeps it from drawing frames no one sees with a processor busy. One round is below; the lesson gameloop is a whole game loop.",
             event ev;
             long long last = gin.time();
             int x = 10000;
             gin.timer(20);
             gin >> ev;
             while (gin.poll(ev)) {}
             const long long now = gin.time();
             if (gin.held(key_right)) x += 100 * (now - last);
             last = now;
             gout << color(255, 255, 255) << move_to(x / 1000, 20) << box(4, 4) << refresh;),
        NOTE("After the window is closed", "Once the window has been closed (its close button, or leaving the page in a browser), every read returns at once with an all-zero event (`type` 0, `keycode` 0), and `gin` tests false. So a loop must test `gin`: one that only looks at the event, such as `while (ev.keycode != key_escape) gin >> ev;`, never ends once the window is gone, and keeps a processor busy.",
             event ev;
             while (gin >> ev && ev.keycode != key_escape) {}),
        NOTE("Which key releases are reported", "Every key press that gives a code is reported. A release is reported, with its code negated, only for the keys of the table below that type nothing: the arrows, Insert, Delete, Home, End, Page Up, Page Down, F1 to F15, the lock keys, Shift, Ctrl, Alt, the Windows keys and Menu. The release of a key that types a character (a letter, a digit, a sign) and of Space, Enter, Escape, Tab and Backspace is never reported; a program that must know when a key is let go uses one of the others, such as the arrows, or asks `gin.held`, which follows every key.",
             event ev;
             if (gin >> ev && ev.keycode == -key_left) gout << text("left arrow let go") << refresh;),
        NOTE("What open refuses", "`open` gives pixels only for sizes from 1 x 1 to 16383 x 32767: 0 in either, or more, is refused, and so is a size the memory cannot hold; `gout.open` is also refused when the system cannot open that window (or that full-screen mode). A refused `open` returns false and leaves the canvas without pixels (gout without a window, even one that was open before), so drawing on it changes nothing.",
             if (!gout.open(640, 480)) gout.open(320, 200);
             canvas huge;
             if (!huge.open(20000, 100)) huge.open(2000, 100);),
    };
    return all;
}

// One row of the page's table of key codes; main prints the three members as its three columns, in
// the order name, code, what. Like entry it is filled by position, through KEY.
struct key {
    // The constant's own spelling, such as "key_left", printed between backquotes. KEY makes it
    // from the same word that gives the code, so the two cannot drift apart.
    const char* name;
    // Taken from the library's constant when this program is compiled and printed as a decimal
    // number, so the table follows the library without being edited by hand.
    int code;
    // The key in words, for the last column. It is written into a Markdown table unescaped, so a
    // "|" in it would start another column.
    const char* what;
};
// KEY(key_tab, "Tab") becomes key{"key_tab", key_tab, "Tab"}: #k gives the word as it is written,
// k its value. A name the library does not have fails to compile, so the table cannot list a
// constant that is gone.
#define KEY(k, what) key{#k, k, what}

// The rows appear in this order. The table holds a choice, not every key: of the F keys it has F1,
// F2, F12 and F15, and the line main writes under the table speaks of the rest. The vector is
// built before main starts, so main can simply walk through it.
const std::vector<key> keys = {
    KEY(key_backspace, "Backspace"), KEY(key_tab, "Tab"), KEY(key_enter, "Enter"),
    KEY(key_escape, "Escape"), KEY(key_space, "Space"),
    KEY(key_up, "arrow up"), KEY(key_down, "arrow down"), KEY(key_right, "arrow right"), KEY(key_left, "arrow left"),
    KEY(key_insert, "Insert"), KEY(key_delete, "Delete"), KEY(key_home, "Home"), KEY(key_end, "End"),
    KEY(key_pgup, "Page Up"), KEY(key_pgdn, "Page Down"),
    KEY(key_lshift, "left Shift"), KEY(key_rshift, "right Shift"), KEY(key_lctrl, "left Ctrl"),
    KEY(key_rctrl, "right Ctrl"), KEY(key_lalt, "left Alt"), KEY(key_ralt, "right Alt (AltGr)"),
    KEY(key_lwin, "left Windows key"), KEY(key_rwin, "right Windows key"), KEY(key_menu, "Menu"),
    KEY(key_numl, "Num Lock"), KEY(key_capsl, "Caps Lock"), KEY(key_scrl, "Scroll Lock"),
    KEY(key_f1, "F1"), KEY(key_f2, "F2"), KEY(key_f12, "F12 (key_f1 + 11)"), KEY(key_f15, "F15"),
};

// The stringised example, a statement a line (splitting only outside
// brackets and string literals).
std::string code_lines(const std::string& code) {
    // Copies the code character by character and adds a line break after a statement's end, going
    // by two pieces of state: how deep the brackets are and whether a string literal is open.
    // `a(1); b(2);` becomes two lines, while a loop with its body in braces stays on one. Nothing
    // is indented, and the only characters left out are blanks at the start of a line. Empty input
    // gives an empty string.
    std::string out;
    // Counts round and curly brackets together, as the splitting needs to know only whether any is
    // open. Square brackets are not counted. The brackets of an example balance, because it also
    // has to compile, so the count is back at 0 after each complete statement.
    int depth = 0;
    // True from an opening double quote up to its closing one. While it is set, characters are
    // copied without being looked at as code, so the text in text("Hello; (you)") can neither
    // split the line nor upset the depth.
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        // At the start of a line, whether that is the first one or one begun by a split. Testing
        // out instead of keeping a flag is enough, as a line break gets into out only through the
        // split below: a \n within a literal is two ordinary characters here.
        if (out.empty() || out.back() == '\n') {
            // Blanks are the only white space to expect between tokens, as the # operator has
            // already turned line breaks into them. Without this, every line after the first would
            // begin with the blank that stood between the two statements.
            if (ch == ' ') continue;  // the blank after a split
        }
        // Copied before it is looked at, so that a ";" or "}" ends up in front of the line break
        // it causes, not behind it.
        out += ch;
        // quoted still has the state from before this character. An opening quote therefore passes
        // this test and is dealt with further down, while a closing quote is caught in here.
        if (quoted) {
            if (ch == '\\' && i + 1 < code.size()) out += code[++i];
            else if (ch == '"') quoted = false;
            // Needed after the closing quote too: falling through would reach the test for an
            // opening quote with the same character and set quoted again, and the rest of the
            // example would then count as text.
            continue;
        }
        if (ch == '"') quoted = true;
        // The brackets are counted before the test for a split. In `for (int i = 0; i < 12; ++i)
        // gout << dot;` the two semicolons in the head are at depth 1 and do not split; the last
        // one is at depth 0.
        if (ch == '(' || ch == '{') ++depth;
        // Has to come before the split test, so that the brace closing a block already counts as
        // depth 0 and can end its line. A closing round bracket gets back to 0 as well but does
        // not split, or `while (x) y();` would be broken after its head.
        if (ch == ')' || ch == '}') --depth;
        // The last character never adds a break: main writes its own in front of the closing
        // fence, and a second one would leave an empty line in the code block. For `a; b;` the
        // first semicolon splits, the blank after it is dropped at the start of the new line, and
        // the second semicolon is the end.
        if (depth == 0 && (ch == ';' || ch == '}') && i + 1 < code.size()) out += '\n';
    }
    return out;
}

// A fresh canvas as a program gets its window: black, pen in the middle,
// white; a faint grid every 10 pixels is drawn first to read positions by.
canvas stage() {
    // A new canvas on every call, so no example sees the drawing, pen, colour or text scale of the
    // one before. Its pixels start black, and the grid is painted into them like any other
    // drawing: it is part of the picture that main saves, and an example that clears the canvas
    // paints over it.
    canvas c(pic_w, pic_h);
    // A dark grey, close to black, so that the grid can be seen but does not stand out against the
    // examples' colours. It is also not pure black, which matters when pixels are copied with
    // transparency on, as that leaves out the black ones only.
    c << color(38, 38, 46);
    // Columns 0, 10, ... 110, so 12 lines. The vector is pic_h - 1 because both ends of a line are
    // painted: from row 0 it ends on row 69, the last one. The pen moves with each line, so
    // move_to starts every one afresh.
    for (int x = 0; x < pic_w; x += 10) c << move_to(x, 0) << line(0, pic_h - 1);
    // Rows 0, 10, ... 60, so 7 lines, each from column 0 to column 119. Where they cross the
    // columns the same colour is painted twice, which changes nothing as drawing is opaque here.
    for (int y = 0; y < pic_h; y += 10) c << move_to(0, y) << line(pic_w - 1, 0);
    // Undoes what the grid did to the canvas's state: its last line left the pen on the right edge
    // and the colour grey. Examples such as circle draw at once without moving the pen or choosing
    // a colour, so they depend on (60, 35) and white.
    c << color(255, 255, 255) << move_to(pic_w / 2, pic_h / 2);
    return c;
}

// The window as it shows on the screen, as a canvas.
canvas window_shown() {
    // SDL's own surface for the window, not a copy: it belongs to SDL and must not be freed here.
    // It holds the picture as shown, after zooming, so the zoom example with its 30 x 18 window at
    // zoom 4 gives 120 x 72 pixels. It is null while no window is open.
    SDL_Surface* s = SDL_GetVideoSurface();
    // The size is taken from the surface, so it fits whatever window the example opened. Without a
    // surface it is 0 x 0, which leaves a canvas without pixels.
    canvas c(s ? s->w : 0, s ? s->h : 0);
    // The order matters: the null test has to come first, as the surface is locked only if there
    // is one. When locking fails, the canvas is returned black and there is nothing to unlock. The
    // pixels may be read only between the lock and the unlock.
    if (!s || SDL_LockSurface(s) != 0) return c;
    // One pixel at a time through the canvas's ordinary drawing calls. That is slow beside a block
    // copy, but it needs nothing of how a canvas stores its pixels.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // pitch is the length of a row in bytes, which may be more than the width needs, so
            // rows are found by it and not by w. The code takes 4 bytes a pixel: with a pitch of
            // 480, the pixel at column 3 of row 2 is number 2 * 480 / 4 + 3 = 243.
            const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
            // The pixel is read as 0xRRGGBB. The shifted numbers are not masked, because color
            // goes by the low 8 bits alone: 0xFFC800 shifted by 8 is 0xFFC8, of which 0xC8, or
            // 200, counts as green. The casts make the arguments the types these calls take.
            c << move_to(static_cast<unsigned>(x), static_cast<unsigned>(y))
              << color(static_cast<int>(p >> 16), static_cast<int>(p >> 8), static_cast<int>(p)) << dot;
        }
    // Pairs with the lock above and has to be reached before SDL next updates the window. Nothing
    // between the two returns early, so one call is enough.
    SDL_UnlockSurface(s);
    return c;
}

// The top of reference.md, written right after the line that says how the file is made. As a raw
// string it keeps its line breaks, quotes and backslashes as they are; the one thing it must not
// contain is a closing round bracket directly followed by a double quote, which would end it. Its
// canvas size, pen position, colour and grid spacing are typed in by hand and have to follow
// pic_w, pic_h and stage().
const char* intro = R"(# Reference

Every name of [`graphics.hpp`](../libgraphics/include/skorn/graphics.hpp), with one sentence,
a short example and, for everything that draws, the picture that example
draws. Each example draws on a fresh 120 x 70 canvas called `gout`, as a
program draws on a new window: black, the pen in the middle at (60, 35), the
colour white. A faint grid every 10 pixels is drawn first so positions can be
read off; the pictures are shown three times their size.

This file and its pictures are made by the library itself: `tools/refpics`
runs each example below exactly as it is written here. After a change, build
the `reference` target (`cmake --build build --target reference`) to make
them again; the `docs.reference` test fails while they are out of date.

A program starts with

```cpp
#include "graphics.hpp"      // or <skorn/graphics.hpp>
using namespace skorn;
```

**One name clash to know.** With `using namespace std;` as well, the call
`move(1, 2)` is ambiguous with `std::move` and does not compile: write
`skorn::move(1, 2)`. No other name of the library clashes with the standard
library's.
)";

// Written after the last example. It starts with a line break, so that a blank line stands before
// its heading, and it ends with the head of the table: main's rows from keys have to come directly
// after it. Any text or blank line added at the end here would cut the rows off from their head.
const char* outro = R"(
## Key codes

A key that types a character gives that character's code: `'a'` is 97, `'A'`
65, `'1'` 49, and letters beyond ASCII their Windows-1250 code (`'ő'` is 245,
`'é'` 233), or their Unicode value where that code page has none. Tab,
Backspace, Enter, Escape and Space give the codes of the characters they type.
To add the letter to a text, take `typed(ev)`, which gives it as UTF-8 ("ő"),
not the code. Keys that type nothing give these:

| name | code | key |
| --- | --- | --- |
)";

// The last part of the page. Its opening line break leaves a blank line after the paragraph before
// it. main only links font.png and does not make it, unlike the pictures of the examples.
const char* font = R"(
## The font

Every character is a cell of 8 x 17 pixels: printable ASCII (33 to 126) and
the Central European letters of ISO 8859-2 (161 to 255); every other code is
blank. Each cell's code below is its row's number plus its column's.

![The built-in font](font.png)
)";

}  // namespace

// Everything is written relative to the folder given, which must exist, as main changes into it
// before opening any file. The steps then depend on their order: the ball picture must be there
// before the alpha example loads it, the pointer hidden before a window example runs, and the page
// is written along with the pictures. The status is 2 for a wrong call, 1 when a file or folder
// fails and 0 otherwise; a failure midway leaves the files made so far.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: refpics OUT_DIR\n";
        return 2;
    }
    // Examples that save a file write it there too.
    if (chdir(argv[1]) != 0) {
        // Prints the folder with the system's reason, such as that it does not exist. It comes
        // straight after chdir because it reads errno, which another call in between could change.
        std::perror(argv[1]);
        return 1;
    }
    // The alpha example's picture, as a program finds it beside its source.
    {
        // A path fixed when this program is built. It is opened after the change of folder, so a
        // relative path would be looked up in the output folder. Binary mode on both streams keeps
        // the PNG's bytes as they are on systems that translate line ends.
        std::ifstream in(REFPICS_BALL, std::ios::binary);
        // The block round these two streams is there for its end: it closes the file, so the whole
        // picture is on disk before any example runs. Were the stream to stay open, the last bytes
        // could still be in its buffer when the alpha example loads the file.
        std::ofstream out("ball.png", std::ios::binary);
        // Inserting a stream buffer sets the fail state when not one byte was copied, so this
        // single test covers a source that cannot be opened or is empty, as well as an output that
        // cannot be written.
        if (!(out << in.rdbuf())) {
            std::cerr << "refpics: cannot copy " << REFPICS_BALL << "\n";
            return 1;
        }
    }
    // The window's pictures show no mouse pointer (the dummy video driver
    // would paint it into them).
    SDL_ShowCursor(SDL_DISABLE);
    // Opened after the change of folder, so it lands in the output folder, and an older page there
    // is emptied. It stays open through the loop: each entry adds its text before its picture is
    // drawn.
    std::ofstream md("reference.md");
    // The first line is an HTML comment, which Markdown does not show, so it warns whoever opens
    // the file without appearing on the rendered page.
    md << "<!-- Made by tools/refpics; edit the examples there, not here. -->\n" << intro;
    // The one pass over the list, and the one place where examples are run. Each entry goes one of
    // three ways: a title only, text only, or text and then a picture. The reference e is into the
    // static list, so nothing is copied.
    for (const entry& e : entries()) {
        if (!e.heading.empty()) {
            md << "\n## " << e.heading << "\n";
            // A section has no code and its draw is null, so it must not get as far as the lines
            // below.
            continue;
        }
        // The heading, the text and the fenced code, with blank lines between them as Markdown
        // needs. The break before the closing fence is written here because code_lines adds none
        // after the last statement.
        md << "\n### " << (e.plain ? e.name : "`" + e.name + "`") << "\n\n" << e.sentence << "\n\n```cpp\n" << code_lines(e.code) << "\n```\n";
        // Examples without a picture end here, after their text. Their draw would do nothing
        // anyway, and without this line they would be saved as a bare grid in a file called just
        // ".bmp".
        if (e.file.empty()) continue;
        // Made anew inside the loop, so whatever the example does to it is gone by the next entry.
        canvas c = stage();
        // Runs the example. It may do more than draw: those for save and load leave picture.bmp
        // and sprite.bmp in the output folder, so no entry's own file should be called picture or
        // sprite.
        e.draw(c);
        // Read after draw, as the example itself opens the window and refreshes it. The assignment
        // gives c the window's picture and size in place of the stage, so no grid appears in such
        // a picture.
        if (e.window) c = window_shown();
        // The ending chooses the format: save writes a PNG only for a name in .png, so this gives
        // a BMP. One picture that cannot be saved ends the whole run, so a page never gets a link
        // to it together with a status of 0.
        if (!c.save(e.file + ".bmp")) {
            std::cerr << "refpics: cannot save " << e.file << ".bmp\n";
            return 1;
        }
        // Links the PNG in ref/, not the BMP saved above, so the page shows its pictures only once
        // they have been converted and put there. Written after the save, so the link stands for a
        // picture that was made.
        md << "\n![" << e.name << "](ref/" << e.file << ".png)\n";
    }
    // The table's head is at the end of this text, so the rows have to be the very next thing
    // written.
    md << outro;
    // Each row ends in its own line break and has no blank line before it, which keeps it in the
    // table. key_tab, for one, gives its name between backquotes, then its number, then Tab.
    for (const key& k : keys) md << "| `" << k.name << "` | " << k.code << " | " << k.what << " |\n";
    // The line break it starts with makes a blank line, which ends the table; without it Markdown
    // would take this sentence for one more row. The mouse button numbers are typed in here,
    // unlike the key codes, so they have to be kept in step with the library by hand.
    md << "\nThe F keys run on: `key_f1` + n is Fn, up to F15. Mouse buttons: `btn_left` 1, "
          "`btn_middle` 2, `btn_right` 3, the wheel `btn_wheelup` 4 and `btn_wheeldown` 5.\n";
    md << font;
    // An error on a stream stays set until it is cleared, and nothing here clears it, so this one
    // test also reports a failure that an earlier write ran into, or a page that could not be
    // opened at all. The status lets a build step notice it.
    return md ? 0 : 1;
}
