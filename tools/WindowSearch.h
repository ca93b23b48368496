// Top-level windows of one process found by a test of their own, and the text and class the
// system keeps for any window: for the local archive library and the helper programs alike.
#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace vorn::win32 {

// The text the system keeps for a window, without a message: it never waits on a process that
// is busy and not reading its messages.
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

namespace detail {

struct TopLevelSearch {
    DWORD process;
    const WindowTest* wanted;
    HWND found;
};

inline BOOL CALLBACK VisitTopLevel(HWND window, LPARAM param) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    auto& search = *reinterpret_cast<TopLevelSearch*>(param);  // FindTopLevel's, handed back
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && (*search.wanted)(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace detail

// The first top-level window of `process`, shown or not, that passes `wanted`, or nullptr.
inline HWND FindTopLevel(DWORD process, const WindowTest& wanted) {
    detail::TopLevelSearch search{process, &wanted, nullptr};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): handed back to VisitTopLevel
    EnumWindows(&detail::VisitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace vorn::win32
