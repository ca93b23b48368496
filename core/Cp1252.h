// The portable Windows-1252 conversion, for builds and tests without a system code page.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// Windows-1252, the ANSI code page of Western European Windows installations; used where the
// platform has no code page of its own (the native build, its tests, the local archive's
// default). What the code page cannot carry becomes '?', as the platform gives without best fit.
std::string Utf8ToCp1252(std::string_view sUtf8);
std::string Cp1252ToUtf8(std::string_view sAnsi);

}  // namespace vorn
