// frames.cpp - the frame table. replay's log says "t=N line L: TEXT" as a
// line starts and "t=N frame K[ saved]" as a frame is presented.
#include "frames.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace grade {
namespace {

// Needs a header line starting with "frame", then number, time and line in each row; a row without
// a mark keeps "-". A bad row returns false with the earlier rows still in `out`, which read_log
// clears when read_frames falls back to it.
bool read_tsv(const std::string& path, std::vector<frame_info>& out) {
    std::ifstream f(path);
    if (!f) return false;
    std::string line;
    if (!std::getline(f, line) || line.compare(0, 5, "frame") != 0) return false;
    out.clear();
    while (std::getline(f, line)) {
        if (line.empty()) continue;
        std::istringstream in(line);
        frame_info fr;
        std::string mark;
        if (!(in >> fr.number >> fr.time_ms >> fr.line)) return false;
        if (in >> mark) fr.mark = mark;
        out.push_back(fr);
    }
    return true;
}

bool read_log(const std::string& path, std::vector<frame_info>& out) {
    std::ifstream f(path);
    if (!f) return false;
    out.clear();
    int playing = 0;
    for (std::string line; std::getline(f, line);) {
        long long t = 0;
        int n = 0, used = 0;
        // sscanf does not count the literal colon in its result; %n is stored only once the colon
        // has matched, so used > 0 proves that the whole pattern did.
        if (std::sscanf(line.c_str(), "t=%lld line %d:%n", &t, &n, &used) == 2 && used > 0) {
            playing = n;
        } else if (std::sscanf(line.c_str(), "t=%lld frame %d%n", &t, &n, &used) == 2 && used > 0) {
            // For "t=40 frame 7 saved", used is 12 and the rest is " saved", so the frame is
            // taken; any other tail is skipped.
            const std::string rest = line.substr(static_cast<std::size_t>(used));
            if (!rest.empty() && rest != " saved") continue;  // "saved as the last one": a copy
            frame_info fr;
            fr.number = n;
            fr.time_ms = t;
            // A frame belongs to the line that started last above it in the log, or to 0 if none
            // has.
            fr.line = playing;
            out.push_back(fr);
        }
    }
    return true;
}

}  // namespace

bool read_frames(const std::string& folder, const std::string& log, std::vector<frame_info>& out) {
    return read_tsv(folder + "/frames.tsv", out) || read_log(log, out);
}

bool write_frames(const std::string& path, const std::vector<frame_info>& frames) {
    std::ofstream f(path);
    f << "frame\ttime_ms\tline\tmark\n";
    for (const auto& fr : frames) f << fr.number << '\t' << fr.time_ms << '\t' << fr.line << '\t' << fr.mark << '\n';
    return static_cast<bool>(f);
}

std::string frame_path(const std::string& folder, int number) {
    char name[32];
    // Frame 7 becomes "/frame-000007.bmp"; a number of more than six digits is written in full and
    // still fits the buffer.
    std::snprintf(name, sizeof name, "/frame-%06d.bmp", number);
    return folder + name;
}

bool any_marked(const std::vector<frame_info>& frames) {
    for (const auto& fr : frames)
        if (fr.mark != "-") return true;
    return false;
}

}  // namespace grade
