// FillSettings: the procedure that gathers the launch settings from the command line and the INI
// file.
#pragma once

#include <string>
#include <string_view>

#include "core/LaunchSettings.h"
#include "core/Platform.h"

namespace vorn {

inline constexpr const char* kSettingsFileName = "VornDocumentFetcher.ini";
inline constexpr const char* kSettingsSection = "GENERAL";

// Fills `settings` from the argument text, then from the settings file for empty keyed values.
// Returns "" when complete, the missing-settings list, or the error report of FillSettings.
std::string FillSettings(std::string_view sArguments, LaunchSettings& settings, Desktop& desktop);

}  // namespace vorn
