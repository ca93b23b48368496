// Splits off the program name the way the C runtime does for argv[0].
#include "app/win32/CommandLine.h"

namespace vorn::win32 {
namespace {

constexpr bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::wstring_view ArgumentText(std::wstring_view sCommandLine) {
    std::size_t end = 0;
    if (!sCommandLine.empty() && sCommandLine.front() == L'"') {
        const std::size_t closing = sCommandLine.find(L'"', 1);
        end = closing == std::wstring_view::npos ? sCommandLine.size() : closing + 1;
    } else {
        while (end < sCommandLine.size() && !IsBlank(sCommandLine[end])) {
            ++end;
        }
    }
    while (end < sCommandLine.size() && IsBlank(sCommandLine[end])) {
        ++end;
    }
    return sCommandLine.substr(end);
}

}  // namespace vorn::win32
