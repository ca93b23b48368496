// Run driver: at most one message box of its own, after either procedure returns a text.
#include "app/RunDriver.h"

#include <string>

#include "core/Platform.h"

namespace vorn {

void RunDriver(const RunProcedure& fillSettings, const RunProcedure& getVornArchiveImage,
               Desktop& desktop) {
    std::string result = fillSettings();
    if (result.empty()) {
        result = getVornArchiveImage();
    }
    if (!result.empty()) {
        ShowCritical(desktop, result);
    }
}

}  // namespace vorn
