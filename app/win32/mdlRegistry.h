// mdlRegistry: the settings-file reader, for files in the system code page, UTF-16 or UTF-8.
#pragma once

#include <string>

namespace vorn::mdlRegistry {

// One value by section and key, or sDefault when the file, section or key is missing or the
// value is empty. Never fails: a failure inside gives "", not the default.
std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                          const std::string& sFile, const std::string& sDefault);

}  // namespace vorn::mdlRegistry
