// frames.hpp - the table of a run's presented frames: each frame's number,
// its virtual time, the script line being played and its mark. Read from
// replay's frames.tsv when it writes one, else from its log.
#ifndef SKORN_GRADE_FRAMES_HPP
#define SKORN_GRADE_FRAMES_HPP

#include <string>
#include <vector>

namespace grade {

struct frame_info {
    int number = 0;
    long long time_ms = 0;
    int line = 0;             // the script line being played, 0 before the first
    std::string mark = "-";   // the mark's name, "-" for none
};

// Reads `folder`/frames.tsv, else the frames in the replay log `log`.
bool read_frames(const std::string& folder, const std::string& log, std::vector<frame_info>& out);

// Writes the table as frames.tsv (a header, then a line a frame).
bool write_frames(const std::string& path, const std::vector<frame_info>& frames);

// The path of frame `number` in `folder`, as replay names it.
std::string frame_path(const std::string& folder, int number);

// Whether any frame carries a mark.
bool any_marked(const std::vector<frame_info>& frames);

}  // namespace grade

#endif
