// The launch settings and the procedure that gathers them from the command line and the INI file.
#pragma once

#include <string>
#include <string_view>

#include "app/Platform.h"

namespace vorn {

// Nine texts; empty means not given. Filled once by FillSettings, never changed afterwards.
struct LaunchSettings {
    std::string sHost;
    std::string sPort;
    std::string sUserName;
    std::string sPassword;
    std::string sModule;
    std::string sQuery;
    std::string sArchive;
    std::string sDocumentId;
    std::string sProgram;
};

inline constexpr const char* kSettingsFileName = "VornDocumentFetcher.ini";
inline constexpr const char* kSettingsSection = "GENERAL";

// Fills `settings` from the argument text, then from the settings file for empty keyed values.
// Returns "" when complete, the missing-settings list, or the error report of FillSettings.
std::string FillSettings(std::string_view sArguments, LaunchSettings& settings, Desktop& desktop);

}  // namespace vorn
