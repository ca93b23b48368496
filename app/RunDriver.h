// The run as the window's activation handler carries it out, minus unloading the window.
#pragma once

#include <functional>
#include <string>

#include "core/Platform.h"

namespace vorn {

// The window's two procedures, each returning its result text.
using RunProcedure = std::function<std::string()>;

// fillSettings, then getVornArchiveImage when nothing is missing; shows any returned text in the
// critical message box. The caller unloads the window afterwards.
void RunDriver(const RunProcedure& fillSettings, const RunProcedure& getVornArchiveImage,
               Desktop& desktop);

}  // namespace vorn
