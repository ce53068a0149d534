// scalar.cpp - raw.cpp's loop compiled without vectorisation (see
// CMakeLists.txt): the library sets its pen and colour dot by dot, so this is
// the raw loop doing the same work one dot at a time.
#define DOTS_RAW dots_raw_scalar
#include "raw.cpp"
