// ReadIniString: texts cross to the profile reader in the ANSI code page and come back as UTF-8.
#include "app/win32/mdlRegistry.h"

#include <windows.h>

#include <optional>
#include <string_view>

#include "core/win32/Win32Text.h"

namespace vorn::mdlRegistry {
namespace {

// A longer value comes back cut to one byte less, the reader's NUL taking the last place.
constexpr DWORD kBufferLength = 1024;

// The file's path as the ANSI reader can be given it: as it stands, else the file's short form,
// else its folder's short form and the file name (a file that does not exist has no short form
// of its own). Nothing when neither is carried exactly: the file then counts as absent.
std::optional<std::string> FileForReader(const std::string& sFile) {
    if (std::optional<std::string> file = win32::PathForAnsi(sFile)) {
        return file;
    }
    const std::size_t separator = sFile.find_last_of("\\/");
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> folder = win32::PathForAnsi(sFile.substr(0, separator));
    if (!folder) {
        return std::nullopt;
    }
    return win32::PathForAnsi(*folder + sFile.substr(separator));
}

}  // namespace

std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                          const std::string& sFile, const std::string& sDefault) {
    try {
        const std::optional<std::string> readerFile = FileForReader(sFile);
        if (!readerFile) {
            return sDefault;  // as the reader answers for a file that does not exist
        }
        const std::string section = win32::Utf8ToAnsi(sSection);
        const std::string key = win32::Utf8ToAnsi(sKey);
        const std::string fallback = win32::Utf8ToAnsi(sDefault);
        const std::string file = win32::Utf8ToAnsi(*readerFile);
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
