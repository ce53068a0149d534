// build.cpp - one compiler run a program, -O0: a class is built in the time
// the compiler takes to read the header, and the library comes prebuilt.
#include "build.hpp"

#include "process.hpp"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace grade {

// Keeps two candidates while it walks the lines: the first non-empty one and the first that
// contains "error", which ends the walk. With folder "/w/anna", the output "/w/anna/a.cpp:1:
// warning: x" then "/w/anna/a.cpp:3: error: y" gives "a.cpp:3: error: y". Empty output gives an
// empty string, which build() replaces with a message of its own.
std::string first_error(const std::string& output, const std::string& folder) {
    std::string first, found;
    std::size_t at = 0;
    while (at < output.size() && found.empty()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        if (first.empty()) first = line;
        if (line.find("error") != std::string::npos) found = line;
    }
    std::string s = found.empty() ? first : found;
    const std::string prefix = folder + "/";
    // An empty folder would make the prefix a lone "/" and strip every slash from the message, so
    // it is left out.
    for (std::size_t p; !folder.empty() && (p = s.find(prefix)) != std::string::npos;) s.erase(p, prefix.size());
    return s;
}

built build(const toolchain& t, const program& p, const std::string& binary, double limit_s) {
    built b;
    command c;
    c.argv.push_back(t.compiler);
    c.argv.push_back("-std=c++17");
    c.argv.push_back("-O0");
    c.argv.insert(c.argv.end(), t.cflags.begin(), t.cflags.end());
    const fs::path src = fs::absolute(p.source).lexically_normal();
    std::vector<std::string> sources;
    std::error_code ec;
    if (p.folder) {
        // The folder's own sources, named relative to it as the student knows them.
        for (fs::recursive_directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file(ec) && (ext == ".cpp" || ext == ".cc" || ext == ".cxx"))
                sources.push_back(it->path().lexically_relative(src).string());
        }
        // Directory iteration has no fixed order; sorting gives the compiler the same command line
        // each time.
        std::sort(sources.begin(), sources.end());
        c.folder = src.string();
    } else {
        sources.push_back(src.filename().string());
        c.folder = src.parent_path().string();
    }
    if (sources.empty()) {
        b.first_error = "no .cpp file in the folder";
        return b;
    }
    c.argv.insert(c.argv.end(), sources.begin(), sources.end());
    c.argv.push_back("-o");
    // The sources are named relative to c.folder, so the binary and the log get absolute paths
    // that do not depend on it.
    c.argv.push_back(fs::absolute(binary).string());
    // The linker takes from a static library only what is still undefined when it reaches it, so
    // the libraries follow the sources.
    c.argv.insert(c.argv.end(), t.libs.begin(), t.libs.end());
    b.log = fs::absolute(binary).string() + ".build.txt";
    c.out_file = c.err_file = b.log;
    c.limit_s = limit_s;
    const outcome o = run(c);
    if (o.timed_out) {
        b.first_error = "the build took longer than " + std::to_string(static_cast<int>(limit_s)) + " s";
        return b;
    }
    // 127 is the status a shell gives for a command it cannot find, so it counts as a compiler
    // that never ran.
    if (!o.started || o.status == 127) {
        b.first_error = "the compiler " + t.compiler + " cannot be run";
        return b;
    }
    b.ok = o.status == 0 && o.signal == 0;
    if (!b.ok) {
        b.first_error = first_error(read_text(b.log), c.folder);
        if (b.first_error.empty()) b.first_error = "the compiler failed without a message";
    }
    return b;
}

}  // namespace grade
