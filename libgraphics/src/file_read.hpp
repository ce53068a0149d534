// file_read.hpp - reading a whole file with POSIX calls, which both backends
// have: the desktop's own files, and in a page emscripten's in-memory files
// that were packaged with it. Internal: backend_sdl.cpp and backend_web.cpp
// define backend::file_read with it.
#ifndef SKORN_FILE_READ_HPP
#define SKORN_FILE_READ_HPP

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace skorn {
namespace backend {
namespace posix {

// Only a regular file is read: opening does not wait (a FIFO with no writer
// would block a plain open), and a folder, a FIFO or a device is refused once
// open. A file longer than `most` bytes, or one that grows past it while being
// read, is refused without reading the rest.
inline bool read_whole(const std::string& name, std::size_t most, std::vector<unsigned char>& bytes) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    int fd;
    do fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<unsigned long long>(st.st_size) <= most) {
        try {
            std::vector<unsigned char> got(static_cast<std::size_t>(st.st_size) + 1);
            std::size_t have = 0;
            for (;;) {
                if (have == got.size()) {
                    if (got.size() > most) break;  // grown past the bound
                    got.resize(std::min(most + 1, got.size() * 2));
                }
                const ssize_t n = read(fd, got.data() + have, got.size() - have);
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (n < 0) break;
                if (n == 0) {
                    ok = have <= most;
                    break;
                }
                have += static_cast<std::size_t>(n);
            }
            if (ok) {
                got.resize(have);
                bytes.swap(got);
            }
        } catch (...) {  // no memory for the bytes
            ok = false;
        }
    }
    close(fd);
    return ok;
}

}  // namespace posix
}  // namespace backend
}  // namespace skorn

#endif
