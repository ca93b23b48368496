// Small text helpers shared by the fetcher and the local archive library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Result lines hold fields separated by tabs; every tab counts, so empty fields keep their places.
std::vector<std::string> SplitTabFields(std::string_view sLine);

// Equal when the texts differ at most in the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace vorn
