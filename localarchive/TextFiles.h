// The local archive's file helpers: UTF-8 paths, whole files, and the lines of a text file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::local {

// UTF-8 text to a path and back, the same on every platform.
std::filesystem::path Utf8Path(std::string_view sUtf8);
std::string PathUtf8(const std::filesystem::path& path);

// The whole file, or nothing when it can't be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Hands each line of a text file's content to `visit` with its number (from 1), without a
// UTF-8 byte order mark at the start and without the CR before an LF; stops when `visit`
// returns false.
void ForEachLine(std::string_view sText,
                 const std::function<bool(std::string_view line, std::size_t number)>& visit);

}  // namespace vorn::local
