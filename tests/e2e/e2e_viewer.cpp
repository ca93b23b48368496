// Test stand-in for the viewer: leaves one record per start in the folder named by
// VORN_E2E_VIEWER_DIR, so that several viewers started at once are all seen, in start order.
//
// Each record is a file "<creation time, 16 hex digits>-<process id>.txt" holding
// "show=<wShowWindow> flags=<STARTUPINFO dwFlags>", LF, then GetCommandLineW() as UTF-8. It is
// written under another name and renamed into place, so a reader sees all of it or nothing.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/win32/Handles.h"

namespace {

std::string ToUtf8(const wchar_t* text) {
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) {
        return {};
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed, nullptr, nullptr);
    out.pop_back();
    return out;
}

}  // namespace

int wmain() {
    wchar_t folder[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"VORN_E2E_VIEWER_DIR", folder, MAX_PATH) == 0) {
        return 1;
    }
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    wchar_t name[64] = {};
    swprintf(name, 64, L"%08lX%08lX-%lu.txt", created.dwHighDateTime, created.dwLowDateTime,
             GetCurrentProcessId());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const std::string record = "show=" + std::to_string(startup.wShowWindow) +
                               " flags=" + std::to_string(startup.dwFlags) + "\n" +
                               ToUtf8(GetCommandLineW());

    const std::wstring target = std::wstring(folder) + L"\\" + name;
    const std::wstring partial = target + L".partial";
    BOOL ok = FALSE;
    {
        const vorn::win32::UniqueHandle file(CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr,
                                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                                         nullptr));
        if (!file) {
            return 2;
        }
        DWORD written = 0;
        ok = WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &written,
                       nullptr);
    }
    if (ok == 0 || MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        return 3;
    }
    return 0;
}
