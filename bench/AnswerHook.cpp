// A CBT hook that closes each "VornArchive" message box as it activates, inside its own process.
#include <windows.h>

#include <array>
#include <string_view>

#include "bench/BoxAnswer.h"

namespace {

bool IsOurBox(HWND hwnd) {
    std::array<wchar_t, 16> className{};
    std::array<wchar_t, 32> title{};
    const int classLength =
        GetClassNameW(hwnd, className.data(), static_cast<int>(className.size()));
    if (std::wstring_view(className.data(), static_cast<std::size_t>(classLength)) != L"#32770") {
        return false;
    }
    const int titleLength = GetWindowTextW(hwnd, title.data(), static_cast<int>(title.size()));
    return titleLength > 0 &&
           std::wstring_view(title.data(), static_cast<std::size_t>(titleLength)) == L"VornArchive";
}

}  // namespace

// Answered at activation: the box has been built and shown by then, as for a person.
extern "C" __declspec(dllexport) LRESULT CALLBACK
    VornBenchAnswerHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        HWND hwnd = reinterpret_cast<HWND>(wParam);  // the activated window
        // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        if (IsOurBox(hwnd)) {
            vorn::bench::ClickAnswer(hwnd);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
