// Small text helpers shared by the fetcher and the local archive library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Plain character splitting: k separators always give k + 1 parts, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator);

// Result lines hold fields separated by tabs; every tab counts, so empty fields keep their places.
std::vector<std::string> SplitTabFields(std::string_view sLine);

// The text without any of `characters` at either end: the caller names its blanks, nothing
// else counts as one.
std::string_view TrimAnyOf(std::string_view text, std::string_view characters);

// Equal when the texts differ at most in the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The text with its ASCII letters in lower case, every other byte as it is.
std::string ToLowerAscii(std::string_view text);

}  // namespace vorn
