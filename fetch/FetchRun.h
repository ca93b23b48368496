// The fetch procedure: connect, find, download into TEMP, close, then hand off to the viewer.
#pragma once

#include <string>
#include <vector>

#include "app/LaunchSettings.h"
#include "app/Platform.h"

namespace vorn {

// One selected data item of the document being processed.
struct DataFileEntry {
    std::string DataId;
    std::string DocumentId;
    std::string BaseName;
    std::string Extension;
    std::string Folder;
};

// The procedure's name, as its error reports give it.
inline constexpr const char* kFetchProcedureName = "GetVornArchiveImage";

// Returns "" when the run went through to its end, or its error report.
std::string GetVornArchiveImage(const LaunchSettings& settings, StatusWindow& window,
                                Desktop& desktop);

}  // namespace vorn
