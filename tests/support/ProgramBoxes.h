// The program's own boxes as the tests expect them, their prompts from the tests' copy.
#pragma once

#include <string>

#include "core/Platform.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/Texts.h"

namespace vorn::test {

// An error's box: OK only, the critical icon, the program's title.
inline ShownMessage Critical(const std::string& prompt) {
    return {prompt, kMbOk | kMbIconCritical, "VornArchive"};
}

}  // namespace vorn::test
