// FillSettings: command-line switches first, then the settings file, then the missing list.
#include "app/FillSettings.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "core/ErrorReport.h"
#include "core/Text.h"

namespace vorn {
namespace {

constexpr std::size_t kHeadLength = 4;

// Only the space counts: tabs and other blanks stay part of a value.
std::string_view TrimSpaces(std::string_view text) { return TrimAnyOf(text, " "); }

// Each setting once: its switch on the command line, its key in the settings file (none: the
// command line only) and its line in the missing list (none: never required).
struct Setting {
    std::string LaunchSettings::*value;
    std::string_view head;
    const char* fileKey;
    const char* missing;
};

// Switches are compared, keys read and the missing list written in the list's order; the first
// equal head wins.
constexpr std::array kSettings = {
// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define VORN_SETTING_ROW(field, head, key, property, missing, secret) \
    Setting{&LaunchSettings::field, head, key, missing},
    VORN_SETTINGS(VORN_SETTING_ROW)
#undef VORN_SETTING_ROW
    // NOLINTEND(cppcoreguidelines-macro-usage)
};

// The piece's head is upper-cased before the compare: a head with a lower-case letter, another
// length or no closing space could never match, and a second equal head would never be reached.
constexpr bool HeadsCanMatch() {
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        const std::string_view head = kSettings.at(i).head;
        if (head.size() != kHeadLength || head.back() != ' ') {
            return false;
        }
        for (const char c : head.substr(0, kHeadLength - 1)) {
            if (c < 'A' || c > 'Z') {
                return false;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (kSettings.at(j).head == head) {
                return false;
            }
        }
    }
    return true;
}
static_assert(HeadsCanMatch(), "each switch: three capitals and a space, none twice");

// Two settings on one key would both take the file's one value.
constexpr bool FileKeysDiffer() {
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const char* a = kSettings.at(i).fileKey;
            const char* b = kSettings.at(j).fileKey;
            if (a != nullptr && b != nullptr && std::string_view(a) == b) {
                return false;
            }
        }
    }
    return true;
}
static_assert(FileKeysDiffer(), "no settings-file key twice");

void TakeSwitch(std::string_view piece, LaunchSettings& settings) {
    const std::string_view trimmed = TrimSpaces(piece);
    if (trimmed.size() <= kHeadLength) {
        return;
    }
    // The head comes from the untrimmed piece, so a piece that starts with a space never matches.
    const std::string_view head = piece.substr(0, kHeadLength);
    for (const Setting& entry : kSettings) {
        if (EqualsNoCase(head, entry.head)) {
            settings.*entry.value = std::string(TrimSpaces(trimmed.substr(kHeadLength)));
            return;
        }
    }
}

}  // namespace

std::string FillSettings(std::string_view sArguments, LaunchSettings& settings, Desktop& desktop) {
    try {
        for (const std::string_view piece : Split(sArguments, '/')) {
            TakeSwitch(piece, settings);
        }

        for (const Setting& entry : kSettings) {
            std::string& value = settings.*entry.value;
            if (entry.fileKey != nullptr && value.empty()) {
                value = desktop.ReadIniString(kSettingsSection, entry.fileKey,
                                              desktop.ExecutableFolder() + "\\" + kSettingsFileName,
                                              "");
            }
        }

        std::string missing;
        for (const Setting& entry : kSettings) {
            if (entry.missing != nullptr && (settings.*entry.value).empty()) {
                missing += entry.missing;
                missing += "\r\n";
            }
        }
        return missing;
    } catch (...) {
        return ErrorReportForCurrentException("FillSettings");
    }
}

}  // namespace vorn
