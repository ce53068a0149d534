/*
 * Turns the text of a replay script into a list of steps, and a frame list such as "1,5,10-20"
 * into ranges that a frame number can be tested against. parse_script cuts the text into lines and
 * hands them in order to one script_parser, whose line method trims a line, splits it into words
 * and picks a branch by the first word. The helpers for numbers, keys, buttons and positions fill
 * in a script_step, which is then appended to the caller's parsed_script. The parser lives for the
 * whole script because the sum of the waits and the mark names already used carry over from line
 * to line. The first error ends the parse, with a message that starts with the script's name and
 * line number.
 */
#include "script.hpp"

#include <SDL_keysym.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace replay {
namespace {

// A key written as a word: the lower-case name, the SDL key code and the character reported with
// it.
struct named_key {
    const char* name;
    std::uint16_t sym;
    std::uint16_t unicode;
};

// Keys that carry a character on press carry it here, as SDL 1.2 does on a
// US layout; all others carry 0.
const named_key named_keys[] = {
    {"escape", SDLK_ESCAPE, 27}, {"esc", SDLK_ESCAPE, 27},
    {"space", SDLK_SPACE, ' '}, {"enter", SDLK_RETURN, '\r'},
    {"return", SDLK_RETURN, '\r'}, {"tab", SDLK_TAB, '\t'},
    {"backspace", SDLK_BACKSPACE, '\b'}, {"delete", SDLK_DELETE, 127},
    {"up", SDLK_UP, 0}, {"down", SDLK_DOWN, 0}, {"left", SDLK_LEFT, 0},
    {"right", SDLK_RIGHT, 0}, {"insert", SDLK_INSERT, 0}, {"home", SDLK_HOME, 0},
    {"end", SDLK_END, 0}, {"pageup", SDLK_PAGEUP, 0}, {"pagedown", SDLK_PAGEDOWN, 0},
    {"lshift", SDLK_LSHIFT, 0}, {"rshift", SDLK_RSHIFT, 0},
    {"lctrl", SDLK_LCTRL, 0}, {"rctrl", SDLK_RCTRL, 0},
    {"lalt", SDLK_LALT, 0}, {"ralt", SDLK_RALT, 0},
    {"lmeta", SDLK_LMETA, 0}, {"rmeta", SDLK_RMETA, 0},
    {"lsuper", SDLK_LSUPER, 0}, {"rsuper", SDLK_RSUPER, 0},
    {"menu", SDLK_MENU, 0}, {"mode", SDLK_MODE, 0}, {"compose", SDLK_COMPOSE, 0},
    {"numlock", SDLK_NUMLOCK, 0}, {"capslock", SDLK_CAPSLOCK, 0},
    {"scrolllock", SDLK_SCROLLOCK, 0}, {"pause", SDLK_PAUSE, 0},
    {"print", SDLK_PRINT, 0}, {"sysreq", SDLK_SYSREQ, 0}, {"break", SDLK_BREAK, 0},
    {"help", SDLK_HELP, 0}, {"power", SDLK_POWER, 0}, {"undo", SDLK_UNDO, 0},
    {"clear", SDLK_CLEAR, 0}, {"euro", SDLK_EURO, 0},
    {"kp0", SDLK_KP0, '0'}, {"kp1", SDLK_KP1, '1'}, {"kp2", SDLK_KP2, '2'},
    {"kp3", SDLK_KP3, '3'}, {"kp4", SDLK_KP4, '4'}, {"kp5", SDLK_KP5, '5'},
    {"kp6", SDLK_KP6, '6'}, {"kp7", SDLK_KP7, '7'}, {"kp8", SDLK_KP8, '8'},
    {"kp9", SDLK_KP9, '9'}, {"kpperiod", SDLK_KP_PERIOD, '.'},
    {"kpdivide", SDLK_KP_DIVIDE, '/'}, {"kpmultiply", SDLK_KP_MULTIPLY, '*'},
    {"kpminus", SDLK_KP_MINUS, '-'}, {"kpplus", SDLK_KP_PLUS, '+'},
    {"kpenter", SDLK_KP_ENTER, '\r'}, {"kpequals", SDLK_KP_EQUALS, '='},
};

// Characters that are awkward to write as themselves: ";" separates lines in
// --script-text and "#" at the start of a line begins a comment.
const struct { const char* name; char32_t ch; } char_names[] = {
    {"semicolon", ';'}, {"hash", '#'},
};

// Shifted characters of a US layout and the key that types them: SDL 1.2
// reports the unshifted key as sym.
const char shifted_chars[] = "!1@2#3$4%5^6&7*8(9)0_-+={[}]|\\:;\"'<,>.?/~`";

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which the
// bytes of non-ASCII text can be.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Decodes one UTF-8 string that must hold exactly one code point.
bool single_code_point(const std::string& s, char32_t& cp) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size();
    if (n == 0) return false;
    std::size_t len;
    // The lead byte gives the length and the top bits. For the bytes C3 A9, C3 & 1F is 3 and len
    // is 2; the loop below then makes (3 << 6) | 29 hex, which is E9.
    if (p[0] < 0x80) { cp = p[0]; len = 1; }
    else if ((p[0] & 0xE0) == 0xC0) { cp = p[0] & 0x1F; len = 2; }
    else if ((p[0] & 0xF0) == 0xE0) { cp = p[0] & 0x0F; len = 3; }
    else if ((p[0] & 0xF8) == 0xF0) { cp = p[0] & 0x07; len = 4; }
    else return false;
    // Longer text is refused as well as shorter, which is how key() tells the character "a" from a
    // name such as "up". cp may already have been written when this returns false.
    if (n != len) return false;
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return true;
}

// Splits UTF-8 text into code points; false on malformed input.
bool decode_utf8(const std::string& s, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                        : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp;
        // The length is checked against what is left before substr, which would otherwise quietly
        // return a shorter piece. Code points decoded before a malformed one stay in out.
        if (len == 0 || i + len > s.size() || !single_code_point(s.substr(i, len), cp))
            return false;
        out.push_back(cp);
        i += len;
    }
    return true;
}

// Parses one script, line by line. It keeps references to the name, the output and the error
// string, so these must outlive it.
class script_parser {
public:
    script_parser(const std::string& name, parsed_script& out, std::string& error)
        : name_(name), out_(out), error_(error) {}

    bool line(int number, const std::string& raw);

private:
    // Returns false in every case, so that a caller can report and give up in one statement:
    // return fail(...). The text comes out as "name:12: message".
    bool fail(const std::string& message) {
        error_ = name_ + ":" + std::to_string(line_) + ": " + message;
        return false;
    }
    bool number(const std::string& word, const char* what, std::uint64_t max,
                std::uint64_t& value);
    bool char_key(char32_t cp, script_step& step);
    bool key(const std::string& word, script_step& step);
    bool button(const std::string& word, int& b);
    bool position(const std::vector<std::string>& w, std::size_t at, script_step& step);

    const std::string& name_;
    parsed_script& out_;
    std::string& error_;
    // Set at the start of line(), before anything can call fail().
    int line_ = 0;
    std::uint64_t waited_ = 0;  // the waits so far, in ms
    // Names given so far, the default ones included; a name may occur once in a script.
    std::set<std::string> mark_names_;
};

bool script_parser::number(const std::string& word, const char* what, std::uint64_t max,
                    std::uint64_t& value) {
    value = 0;
    // Twelve digits at most keep the sum below 10^12, far from overflowing 64 bits, so the
    // comparison with max can wait until the whole word is read. Leading zeros count towards the
    // twelve.
    if (word.empty() || word.size() > 12) return fail("bad " + std::string(what) + " \"" + word + "\"");
    for (char c : word) {
        if (c < '0' || c > '9') return fail("bad " + std::string(what) + " \"" + word + "\"");
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > max)
        return fail(std::string(what) + " " + word + " is too large (at most " +
                    std::to_string(max) + ")");
    return true;
}

// Finds the key that types a character. Besides the character itself, the step gets the unshifted
// key and, where needed, left shift: "A" gives sym 'a', unicode 'A' and KMOD_LSHIFT.
bool script_parser::char_key(char32_t cp, script_step& step) {
    // The step holds the character in 16 bits, so a larger one would be cut to a different
    // character by the casts below.
    if (cp > 0xFFFF) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
        return fail(std::string("character ") + buf +
                    " is beyond U+FFFF, which SDL 1.2 cannot report");
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
        // Control characters: only those with a key of their own.
        switch (cp) {
            // Tab, return, backspace, escape and delete: SDL 1.2 key codes for these equal the
            // ASCII codes, so one value serves as both sym and unicode.
            case '\t': case '\r': case '\b': case 27: case 127:
                step.sym = static_cast<std::uint16_t>(cp);
                step.unicode = static_cast<std::uint16_t>(cp);
                return true;
            default: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
                return fail(std::string("control character ") + buf + " has no key");
            }
        }
    }
    step.unicode = static_cast<std::uint16_t>(cp);
    if (cp >= 'A' && cp <= 'Z') {
        step.sym = static_cast<std::uint16_t>(cp - 'A' + 'a');
        step.shift = KMOD_LSHIFT;
    } else if (cp < 0x80) {
        step.sym = static_cast<std::uint16_t>(cp);
        // The table is read in pairs, the shifted character first and its key second, hence the
        // step of two. "!" matches the first pair and gives sym '1' with shift, while "1" matches
        // no first member and keeps its own code.
        for (const char* p = shifted_chars; *p; p += 2)
            if (static_cast<char32_t>(*p) == cp) {
                step.sym = static_cast<std::uint16_t>(p[1]);
                step.shift = KMOD_LSHIFT;
            }
    } else if (cp <= 0xFF) {
        // Latin-1 keys map to SDLK_WORLD_*, lower case like the letters.
        bool upper = cp >= 0xC0 && cp <= 0xDE && cp != 0xD7;
        // Upper and lower case lie 20 hex apart here: C9 becomes E9 with shift. D7 is left out
        // above because it is the multiplication sign, not a letter.
        step.sym = static_cast<std::uint16_t>(upper ? cp + 0x20 : cp);
        if (upper) step.shift = KMOD_LSHIFT;
    } else {
        step.sym = SDLK_UNKNOWN;  // no SDL 1.2 key exists for it
    }
    return true;
}

// Reads the argument of key, press and release. The order of the tries matters: a single
// character, then a key name, a character name, f1 to f15, and last u+ with hex digits.
bool script_parser::key(const std::string& word, script_step& step) {
    char32_t cp;
    // Tested on the word as written, since lower-casing would lose the shift of "A". It also
    // settles "f" and "u" as plain letters before the longer forms are looked at.
    if (single_code_point(word, cp)) return char_key(cp, step);
    std::string l = lower(word);
    for (const auto& k : named_keys)
        if (l == k.name) {
            step.sym = k.sym;
            step.unicode = k.unicode;
            return true;
        }
    // These go through char_key so that they get shift as usual: "hash" becomes '#', which is sym
    // '3' with left shift.
    for (const auto& c : char_names)
        if (l == c.name) return char_key(c.ch, step);
    if (l.size() >= 2 && l[0] == 'f') {
        std::uint64_t n = 0;
        bool digits = l.size() <= 3;
        for (std::size_t i = 1; i < l.size() && digits; ++i) {
            // A non-digit ends the loop, and the n computed from it is dropped because digits is
            // false.
            digits = std::isdigit(static_cast<unsigned char>(l[i])) != 0;
            n = n * 10 + static_cast<std::uint64_t>(l[i] - '0');
        }
        // The F key codes are consecutive in SDL 1.2, so "f3" is SDLK_F1 + 2. "f0" and "f16" fall
        // through to the unknown key message.
        if (digits && n >= 1 && n <= 15) {
            step.sym = static_cast<std::uint16_t>(SDLK_F1 + n - 1);
            return true;
        }
    }
    if (l.size() > 2 && l[0] == 'u' && l[1] == '+') {
        char32_t v = 0;
        // Eight characters leave at most six hex digits, so v cannot overflow. For "u+e9" it goes
        // 14, then 14 * 16 + 9 = 233. Values past FFFF are refused by char_key.
        bool hex = l.size() <= 8;
        for (std::size_t i = 2; i < l.size() && hex; ++i) {
            hex = std::isxdigit(static_cast<unsigned char>(l[i])) != 0;
            v = v * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(l[i]))
                                                   ? l[i] - '0' : l[i] - 'a' + 10);
        }
        if (hex) return char_key(v, step);
    }
    // The word has failed by now; decoding it only chooses between the two messages.
    std::vector<char32_t> cps;
    if (!decode_utf8(word, cps)) return fail("invalid UTF-8 in key \"" + word + "\"");
    return fail("unknown key \"" + word + "\"");
}

// The numbers are SDL's own for the mouse buttons, where 4 and 5 are the wheel.
bool script_parser::button(const std::string& word, int& b) {
    std::string l = lower(word);
    if (l == "left") b = 1;
    else if (l == "middle") b = 2;
    else if (l == "right") b = 3;
    else if (l.size() == 1 && l[0] >= '1' && l[0] <= '5') b = l[0] - '0';
    else return fail("unknown button \"" + word + "\" (left, middle, right or 1..5)");
    return true;
}

// Reads an optional X Y pair that starts at word number `at`. With no words left it succeeds and
// leaves has_xy untouched, so "click left" parses without a position, while "click left 10" is an
// error.
bool script_parser::position(const std::vector<std::string>& w, std::size_t at, script_step& step) {
    if (w.size() == at) return true;
    if (w.size() == at + 1) return fail("\"" + w[0] + "\" needs both X and Y, or neither");
    if (w.size() > at + 2) return fail("too many arguments for \"" + w[0] + "\"");
    std::uint64_t x, y;
    // 65535 is the largest value that fits the 16-bit coordinates of SDL 1.2's mouse events.
    if (!number(w[at], "coordinate", 65535, x) || !number(w[at + 1], "coordinate", 65535, y))
        return false;
    step.has_xy = true;
    step.x = static_cast<int>(x);
    step.y = static_cast<int>(y);
    return true;
}

// Parses one line and appends its steps; blank lines and comments succeed and add none. The
// command word may be in any case.
bool script_parser::line(int number_, const std::string& raw) {
    line_ = number_;
    std::string text = raw;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    if (start == text.size() || text[start] == '#') return true;
    // A comment may follow an event after " # "; a "#" with no blank after
    // it is the character, so "key #" types one.
    for (std::size_t i = start + 1; i + 1 < text.size(); ++i) {
        if (text[i] == '#' && std::isspace(static_cast<unsigned char>(text[i - 1])) &&
            std::isspace(static_cast<unsigned char>(text[i + 1]))) {
            // The search began after the first character, so something other than a blank is left
            // and w[0] below exists. "type a # b" is cut to "type a".
            text.resize(i);
            while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
            break;
        }
    }

    std::vector<std::string> w;
    {
        // The words serve the commands with separate arguments. `text` and `start` are kept beside
        // them because "type" needs its blanks as written.
        std::istringstream in(text.substr(start));
        std::string word;
        while (in >> word) w.push_back(word);
    }
    const std::string cmd = lower(w[0]);
    script_step step;
    step.line = line_;
    // Checks the number of words after the command, from lo to hi inclusive, and reports the error
    // itself.
    auto args = [&](std::size_t lo, std::size_t hi) {
        if (w.size() - 1 < lo) return fail("\"" + cmd + "\" needs " + (lo == 1 ? "an argument" : std::to_string(lo) + " arguments"));
        if (w.size() - 1 > hi) return fail("too many arguments for \"" + cmd + "\"");
        return true;
    };

    if (cmd == "key" || cmd == "press" || cmd == "release") {
        if (!args(1, 1) || !key(w[1], step)) return false;
        step.op = cmd == "key" ? step_op::key : cmd == "press" ? step_op::press : step_op::release;
        out_.steps.push_back(step);
    } else if (cmd == "type") {
        // The text is the rest of the line, spaces inside it included.
        std::size_t at = start + w[0].size();
        // Only one blank is dropped, so a second one is typed. Blanks at the end of the line were
        // trimmed above and cannot be typed this way.
        if (at < text.size()) ++at;  // the one separating blank
        std::vector<char32_t> cps;
        if (at >= text.size()) return fail("\"type\" needs some text");
        if (!decode_utf8(text.substr(at), cps)) return fail("invalid UTF-8 in text");
        for (char32_t cp : cps) {
            // A fresh copy for each character, so that the shift set for "A" does not stay on for
            // the "b" of "Ab".
            script_step s = step;
            s.op = step_op::key;
            if (!char_key(cp, s)) return false;
            out_.steps.push_back(s);
        }
    } else if (cmd == "move") {
        if (!args(2, 2) || !position(w, 1, step)) return false;
        step.op = step_op::move;
        out_.steps.push_back(step);
    } else if (cmd == "down" || cmd == "up" || cmd == "click") {
        if (!args(1, 3) || !button(w[1], step.button) || !position(w, 2, step)) return false;
        step.op = cmd == "down" ? step_op::down : cmd == "up" ? step_op::up : step_op::click;
        out_.steps.push_back(step);
    } else if (cmd == "wheel") {
        if (!args(1, 3)) return false;
        std::string dir = lower(w[1]);
        if (dir != "up" && dir != "down") return fail("wheel goes \"up\" or \"down\", not \"" + w[1] + "\"");
        // SDL 1.2 reports the wheel as buttons 4 (up) and 5 (down), so a turn is stored as a click
        // of that button.
        step.button = dir == "up" ? 4 : 5;
        if (!position(w, 2, step)) return false;
        step.op = step_op::click;
        out_.steps.push_back(step);
    } else if (cmd == "tick") {
        if (!args(0, 1)) return false;
        std::uint64_t n = 1;
        if (w.size() == 2 && !number(w[1], "tick count", 1000000, n)) return false;
        if (n == 0) return fail("tick count must be at least 1");
        step.op = step_op::tick;
        step.count = static_cast<std::uint32_t>(n);
        out_.steps.push_back(step);
    } else if (cmd == "wait") {
        if (!args(1, 1)) return false;
        std::uint64_t ms;
        if (!number(w[1], "time", 86400000, ms)) return false;
        // The sum is kept in 64 bits so that it can pass the limit and be noticed. Forty-nine
        // waits of 86400000 ms make 4233600000 and still fit; a fiftieth makes 4320000000 and
        // fails.
        waited_ += ms;
        if (waited_ > UINT32_MAX)
            return fail("the waits up to here add up to " + std::to_string(waited_) +
                        " ms, past 4294967295 ms, the most SDL_GetTicks can count");
        step.op = step_op::wait;
        step.count = static_cast<std::uint32_t>(ms);
        out_.steps.push_back(step);
    } else if (cmd == "mark") {
        if (!args(0, 1)) return false;
        // Names go into frames.tsv, so they hold no tab, blank or comma.
        step.name = w.size() == 2 ? w[1] : "line" + std::to_string(line_);
        if (step.name.size() > 64) return fail("mark name \"" + step.name + "\" is longer than 64 characters");
        for (char c : step.name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != ':')
                return fail("bad mark name \"" + step.name + "\" (letters, digits, _ - . :)");
        if (!mark_names_.insert(step.name).second)
            return fail("mark name \"" + step.name + "\" is used twice");
        step.op = step_op::mark;
        out_.steps.push_back(step);
    } else if (cmd == "close" || cmd == "quit") {
        if (!args(0, 0)) return false;
        step.op = step_op::close;
        out_.steps.push_back(step);
    } else {
        std::vector<char32_t> cps;
        if (!decode_utf8(w[0], cps)) return fail("invalid UTF-8");
        return fail("unknown command \"" + w[0] + "\"");
    }
    return true;
}

}  // namespace

// Fills out with the steps and the source lines. On failure it returns false with error set, and
// out keeps what was read up to and including the failing line, so use it only after true.
bool parse_script(const std::string& text, const std::string& name, parsed_script& out,
                  std::string& error) {
    out.steps.clear();
    out.lines.clear();
    script_parser parser(name, out, error);
    std::size_t pos = 0;
    int number = 0;
    // A newline at the very end does not open another line, and an empty text succeeds with no
    // steps.
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Stored before parsing, and for blank and comment lines too, so that line number n is at
        // lines[n - 1].
        out.lines.push_back(line);
        if (!parser.line(++number, line)) return false;
        pos = nl + 1;
    }
    return true;
}

// Answers for "all" and for numbered frames only. `last` and `marked` do not count here, so a
// caller has to look at those flags itself.
bool frame_spec::wants(std::uint32_t frame) const {
    if (all) return true;
    for (const auto& r : ranges)
        if (frame >= r.first && frame <= r.second) return true;
    return false;
}

// "all" and "none" must stand alone; the other items can be mixed with commas, as in
// "1,10-20,last". After a false return, out may hold the items before the bad one.
bool parse_frames(const std::string& spec, frame_spec& out, std::string& error) {
    out = frame_spec();
    if (spec == "all") { out.all = true; return true; }
    if (spec == "none") { out.none = true; return true; }
    auto bad = [&] {
        error = "bad frame list \"" + spec + "\" (all, none, last, marked, or numbers and ranges like 1,5,10-20)";
        return false;
    };
    // Nine digits at most, so the value fits 32 bits without a check for overflow. Zero is
    // refused: frame numbers start at 1.
    auto num = [](const std::string& s, std::uint32_t& v) {
        if (s.empty() || s.size() > 9) return false;
        v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + static_cast<std::uint32_t>(c - '0');
        }
        return v >= 1;
    };
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = spec.find(',', pos);
        // An empty item, as in "1,,2", after a final comma or in an empty spec, reaches num() as
        // an empty string and is refused.
        std::string item = spec.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        if (item == "last") {
            out.last = true;
        } else if (item == "marked") {
            out.marked = true;
        } else {
            std::size_t dash = item.find('-');
            std::uint32_t a, b;
            if (dash == std::string::npos) {
                if (!num(item, a)) return bad();
                // A single number is stored as a range of one, so wants() has one form to test;
                // "5" becomes 5 to 5. Both ends of a range are included.
                b = a;
            } else if (!num(item.substr(0, dash), a) || !num(item.substr(dash + 1), b) || b < a) {
                return bad();
            }
            out.ranges.emplace_back(a, b);
        }
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return true;
}

}  // namespace replay
