// Text conversions at the Win32 boundary, and GetLastError() turned into text in one place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::win32 {

std::wstring Widen(std::string_view sUtf8);
std::string Narrow(std::wstring_view sWide);

// UTF-16 to a code page without best fit: a character the code page lacks becomes its default
// character "?", never a look-alike (a fullwidth apostrophe must not arrive as a quote).
std::string WideToCodePage(UINT codePage, std::wstring_view sWide);
// Whether the code page carries the text exactly, i.e. it comes back unchanged from it.
bool CodePageCarries(UINT codePage, std::wstring_view sWide);

// UTF-8 to and from the system's ANSI code page (CP_ACP), for the library and profile reader.
std::string Utf8ToAnsi(std::string_view sUtf8);
std::string AnsiToUtf8(std::string_view sAnsi);

// The path itself when the ANSI code page carries it exactly, else its short (8.3) form when
// that exists and is carried exactly, else nothing: never a path that names another place.
std::optional<std::string> PathForAnsi(const std::string& sPath);
// The short (8.3) form of an existing path (GetShortPathNameW), or nothing when it has none.
std::optional<std::wstring> ShortPathName(const std::wstring& path);
using ShortNameLookup = std::function<std::optional<std::wstring>(const std::wstring&)>;
// The short form that shortName gives for the path when the ANSI code page carries it exactly,
// else nothing. The lookup is a seam for the tests: Wine makes only some short forms.
std::optional<std::string> ShortPathForAnsi(const std::string& sPath,
                                            const ShortNameLookup& shortName = ShortPathName);

// The system's description of an error code, without the trailing line break.
std::string SystemErrorText(DWORD dwError);

// A failure just reported by the API: read GetLastError() at once, before anything else runs.
struct LastError {
    DWORD code;
    std::string text;
};
LastError TakeLastError();

// The failure thrown as RunError: its code as the number, the system's description.
[[noreturn]] void ThrowRunError(const LastError& error);
// GetLastError() read at once and thrown as RunError: for a W call that has just failed.
[[noreturn]] void ThrowLastError();

}  // namespace vorn::win32
