// The viewer hand-off: one viewer per downloaded file, asked first when there are several.
#include "fetch/ViewerHandOff.h"

#include <cstddef>

namespace vorn {

std::string ViewerCommandLine(const std::string& sProgram, const std::string& sFile) {
    // The viewer takes everything after its own quoted path as the one file path.
    return "\"" + sProgram + "\" " + sFile;
}

void HandOffToViewer(const std::vector<std::string>& downloadedFiles, const std::string& sProgram,
                     Desktop& desktop) {
    const std::size_t n = downloadedFiles.empty() ? 0 : downloadedFiles.size() - 1;
    if (n >= 2) {
        const std::string question =
            std::to_string(n) + " fichiers ont été retrouvés! Voulez-vous tous les afficher?";
        if (desktop.ShowMessage(question, kMbYesNo, kMessageTitle) == kIdYes) {
            for (std::size_t i = 1; i <= n; ++i) {
                desktop.StartProgram(ViewerCommandLine(sProgram, downloadedFiles.at(i)));
            }
        }
    } else if (n == 1) {
        desktop.StartProgram(ViewerCommandLine(sProgram, downloadedFiles.at(1)));
    } else {
        ShowCritical(desktop, "Aucun document n'a été retrouvé!");
    }
}

}  // namespace vorn
