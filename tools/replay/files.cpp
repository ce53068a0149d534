/*
 * Moves whole files between disk and memory through raw descriptors, and turns each failure into a
 * message for the caller. Reading collects a script into a string up to a fixed limit. A picture
 * is first encoded into a memory buffer, then goes through opening, a loop of writes and a checked
 * close. The functions share no state, and errno is turned into text before another call can
 * change it.
 */
#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace replay {

namespace {

std::string reason(int err) { return std::strerror(err); }

}  // namespace

bool read_script(const std::string& path, const std::string& name, std::string& text,
                 std::string& error) {
    text.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read the script " + name + ": " + reason(errno);
        return false;
    }
    struct stat info;
    // Opening a folder read-only succeeds, so it has to be told apart here. If fstat itself fails,
    // the read below goes ahead.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        error = "the script " + name + " is a folder, not a file";
        return false;
    }
    // One byte past the limit tells a script that is too large.
    char buf[65536];
    while (text.size() <= max_script_bytes) {
        // The request shrinks near the limit: after 1048576 bytes it asks for just 1 more, and
        // getting it makes the text too large.
        ssize_t n = read(fd, buf, std::min(sizeof buf, max_script_bytes + 1 - text.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read the script " + name + ": " + reason(errno);
            close(fd);
            return false;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    if (text.size() > max_script_bytes) {
        text.clear();
        error = "the script " + name + " is larger than " + std::to_string(max_script_bytes) +
                " bytes (1 MiB), the most a script may be";
        return false;
    }
    return true;
}

int open_for_writing(const std::string& path, std::string& error) {
    // Only a regular file is written: opening a pipe would wait for a reader
    // (O_NONBLOCK covers one made between the two calls).
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return -1;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        error = reason(errno);
        return -1;
    }
    // The path may have changed since the stat, and a pipe that already has a reader opens at
    // once, so the descriptor itself is checked.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = "not a regular file";
        return -1;
    }
    return fd;
}

bool write_all(int fd, const void* data, std::size_t size, std::string& error) {
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk instead of
            // being retried forever.
            error = reason(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_file(const std::string& path, const void* data, std::size_t size, std::string& error) {
    int fd = open_for_writing(path, error);
    if (fd < 0) return false;
    bool ok = write_all(fd, data, size, error);
    // Closing can bring out a late write error; an earlier error keeps its message.
    if (close(fd) != 0 && ok) {
        error = reason(errno);
        ok = false;
    }
    // Reached only once the file was opened, so a path that open_for_writing refused is not
    // removed.
    if (!ok) unlink(path.c_str());
    return ok;
}

bool save_bmp(SDL_Surface* surface, const std::string& path, const bmp_encoder& sdl,
              std::string& error) {
    // Room for the largest header and palette any SDL writes, and rows of up
    // to 4 bytes a pixel plus padding.
    const std::size_t w = static_cast<std::size_t>(surface->w);
    const std::size_t h = static_cast<std::size_t>(surface->h);
    // For 640 by 480 this is 1162 + 480 * 2563 = 1231402 bytes; the limit below keeps the cast to
    // int in range.
    const std::size_t room = 14 + 124 + 256 * 4 + h * (w * 4 + 3);
    if (room > 0x7FFFFFFF) {
        error = "the picture is too large for a BMP file";
        return false;
    }
    std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[room]);
    if (!buf) {
        error = "not enough memory";
        return false;
    }
    SDL_RWops* rw = sdl.from_mem(buf.get(), static_cast<int>(room));
    if (!rw) {
        error = "not enough memory";
        return false;
    }
    int saved = sdl.save(surface, rw, 0);
    // The stream's position after encoding is the picture's size, usually less than the room; it
    // must be read before the stream is freed.
    int size = rw->seek(rw, 0, RW_SEEK_CUR);
    sdl.free_rw(rw);
    if (saved != 0 || size <= 0) {
        error = "the picture could not be encoded";
        return false;
    }
    return write_file(path, buf.get(), static_cast<std::size_t>(size), error);
}

}  // namespace replay
