// platform_win32.cpp - platform.hpp on Windows: the wake-up is an event
// object, the sleep MsgWaitForMultipleObjectsEx on the window's thread (so
// the window's messages end it too), the stop signals the console's Ctrl-C,
// Ctrl-Break and close, a save a temporary file flushed and moved over the
// named one. Names come in UTF-8 and go to the system as UTF-16.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform.hpp"

namespace skorn {
namespace platform {

namespace {

// ---- the wake-up -------------------------------------------------------------

// A manual-reset event: set by a wake-up, from any thread, and reset when
// the reader takes the wake-ups back.
HANDLE wake_event = nullptr;
std::atomic<bool> pending{false};

// ---- stop signals ---------------------------------------------------------------

// The console's Ctrl-C (as SIGINT), Ctrl-Break and its close (as SIGTERM),
// with the promise SIGINT and SIGTERM have on POSIX: the first becomes the
// window's close; the program has a second to take it and a second after
// that to end, another second each time while it reads its way through the
// events before the close; then, or at a second one, the process ends. The
// system calls the handler on a thread of its own, which keeps the time.
constexpr ULONGLONG grace_ms = 1000;
std::atomic<int> first_stop{0};
std::atomic<long> events_read{0};
std::atomic<bool> close_taken{false};
std::atomic<ULONGLONG> grace_until{0};
bool caught = false;

// The temporary file a save is writing, for the handler to remove before the
// process ends (named before the file is made, cleared once it is moved or
// removed).
wchar_t temp_name[32768];
std::atomic<bool> temp_named{false};

void remove_temp() {
    if (temp_named.load()) DeleteFileW(temp_name);
}

// The status a console program ended by Ctrl-C has (as cmd.exe shows it).
constexpr UINT ended_by_control = 0xC000013AU;

[[noreturn]] void end_now() {
    remove_temp();
    ExitProcess(ended_by_control);
}

BOOL WINAPI on_control(DWORD what) {
    const int sig = what == CTRL_C_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    if (!first_stop.compare_exchange_strong(none, sig)) end_now();  // a second one
    long read_at_last_grace = events_read.load();
    grace_until.store(GetTickCount64() + grace_ms);
    wake();
    // This thread is the grace's timer; the process may well end meanwhile.
    for (;;) {
        const ULONGLONG now = GetTickCount64(), until = grace_until.load();
        if (now < until) {
            Sleep(static_cast<DWORD>(std::min<ULONGLONG>(until - now, 50)));
            continue;
        }
        const long read = events_read.load();
        if (!close_taken.load() && read != read_at_last_grace) {
            read_at_last_grace = read;
            grace_until.store(now + grace_ms);
            continue;
        }
        end_now();
    }
}

// UTF-8 to UTF-16; false for bytes that are no UTF-8.
bool wide(const std::string& s, std::wstring& out) {
    out.clear();
    if (s.empty()) return true;
    if (s.size() > 0x7fffffff) return false;
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), &out[0], n) == n;
}

}  // namespace

// ---- the process -----------------------------------------------------------

void start() {
    if (!wake_event) make_wake();
    // Only where nothing else has a say: a console whose Ctrl-C is ignored
    // (started so) stays so.
    if (!caught) caught = SetConsoleCtrlHandler(on_control, TRUE) != 0;
}

void stop() {
    if (caught) SetConsoleCtrlHandler(on_control, FALSE);
    caught = false;
}

namespace {
DWORD WINAPI deliver(LPVOID what) {
    on_control(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(what)));
    return 0;
}
}  // namespace

bool deliver_console_event(unsigned long what) {
    if (!caught) return false;
    HANDLE t = CreateThread(nullptr, 0, deliver, reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(what)), 0, nullptr);
    if (!t) return false;
    CloseHandle(t);
    return true;
}

bool in_starting_process() { return true; }  // no fork here

// ---- waking the reader -------------------------------------------------------

// One form here: the event object (asked for the pipe, it is the same).
bool make_wake(wake_kind) {
    if (wake_event) CloseHandle(wake_event);
    pending.store(false);
    wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return wake_event != nullptr;
}

void wake() {
    if (!wake_event || pending.exchange(true)) return;
    SetEvent(wake_event);
}

bool wake_pending() { return pending.load(); }

void take_wakes() {
    pending.store(false);
    if (wake_event) ResetEvent(wake_event);
}

// The window's messages are the connection here: any input for this thread
// ends the sleep, even input already looked at but not yet taken.
slept sleep(int, int timeout_ms) {
    const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    const DWORD n = wake_event ? 1 : 0;
    const DWORD got =
        MsgWaitForMultipleObjectsEx(n, wake_event ? &wake_event : nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    slept s;
    s.anything = got == WAIT_OBJECT_0 || (n && got == WAIT_OBJECT_0 + 1);
    s.woken = n && got == WAIT_OBJECT_0;
    return s;
}

// ---- stop signals -----------------------------------------------------------

int stop_signal() { return first_stop.load(); }

void event_read(bool is_close) {
    events_read.fetch_add(1);
    if (is_close && first_stop.load() && !close_taken.exchange(true))
        grace_until.store(GetTickCount64() + grace_ms);  // a second from now to end
}

// ---- files ------------------------------------------------------------------

struct replacement {
    HANDLE h = INVALID_HANDLE_VALUE;
    std::wstring temp;    // the file being written
    std::wstring target;  // what it becomes
};

replacement* replace_begin(const std::string& name) {
    try {
        auto f = std::make_unique<replacement>();
        if (name.empty() || name.find('\0') != std::string::npos || !wide(name, f->target)) return nullptr;
        const std::wstring& target = f->target;
        const DWORD attributes = GetFileAttributesW(target.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)))
            return nullptr;
        const std::size_t slash = target.find_last_of(L"/\\");
        if (slash == target.size() - 1) return nullptr;
        const std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash);
        static unsigned serial = 0;
        for (int tries = 0; f->h == INVALID_HANDLE_VALUE && tries < 100; ++tries) {
            f->temp = folder + L"\\.skorn-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(serial++) + L".tmp";
            temp_named.store(false);
            if (f->temp.size() >= sizeof temp_name / sizeof temp_name[0]) return nullptr;
            std::memcpy(temp_name, f->temp.c_str(), (f->temp.size() + 1) * sizeof(wchar_t));
            temp_named.store(true);
            f->h = CreateFileW(f->temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (f->h == INVALID_HANDLE_VALUE) {
                temp_named.store(false);  // someone else's file by that name, or none can be made
                if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return nullptr;
            }
        }
        if (f->h == INVALID_HANDLE_VALUE) return nullptr;
        return f.release();
    } catch (...) {  // out of memory for a name
        return nullptr;
    }
}

bool replace_write(replacement* f, const unsigned char* bytes, std::size_t n) {
    while (n > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(f->h, bytes, chunk, &done, nullptr) || done == 0) return false;
        bytes += done;
        n -= done;
    }
    return true;
}

bool replace_end(replacement* f, bool keep) {
    const std::unique_ptr<replacement> gone(f);
    keep = keep && FlushFileBuffers(f->h);
    keep = CloseHandle(f->h) && keep;
    keep = keep && MoveFileExW(f->temp.c_str(), f->target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!keep) DeleteFileW(f->temp.c_str());
    temp_named.store(false);
    return keep;
}

void remove_unfinished() { remove_temp(); }

bool read_wanted(const std::string& name, wanted_fn wanted, std::vector<unsigned char>& bytes) {
    std::wstring w;
    try {
        if (name.empty() || name.find('\0') != std::string::npos || !wide(name, w)) return false;
    } catch (...) {
        return false;
    }
    // A folder does not open this way; a device or a pipe is refused by its type.
    const HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    LARGE_INTEGER size_got;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size_got) && size_got.QuadPart >= 0) {
        const auto read_some = [h](unsigned char* at, std::size_t n) -> long long {
            DWORD got = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
            return ReadFile(h, at, chunk, &got, nullptr) ? static_cast<long long>(got) : -1;
        };
        ok = read_as_wanted(static_cast<unsigned long long>(size_got.QuadPart), wanted, read_some, bytes);
    }
    CloseHandle(h);
    return ok;
}

// ---- the rest of the process ------------------------------------------------

const char* program_name() {
    static char name[MAX_PATH * 3] = "";
    if (!name[0]) {
        wchar_t path[MAX_PATH];
        const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return "skorn";
        const wchar_t* base = path;
        for (const wchar_t* p = path; *p; ++p)
            if (*p == L'\\' || *p == L'/') base = p + 1;
        std::wstring stem(base);
        const std::size_t dot = stem.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0) stem.resize(dot);  // "fire.exe" is "fire"
        const int got = WideCharToMultiByte(CP_UTF8, 0, stem.c_str(), -1, name, sizeof name, nullptr, nullptr);
        if (got <= 0) return "skorn";
    }
    return name;
}

void set_env(const char* name, const char* value, bool replace) {
    if (!replace && std::getenv(name)) return;
    // The C library's copy and the process's own: SDL may read either.
    _putenv_s(name, value);
    SetEnvironmentVariableA(name, value);
}

void unset_env(const char* name) {
    _putenv_s(name, "");
    SetEnvironmentVariableA(name, nullptr);
}

}  // namespace platform
}  // namespace skorn
