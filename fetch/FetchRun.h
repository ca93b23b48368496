// The fetch procedure: connect, find, download into TEMP, close, then hand off to the viewer.
#pragma once

#include <string>

#include "core/LaunchSettings.h"
#include "core/Platform.h"

namespace vorn {

// The procedure's name, as its error reports give it.
inline constexpr const char* kFetchProcedureName = "GetVornArchiveImage";

// Returns "" when the run went through to its end, or its error report.
std::string GetVornArchiveImage(const LaunchSettings& settings, StatusWindow& window,
                                Desktop& desktop);

}  // namespace vorn
