// Fuzzes FillSettings with any argument text and any settings-file values.
//
// Input: NUL-separated pieces. The first is the argument text; the next six, when present, are
// the settings file's Host, Port, UserName, Password, Module and Program (a missing piece is a
// missing key). "%PW%" anywhere stands for the sentinel password.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "app/FillSettings.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/FakePlatform.h"

namespace {

using vorn::LaunchSettings;
using vorn::fuzz::Contains;
using vorn::fuzz::Require;

// The DEL bytes never come from the input (they are scrubbed), so only the marker yields it.
constexpr std::string_view kPassword = "Pw\x7FSentinel\x7F";
constexpr std::string_view kMarker = "%PW%";

std::string WithSentinel(std::string_view piece) {
    std::string text(piece);
    for (char& c : text) {
        if (c == '\x7F') {
            c = '?';
        }
    }
    for (std::size_t at = text.find(kMarker); at != std::string::npos;
         at = text.find(kMarker, at + kPassword.size())) {
        text.replace(at, kMarker.size(), kPassword);
    }
    return text;
}

struct Field {
    const char* name;
    std::string LaunchSettings::*value;
    const char* fileKey;  // nullptr: only the command line sets it
    const char* missing;  // nullptr: not required
};

constexpr std::array<Field, 9> kFields = {{
    {"host", &LaunchSettings::sHost, "Host", "Hostname not found "},
    {"port", &LaunchSettings::sPort, "Port", "Port Number not found "},
    {"user name", &LaunchSettings::sUserName, "UserName", "Username not found "},
    {"password", &LaunchSettings::sPassword, "Password", "Password not found "},
    {"module", &LaunchSettings::sModule, "Module", "Module not found "},
    {"query", &LaunchSettings::sQuery, nullptr, "Query not found "},
    {"archive", &LaunchSettings::sArchive, nullptr, nullptr},
    {"document id", &LaunchSettings::sDocumentId, nullptr, nullptr},
    {"program", &LaunchSettings::sProgram, "Program", "Program path not found "},
}};

// Settings-file keys in the order the pieces give them, which is also the order of the reads.
constexpr std::array<const char*, 6> kFileKeys = {"Host",     "Port",   "UserName",
                                                  "Password", "Module", "Program"};

const std::string kFolder = "C:\\Apps\\Fetcher";
const std::string kIniPath = kFolder + "\\VornDocumentFetcher.ini";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = vorn::fuzz::SplitAll(vorn::fuzz::AsText(data, size), '\0');
    const std::string arguments = WithSentinel(pieces[0]);

    vorn::test::Timeline timeline;
    vorn::test::FakeDesktop desktop(timeline);
    desktop.executableFolder = kFolder;
    for (std::size_t k = 0; k < kFileKeys.size() && k + 1 < pieces.size(); ++k) {
        desktop.ini[{"GENERAL", kFileKeys.at(k), kIniPath}] = WithSentinel(pieces[k + 1]);
    }

    LaunchSettings settings;
    const std::string result = vorn::FillSettings(arguments, settings, desktop);

    Require(!Contains(result, kPassword), "the password appears in the result", result);
    Require(desktop.messages.empty() && desktop.started.empty(),
            "FillSettings shows nothing and starts nothing");

    // The settings file is read only for the six keyed values, once each, in table order,
    // always under GENERAL in the file beside the executable.
    std::size_t nextKey = 0;
    for (const auto& [section, key, file] : desktop.iniReads) {
        Require(section == "GENERAL" && file == kIniPath, "settings read from elsewhere", file);
        while (nextKey < kFileKeys.size() && key != kFileKeys.at(nextKey)) {
            ++nextKey;
        }
        Require(nextKey < kFileKeys.size(), "unexpected or repeated settings-file read", key);
        ++nextKey;
    }

    const bool isReport = vorn::fuzz::IsErrorReport(result, "FillSettings");
    std::string expectedMissing;
    for (const Field& field : kFields) {
        const std::string& value = settings.*field.value;
        bool readFromFile = false;
        if (field.fileKey != nullptr) {
            for (const auto& read : desktop.iniReads) {
                readFromFile = readFromFile || std::get<1>(read) == field.fileKey;
            }
        }
        if (readFromFile) {
            const auto it = desktop.ini.find({"GENERAL", field.fileKey, kIniPath});
            const std::string fromFile = it == desktop.ini.end() ? std::string() : it->second;
            Require(value == fromFile, "a settings-file value was changed", field.name);
        } else if (!value.empty()) {
            // Taken from the command line: a trimmed, slash-free piece of the argument text.
            Require(value.front() != ' ' && value.back() != ' ', "value keeps spaces", value);
            Require(!Contains(value, "/"), "value holds a slash", value);
            Require(Contains(arguments, value), "value not from the argument text", value);
        } else if (!isReport) {
            Require(field.fileKey == nullptr, "empty keyed value never looked up in the file",
                    field.name);
        }
        if (field.missing != nullptr && value.empty()) {
            expectedMissing += field.missing;
            expectedMissing += "\r\n";
        }
    }
    if (!isReport) {
        Require(result == expectedMissing, "the missing-settings list is wrong", result);
    }
    return 0;
}
