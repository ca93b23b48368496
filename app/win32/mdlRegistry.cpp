// ReadIniString: texts cross to the profile reader in the ANSI code page and come back as UTF-8.
#include "app/win32/mdlRegistry.h"

#include <windows.h>

#include <string_view>

#include "app/win32/Win32Text.h"

namespace vorn::mdlRegistry {
namespace {

// A longer value comes back cut to one byte less, the reader's NUL taking the last place.
constexpr DWORD kBufferLength = 1024;

}  // namespace

std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                          const std::string& sFile, const std::string& sDefault) {
    try {
        const std::string section = win32::Utf8ToAnsi(sSection);
        const std::string key = win32::Utf8ToAnsi(sKey);
        const std::string fallback = win32::Utf8ToAnsi(sDefault);
        const std::string file = win32::Utf8ToAnsi(sFile);
        std::string buffer(kBufferLength, '\0');
        // The returned count is not needed: the value ends at the first NUL in any case.
        GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                 kBufferLength, file.c_str());
        const std::string_view ansi = std::string_view(buffer).substr(0, buffer.find('\0'));
        std::string value = win32::AnsiToUtf8(ansi);
        if (value.empty()) {
            return sDefault;
        }
        return value;
    } catch (...) {
        return {};
    }
}

}  // namespace vorn::mdlRegistry
