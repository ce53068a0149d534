// files_preload.cpp - libgrade-files.so, loaded into a graded program after
// replay's preload: each file the program asks to read by a relative name
// that is not there is written, a name a line, to $SKORN_GRADE_MISSING, so
// that a failing run's reason can say which file the program lacked. Only
// the program itself notes anything ($SKORN_GRADE_PROGRAM), not the shell
// and helpers that start it; the calls themselves go on unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);
using fopen_fn = FILE* (*)(const char*, const char*);

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The loader and a sanitizer's runtime look for files of their own before
// the program's code runs (ASan asks for "linux-vdso.so.1"): noting starts
// with the constructors.
bool started = false;
__attribute__((constructor)) void start_noting() { started = true; }

bool noting() {
    if (!started) return false;
    static const int on = [] {
        const char* program = std::getenv("SKORN_GRADE_PROGRAM");
        char self[PATH_MAX], wanted[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (!program || n <= 0 || !realpath(program, wanted)) return 0;
        self[n] = '\0';
        return std::strcmp(self, wanted) == 0 ? 1 : 0;
    }();
    return on == 1;
}

// A shared library's name ("linux-vdso.so.1", which a sanitizer's runtime
// also asks for as the program ends): the system's business, never a file
// the program lacked.
bool library_name(const char* path) {
    const char* so = std::strstr(path, ".so");
    return so && (so[3] == '\0' || so[3] == '.');
}

void note(const char* path, int error) {
    if (error != ENOENT || !path || path[0] == '/' || path[0] == '\0' || library_name(path) || !noting()) return;
    const char* to = std::getenv("SKORN_GRADE_MISSING");
    static const open_fn real_open = next<open_fn>("open");
    if (!to || !real_open) return;
    const int fd = real_open(to, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[1024];
    const std::size_t n = strnlen(path, sizeof line - 1);
    std::memcpy(line, path, n);
    line[n] = '\n';
    if (write(fd, line, n + 1) < 0) {
    }
    close(fd);
}

bool reading(int flags) { return (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT); }

mode_t mode_of(int flags, va_list ap) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

// The real call's answer, with a failed read of a relative name noted
// (errno kept for the program).
template <class R>
R noted(R answer, bool failed, bool read, const char* path) {
    if (failed && read) {
        const int e = errno;
        note(path, e);
        errno = e;
    }
    return answer;
}

bool reading_mode(const char* mode) { return mode && mode[0] == 'r' && !std::strchr(mode, '+'); }

}  // namespace

// Each with the real function of its name, found once.
#define SKORN_OPEN(name)                                                                  \
    __attribute__((visibility("default"))) int name(const char* path, int flags, ...) { \
        static const open_fn real = next<open_fn>(#name);                                \
        va_list ap;                                                                      \
        va_start(ap, flags);                                                             \
        const mode_t mode = mode_of(flags, ap);                                          \
        va_end(ap);                                                                      \
        const int fd = real(path, flags, mode);                                          \
        return noted(fd, fd < 0, reading(flags), path);                                  \
    }
#define SKORN_FOPEN(name)                                                                  \
    __attribute__((visibility("default"))) FILE* name(const char* path, const char* mode) { \
        static const fopen_fn real = next<fopen_fn>(#name);                                 \
        FILE* f = real(path, mode);                                                         \
        return noted(f, !f, reading_mode(mode), path);                                      \
    }

extern "C" {

SKORN_OPEN(open)
SKORN_OPEN(open64)
SKORN_FOPEN(fopen)
SKORN_FOPEN(fopen64)

// Relative to the working folder only: a name relative to another folder is
// not one the program's folder lacked.
__attribute__((visibility("default"))) int openat(int dir, const char* path, int flags, ...) {
    static const openat_fn real = next<openat_fn>("openat");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = mode_of(flags, ap);
    va_end(ap);
    const int fd = real(dir, path, flags, mode);
    return noted(fd, fd < 0, reading(flags) && dir == AT_FDCWD, path);
}

}  // extern "C"
