// memory_files.cpp - the memory backend's files until the desktop's POSIX
// file code is a file of its own (platform_posix.cpp): the same calls, the
// same rules (a file replaced whole through a temporary one beside it, a
// link followed, the old file's permissions kept, only regular files read).
// The stop signals' removal of a half-written file is the desktop's alone:
// the memory backend takes no signals.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "file_read.hpp"

namespace skorn {
namespace platform {

struct replacement {
    int fd = -1;
    std::string temp;    // the file being written
    std::string target;  // what it becomes
};

replacement* replace_begin(const std::string& name);
bool replace_write(replacement* f, const unsigned char* bytes, std::size_t n);
bool replace_end(replacement* f, bool keep);
using wanted_fn = std::size_t (*)(const unsigned char* d, std::size_t n);
bool read_wanted(const std::string& name, wanted_fn wanted, std::vector<unsigned char>& bytes);

replacement* replace_begin(const std::string& name) {
    try {
        std::string target = name;
        struct stat st {};
        if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            char* real = realpath(name.c_str(), nullptr);
            if (!real) return nullptr;
            target = real;
            std::free(real);
        }
        const bool exists = stat(target.c_str(), &st) == 0;
        if (exists && (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0)) return nullptr;
        if (!exists && errno != ENOENT) return nullptr;
        const std::size_t slash = target.rfind('/');
        if (target.empty() || slash == target.size() - 1) return nullptr;
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
        auto f = std::make_unique<replacement>();
        f->target = target;
        static unsigned serial = 0;
        for (int tries = 0; f->fd < 0 && tries < 100; ++tries) {
            f->temp = folder + "/.skorn-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
            f->fd = open(f->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (f->fd < 0 && errno != EEXIST) return nullptr;
        }
        if (f->fd < 0) return nullptr;
        if (exists) {
            if (fchown(f->fd, st.st_uid, st.st_gid) != 0) {
                // Only root may give a file away.
            }
            fchmod(f->fd, st.st_mode & 07777);
        }
        return f.release();
    } catch (...) {  // out of memory for a name
        return nullptr;
    }
}

bool replace_write(replacement* f, const unsigned char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t done = write(f->fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool replace_end(replacement* f, bool keep) {
    const std::unique_ptr<replacement> gone(f);
    keep = keep && fsync(f->fd) == 0;
    keep = close(f->fd) == 0 && keep;
    keep = keep && rename(f->temp.c_str(), f->target.c_str()) == 0;
    if (!keep) unlink(f->temp.c_str());
    return keep;
}

bool read_wanted(const std::string& name, wanted_fn wanted, std::vector<unsigned char>& bytes) {
    return backend::posix::read_wanted(name, wanted, bytes);
}

}  // namespace platform
}  // namespace skorn
