// The fetch procedure: connect, find, download into TEMP, close, then hand off to the viewer.
#pragma once

#include <string>

#include "core/LaunchSettings.h"
#include "core/Platform.h"

namespace vorn {

// Shown once, and no download tried, when the temporary folder has no name the library can
// be given.
inline constexpr const char* kTempFolderUnfit =
    "The name of the temporary folder cannot be passed to the archive client library, so no "
    "document can be downloaded.";

// The procedure's name, as its error reports give it.
inline constexpr const char* kFetchProcedureName = "GetVornArchiveImage";

// Returns "" when the run went through to its end, or its error report.
std::string GetVornArchiveImage(const LaunchSettings& settings, StatusWindow& window,
                                Desktop& desktop);

}  // namespace vorn
