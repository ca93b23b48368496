// Conversions go through UTF-16, the only form both code pages share.
#include "core/win32/Win32Text.h"

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "core/ErrorReport.h"
#include "core/Wipe.h"

namespace vorn::win32 {
namespace {

int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("text too long");
    }
    return static_cast<int>(size);
}

std::wstring ToWide(UINT codePage, std::string_view s) {
    if (s.empty()) {
        return {};
    }
    const int length = CheckedLength(s.size());
    const int needed = MultiByteToWideChar(codePage, 0, s.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, s.data(), length, wide.data(), needed);
    return wide;
}

// UTF-8 accepts no flags but 0 (or WC_ERR_INVALID_CHARS); every other code page is converted
// without best fit.
std::string FromWide(UINT codePage, std::wstring_view w) {
    if (w.empty()) {
        return {};
    }
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length = CheckedLength(w.size());
    const int needed =
        WideCharToMultiByte(codePage, flags, w.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(codePage, flags, w.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

}  // namespace

std::optional<std::wstring> ShortPathName(const std::wstring& path) {
    std::wstring shortPath(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
        if (length == 0) {
            return std::nullopt;
        }
        if (length < shortPath.size()) {
            shortPath.resize(length);
            return shortPath;
        }
        // Too small: length is the size needed, closing NUL included.
        shortPath.resize(length);
    }
}

std::wstring Widen(std::string_view sUtf8) { return ToWide(CP_UTF8, sUtf8); }
std::string Narrow(std::wstring_view sWide) { return FromWide(CP_UTF8, sWide); }
std::string WideToCodePage(UINT codePage, std::wstring_view sWide) {
    return FromWide(codePage, sWide);
}

bool CodePageCarries(UINT codePage, std::wstring_view sWide) {
    // A round trip rather than the used-default flag, which not every code page supports.
    return ToWide(codePage, FromWide(codePage, sWide)) == sWide;
}

// The UTF-16 step is wiped: these convert the password for the log-on and from the settings file.
std::string Utf8ToAnsi(std::string_view sUtf8) {
    std::wstring wide = Widen(sUtf8);
    const WipeOnExit wipe(wide);
    return FromWide(CP_ACP, wide);
}

std::string AnsiToUtf8(std::string_view sAnsi) {
    std::wstring wide = ToWide(CP_ACP, sAnsi);
    const WipeOnExit wipe(wide);
    return Narrow(wide);
}

std::optional<std::string> PathForAnsi(const std::string& sPath) {
    if (CodePageCarries(CP_ACP, Widen(sPath))) {
        return sPath;
    }
    return ShortPathForAnsi(sPath);
}

std::optional<std::string> ShortPathForAnsi(const std::string& sPath,
                                            const ShortNameLookup& shortName) {
    const std::optional<std::wstring> shortPath = shortName(Widen(sPath));
    if (shortPath && CodePageCarries(CP_ACP, *shortPath)) {
        return Narrow(*shortPath);
    }
    return std::nullopt;
}

std::string SystemErrorText(DWORD dwError) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, dwError, 0,
        // ALLOCATE_BUFFER: the API's documented calling form passes the pointer's address.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) {
        text.assign(buffer, length);
    }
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
    const DWORD code = GetLastError();
    return {code, SystemErrorText(code)};
}

void ThrowRunError(const LastError& error) {
    throw RunError(static_cast<std::int32_t>(error.code), error.text);
}

void ThrowLastError() { ThrowRunError(TakeLastError()); }

}  // namespace vorn::win32
