// file_read.hpp - reading a file, as far as its header asks, with POSIX calls, which both backends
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

// How many bytes of a file its reader wants in all, given the n read so far
// (at d): asked first with none, then each time those are in. More than n
// asks for more; n or fewer ends the reading; 0 refuses the file.
using wanted_fn = std::size_t (*)(const unsigned char* d, std::size_t n);

// Only a regular file is read: opening does not wait (a FIFO with no writer
// would block a plain open), and a folder, a FIFO or a device is refused once
// open. The file is read only as far as `wanted` asks, so a long file whose
// first bytes say it is nothing wanted is refused without reading the rest,
// and no more memory is taken than the file holds. A file that ends before
// what is wanted gives what it holds; the reader judges that.
inline bool read_wanted(const std::string& name, wanted_fn wanted, std::vector<unsigned char>& bytes) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    int fd;
    do fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
        const auto size = static_cast<unsigned long long>(st.st_size);
        try {
            std::vector<unsigned char> got;
            std::size_t have = 0;
            bool ended = false;
            for (;;) {
                const std::size_t want = wanted(got.data(), have);
                if (want == 0) break;
                if (want <= have || ended || have == size) {
                    ok = true;
                    break;
                }
                // No more than the file holds, however much a header claims.
                got.resize(static_cast<std::size_t>(std::min<unsigned long long>(want, size)));
                while (have < got.size()) {
                    const ssize_t n = read(fd, got.data() + have, got.size() - have);
                    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                    if (n < 0) break;
                    if (n == 0) {
                        ended = true;
                        break;
                    }
                    have += static_cast<std::size_t>(n);
                }
                if (have < got.size() && !ended) break;  // a read error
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
