// fontsheet OUT.bmp - draws every code of the built-in font as a 16 x 16
// sheet, with the code of each cell worked out from its row and column, and
// saves it. It is drawn by the library itself, so it shows what programs get.
#include <string>

#include "graphics.hpp"

using namespace skorn;

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int cell_w = 28, cell_h = 26, left = 40, top = 30;
    canvas sheet(left + 16 * cell_w + 4, top + 16 * cell_h + 4);
    sheet << color(24, 24, 40) << move_to(0, 0) << box(sheet.width() - 1, sheet.height() - 1);

    sheet << color(120, 120, 150);
    for (int i = 0; i <= 16; ++i) {
        sheet << move_to(left + i * cell_w, top) << line(0, 16 * cell_h);
        sheet << move_to(left, top + i * cell_h) << line(16 * cell_w, 0);
    }
    sheet << color(255, 210, 80);
    for (int i = 0; i < 16; ++i) {
        const std::string col = "+" + std::to_string(i);
        sheet << move_to(left + i * cell_w + (cell_w - sheet.twidth(col)) / 2, top - 6) << text(col);
        const std::string row = std::to_string(16 * i);
        sheet << move_to(left - 4 - sheet.twidth(row), top + i * cell_h + 19) << text(row);
    }
    sheet << color(255, 255, 255);
    for (int code = 0; code < 256; ++code) {
        if (code == '\n') continue;  // a line break, not a glyph
        sheet << move_to(left + (code % 16) * cell_w + (cell_w - 8) / 2, top + (code / 16) * cell_h + 19)
              << text(static_cast<char>(code));
    }
    return sheet.save(argv[1]) ? 0 : 1;
}
