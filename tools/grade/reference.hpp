// reference.hpp - what a submission is held to: the scripts, the solution's
// frames and the grading's settings. The teacher's grading makes one in its
// output folder; --pack makes the same for students to check themselves.
#ifndef SKORN_GRADE_REFERENCE_HPP
#define SKORN_GRADE_REFERENCE_HPP

#include "frames.hpp"
#include "runner.hpp"

#include <string>
#include <vector>

namespace grade {

struct settings {
    long tolerance_pixels = 0;  // differing pixels a frame may have
    int tolerance_color = 0;    // how far a channel may be off and count as equal
    bool allow_output = false;  // printing on standard output is no failure
    // replay gives up on a program that does not end within 5 s of the
    // close; this bounds one that never gets there (never reads events).
    int timeout_s = 20;
};

struct script_ref {
    std::string name;                   // the script's file name
    std::string path;                   // its copy in the reference
    std::vector<std::string> lines;     // its text, for reasons
    std::string frames_folder;          // the solution's frames
    std::vector<frame_info> frames;     // all it presented
};

struct reference {
    settings opts;
    std::vector<script_ref> scripts;
};

// Writes the reference into `folder` from the solution's runs (one a
// script, in the order of ref.scripts, whose names and paths are the
// originals): the scripts, frames.tsv and the frames compared (the marked
// ones when the script has marks), and grade-pack.txt.
bool write_reference(const std::string& folder, reference& ref, const std::vector<replayed>& runs,
                     std::string& error);

bool read_reference(const std::string& folder, reference& ref, std::string& error);

// The names scripts get in a reference: their file names, a number before
// any that repeats.
std::vector<std::string> script_names(const std::vector<std::string>& paths);

}  // namespace grade

#endif
