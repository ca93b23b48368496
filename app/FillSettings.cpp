// FillSettings: command-line switches first, then the settings file, then the missing list.
#include "app/FillSettings.h"

#include <array>
#include <cstddef>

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
    const char* head;
    const char* fileKey;
    const char* missing;
};

// Switches are compared, keys read and the missing list written in this order; the first
// equal head wins.
constexpr std::array<Setting, 9> kSettings = {{
    {&LaunchSettings::sHost, "HST ", "Host", "Hostname not found "},
    {&LaunchSettings::sPort, "PRT ", "Port", "Port Number not found "},
    {&LaunchSettings::sUserName, "USR ", "UserName", "Username not found "},
    {&LaunchSettings::sPassword, "PWD ", "Password", "Password not found "},
    {&LaunchSettings::sModule, "MDL ", "Module", "Module not found "},
    {&LaunchSettings::sQuery, "QRY ", nullptr, "Query not found "},
    {&LaunchSettings::sArchive, "ARC ", nullptr, nullptr},
    {&LaunchSettings::sDocumentId, "DOC ", nullptr, nullptr},
    {&LaunchSettings::sProgram, "PRG ", "Program", "Program path not found "},
}};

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
