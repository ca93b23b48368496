// The launch settings: what FillSettings gathers and the fetch run and the hand-off read.
#pragma once

#include <string>

#include "core/VornSettings.h"

namespace vorn {

// One text per entry of VORN_SETTINGS, in its order; empty means not given. Filled once by
// FillSettings, never changed afterwards. Build one with designated initialisers
// (LaunchSettings{.sHost = "srv1"}), so that a field added to the list shifts no other value.
// Each field has its own empty initialiser: one left out of a designated list is then not given,
// rather than a warning in every place that builds settings.
struct LaunchSettings {
// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define VORN_SETTING_FIELD(field, head, key, property, missing, secret) std::string field{};
    VORN_SETTINGS(VORN_SETTING_FIELD)
#undef VORN_SETTING_FIELD
    // NOLINTEND(cppcoreguidelines-macro-usage)
};

}  // namespace vorn
