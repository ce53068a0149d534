// Preloaded into a demo under test: rand() answers from a list instead of the
// C library's generator, so that a test can place every object where it wants.
// FIXED_RAND="3,1,4" gives 3, 1, 4, 3, 1, 4, ...; without it the C library's
// rand() answers as usual.
#include <dlfcn.h>

#include <cstdlib>
#include <vector>

namespace {

struct fixed_list {
    std::vector<int> values;
    std::size_t next = 0;
    fixed_list() {
        const char* s = std::getenv("FIXED_RAND");
        while (s && *s) {
            char* end = nullptr;
            values.push_back(static_cast<int>(std::strtol(s, &end, 10)));
            s = *end == ',' ? end + 1 : end;
            if (end == s && *s) break;   // not a number: keep what came before
        }
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int rand() {
    static fixed_list list;
    if (list.values.empty()) {
        using rand_fn = int (*)();
        static rand_fn real = reinterpret_cast<rand_fn>(dlsym(RTLD_NEXT, "rand"));
        return real();
    }
    int v = list.values[list.next];
    list.next = (list.next + 1) % list.values.size();
    return v;
}
