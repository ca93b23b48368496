// Run driver: at most one message box of its own, after either procedure returns a text.
#include "app/RunDriver.h"

#include <string>

#include "fetch/FetchRun.h"

namespace vorn {

void RunDriver(std::string_view sArguments, LaunchSettings& settings, StatusWindow& window,
               Desktop& desktop) {
    std::string result = FillSettings(sArguments, settings, desktop);
    if (result.empty()) {
        result = GetVornArchiveImage(settings, window, desktop);
    }
    if (!result.empty()) {
        ShowCritical(desktop, result);
    }
}

}  // namespace vorn
