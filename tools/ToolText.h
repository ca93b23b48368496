// Text for the test helper programs: escaped prompts and unbuffered lines.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"

namespace vorn::test {

// UTF-8 both ways: the project's one conversion.
using win32::Narrow;
using win32::Widen;

// Raw bytes, unbuffered: a script reading the pipe sees each line at once, and nothing is lost
// when the helper is killed.
inline void WriteRaw(DWORD which, const std::string& bytes) {
    HANDLE out = GetStdHandle(which);
    DWORD written = 0;
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

// One line of the report on stdout, UTF-8, LF.
inline void Say(const std::string& utf8Line) { WriteRaw(STD_OUTPUT_HANDLE, utf8Line + "\n"); }
inline void Say(const std::wstring& line) { Say(Narrow(line)); }

// One diagnostic line on stderr, after the helper's own name, so that a script driving several
// helpers tells whose it is.
inline void Complain(const std::string& utf8Line) {
    WriteRaw(STD_ERROR_HANDLE,
             Narrow(std::filesystem::path(win32::ModuleFileName(nullptr)).stem().wstring()) + ": " +
                 utf8Line + "\n");
}
inline void Complain(const std::wstring& line) { Complain(Narrow(line)); }

// A prompt on one line: \ as \\, CR as \r, LF as \n, TAB as \t.
inline std::wstring Escape(std::wstring_view text) {
    std::wstring out;
    for (const wchar_t c : text) {
        switch (c) {
            case L'\\':
                out += L"\\\\";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\t':
                out += L"\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace vorn::test
