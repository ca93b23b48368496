// Test stand-in for the viewer: leaves one record per start in the folder named by
// VORN_E2E_VIEWER_DIR, so that several viewers started at once are all seen, in start order.
//
// Each record is a file "<creation time, 16 hex digits>-<process id>.txt" holding
// "show=<wShowWindow> flags=<STARTUPINFO dwFlags>", LF, then GetCommandLineW() as UTF-8. It is
// written under another name and renamed into place, so a reader sees all of it or nothing.
#include <windows.h>

#include <array>
#include <iomanip>
#include <sstream>
#include <string>

#include "tests/win/fixtures/StartRecord.h"

int wmain() {
    std::array<wchar_t, MAX_PATH> folder{};
    if (GetEnvironmentVariableW(L"VORN_E2E_VIEWER_DIR", folder.data(), MAX_PATH) == 0) {
        return 1;
    }
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // Fixed-width hex: the names sort in start order.
    std::wostringstream name;
    name << std::uppercase << std::hex << std::setfill(L'0') << std::setw(8)
         << created.dwHighDateTime << std::setw(8) << created.dwLowDateTime << std::dec << L'-'
         << GetCurrentProcessId() << L".txt";

    const vorn::test::Start start = vorn::test::OwnStart();
    const std::string record = "show=" + std::to_string(start.show) +
                               " flags=" + std::to_string(start.flags) + "\n" + start.line;
    return vorn::test::WriteWhole(std::wstring(folder.data()) + L"\\" + name.str(), record);
}
