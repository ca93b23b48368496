// Whether the archive client library can be given the path of a file it is to write.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorn {

// MAX_PATH: the longest path an ANSI file call takes, its closing NUL included. The program's
// manifest is not long-path aware, and a library that copies the path into a char[MAX_PATH]
// would overrun its own stack with a longer one.
inline constexpr std::size_t kMaxPathBytes = 260;
// NTFS's longest file name, in UTF-16 units.
inline constexpr std::size_t kMaxFileNameUnits = 255;

// Whether the path (UTF-8; its file name after the last separator) can be created by the
// library: its bytes in the library's code page, with their NUL, fit in kMaxPathBytes, and
// its file name, as the code page gives it back, has at most kMaxFileNameUnits UTF-16 units.
bool FitsLibraryPath(std::string_view sPath);

}  // namespace vorn
