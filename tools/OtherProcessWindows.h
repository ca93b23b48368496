// Windows of other processes, for the test helper programs: their text, asked for with a
// timeout, and a search among the visible top-level windows of one process.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "tools/WindowSearch.h"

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

using win32::CaptionOf;
using win32::ClassOf;
using win32::WindowTest;

// The first visible top-level window of `process` that passes `wanted`, or nullptr.
inline HWND FindWindowOf(DWORD process, const WindowTest& wanted) {
    return win32::FindTopLevel(
        process, [&wanted](HWND window) { return IsWindowVisible(window) != 0 && wanted(window); });
}

}  // namespace vorn::test
