# Scripted runs of the fire, mousefire and fountain programs through
# tools/replay, checked frame by frame, and how all five programs end.
if(NOT (SKORN_TESTS AND BUILD_TESTING)
   OR NOT EXISTS ${PROJECT_SOURCE_DIR}/tools/replay/CMakeLists.txt)
  return()
endif()
find_package(GTest REQUIRED)
include(GoogleTest)

set(demos_dir ${CMAKE_CURRENT_LIST_DIR})
add_executable(demos_test
  ${demos_dir}/replay_run.cpp
  ${demos_dir}/fire_test.cpp
  ${demos_dir}/mousefire_test.cpp
  ${demos_dir}/fountain_test.cpp
  ${demos_dir}/ending_test.cpp)
target_link_libraries(demos_test PRIVATE GTest::gtest_main)
# The launcher is copied beside the preload library.
target_compile_definitions(demos_test PRIVATE
  DEMOS_REPLAY_TOOL="$<TARGET_FILE_DIR:replay-preload>/replay"
  DEMOS_FIRE="$<TARGET_FILE:fire>"
  DEMOS_MOUSEFIRE="$<TARGET_FILE:mousefire>"
  DEMOS_FOUNTAIN="$<TARGET_FILE:fountain>"
  DEMOS_SNOWFLAKES="$<TARGET_FILE:snowflakes>"
  DEMOS_PARTICLES="$<TARGET_FILE:particles>"
  DEMOS_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}/demos-work")
add_dependencies(demos_test fire mousefire fountain snowflakes particles replay-tool)
gtest_discover_tests(demos_test
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy" LABELS demos TIMEOUT 300
  DISCOVERY_TIMEOUT 30 DISCOVERY_MODE PRE_TEST)
