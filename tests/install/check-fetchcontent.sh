#!/usr/bin/env bash
# Takes the library into a small outside project with CMake's FetchContent,
# from a git repository holding this source tree as it is now, on a
# configuration where CMake finds no GoogleTest, Google Benchmark, Python or
# X11: the library, and nothing else of the project, must come along, with
# only SDL 1.2 needed, and leave the project's build type alone. Programs
# linking skorn::skorn and skorn::graphics then run headless and must present
# a frame and end on Escape. And the replay tool, configured and built on its
# own from tools/replay of the same tree, as its README says it builds: its
# tests that need the library are left out with a message, and its launcher
# plays those programs too.
#
#   check-fetchcontent.sh SOURCE_DIR REPLAY
set -euo pipefail
src=$1 replay=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The tree as it is, uncommitted changes too, as one commit of a repository
# of its own: FetchContent clones it as it would clone a published one.
"$(dirname "$0")/copy-tree.sh" "$src" "$work/skorn"

mkdir "$work/outside"
cp "$src/examples/hello.cpp" "$work/outside/hello.cpp"
sed 's|#include "graphics.hpp"|#include <skorn/graphics.hpp>|' "$src/examples/hello.cpp" > "$work/outside/hello2.cpp"
grep -q '<skorn/graphics.hpp>' "$work/outside/hello2.cpp"
cat > "$work/outside/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(outside CXX)
include(FetchContent)
FetchContent_Declare(skorn GIT_REPOSITORY "file://${SKORN_REPOSITORY}" GIT_TAG under-test)
FetchContent_MakeAvailable(skorn)

# Everything the library's folders made: the library target alone, no test.
function(made dir targets tests)
  get_property(t DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(k DIRECTORY ${dir} PROPERTY TESTS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    made(${sub} sub_targets sub_tests)
    list(APPEND t ${sub_targets})
    list(APPEND k ${sub_tests})
  endforeach()
  set(${targets} ${t} PARENT_SCOPE)
  set(${tests} ${k} PARENT_SCOPE)
endfunction()
made(${skorn_SOURCE_DIR} targets tests)
if(NOT targets STREQUAL "skorn" OR tests)
  message(FATAL_ERROR "the library brought more than itself: targets ${targets}; tests ${tests}")
endif()
if(CMAKE_BUILD_TYPE)
  message(FATAL_ERROR "the library chose the build type ${CMAKE_BUILD_TYPE} for the project taking it")
endif()

# The project's own strict warnings, made errors: the library's header is a
# system one to it.
add_executable(hello hello.cpp)
target_link_libraries(hello PRIVATE skorn::skorn)
add_executable(hello2 hello2.cpp)
target_link_libraries(hello2 PRIVATE skorn::graphics)
foreach(program hello hello2)
  target_compile_options(${program} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                         -Wold-style-cast -Werror)
endforeach()
CMAKE

none=()
for package in GTest GMock benchmark Python3 Python PythonInterp X11 PkgConfig; do
  none+=("-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON")
done
if ! cmake -S "$work/outside" -B "$work/outside/build" "-DSKORN_REPOSITORY=$work/skorn" "${none[@]}" \
     >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  exit 1
fi
cmake --build "$work/outside/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

for program in "$work/outside/build/hello" "$work/outside/build/hello2"; do
  "$replay" --script-text "key escape" --out "$work/frames" --log "$work/log" -- "$program"
  grep -q "frame 1 saved" "$work/log" || { echo "no frame from $program"; cat "$work/log"; exit 1; }
done

if ! cmake -S "$work/skorn/tools/replay" -B "$work/replay" >"$work/replay-configure.log" 2>&1; then
  cat "$work/replay-configure.log"
  exit 1
fi
grep -q "replay: no graphics library in this build: replay.ending, replay.queue and replay.sound left out" \
  "$work/replay-configure.log" || { echo "no message for the tests left out:"; cat "$work/replay-configure.log"; exit 1; }
cmake --build "$work/replay" >"$work/replay-build.log" 2>&1 || { cat "$work/replay-build.log"; exit 1; }
tests=$(ctest --test-dir "$work/replay" -N)
grep -q "replay.events" <<<"$tests" && ! grep -q "replay.ending" <<<"$tests" ||
  { echo "the tests of replay built on its own:"; echo "$tests"; exit 1; }
"$work/replay/replay" --script-text "key escape" --out "$work/frames-alone" --log "$work/log" -- "$work/outside/build/hello"
grep -q "frame 1 saved" "$work/log" || { echo "no frame through replay built on its own"; cat "$work/log"; exit 1; }
echo "the library alone comes into another project through FetchContent, and its programs run;" \
     "replay builds on its own"
