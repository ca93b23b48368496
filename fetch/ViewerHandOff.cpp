// The viewer hand-off: one viewer per downloaded file, asked first when there are several.
#include "fetch/ViewerHandOff.h"

#include <cstddef>

#include "core/VornTexts.h"

namespace vorn {

std::string ViewerCommandLine(const std::string& sProgram, const std::string& sFile) {
    // The viewer takes everything after its own quoted path as the one file path.
    return "\"" + sProgram + "\" " + sFile;
}

void HandOffToViewer(const std::vector<std::string>& downloadedFiles, const std::string& sProgram,
                     Desktop& desktop, const StatusWindow& window) {
    const std::size_t n = downloadedFiles.size();
    if (n >= 2) {
        const std::string question = std::to_string(n) + texts::kQuestionTail;
        // Windows keeps a Yes/No box up through a close, so a Yes may still come after one
        // (Wine ends the box instead); either way the caller asked to stop.
        const int answer = desktop.ShowMessage(question, kMbYesNo, kMessageTitle);
        if (answer == kIdYes && !window.CloseAsked()) {
            for (const std::string& file : downloadedFiles) {
                desktop.StartProgram(ViewerCommandLine(sProgram, file));
            }
        }
    } else if (n == 1) {
        desktop.StartProgram(ViewerCommandLine(sProgram, downloadedFiles.front()));
    } else {
        ShowCritical(desktop, texts::kNothingFound);
    }
}

}  // namespace vorn
