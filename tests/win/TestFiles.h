// Files for the Win32 tests: the helpers built beside them, files they wait for, a scratch folder.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"
#include "tests/support/TempFolder.h"

namespace vorn::test {

// The folder of the running test program, where the helper programs and fixture DLLs lie.
inline std::filesystem::path TestProgramFolder() {
    return std::filesystem::path(win32::ModuleFileName(nullptr)).parent_path();
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's bytes once it exists, or nothing after the timeout.
inline std::optional<std::string> WaitForFile(const std::filesystem::path& file,
                                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ReadBytes(file);
}

// The text as Notepad saves it as "Unicode": UTF-16 LE behind its byte-order mark.
inline std::string Utf16File(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (const wchar_t unit : win32::Widen(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

}  // namespace vorn::test
