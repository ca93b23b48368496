// Conversions go through UTF-16, the only form both code pages share.
#include "app/win32/Win32Text.h"

#include <climits>
#include <stdexcept>

namespace vorn::win32 {
namespace {

// Converts text between UTF-8, the ANSI code page and UTF-16, and describes system errors in
// UTF-8. ToWide and FromWide do the work in two passes, one to measure and one to fill, after
// CheckedLength has made sure the size fits the API's int. The functions after them choose the
// code pages.
int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("text too long");
    }
    return static_cast<int>(size);
}

std::wstring ToWide(UINT codePage, std::string_view s) {
    // The API treats a length of 0 as an error, so empty text never reaches it.
    if (s.empty()) {
        return {};
    }
    const int length = CheckedLength(s.size());
    // With an explicit length no closing NUL is counted: the two UTF-8 bytes of "é" give needed =
    // 1.
    const int needed = MultiByteToWideChar(codePage, 0, s.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, s.data(), length, wide.data(), needed);
    return wide;
}

std::string FromWide(UINT codePage, std::wstring_view w) {
    if (w.empty()) {
        return {};
    }
    const int length = CheckedLength(w.size());
    const int needed =
        WideCharToMultiByte(codePage, 0, w.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, w.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::wstring Widen(std::string_view sUtf8) { return ToWide(CP_UTF8, sUtf8); }
std::string Narrow(std::wstring_view sWide) { return FromWide(CP_UTF8, sWide); }
std::string Utf8ToAnsi(std::string_view sUtf8) { return FromWide(CP_ACP, Widen(sUtf8)); }
std::string AnsiToUtf8(std::string_view sAnsi) { return Narrow(ToWide(CP_ACP, sAnsi)); }

std::string SystemErrorText(DWORD dwError) {
    wchar_t* buffer = nullptr;
    // Inserts stay as plain text such as %1, since no arguments are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, dwError, 0,
        reinterpret_cast<wchar_t*>(&buffer),  // NOLINT: the API's documented calling form
        0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) {
        text.assign(buffer, length);
    }
    // The system allocated this buffer, so it is released here, after text has its own copy.
    if (buffer != nullptr) {
        LocalFree(buffer);
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "System error " + std::to_string(dwError);
    }
    return Narrow(text);
}

LastError TakeLastError() {
    // Read first, because the calls that build the text may change the thread's last error.
    const DWORD code = GetLastError();
    return {code, SystemErrorText(code)};
}

}  // namespace vorn::win32
