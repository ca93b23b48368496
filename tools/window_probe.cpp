// Test helper: starts VornDocumentFetcher.exe with an exact argument text and reports its window.
//
// Usage: window_probe.exe [--timeout-ms N] EXE ARGUMENT_TEXT
//
// Starts EXE with the command line `"EXE" ARGUMENT_TEXT` (just `"EXE"` when the text is empty),
// waits for the process's main window, then until the process shows a "#32770" dialog or ends,
// and reports what the main window looks like at that moment, one line each, UTF-8, LF:
//
//   DPI: <the screen's dots per inch>
//   CAPTION: <the window's title>
//   STYLE: <those of caption sysmenu thickframe minimizebox maximizebox that are set>
//   CLIENT: <width>x<height>
//   CENTRED: <yes when the window's centre is within 1 px of the screen's, else the offsets>
//   LABEL: <left>,<top> <width>x<height> <text>      (control id 1, in client coordinates)
//   BAR: <left>,<top> <width>x<height> <low>-<high> <position>     (control id 2)
//   BOX: <yes when a dialog of the process is up and owned by the window, no otherwise>
//   READY
//
// Then it waits for the process to end and reports "EXIT: <exit code>". Every line is flushed
// at once so that a script can answer the box after READY. The probe is DPI aware, so all sizes
// are physical pixels. Exit status: 0 when the process ended within the timeout (default 20000
// ms for each wait), 1 for a usage error, 2 when no window came, 3 when the process did not end.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ProductNames.h"
#include "core/win32/Handles.h"
#include "tools/OtherProcessWindows.h"
#include "tools/ToolText.h"

namespace {

using vorn::test::Narrow;

using vorn::test::Complain;
using vorn::test::Say;

// A visible top-level window of the process, of that class and with that title (nullptr: any).
HWND FindTopLevel(DWORD pid, const wchar_t* className, const wchar_t* title) {
    return vorn::test::FindWindowOf(pid, [&](HWND window) {
        return (className == nullptr || vorn::test::ClassOf(window) == className) &&
               (title == nullptr || vorn::test::CaptionOf(window) == title);
    });
}

bool Ended(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

std::string Rect(HWND child, HWND parent) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // A RECT is the two POINTs the call maps.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
           std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

void ReportWindow(HWND window, DWORD pid) {
    HDC screen = GetDC(nullptr);
    Say("DPI: " + std::to_string(GetDeviceCaps(screen, LOGPIXELSY)));
    ReleaseDC(nullptr, screen);
    Say("CAPTION: " + Narrow(vorn::test::CaptionOf(window)));

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    std::string styles;
    const std::vector<std::pair<DWORD, const char*>> bits = {{WS_CAPTION, "caption"},
                                                             {WS_SYSMENU, "sysmenu"},
                                                             {WS_THICKFRAME, "thickframe"},
                                                             {WS_MINIMIZEBOX, "minimizebox"},
                                                             {WS_MAXIMIZEBOX, "maximizebox"}};
    for (const auto& [bit, name] : bits) {
        if ((style & bit) == bit) {
            styles += styles.empty() ? name : std::string(" ") + name;
        }
    }
    Say("STYLE: " + styles);

    RECT client{};
    GetClientRect(window, &client);
    Say("CLIENT: " + std::to_string(client.right) + "x" + std::to_string(client.bottom));

    RECT frame{};
    GetWindowRect(window, &frame);
    const int dx = (frame.left + frame.right) - GetSystemMetrics(SM_CXSCREEN);
    const int dy = (frame.top + frame.bottom) - GetSystemMetrics(SM_CYSCREEN);
    Say(std::string("CENTRED: ") + (std::abs(dx) <= 2 && std::abs(dy) <= 2
                                        ? "yes"
                                        : std::to_string(dx / 2) + " " + std::to_string(dy / 2)));

    HWND label = GetDlgItem(window, 1);
    Say("LABEL: " + Rect(label, window) + " " + Narrow(vorn::test::CaptionOf(label)));
    HWND bar = GetDlgItem(window, 2);
    Say("BAR: " + Rect(bar, window) + " " +
        std::to_string(SendMessageW(bar, PBM_GETRANGE, TRUE, 0)) + "-" +
        std::to_string(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)) + " " +
        std::to_string(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    HWND box = FindTopLevel(pid, L"#32770", nullptr);
    Say(std::string("BOX: ") +
        (box != nullptr && GetWindow(box, GW_OWNER) == window ? "yes" : "no"));
    Say("READY");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetProcessDPIAware();
    int first = 1;
    DWORD timeoutMs = 20000;
    if (argc > 2 && std::wstring(argv[1]) == L"--timeout-ms") {
        timeoutMs = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
        first = 3;
    }
    if (argc != first + 2) {
        Complain("usage: window_probe.exe [--timeout-ms N] EXE ARGUMENT_TEXT");
        return 1;
    }
    const std::wstring exe = argv[first];
    const std::wstring arguments = argv[first + 1];
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process) == FALSE) {
        Complain("cannot start the program: " + vorn::win32::TakeLastError().text);
        return 2;
    }
    const vorn::win32::UniqueHandle thread(process.hThread);
    const vorn::win32::UniqueHandle owned(process.hProcess);

    const auto deadline = [timeoutMs] {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    };
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(25)); };

    HWND window = nullptr;
    for (auto until = deadline(); window == nullptr && !Ended(process.hProcess);) {
        if (std::chrono::steady_clock::now() > until) {
            Complain("no window came");
            TerminateProcess(process.hProcess, 99);
            return 2;
        }
        window = FindTopLevel(process.dwProcessId, nullptr, vorn::kMainCaptionW);
        if (window == nullptr) {
            pause();
        }
    }
    if (window != nullptr) {
        for (auto until = deadline(); std::chrono::steady_clock::now() < until; pause()) {
            if (FindTopLevel(process.dwProcessId, L"#32770", nullptr) != nullptr ||
                Ended(process.hProcess)) {
                break;
            }
        }
        ReportWindow(window, process.dwProcessId);
    } else {
        Say("WINDOW: none");
    }

    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        Complain("the program did not end");
        TerminateProcess(process.hProcess, 99);
        return 3;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    Say("EXIT: " + std::to_string(code));
    return 0;
}
