// VornDemoViewer.exe: shows the picture named by its command line and records each start.
//
// The command line is the one the fetcher composes: the program's quoted path, one space, and
// the file path unquoted; everything after that space is the path. Each start appends one line
// to the log named by VORN_VIEWER_LOG (else VornDemoViewer.log beside the program), UTF-8:
// the command line as received, a tab, and what was shown ("TIFF 200x260") or why not. The
// line is written once the window is up. VORN_VIEWER_CLOSE_AFTER=N closes the window after N
// seconds, for runs that nobody watches.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/win32/Handles.h"
#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"
#include "demo/viewer/ImageDecoder.h"

namespace {

constexpr const wchar_t* kClassName = L"VornDemoViewer";
constexpr const wchar_t* kProgramName = L"Demo Viewer";
constexpr UINT_PTR kCloseTimer = 1;
constexpr int kMargin = 12;

std::wstring Environment(const wchar_t* name) {
    std::wstring value(32768, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

// The file path: what follows the program's own (quoted or bare) path and the one space after.
std::wstring FileArgument(std::wstring_view commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine.front() == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        at = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    } else {
        at = std::min(commandLine.find(L' '), commandLine.size());
    }
    if (at < commandLine.size() && commandLine[at] == L' ') {
        ++at;
    }
    return std::wstring(commandLine.substr(at));
}

std::wstring BaseName(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

struct Picture {
    std::wstring path;
    vorn::demo::Decoded decoded;
};

Picture Load(std::wstring path) {
    Picture picture{std::move(path), {}};
    const vorn::win32::UniqueHandle file(CreateFileW(picture.path.c_str(), GENERIC_READ,
                                                     FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || GetFileSizeEx(file.get(), &size) == 0) {
        picture.decoded.error =
            "the file cannot be opened (error " + std::to_string(GetLastError()) + ")";
        return picture;
    }
    if (size.QuadPart > 512LL * 1024 * 1024) {
        picture.decoded.error = "the file is too large";
        return picture;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                    &read, nullptr) == 0 ||
                           read != bytes.size())) {
        picture.decoded.error = "the file cannot be read";
        return picture;
    }
    picture.decoded = vorn::demo::DecodeImage(bytes);
    return picture;
}

std::string Outcome(const Picture& picture) {
    const auto& decoded = picture.decoded;
    if (decoded.image) {
        return decoded.format + " " + std::to_string(decoded.image->width) + "x" +
               std::to_string(decoded.image->height);
    }
    return "not shown: " + decoded.error;
}

void AppendLog(const std::wstring& commandLine, const Picture& picture) {
    std::wstring path = Environment(L"VORN_VIEWER_LOG");
    if (path.empty()) {
        path = vorn::win32::ModuleFileName(nullptr);
        const std::size_t slash = path.find_last_of(L'\\');
        path.resize(slash == std::wstring::npos ? 0 : slash + 1);
        path += L"VornDemoViewer.log";
    }
    // Viewers started together append to one log: one write per line, at the end.
    const vorn::win32::UniqueHandle log(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) {
        return;
    }
    const std::string line = vorn::win32::Narrow(commandLine) + "\t" + Outcome(picture) + "\n";
    DWORD written = 0;
    WriteFile(log.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void Paint(HWND hwnd, const Picture& picture) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
    if (const auto& image = picture.decoded.image) {
        // Fitted to the window, keeping the proportions, centred.
        const int roomW = std::max(1, static_cast<int>(client.right) - 2 * kMargin);
        const int roomH = std::max(1, static_cast<int>(client.bottom) - 2 * kMargin);
        const double scale = std::min(static_cast<double>(roomW) / image->width,
                                      static_cast<double>(roomH) / image->height);
        const int w = std::max(1, static_cast<int>(image->width * scale));
        const int h = std::max(1, static_cast<int>(image->height * scale));
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(image->width);
        info.bmiHeader.biHeight = -static_cast<LONG>(image->height);  // rows from the top
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, HALFTONE);
        StretchDIBits(dc, (client.right - w) / 2, (client.bottom - h) / 2, w, h, 0, 0,
                      static_cast<int>(image->width), static_cast<int>(image->height),
                      image->bgrx.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    } else {
        const std::wstring text =
            L"Cannot show " + picture.path + L":\n" + vorn::win32::Widen(picture.decoded.error);
        RECT room{client.left + kMargin, client.top + kMargin, client.right - kMargin,
                  client.bottom - kMargin};
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &room, DT_WORDBREAK);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            // The window's user data: the picture wWinMain put there.
            // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
            if (const auto* picture =
                    reinterpret_cast<const Picture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
                // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
                Paint(hwnd, *picture);
                return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kCloseTimer) {
                DestroyWindow(hwnd);
                return 0;
            }
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The outer size: the picture, doubled when it is small beside the work area, and a margin.
SIZE WindowSize(const Picture& picture, DWORD style, const RECT& work) {
    const LONG workW = work.right - work.left;
    const LONG workH = work.bottom - work.top;
    RECT rect{0, 0, 360, 120};
    if (const auto& image = picture.decoded.image) {
        const auto w = static_cast<LONG>(image->width);
        const auto h = static_cast<LONG>(image->height);
        const LONG zoom = w * 2 <= workW / 2 && h * 2 <= workH * 3 / 4 ? 2 : 1;
        rect.right = std::max<LONG>(w * zoom, 300) + 2 * kMargin;
        rect.bottom = std::max<LONG>(h * zoom, 100) + 2 * kMargin;
    }
    AdjustWindowRect(&rect, style, FALSE);
    return {std::min(rect.right - rect.left, workW), std::min(rect.bottom - rect.top, workH)};
}

BOOL CALLBACK CountViewer(HWND hwnd, LPARAM lParam) {
    std::wstring name(64, L'\0');
    name.resize(static_cast<std::size_t>(
        std::max(GetClassNameW(hwnd, name.data(), static_cast<int>(name.size())), 0)));
    if (name == kClassName && IsWindowVisible(hwnd) != 0) {
        // EnumWindows hands back Cascade's counter.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        ++*reinterpret_cast<int*>(lParam);
    }
    return TRUE;
}

// Viewers started together would all land on one spot: each one after the first is moved
// down and right by the number of viewer windows already shown.
POINT Cascade(const RECT& work) {
    int shown = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): EnumWindows passes it back
    EnumWindows(CountViewer, reinterpret_cast<LPARAM>(&shown));
    constexpr int kStep = 36;
    return {work.left + kStep / 2 + (shown % 8) * kStep,
            work.top + kStep / 2 + (shown % 8) * kStep};
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, PWSTR /*lpCmdLine*/,
                    int nShowCmd) {
    const std::wstring commandLine = GetCommandLineW();
    Picture picture = Load(FileArgument(commandLine));

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = hInstance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }
    const std::wstring name = BaseName(picture.path);
    const std::wstring title = (name.empty() ? L"(no file)" : name) + L" - " + kProgramName;
    constexpr DWORD style = WS_OVERLAPPEDWINDOW;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const SIZE size = WindowSize(picture, style, work);

    // One viewer at a time counts the others and shows its window, so that each finds the
    // windows of those before it.
    const vorn::win32::UniqueHandle placing(CreateMutexW(nullptr, FALSE, L"VornDemoViewerPlacing"));
    if (placing) {
        WaitForSingleObject(placing.get(), 5000);
    }
    const POINT at = Cascade(work);
    HWND hwnd = CreateWindowExW(0, kClassName, title.c_str(), style, at.x, at.y, size.cx, size.cy,
                                nullptr, nullptr, hInstance, nullptr);
    if (hwnd != nullptr) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): WindowProc's user data
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&picture));
        ShowWindow(hwnd, nShowCmd);
        UpdateWindow(hwnd);
    }
    if (placing) {
        ReleaseMutex(placing.get());
    }
    if (hwnd == nullptr) {
        return 1;
    }
    AppendLog(commandLine, picture);

    const std::wstring closeAfter = Environment(L"VORN_VIEWER_CLOSE_AFTER");
    if (const long seconds = std::wcstol(closeAfter.c_str(), nullptr, 10); seconds > 0) {
        SetTimer(hwnd, kCloseTimer, static_cast<UINT>(std::min(seconds, 86400L) * 1000), nullptr);
    }

    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return picture.decoded.image ? 0 : 2;
}
