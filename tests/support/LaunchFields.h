// Every field of LaunchSettings, for the tests that look at all of them at once.
#pragma once

#include <array>
#include <string>

#include "core/LaunchSettings.h"

namespace vorn::test {

// The fields alone, in the list's order: what each switch, key or line is for, the tests say.
inline constexpr std::array kLaunchFields = {
// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define VORN_SETTING_MEMBER(field, head, key, property, missing, secret) &LaunchSettings::field,
    VORN_SETTINGS(VORN_SETTING_MEMBER)
#undef VORN_SETTING_MEMBER
    // NOLINTEND(cppcoreguidelines-macro-usage)
};

}  // namespace vorn::test
