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
std::string_view TrimSpaces(std::string_view text) { return Trim(text, " "); }

struct Switch {
    const char* head;
    std::string LaunchSettings::*value;
};

// Compared in this order; the first equal head wins.
constexpr std::array<Switch, 9> kSwitches = {{
    {"HST ", &LaunchSettings::sHost},
    {"PRT ", &LaunchSettings::sPort},
    {"USR ", &LaunchSettings::sUserName},
    {"PWD ", &LaunchSettings::sPassword},
    {"MDL ", &LaunchSettings::sModule},
    {"QRY ", &LaunchSettings::sQuery},
    {"ARC ", &LaunchSettings::sArchive},
    {"DOC ", &LaunchSettings::sDocumentId},
    {"PRG ", &LaunchSettings::sProgram},
}};

struct FileKey {
    const char* key;
    std::string LaunchSettings::*value;
};

// Query, archive and document id have no key: they only ever come from the command line.
constexpr std::array<FileKey, 6> kFileKeys = {{
    {"Host", &LaunchSettings::sHost},
    {"Port", &LaunchSettings::sPort},
    {"UserName", &LaunchSettings::sUserName},
    {"Password", &LaunchSettings::sPassword},
    {"Module", &LaunchSettings::sModule},
    {"Program", &LaunchSettings::sProgram},
}};

struct Required {
    std::string LaunchSettings::*value;
    const char* message;
};

constexpr std::array<Required, 7> kRequired = {{
    {&LaunchSettings::sHost, "Hostname not found "},
    {&LaunchSettings::sPort, "Port Number not found "},
    {&LaunchSettings::sUserName, "Username not found "},
    {&LaunchSettings::sPassword, "Password not found "},
    {&LaunchSettings::sModule, "Module not found "},
    {&LaunchSettings::sQuery, "Query not found "},
    {&LaunchSettings::sProgram, "Program path not found "},
}};

void TakeSwitch(std::string_view piece, LaunchSettings& settings) {
    const std::string_view trimmed = TrimSpaces(piece);
    if (trimmed.size() <= kHeadLength) {
        return;
    }
    // The head comes from the untrimmed piece, so a piece that starts with a space never matches.
    const std::string_view head = piece.substr(0, kHeadLength);
    for (const Switch& entry : kSwitches) {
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

        for (const FileKey& entry : kFileKeys) {
            std::string& value = settings.*entry.value;
            if (value.empty()) {
                value = desktop.ReadIniString(kSettingsSection, entry.key,
                                              desktop.ExecutableFolder() + "\\" + kSettingsFileName,
                                              "");
            }
        }

        std::string missing;
        for (const Required& entry : kRequired) {
            if ((settings.*entry.value).empty()) {
                missing += entry.message;
                missing += "\r\n";
            }
        }
        return missing;
    } catch (...) {
        return ErrorReportForCurrentException("FillSettings");
    }
}

}  // namespace vorn
