// reference.cpp - a reference folder:
//   grade-pack.txt         "skorn-grade pack 1", the settings, "script NAME" a script
//   scripts/NAME           each script
//   NAME/frames.tsv        every frame the solution presented
//   NAME/frame-*.bmp       the frames compared
#include "reference.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace grade {
namespace {

// Written by write_reference as the first line of grade-pack.txt and compared whole by
// read_reference, so a change here makes every pack written before it unreadable. Even a trailing
// blank in the file makes the comparison fail.
constexpr const char* first_line = "skorn-grade pack 1";

// Line ends are stripped, and a last line without one still counts. A file that cannot be opened
// gives an empty vector, just as an empty file does; read_reference relies on that to refuse a
// folder without a pack.
std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) out.push_back(line);
    return out;
}

}  // namespace

std::vector<std::string> script_names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string name = fs::path(paths[i]).filename().string();
        if (!seen.insert(name).second) {
            name = std::to_string(i + 1) + "-" + name;
            seen.insert(name);
        }
        names.push_back(name);
    }
    return names;
}

// Besides writing the files, this changes ref: each script's path, lines, frames and frames folder
// end up describing the copy in `folder`, so the caller can compare against it as if it had been
// read back. runs must hold a run for every script, since runs[i] is taken by the script's index.
bool write_reference(const std::string& folder, reference& ref, const std::vector<replayed>& runs,
                     std::string& error) {
    std::error_code ec;
    fs::create_directories(folder + "/scripts", ec);
    std::ofstream pack(folder + "/grade-pack.txt");
    pack << first_line << "\ntolerance-pixels " << ref.opts.tolerance_pixels << "\ntolerance-color "
         << ref.opts.tolerance_color << "\nallow-output " << (ref.opts.allow_output ? 1 : 0) << "\ntimeout " << ref.opts.timeout_s << '\n';
    for (std::size_t i = 0; i < ref.scripts.size(); ++i) {
        script_ref& s = ref.scripts[i];
        const std::string copy = folder + "/scripts/" + s.name;
        // A script that already lies at its place in the reference is left alone, because copying
        // a file onto itself is an error for copy_file.
        if (fs::absolute(s.path) != fs::absolute(copy)) fs::copy_file(s.path, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy the script " + s.path + " into " + folder + ": " + ec.message();
            return false;
        }
        // From here on s.path names the copy; the original path was needed for the copying and its
        // message above.
        s.path = copy;
        s.lines = lines_of(copy);
        s.frames = runs[i].frames;
        const std::string frames = folder + "/" + s.name;
        // The old frames folder goes first, so no picture of an earlier reference stays among the
        // new ones.
        fs::remove_all(frames, ec);
        fs::create_directories(frames, ec);
        // Once one frame is marked, the frames whose mark is "-" are not copied. All frames still
        // go into frames.tsv, compared or not.
        const bool marked = any_marked(s.frames);
        for (const auto& fr : s.frames) {
            if (marked && fr.mark == "-") continue;
            fs::copy_file(frame_path(runs[i].frames_folder, fr.number), frame_path(frames, fr.number), ec);
            if (ec) {
                error = "cannot copy the solution's frame " + std::to_string(fr.number) + " into " + frames +
                        ": " + ec.message();
                return false;
            }
        }
        s.frames_folder = frames;
        write_frames(frames + "/frames.tsv", s.frames);
        pack << "script " << s.name << '\n';
    }
    if (!pack) {
        error = "cannot write " + folder + "/grade-pack.txt";
        return false;
    }
    return true;
}

bool read_reference(const std::string& folder, reference& ref, std::string& error) {
    const std::vector<std::string> lines = lines_of(folder + "/grade-pack.txt");
    if (lines.empty() || lines[0] != first_line) {
        error = folder + " is not a reference pack (no grade-pack.txt made by skorn-grade --pack)";
        return false;
    }
    // Settings the pack does not give keep their defaults, and nothing of the caller's old
    // reference survives. After a later failure ref may be partly filled, so it counts only when
    // the result is true.
    ref = reference{};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::string key, value;
        in >> key >> value;
        // strtol gives 0 for a value that is missing or no number. A key that matches none of
        // these names is passed over without an error.
        if (key == "tolerance-pixels") ref.opts.tolerance_pixels = std::strtol(value.c_str(), nullptr, 10);
        else if (key == "tolerance-color") ref.opts.tolerance_color = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
        else if (key == "allow-output") ref.opts.allow_output = value == "1";
        else if (key == "timeout") ref.opts.timeout_s = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
        else if (key == "script") {
            script_ref s;
            s.name = value;
            s.path = folder + "/scripts/" + value;
            s.lines = lines_of(s.path);
            s.frames_folder = folder + "/" + value;
            if (!read_frames(s.frames_folder, "", s.frames)) {
                error = "the pack " + folder + " lacks " + s.frames_folder + "/frames.tsv";
                return false;
            }
            // Every frame compared must be there, or a check would fail for
            // the pack's fault.
            const bool marked = any_marked(s.frames);
            for (const auto& fr : s.frames)
                if (fr.number > 0 && (!marked || fr.mark != "-") &&
                    access(frame_path(s.frames_folder, fr.number).c_str(), R_OK) != 0) {
                    error = "the pack " + folder + " lacks " + frame_path(s.frames_folder, fr.number);
                    return false;
                }
            ref.scripts.push_back(s);
        }
    }
    // A timeout outside 1 to 3600 falls back to the default of 20 seconds; "timeout 0" and
    // "timeout abc" both end up there.
    if (ref.opts.timeout_s < 1 || ref.opts.timeout_s > 3600) ref.opts.timeout_s = settings{}.timeout_s;
    if (ref.scripts.empty()) {
        error = "the pack " + folder + " names no script";
        return false;
    }
    return true;
}

}  // namespace grade
