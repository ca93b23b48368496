// FillSettings: command-line switches first, then the settings file.
#include "app/LaunchSettings.h"

namespace vorn {

std::string FillSettings(std::string_view /*sArguments*/, LaunchSettings& /*settings*/,
                         Desktop& /*desktop*/) {
    return {};
}

}  // namespace vorn
