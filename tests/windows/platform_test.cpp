// The Windows platform layer: the event object that wakes the reader, the
// sleep that the window's messages end too, saves and loads through UTF-8
// names, the default title, and motion clamped to the window.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "events.hpp"
#include "platform.hpp"
#include "support.hpp"

using namespace skorn;

namespace {

constexpr int never_ms = 10000;  // a sleep that ends by its time is the fault, not a slow one

class Wake : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::make_wake());
        platform::take_wakes();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
    }
};

TEST_F(Wake, EndsTheSleepAndIsTakenBackWhole) {
    EXPECT_FALSE(platform::sleep(-1, 0).anything);
    for (int round = 0; round < 3; ++round) {
        platform::wake();
        platform::wake();  // spared: one is pending
        const platform::slept s = platform::sleep(-1, never_ms);
        EXPECT_TRUE(s.anything && s.woken) << "round " << round;
        platform::take_wakes();
        EXPECT_FALSE(platform::sleep(-1, 0).anything) << "round " << round << ": a wake-up was left behind";
    }
}

TEST_F(Wake, FromAnotherThreadEndsASleepBegunBeforeIt) {
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        platform::wake();
    });
    const platform::slept s = platform::sleep(-1, never_ms);
    waker.join();
    EXPECT_TRUE(s.anything && s.woken);
}

// The window's messages are what the X connection is on Linux: one waiting,
// even one already looked at, ends the sleep without being a wake-up.
TEST_F(Wake, AWindowMessageEndsTheSleepWithoutBeingAWake) {
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));  // seen, still there
    const platform::slept s = platform::sleep(-1, never_ms);
    EXPECT_TRUE(s.anything);
    EXPECT_FALSE(s.woken);
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {}
}

std::wstring wide(const std::string& s) {
    std::wstring w(s.size(), L'\0');
    w.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], static_cast<int>(w.size()))));
    return w;
}

std::vector<std::wstring> entries(const std::wstring& dir) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return out;
    do
        if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
            out.push_back(found.cFileName);
    while (FindNextFileW(h, &found));
    FindClose(h);
    return out;
}

// A folder of its own, under a name no code page but UTF-16 holds.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        dir = skorn_test::temp_name("\xc5\xbe\xc3\xa1\xce\xbb");  // "žáλ"
        ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
    }
    void TearDown() override {
        for (const std::wstring& e : entries(wide(dir))) DeleteFileW((wide(dir) + L"\\" + e).c_str());
        RemoveDirectoryW(wide(dir).c_str());
    }
    std::string dir;
};

canvas patterned(int w, int h) {
    canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c << color(x * 40 % 256, y * 60 % 256, (x + y) * 10 % 256) << move_to(x, y) << dot;
    return c;
}

TEST_F(Files, ASaveReplacesTheFileWholeUnderAUtf8Name) {
    const std::string file = dir + "\\\xc4\x8d" "rt.bmp";  // "črt.bmp"
    ASSERT_TRUE(patterned(3, 2).save(file));
    const canvas c = patterned(13, 7);
    ASSERT_TRUE(c.save(file)) << "over the old one";
    canvas back;
    ASSERT_TRUE(back.load(file));
    EXPECT_TRUE(skorn_test::same_picture(back, skorn_test::read(c)));
    // Binary: 13 * 3 bytes a row padded to 40, 54 of header; no CR added.
    WIN32_FILE_ATTRIBUTE_DATA about;
    ASSERT_TRUE(GetFileAttributesExW(wide(file).c_str(), GetFileExInfoStandard, &about));
    EXPECT_EQ(about.nFileSizeLow, 54u + 40u * 7u);
    EXPECT_EQ(entries(wide(dir)), std::vector<std::wstring>{L"\u010drt.bmp"}) << "a temporary file was left";
}

TEST_F(Files, WhatCannotBeWrittenIsRefusedAndLeftAsItWas) {
    const std::string file = dir + "\\kept.bmp";
    ASSERT_TRUE(patterned(3, 2).save(file));
    ASSERT_TRUE(SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(patterned(5, 5).save(file)) << "a read-only file";
    SetFileAttributesW(wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(patterned(5, 5).save(dir)) << "a folder";
    EXPECT_FALSE(patterned(5, 5).save(dir + "\\")) << "a folder's name";
    EXPECT_FALSE(patterned(5, 5).save(dir + "\\\xff.bmp")) << "bytes that are no UTF-8";
    canvas back;
    EXPECT_FALSE(back.load(dir)) << "a folder";
    ASSERT_TRUE(back.load(file));
    EXPECT_TRUE(skorn_test::same_picture(back, skorn_test::read(patterned(3, 2))));
    EXPECT_EQ(entries(wide(dir)), std::vector<std::wstring>{L"kept.bmp"});
}

TEST(Window, TitleIsTheProgramsNameWithoutExe) {
    skorn_test::open_window(20, 10);
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "win_platform_test");
}

// wine's first motion comes as 65535, 65535: on the window's far edge.
TEST(Window, MotionOutsideIsClampedToTheWindow) {
    skorn_test::open_window(50, 40);
    skorn_test::drain();
    skorn_test::push(skorn_test::motion_event(65535, 65535));
    skorn_test::push(skorn_test::motion_event(70, 12));
    event ev{};
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(ev.pos_x, 49);
    EXPECT_EQ(ev.pos_y, 39);
    ASSERT_TRUE(gin.poll(ev));
    EXPECT_EQ(ev.pos_x, 49);
    EXPECT_EQ(ev.pos_y, 12);
}

// Ctrl-Break, in a new process group of its own: a program reading its
// events gets the window's close and ends as it likes; one that never reads
// is ended once the grace is over, as Ctrl-C ends a console program.
int run_stopped(const char* mode, DWORD& took_ms, bool by_system = true) {
    if (!GetConsoleWindow()) AllocConsole();  // run without one (output to a pipe), the child shares this one
    std::wstring cmd = L"\"" + wide(STOP_CHILD) + L"\" " + wide(mode) + (by_system ? L"" : L" delivered");
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_read, out_write;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return -1;
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out_write;
    si.hStdError = out_write;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si,
                        &pi))
        return -2;
    CloseHandle(out_write);
    char ready[16] = "";
    DWORD got = 0;
    ReadFile(out_read, ready, 5, &got, nullptr);  // "ready", or nothing if it ended
    const DWORD sent = GetTickCount();
    const bool sent_ok = !by_system || GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi.dwProcessId);
    const bool ended = sent_ok && WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0;
    took_ms = GetTickCount() - sent;
    DWORD status = 0;
    if (!ended) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(out_read);
    if (std::strncmp(ready, "ready", 5) != 0) return -3;
    if (!sent_ok) return -4;
    return ended ? static_cast<int>(status) : -5;
}

// wine (8.0) sends no console control event to a program it runs without
// a terminal: there these two are skipped.
constexpr int not_sent = -4;

TEST(Stop, CtrlBreakClosesTheWindowOfAProgramThatReads) {
    DWORD took = 0;
    const int status = run_stopped("reads", took);
    if (status == not_sent) GTEST_SKIP() << "this system sends no Ctrl-Break to a program without a terminal";
    EXPECT_EQ(status, 0) << "-3: never ready; -5: still running";
    EXPECT_LT(took, 5000u);
}

TEST(Stop, CtrlBreakEndsAProgramThatNeverReadsOnceTheGraceIsOver) {
    DWORD took = 0;
    const int status = run_stopped("ignores", took);
    if (status == not_sent) GTEST_SKIP() << "this system sends no Ctrl-Break to a program without a terminal";
    EXPECT_EQ(static_cast<unsigned>(status), 0xC000013AU) << "4: it slept its 30 s out; -5: still running";
    EXPECT_GE(took, 900u) << "ended before its grace";
    EXPECT_LT(took, 10000u);
}

}  // namespace

// The same two, with the Ctrl-Break handed over as the system would: the
// library's handling of it, where the system sends none (under wine).
TEST(Stop, ADeliveredCtrlBreakClosesTheWindowOfAProgramThatReads) {
    DWORD took = 0;
    EXPECT_EQ(run_stopped("reads", took, false), 0) << "-3: never ready; -5: still running; 5: not taken";
    EXPECT_LT(took, 5000u);
}

TEST(Stop, ADeliveredCtrlBreakEndsAProgramThatNeverReadsOnceTheGraceIsOver) {
    DWORD took = 0;
    EXPECT_EQ(static_cast<unsigned>(run_stopped("ignores", took, false)), 0xC000013AU)
        << "4: it slept its 30 s out; 5: not taken; -5: still running";
    EXPECT_GE(took, 900u) << "ended before its grace";
    EXPECT_LT(took, 10000u);
}
