# The font's property tests read the glyph table directly: no SDL needed.
add_executable(font_test font_test.cpp)
target_include_directories(font_test PRIVATE ${PROJECT_SOURCE_DIR}/libgraphics)
target_link_libraries(font_test PRIVATE GTest::gtest_main)
gtest_discover_tests(font_test PROPERTIES LABELS unit)
