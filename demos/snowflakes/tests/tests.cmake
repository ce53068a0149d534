# Scripted runs of the demo programs through tools/replay: the fixture
# library and the helpers here serve the snowflakes and particles tests, and
# whichever folder comes first includes this file.
# Imported targets belong to the folder that finds them: found in each.
find_package(GTest REQUIRED)
include(GoogleTest)

include_guard(GLOBAL)
set(DEMO_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

# rand() from a list, preloaded into a program under test.
add_library(demo-fixed-rand SHARED ${CMAKE_CURRENT_LIST_DIR}/fixed_rand.cpp)
set_target_properties(demo-fixed-rand PROPERTIES
  COMPILE_OPTIONS "-fno-sanitize=all" LINK_OPTIONS "-fno-sanitize=all")
target_link_libraries(demo-fixed-rand PRIVATE ${CMAKE_DL_LIBS})

# demo_scripted_test(NAME SOURCE PROGRAM): a GoogleTest checker that runs the
# built PROGRAM through the replay tool.
function(demo_scripted_test name source program)
  string(TOUPPER ${program} upper)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${DEMO_TEST_SUPPORT_DIR} ${PROJECT_SOURCE_DIR}/tests/demos)
  target_compile_definitions(${name} PRIVATE
    DEMO_REPLAY="$<TARGET_FILE_DIR:replay-preload>/replay"
    DEMO_FIXED_RAND="$<TARGET_FILE:demo-fixed-rand>"
    DEMO_TEST_WORK="${CMAKE_CURRENT_BINARY_DIR}/${name}-work"
    ${upper}_BIN="$<TARGET_FILE:${program}>")
  target_link_libraries(${name} PRIVATE skorn::graphics GTest::gtest_main)
  add_dependencies(${name} ${program} replay-tool demo-fixed-rand)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" LABELS demos
                       DISCOVERY_TIMEOUT 30 DISCOVERY_MODE PRE_TEST)
endfunction()
