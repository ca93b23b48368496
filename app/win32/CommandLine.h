// The argument text of the process's command line: what follows the program name and its blanks.
#pragma once

#include <string_view>

namespace vorn::win32 {

// The program name ends at its closing quote when it starts with one (a missing closing quote
// takes the rest of the line), otherwise at the first blank; the blanks after it (spaces and
// tabs) are skipped. The rest comes back unchanged, trailing blanks included.
std::wstring_view ArgumentText(std::wstring_view sCommandLine);

}  // namespace vorn::win32
