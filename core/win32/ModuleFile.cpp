// GetModuleFileNameW cuts a long path short without failing, hence the growing buffer.
#include "core/win32/ModuleFile.h"

#include <cstddef>

namespace vorn::win32 {
namespace {

// Longest path the W calls can return, in UTF-16 units.
constexpr std::size_t kLongestPath = 32768;

}  // namespace

std::wstring ModuleFileName(HMODULE module, LastError* failure) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            if (failure != nullptr) {
                *failure = TakeLastError();
            }
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // A full buffer means the path was cut short.
        if (path.size() >= kLongestPath) {
            if (failure != nullptr) {
                *failure = {ERROR_INSUFFICIENT_BUFFER, SystemErrorText(ERROR_INSUFFICIENT_BUFFER)};
            }
            return {};
        }
        path.resize(path.size() * 2);
    }
}

std::wstring SystemFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0) {
            return {};
        }
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length);
    }
}

}  // namespace vorn::win32
