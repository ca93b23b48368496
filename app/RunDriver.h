// The run as the window's activation handler carries it out, minus unloading the window.
#pragma once

#include <string_view>

#include "app/LaunchSettings.h"
#include "app/Platform.h"

namespace vorn {

// FillSettings, then GetVornArchiveImage when nothing is missing; shows any returned text in the
// critical message box. The caller unloads the window afterwards.
void RunDriver(std::string_view sArguments, LaunchSettings& settings, StatusWindow& window,
               Desktop& desktop);

}  // namespace vorn
