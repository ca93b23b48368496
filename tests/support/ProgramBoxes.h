// The program's own boxes as the tests expect them, the prompts spelled out in bytes.
#pragma once

#include <string>

#include "core/Platform.h"
#include "tests/support/FakePlatform.h"

namespace vorn::test {

// In bytes, so a change of the sources' encoding cannot hide here.
inline const std::string kNothingFound = "Aucun document n'a \xC3\xA9t\xC3\xA9 retrouv\xC3\xA9!";
// The question before the viewers start, after the number of files.
inline const std::string kQuestionTail =
    " fichiers ont \xC3\xA9t\xC3\xA9 retrouv\xC3\xA9s! Voulez-vous tous les afficher?";

// The missing-settings list with nothing given: every required value's line, in the order the
// user reads them. Written out here, never built from the program's own list, so that it checks
// that list. tests/win/program.cmake and scripts/screenshot.sh read the lines from this literal.
inline const std::string kAllMissing =
    "Hostname not found \r\n"
    "Port Number not found \r\n"
    "Username not found \r\n"
    "Password not found \r\n"
    "Module not found \r\n"
    "Query not found \r\n"
    "Program path not found \r\n";

// An error's box: OK only, the critical icon, the program's title.
inline ShownMessage Critical(const std::string& prompt) {
    return {prompt, kMbOk | kMbIconCritical, "VornArchive"};
}

}  // namespace vorn::test
