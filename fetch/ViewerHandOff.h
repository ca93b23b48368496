// Opens the downloaded files in the viewer program, or says that nothing was found.
#pragma once

#include <string>
#include <vector>

#include "core/Platform.h"

namespace vorn {

// A double quote, the program path, a double quote, one space, the file path unquoted.
std::string ViewerCommandLine(const std::string& sProgram, const std::string& sFile);

// The files in the order they were downloaded. A close of the window asked while the question
// is up makes its answer count for nothing: no viewer starts.
// Throws RunError when a start fails; starts not yet made are then not made.
void HandOffToViewer(const std::vector<std::string>& downloadedFiles, const std::string& sProgram,
                     Desktop& desktop, const StatusWindow& window);

}  // namespace vorn
