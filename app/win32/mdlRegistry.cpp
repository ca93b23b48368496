// ReadIniString: the file's encoding picks the reader; every value comes back as UTF-8.
#include "app/win32/mdlRegistry.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/SettingsFile.h"
#include "core/Wipe.h"
#include "core/win32/Handles.h"
#include "core/win32/Win32Text.h"

namespace vorn::mdlRegistry {
namespace {

using settings::kBufferLength;

// Every buffer below may hold the password (the settings file holds it): each is wiped before
// it is released.
std::size_t CodePageLength(std::wstring_view wide) {
    std::string bytes = win32::WideToCodePage(CP_ACP, wide);
    const WipeOnExit wipe(bytes);
    return bytes.size();
}

class Win32Settings final : public settings::SettingsSystem {
public:
    std::optional<std::string> FileBytes(const std::string& sFile, std::size_t limit) override {
        const win32::UniqueHandle file(
            CreateFileW(win32::Widen(sFile).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            return std::nullopt;
        }
        LARGE_INTEGER size{};
        if (GetFileSizeEx(file.get(), &size) == FALSE || size.QuadPart < 0 ||
            static_cast<unsigned long long>(size.QuadPart) > limit) {
            return std::nullopt;
        }
        // Read to the end, the size and one byte more, so that a file grown meanwhile shows;
        // never more than one byte past the limit.
        std::string bytes;
        const WipeOnExit wipe(bytes);
        std::size_t filled = 0;
        for (std::size_t capacity = static_cast<std::size_t>(size.QuadPart) + 1;;
             capacity = limit + 1) {
            if (capacity > bytes.capacity() && filled > 0) {
                // Growing in place would free the first read unwiped.
                std::string grown;
                grown.reserve(capacity);
                grown.assign(bytes, 0, filled);
                Wipe(bytes);
                bytes.swap(grown);
            }
            bytes.resize(capacity);
            DWORD read = 1;
            while (filled < capacity && read != 0) {
                if (ReadFile(file.get(), bytes.data() + filled,
                             static_cast<DWORD>(capacity - filled), &read, nullptr) == FALSE) {
                    return std::nullopt;
                }
                filled += read;
            }
            if (read == 0) {
                break;  // the end of the file
            }
            if (capacity > limit) {
                return std::nullopt;
            }
        }
        bytes.resize(filled);
        return bytes;
    }

    std::optional<std::string> PathForAnsiReader(const std::string& sFile) override {
        // Nothing means a volume without short names: the wide reader then reads the file.
        return FileForAnsiReader(sFile, win32::PathForAnsi);
    }

    // The value stays in the ANSI code page here, whereas WideProfileValue returns UTF-8. A
    // missing section or key gives an empty string, the default passed to the call.
    std::string AnsiProfileValue(const std::string& sSection, const std::string& sKey,
                                 const std::string& sAnsiPath) override {
        const std::string section = win32::Utf8ToAnsi(sSection);
        const std::string key = win32::Utf8ToAnsi(sKey);
        const std::string file = win32::Utf8ToAnsi(sAnsiPath);
        std::string buffer(kBufferLength, '\0');
        // The returned count is not needed: the value ends at the first NUL in any case.
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), kBufferLength,
                                 file.c_str());
        // A NUL is always found: the buffer starts out filled with them, and the call keeps its
        // last place for the terminator.
        buffer.resize(buffer.find('\0'));
        return buffer;
    }

    std::string WideProfileValue(const std::string& sSection, const std::string& sKey,
                                 const std::string& sFile) override {
        const std::wstring section = win32::Widen(sSection);
        const std::wstring key = win32::Widen(sKey);
        const std::wstring file = win32::Widen(sFile);
        std::wstring buffer(kBufferLength, L'\0');
        const WipeOnExit wipe(buffer);
        GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(), kBufferLength,
                                 file.c_str());
        std::wstring_view wide = std::wstring_view(buffer).substr(0, buffer.find(L'\0'));
        // The buffer's end may have cut a surrogate pair in two: its first half goes too.
        if (!wide.empty() && IS_HIGH_SURROGATE(wide.back())) {
            wide.remove_suffix(1);
        }
        return win32::Narrow(wide);
    }

    [[nodiscard]] bool IsLeadByte(unsigned char byte) const override {
        return IsDBCSLeadByte(byte) != FALSE;
    }

    [[nodiscard]] std::string AnsiToUtf8(std::string_view sAnsi) const override {
        return win32::AnsiToUtf8(sAnsi);
    }

    [[nodiscard]] std::string CutToCodePage(std::string_view sUtf8,
                                            std::size_t limit) const override {
        std::wstring wide = win32::Widen(sUtf8);
        const WipeOnExit wipe(wide);
        if (CodePageLength(wide) <= limit) {
            return std::string(sUtf8);
        }
        std::size_t length = 0;
        std::size_t end = 0;
        while (end < wide.size()) {
            // A surrogate pair is one character and is converted as one.
            const std::size_t units = (IS_HIGH_SURROGATE(wide[end]) && end + 1 < wide.size() &&
                                       IS_LOW_SURROGATE(wide[end + 1]))
                                          ? 2
                                          : 1;
            length += CodePageLength(std::wstring_view(wide).substr(end, units));
            if (length > limit) {
                break;
            }
            end += units;
        }
        return win32::Narrow(std::wstring_view(wide).substr(0, end));
    }
};

}  // namespace

// Tries the whole path first, then the folder alone with the file name put back, which helps when
// the lookup cannot handle the full path but can handle its folder.
std::optional<std::string> FileForAnsiReader(const std::string& sFile,
                                             const PathLookup& pathForAnsi) {
    if (std::optional<std::string> file = pathForAnsi(sFile)) {
        return file;
    }
    // A byte search is enough in UTF-8, where neither separator can occur inside a longer
    // character.
    const std::size_t separator = sFile.find_last_of("\\/");
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<std::string> folder = pathForAnsi(sFile.substr(0, separator));
    if (!folder) {
        return std::nullopt;
    }
    // The substring keeps its separator: "C:\data\x.ini" splits into "C:\data" and "\x.ini". The
    // joined path goes through the lookup again, as the file name may itself be unsuitable.
    return pathForAnsi(*folder + sFile.substr(separator));
}

// Members are destroyed in reverse order, so system outlives the file that was built with it.
struct IniFile::Parts {
    Win32Settings system;
    std::optional<settings::SettingsFile> file;  // nothing when reading it failed
};

// A failed read does not make construction fail; it leaves file empty, and later lookups see that.
IniFile::IniFile(std::string sFile) : path_(std::move(sFile)), parts_(std::make_unique<Parts>()) {
    try {
        parts_->file.emplace(parts_->system, path_);
    } catch (...) {
        parts_->file.reset();
    }
}

// Defined here because destroying the unique_ptr needs the complete Parts type.
IniFile::~IniFile() = default;

std::string IniFile::ReadIniString(const std::string& sSection, const std::string& sKey,
                                   const std::string& sDefault) const {
    try {
        // An unreadable file gives empty text, not sDefault; the default is only passed on when
        // there is a file to ask.
        return parts_->file ? parts_->file->Value(sSection, sKey, sDefault) : std::string();
    } catch (...) {
        return {};
    }
}

std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                          const std::string& sFile, const std::string& sDefault) {
    // Covers the construction too, where allocating Parts can throw outside the constructor's own
    // handler. Each call reads the file afresh, so several values are cheaper through one IniFile.
    try {
        return IniFile(sFile).ReadIniString(sSection, sKey, sDefault);
    } catch (...) {
        return {};
    }
}

}  // namespace vorn::mdlRegistry
