// The viewer hand-off.
#include "fetch/ViewerHandOff.h"

namespace vorn {

std::string ViewerCommandLine(const std::string& sProgram, const std::string& sFile) {
    return "\"" + sProgram + "\" " + sFile;
}

void HandOffToViewer(const std::vector<std::string>& /*downloadedFiles*/,
                     const std::string& /*sProgram*/, Desktop& /*desktop*/) {}

}  // namespace vorn
