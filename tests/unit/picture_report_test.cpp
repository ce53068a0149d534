// What a failed picture comparison leaves for the reader: the pictures saved
// must be the ones compared, and the words must point at the right pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "bmp_file.hpp"
#include "picture_report.hpp"

namespace {

using skorn_test::picture;

// 3 wide, so that each BMP row needs padding; one pixel differs.
struct picture_report : ::testing::Test {
    picture want{3, 2, 0x8040C0}, actual{3, 2, 0x8040C0};
    void SetUp() override { actual.at(2, 1) = 0x00FF00; }
};

TEST_F(picture_report, difference_marks_only_the_differing_pixels_over_a_dimmed_expected) {
    picture d = skorn_test::difference(actual, want);
    picture expect(3, 2, 0x201030);
    expect.at(2, 1) = 0xFF0000;
    EXPECT_EQ(d, expect);

    // Pixels only one of the two has are marked too.
    d = skorn_test::difference(picture(2, 1, 0x8040C0), picture(1, 2, 0x8040C0));
    expect = picture(2, 2, 0xFF0000);
    expect.at(0, 0) = 0x201030;
    EXPECT_EQ(d, expect);
}

TEST_F(picture_report, saves_actual_expected_and_difference_where_it_says) {
    const std::string folder = ::testing::TempDir() + "report_" + std::to_string(getpid());
    const std::string said = skorn_test::save_mismatch(folder, "suite.case/7", actual, want);
    const std::string stem = folder + "/suite_case_7";
    EXPECT_EQ(said, stem + ".{actual,expected,difference}.bmp");
    EXPECT_EQ(program_test::load_bmp(stem + ".actual.bmp"), actual);
    EXPECT_EQ(program_test::load_bmp(stem + ".expected.bmp"), want);
    EXPECT_EQ(program_test::load_bmp(stem + ".difference.bmp"), skorn_test::difference(actual, want));
    for (const char* kind : {"actual", "expected", "difference"}) unlink((stem + "." + kind + ".bmp").c_str());
    rmdir(folder.c_str());
}

TEST_F(picture_report, describes_the_first_pixels_in_hex_and_counts_them_all) {
    EXPECT_EQ(skorn_test::describe_mismatch(actual, want), "\n  (2,1) is 0x00FF00, expected 0x8040C0\n  1 pixels differ");
    actual.fill(0, 0, 2, 1, 0xFF000001);  // a stray top byte shows
    EXPECT_EQ(skorn_test::describe_mismatch(actual, want, 2),
              "\n  (0,0) is 0xFF000001, expected 0x8040C0\n  (1,0) is 0xFF000001, expected 0x8040C0\n  6 pixels differ");
    EXPECT_EQ(skorn_test::describe_mismatch(picture(3, 1), want), "\n  size 3x1, expected 3x2");
}

}  // namespace
