// Windows of other processes, for the test helper programs: their text and class, and a search
// among the visible top-level windows of one process.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace vorn::test {

// How long a message to another process's window may take; it might hang.
constexpr UINT kMessageTimeoutMs = 5000;

// WM_GETTEXT with a timeout, whatever the text's length.
inline std::wstring WindowText(HWND window) {
    DWORD_PTR length = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                            &length) == 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): WM_GETTEXT's buffer as LPARAM
    const auto buffer = reinterpret_cast<LPARAM>(text.data());
    if (SendMessageTimeoutW(window, WM_GETTEXT, text.size(), buffer, SMTO_ABORTIFHUNG,
                            kMessageTimeoutMs, &copied) == 0) {
        return {};
    }
    text.resize(std::min(static_cast<std::size_t>(copied), text.size()));
    return text;
}

// The text the system keeps for another process's window, without a message: it never waits
// on a process that is busy and not reading its messages.
inline std::wstring CaptionOf(HWND window) {
    std::array<wchar_t, 512> text{};
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return {text.data(), static_cast<std::size_t>(std::max(length, 0))};
}

inline std::wstring ClassOf(HWND window) {
    std::array<wchar_t, 256> name{};
    const int length = GetClassNameW(window, name.data(), static_cast<int>(name.size()));
    return {name.data(), static_cast<std::size_t>(std::max(length, 0))};
}

using WindowTest = std::function<bool(HWND)>;

struct WindowSearch {
    DWORD process;
    const WindowTest* wanted;
    HWND found;
};

inline BOOL CALLBACK VisitTopLevel(HWND window, LPARAM param) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    auto& search = *reinterpret_cast<WindowSearch*>(param);  // FindWindowOf's, handed back
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) != 0 && (*search.wanted)(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// The first visible top-level window of `process` that passes `wanted`, or nullptr.
inline HWND FindWindowOf(DWORD process, const WindowTest& wanted) {
    WindowSearch search{process, &wanted, nullptr};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): handed back to VisitTopLevel
    EnumWindows(&VisitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace vorn::test
