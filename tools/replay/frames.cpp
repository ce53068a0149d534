// Counts the presented frames, lists them in frames.tsv and saves the wanted
// ones; the latest is kept as a copy when "last" or marked frames are wanted,
// until a mark or the end saves it or the next frame replaces it.

#include "frames.hpp"

#include "clock.hpp"
#include "files.hpp"
#include "player.hpp"
#include "sdl_next.hpp"
#include "session.hpp"

#include <unistd.h>

#include <cstdio>

namespace replay {

frames_state& frames() {
    static frames_state* s = new frames_state;  // never freed: in use until the process ends
    return *s;
}

namespace {

std::string frame_path(Uint32 n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06u.bmp", static_cast<unsigned>(n));
    return frames().out_dir + "/" + name;
}

// A frame that cannot be saved fails the run (see at_exit); the first such
// frame is told at once.
bool save_frame(SDL_Surface* surface, Uint32 n) {
    static const replay::bmp_encoder sdl = {REAL(SDL_RWFromMem), REAL(SDL_SaveBMP_RW),
                                           REAL(SDL_FreeRW)};
    std::string path = frame_path(n), error;
    if (replay::save_bmp(surface, path, sdl, error)) return true;
    if (frames().not_saved++ == 0)
        std::fprintf(stderr, "replay: cannot save frame %u as %s: %s\n", static_cast<unsigned>(n),
                     path.c_str(), error.c_str());
    return false;
}

// frames.tsv's lines go out as they are settled; the first failure is told
// and fails the run as a frame that cannot be saved does (see at_exit).
void write_row() {
    frames_state& s = frames();
    if (!s.row_pending) return;
    s.row_pending = false;
    if (s.table_failed) return;
    const std::string path = s.out_dir + "/frames.tsv";
    std::string error, text;
    if (s.table < 0) {
        s.table = open_for_writing(path, error);
        text = "frame\ttime_ms\tline\tmark\n";
    }
    char row[64];
    std::snprintf(row, sizeof row, "%u\t%u\t%d\t", static_cast<unsigned>(s.row_frame),
                  static_cast<unsigned>(s.row_time), s.row_line);
    text += row + (s.row_marks.empty() ? "-" : s.row_marks) + "\n";
    if (s.table >= 0 && write_all(s.table, text.data(), text.size(), error)) return;
    s.table_failed = true;
    std::fprintf(stderr, "replay: cannot write %s: %s\n", path.c_str(), error.c_str());
}

void start_row(Uint32 frame, int line) {
    frames_state& s = frames();
    write_row();
    s.row_pending = true;
    s.row_frame = frame;
    s.row_time = timing().now.load();
    s.row_line = line;
    s.row_marks.clear();
}

void drop_copy() {
    frames_state& s = frames();
    if (s.last_copy) REAL(SDL_FreeSurface)(s.last_copy);
    s.last_copy = nullptr;
}

}  // namespace

void flush_last_frame() {
    frames_state& s = frames();
    if (s.last_copy && s.wanted.last) {
        bool saved = save_frame(s.last_copy, s.last_copy_frame);
        logf("frame %u %s as the last one", static_cast<unsigned>(s.last_copy_frame),
             saved ? "saved" : "could not be saved");
    }
    drop_copy();
    write_row();
}

void present(SDL_Surface* surface) {
    frames_state& s = frames();
    if (!surface || s.in_present || s.in_set_mode) return;
    ++s.frame;
    if (!s.wanted.none) start_row(s.frame, player().logged_line);
    bool save = s.wanted.wants(s.frame);
    bool saved = save && save_frame(surface, s.frame);
    logf("frame %u%s", static_cast<unsigned>(s.frame),
         saved ? " saved" : save ? " could not be saved" : "");
    drop_copy();
    if ((s.wanted.last || s.wanted.marked) && !save) {
        s.last_copy = REAL(SDL_ConvertSurface)(surface, surface->format, SDL_SWSURFACE);
        s.last_copy_frame = s.frame;
    }
}

void mark_frame(const std::string& name, int line) {
    frames_state& s = frames();
    if (s.wanted.none) return;
    if (s.frame == 0 && !s.row_pending) start_row(0, line);
    s.row_marks += (s.row_marks.empty() ? "" : ",") + name;
    if (!s.wanted.marked || !s.last_copy) return;  // frame 0, or saved already
    bool saved = save_frame(s.last_copy, s.last_copy_frame);
    logf("frame %u %s at mark %s", static_cast<unsigned>(s.last_copy_frame),
         saved ? "saved" : "could not be saved", name.c_str());
    drop_copy();
}

}  // namespace replay
