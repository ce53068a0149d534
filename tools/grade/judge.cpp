// judge.cpp - the reasons. They name only what the run shows the same every
// time (frames, script lines, virtual times, statuses), never a real time,
// so that a class gives the same table each run.
#include "judge.hpp"

#include "picture.hpp"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace grade {
namespace {

// Turns the recorded facts of a run into a verdict with one reason in plain words. judge_build and
// judge_waiting each weigh a single fact; judge_run hands its work to judged and then adds the
// files that were missing to a failing reason. judged returns at the first failure it finds: how
// the run ended, whether frames came at all, the compared frames pair by pair, the numbers of
// frames, then the printed output. No state is kept between calls; the pictures saved for a
// differing frame are the one effect outside the returned verdict.
std::string size_of(const picture& p) { return std::to_string(p.w) + "x" + std::to_string(p.h); }

// Leaves frame, time_ms and line at their defaults; a caller that knows the place fills them in
// afterwards.
verdict fail(std::string reason) {
    verdict v;
    v.pass = false;
    v.reason = std::move(reason);
    return v;
}

// For a text of blanks both searches give npos, and a is tested before substr is reached, since
// substr throws for a start past the end. With "  tick\r", a is 2 and b is 5, so 4 characters
// remain.
std::string trimmed(std::string s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    const std::size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The first line of what a program printed, short and on one line.
std::string first_printed(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    // The cast keeps bytes from 128 up, such as those of UTF-8 letters, from counting as negative
    // and being blanked where char is signed.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    // Counts bytes: a line of 61 is cut to 60 and gets the dots, one of 60 stays whole.
    if (line.size() > 60) line = line.substr(0, 60) + "...";
    return line;
}

// Each path is set first and cleared again when its picture cannot be written, so a path that is
// not empty stands for a file that save_png reported as written. ec goes unread because a folder
// that could not be made lets the three writes fail.
void save_pictures(verdict& v, const picture& e, const picture& a, int tolerance, const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    v.expected_png = folder + "/expected.png";
    v.actual_png = folder + "/actual.png";
    v.diff_png = folder + "/diff.png";
    if (!save_png(v.expected_png, e)) v.expected_png.clear();
    if (!save_png(v.actual_png, a)) v.actual_png.clear();
    if (!save_png(v.diff_png, difference(e, a, tolerance))) v.diff_png.clear();
}

std::string frames_word(std::size_t n, bool marked) {
    return std::to_string(n) + (marked ? " marked frame" : " frame") + (n == 1 ? "" : "s");
}

std::string frame_name(const frame_info& fr, bool marked) {
    return "frame " + std::to_string(fr.number) + (marked ? " marked " + fr.mark : "");
}

// How the run ended, when that alone fails it ("" when it ended well).
std::string ending(const settings& opts, const script_ref& s, const replayed& r) {
    // The order of these tests matters: a run stopped for its time may also carry a signal or a
    // status, so the time-out comes first, and the particular statuses come before the general
    // test for anything but 0.
    const outcome& o = r.how;
    const std::string at = where(s, r.end_ms, r.end_line);
    if (o.timed_out || o.status == 124)
        return "never ended: still running " + std::to_string(opts.timeout_s) + " s after it started, stuck " +
               at + " (does it wait for events?)";
    if (o.status == 69)
        return "did not end when the window was closed after the script (does it end its loop when "
               "gin >> ev fails?)";
    if (o.status == 71) {
        // replay says "the program was killed by signal 11 (SIGSEGV: ...)".
        const std::size_t killed = r.replay_said.find("killed");
        // Keeps the message from "killed" on, so the sentence above gives "killed by signal 11
        // (SIGSEGV: ...)".
        const std::string how = killed == std::string::npos ? "killed by a signal" : r.replay_said.substr(killed);
        // Also guards back() below, which is undefined for an empty list.
        if (r.frames.empty()) return "crashed: " + how + ", before its first frame";
        const frame_info& last = r.frames.back();
        return "crashed: " + how + ", after frame " + std::to_string(last.number) + " (" +
               where(s, last.time_ms, last.line) + ")";
    }
    if (o.signal) return "crashed: killed by signal " + std::to_string(o.signal) + ", " + at;
    if (o.status == 126 || o.status == 127) return "could not be started: " + r.replay_said;
    if (o.status == 65 && !r.replay_said.empty()) return "stopped: " + r.replay_said;
    // replay's own trouble (its parts, a frame it could not save, the
    // folder taken): no fault of the program's, but no verdict either.
    if ((o.status == 70 || o.status == 73 || o.status == 75) && !r.replay_said.empty())
        return "could not be graded: " + r.replay_said;
    // Reached by a status without a case above, and by 65, 70, 73 or 75 when replay said nothing.
    if (o.status != 0) return "ended with status " + std::to_string(o.status) + " instead of 0, " + at;
    return "";
}

}  // namespace

std::string where(const script_ref& s, long long time_ms, int line) {
    std::string w = "at " + std::to_string(time_ms) + " ms, ";
    if (line <= 0) return w + "before " + s.name + "'s first line";
    // Script lines count from 1, the vector from 0. A number past the end, or a line of blanks,
    // gives the place without any text after it.
    std::string text = line <= static_cast<int>(s.lines.size()) ? trimmed(s.lines[line - 1]) : "";
    return w + "line " + std::to_string(line) + " of " + s.name + (text.empty() ? "" : ": " + text);
}

verdict judge_build(const built& b) {
    if (b.ok) return verdict{};
    return fail("does not compile: " + b.first_error);
}

// The limit itself still passes: 0.5 is no failure, 0.51 is. A negative share, as cpu_share gives
// when it has no measurement, passes as well.
verdict judge_waiting(double share) {
    if (share <= busy_share) return verdict{};
    return fail("busy-waiting: it keeps a processor busy while it has nothing to do (wait for events with "
                "gin >> ev instead of asking again and again)");
}

namespace {

// What a failing run lacked, if it asked for files that were not there.
std::string lacking(const replayed& r) {
    if (r.missing.empty()) return "";
    std::string names;
    for (std::size_t i = 0; i < r.missing.size() && i < 3; ++i)
        names += (i ? ", " : "") + std::string("\"") + r.missing[i] + "\"";
    // Three names at most are spelled out: five missing files read as three names "and 2 more".
    if (r.missing.size() > 3) names += " and " + std::to_string(r.missing.size() - 3) + " more";
    return " (it asked for " + names + (r.missing.size() == 1 ? ", which is" : ", which are") +
           " not in its folder)";
}

// Declared ahead for judge_run. The unnamed blocks of one source file are the same namespace, so
// this is the function defined further down.
verdict judged(const settings& opts, const script_ref& s, const replayed& r, const std::string& pictures);

}  // namespace

verdict judge_run(const settings& opts, const script_ref& s, const replayed& r, const std::string& pictures) {
    verdict v = judged(opts, s, r, pictures);
    // Only a failing reason is extended: a program that asked for an absent file and still did
    // everything right passes with an empty reason.
    if (!v.pass) v.reason += lacking(r);
    return v;
}

namespace {

verdict judged(const settings& opts, const script_ref& s, const replayed& r, const std::string& pictures) {
    const std::string ended = ending(opts, s, r);
    if (!ended.empty()) {
        verdict v = fail(ended);
        v.time_ms = r.end_ms;
        v.line = r.end_line;
        return v;
    }
    // The frames compared: the marked ones when the script has marks, else
    // all; the count of all presented frames is compared either way, so
    // that two refreshes a tick fail. Frame 0 is a mark before any frame.
    const bool marked = any_marked(s.frames);
    // Pointers into the two frame lists, which do not change during the call. want and got are
    // paired by position; all_want and all_got serve the total count and leave out number 0. A
    // mark of "-" stands for no mark.
    std::vector<const frame_info*> want, got, all_want, all_got;
    for (const auto& fr : s.frames) {
        if (!marked || fr.mark != "-") want.push_back(&fr);
        if (fr.number > 0) all_want.push_back(&fr);
    }
    for (const auto& fr : r.frames) {
        if (!marked || fr.mark != "-") got.push_back(&fr);
        if (fr.number > 0) all_got.push_back(&fr);
    }
    if (all_got.empty() && !all_want.empty())
        return fail("presented no frame (expected " + frames_word(all_want.size(), false) + "): does it refresh?");
    // Kept for the reasons below, so that a wrong total is told along with the first differing
    // frame and not hidden by it.
    const std::string count = all_want.size() == all_got.size()
                                  ? ""
                                  : "; it presented " + frames_word(all_got.size(), false) + " where " +
                                        frames_word(all_want.size(), false) + " were expected";
    // Stops at the end of the shorter list; what is left of the longer one is dealt with after the
    // loop.
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i) {
        const frame_info& w = *want[i];
        const frame_info& g = *got[i];
        // Number 0 has no picture to load. Two zeros agree; a zero on one side only means that the
        // mark fell on different sides of the first frame.
        if (w.number == 0 || g.number == 0) {
            if (w.number == g.number) continue;
            verdict v = fail(w.number == 0 ? frame_name(g, marked) + " came before any frame was expected (" +
                                                 where(s, g.time_ms, g.line) + ")" + count
                                           : "no frame yet at the mark " + w.mark + " (" +
                                                 where(s, g.time_ms, g.line) + ")" + count);
            v.time_ms = g.time_ms;
            v.line = g.line;
            return v;
        }
        picture e, a;
        if (!load_bmp(frame_path(s.frames_folder, w.number), e))
            return fail("the reference's frame " + std::to_string(w.number) + " cannot be read");
        if (!load_bmp(frame_path(r.frames_folder, g.number), a))
            return fail(frame_name(g, marked) + " could not be saved");
        std::string why;
        if (e.w != a.w || e.h != a.h) {
            why = i == 0 ? "window " + size_of(a) + ", expected " + size_of(e)
                         : frame_name(g, marked) + " is " + size_of(a) + ", expected " + size_of(e) + " (" +
                               where(s, g.time_ms, g.line) + ")";
        } else {
            const long n = count_differing(e, a, opts.tolerance_color);
            // The limit itself passes: with tolerance_pixels at 3, a frame with 3 differing pixels
            // goes on to the next pair and one with 4 fails.
            if (n <= opts.tolerance_pixels) continue;
            why = frame_name(g, marked) + " (" + where(s, g.time_ms, g.line) + ") differs from the expected one";
            if (w.time_ms != g.time_ms) why += " (expected at " + std::to_string(w.time_ms) + " ms)";
            why += " in " + std::to_string(n) + (n == 1 ? " pixel" : " pixels");
        }
        verdict v = fail(why + count);
        v.frame = g.number;
        v.time_ms = g.time_ms;
        v.line = g.line;
        // The return below ends the loop, so one call saves the pictures of the first differing
        // frame only.
        save_pictures(v, e, a, opts.tolerance_color, pictures);
        return v;
    }
    if (want.size() != got.size() || all_want.size() != all_got.size()) {
        // Marked frames missing or extra, or only the count: say where the
        // frames part.
        verdict v;
        v.pass = false;
        // A wrong total takes precedence over wrong marks. With 10 frames on both sides but 2
        // marks wanted and 1 found, the marked lists are used, and w_list[1], the second marked
        // frame, is named as missing.
        const auto& w_list = all_want.size() != all_got.size() ? all_want : want;
        const auto& g_list = all_want.size() != all_got.size() ? all_got : got;
        const bool by_mark = all_want.size() == all_got.size() && marked;
        if (g_list.size() > w_list.size()) {
            // The first surplus frame: with 12 presented and 10 expected this is g_list[10], the
            // eleventh.
            const frame_info& g = *g_list[w_list.size()];
            v.reason = "presented " + frames_word(g_list.size(), by_mark) + ", expected " +
                       frames_word(w_list.size(), by_mark) + ": " + frame_name(g, by_mark) + " (" +
                       where(s, g.time_ms, g.line) + ") is one too many";
            v.frame = g.number;
            v.time_ms = g.time_ms;
            v.line = g.line;
        } else {
            // The chosen lists differ in length, so w_list is the longer one here and the index is
            // in range. The time and line come from the reference, as the run has no such frame.
            const frame_info& w = *w_list[g_list.size()];
            v.reason = "presented " + frames_word(g_list.size(), by_mark) + ", expected " +
                       frames_word(w_list.size(), by_mark) + ": " + frame_name(w, by_mark) + " (" +
                       where(s, w.time_ms, w.line) + ") never came";
            v.frame = w.number;
            v.time_ms = w.time_ms;
            v.line = w.line;
        }
        return v;
    }
    // Comes last, so a wrong frame or count is reported before stray output.
    if (!opts.allow_output && !r.printed.empty())
        return fail("printed on standard output: \"" + first_printed(r.printed) +
                    "\" (a window program shows what it has to say in its window)");
    return verdict{};
}

}  // namespace

}  // namespace grade
