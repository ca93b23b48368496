// FillSettings: switch parsing, the settings-file fallback, the missing list and the error report.
#include "app/FillSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/FakePlatform.h"
#include "tests/support/LaunchFields.h"
#include "tests/support/ProgramBoxes.h"

namespace vorn {
namespace {

using test::FakeDesktop;
using test::kAllMissing;
using test::kLaunchFields;
using test::Timeline;

// SetIni stores its entries under this path and KeysRead expects it on each recorded read, so a
// lookup in a different file or folder fails the tests.
constexpr const char* kIniPath = R"(C:\Apps\Fetcher\VornDocumentFetcher.ini)";

// The pointer to member lets one table aim at different string fields. The same arguments can fill
// several rows, one for each field they should set.
struct SwitchCase {
    const char* arguments;
    std::string LaunchSettings::*value;
    const char* expected;
};

// One launch: the desktop it reads from and the settings it fills.
struct Launch {
    // Returns the text FillSettings reports, which is empty when nothing is missing; the values
    // themselves land in settings.
    std::string Fill(std::string_view arguments) {
        return FillSettings(arguments, settings, desktop);
    }
    void SetIni(const std::string& key, const std::string& value) {
        desktop.ini[{"GENERAL", key, kIniPath}] = value;
    }
    // Gives the keys in the order they were looked up. The expectations inside are non-fatal, so a
    // wrong section or file is reported and the full key list is still returned.
    std::vector<std::string> KeysRead() const {
        std::vector<std::string> keys;
        for (const auto& [section, key, file] : desktop.iniReads) {
            EXPECT_EQ(section, "GENERAL");
            EXPECT_EQ(file, kIniPath);
            keys.push_back(key);
        }
        return keys;
    }

    // Members are constructed in declaration order and desktop is built from timeline, so timeline
    // has to stay above it.
    Timeline timeline;
    FakeDesktop desktop{timeline};
    LaunchSettings settings;
};

TEST(FillSettings, SwitchesAreRecognisedOnlyInTheirExactForm) {
    // The rows pin these rules: a slash ends a value, so "/PRG C:/Tools/view.exe" yields just
    // "C:"; the first piece needs no leading slash; a head must be followed by a space, not a tab
    // or colon; a repeated switch overwrites, so "/HST a /HST b" gives "b"; outer spaces are
    // trimmed while tabs, quotes and inner spaces stay.
    const std::vector<SwitchCase> cases = {
        {"/hst srv1", &LaunchSettings::sHost, "srv1"},
        {"/HST Srv1", &LaunchSettings::sHost, "Srv1"},
        {"/hSt srv1", &LaunchSettings::sHost, "srv1"},
        {"/HST x", &LaunchSettings::sHost, "x"},
        {"/HST", &LaunchSettings::sHost, ""},
        {"/HST     ", &LaunchSettings::sHost, ""},
        {"/HST  /PRT 4711", &LaunchSettings::sHost, ""},
        {"/HST  /PRT 4711", &LaunchSettings::sPort, "4711"},
        {"/HSTsrv1", &LaunchSettings::sHost, ""},
        {"/HST:srv1", &LaunchSettings::sHost, ""},
        {"/HST\tsrv1", &LaunchSettings::sHost, ""},
        {"/ HST srv1", &LaunchSettings::sHost, ""},
        {"HST srv1/PRT 80", &LaunchSettings::sHost, "srv1"},
        {"HST srv1/PRT 80", &LaunchSettings::sPort, "80"},
        {"/HST a /HST b", &LaunchSettings::sHost, "b"},
        {"//HST h//XYZ 1/", &LaunchSettings::sHost, "h"},
        {"/PRG C:/Tools/view.exe", &LaunchSettings::sProgram, "C:"},
        {R"(/PRG C:\Program Files\Viewer\view.exe /QRY x)", &LaunchSettings::sProgram,
         R"(C:\Program Files\Viewer\view.exe)"},
        {R"(/PRG C:\Program Files\Viewer\view.exe /QRY x)", &LaunchSettings::sQuery, "x"},
        {"/QRY    a b   ", &LaunchSettings::sQuery, "a b"},
        {"/QRY \"a b\"", &LaunchSettings::sQuery, "\"a b\""},
        {"/QRY \tx\t ", &LaunchSettings::sQuery, "\tx\t"},
        {"/usr Anna/pwd Pw/mdl M", &LaunchSettings::sUserName, "Anna"},
        {"/usr Anna/pwd Pw/mdl M", &LaunchSettings::sPassword, "Pw"},
        {"/usr Anna/pwd Pw/mdl M", &LaunchSettings::sModule, "M"},
        {"/ARC FACT/DOC 123", &LaunchSettings::sArchive, "FACT"},
        {"/ARC FACT/DOC 123", &LaunchSettings::sDocumentId, "123"},
        {"/QRY l'hiver \xC3\xA9t\xC3\xA9", &LaunchSettings::sQuery, "l'hiver \xC3\xA9t\xC3\xA9"},
    };
    for (const SwitchCase& c : cases) {
        // A new Launch for each row keeps a value set by one row from satisfying the next.
        Launch launch;
        // No row supplies all the required values, so a list of missing ones is a normal result
        // here. Hence the check below looks at the report's prefix and not for an empty string.
        const std::string result = launch.Fill(c.arguments);
        // The dot binds tighter than the pointer-to-member operator, so this reads the field of
        // settings that c.value selects.
        EXPECT_EQ(launch.settings.*c.value, c.expected) << "arguments: " << c.arguments;
        // A switch it cannot use is passed over, never a failure of the procedure.
        EXPECT_FALSE(result.starts_with("Function: ")) << "arguments: " << c.arguments;
    }
}

// Every letter of every head must be upper-cased before the compare, so each switch is tried
// all in lower case and in two mixed spellings that between them lower each letter. Each lands
// in its own field and leaves every other empty; a field of the settings without a row here
// fails, so a new setting comes with its switch's test.
TEST(FillSettings, EverySwitchHeadIsRecognisedInAnyLetterCaseAndSetsItsFieldAlone) {
    struct Row {
        std::string LaunchSettings::*value;
        std::vector<const char*> heads;
    };
    const std::vector<Row> rows = {
        {&LaunchSettings::sHost, {"hst", "hSt", "HsT"}},
        {&LaunchSettings::sPort, {"prt", "pRt", "PrT"}},
        {&LaunchSettings::sUserName, {"usr", "uSr", "UsR"}},
        {&LaunchSettings::sPassword, {"pwd", "pWd", "PwD"}},
        {&LaunchSettings::sModule, {"mdl", "mDl", "MdL"}},
        {&LaunchSettings::sQuery, {"qry", "qRy", "QrY"}},
        {&LaunchSettings::sArchive, {"arc", "aRc", "ArC"}},
        {&LaunchSettings::sDocumentId, {"doc", "dOc", "DoC"}},
        {&LaunchSettings::sProgram, {"prg", "pRg", "PrG"}},
    };
    // Pointers to members compare equal only for the same field, so the count is 0 for a forgotten
    // row and 2 for a duplicated one. The check reaches just the fields in kLaunchFields, so a new
    // setting must be listed there as well.
    for (const auto field : kLaunchFields) {
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [&](const Row& row) { return row.value == field; }),
                  1)
            << "a field of the settings without its row, or with two";
    }
    for (const Row& row : rows) {
        for (const char* head : row.heads) {
            Launch launch;
            // The value has mixed case and an inner space: upper-casing must stop at the head, and
            // the value must not be cut at its first space.
            launch.Fill(std::string("/") + head + " Va lUe");
            for (const auto field : kLaunchFields) {
                EXPECT_EQ(launch.settings.*field, field == row.value ? "Va lUe" : "")
                    << "head: " << head;
            }
        }
    }
}

TEST(FillSettings, SettingsFileFillsOnlyTheKeyedValuesLeftEmpty) {
    Launch launch;
    launch.SetIni("Host", "filehost");
    launch.SetIni("Port", "4711");
    launch.SetIni("UserName", "fileuser");
    launch.SetIni("Password", "filepw");
    launch.SetIni("Module", "filemodule");
    launch.SetIni("Program", "C:\\Visionneuse \xC3\xA9t\xC3\xA9\\v.exe");
    // Keys the program must never look for, even when the file has them.
    launch.SetIni("Query", "filequery");
    launch.SetIni("Archive", "FILEARC");
    launch.SetIni("DocumentId", "99");

    EXPECT_EQ(launch.Fill("/HST cmdhost/PWD cmdpw"), test::kMissingQuery);

    EXPECT_EQ(launch.KeysRead(),
              (std::vector<std::string>{"Port", "UserName", "Module", "Program"}));
    const LaunchSettings& s = launch.settings;
    EXPECT_EQ(s.sHost, "cmdhost");
    EXPECT_EQ(s.sPassword, "cmdpw");
    EXPECT_EQ(s.sPort, "4711");
    EXPECT_EQ(s.sUserName, "fileuser");
    EXPECT_EQ(s.sModule, "filemodule");
    EXPECT_EQ(s.sProgram, "C:\\Visionneuse \xC3\xA9t\xC3\xA9\\v.exe");
    EXPECT_EQ(s.sQuery, "");
    EXPECT_EQ(s.sArchive, "");
    EXPECT_EQ(s.sDocumentId, "");
}

TEST(FillSettings, EmptyArgumentsReadAllSixKeysInOrderAndListEverything) {
    Launch launch;
    EXPECT_EQ(launch.Fill(""), kAllMissing);
    EXPECT_EQ(launch.KeysRead(), (std::vector<std::string>{"Host", "Port", "UserName", "Password",
                                                           "Module", "Program"}));
}

TEST(FillSettings, MissingListNamesOnlyWhatIsMissing) {
    Launch complete;
    EXPECT_EQ(complete.Fill("/HST h/PRT 1/USR u/PWD p/MDL m/QRY q/PRG v"), "");
    EXPECT_TRUE(complete.desktop.iniReads.empty());

    Launch documentOnly;
    EXPECT_EQ(documentOnly.Fill("/DOC 123/HST h/PRT 1/USR u/PWD p/MDL m/PRG v"),
              test::kMissingQuery);
    EXPECT_EQ(documentOnly.settings.sDocumentId, "123");

    Launch partial;
    EXPECT_EQ(partial.Fill("/PRT 1/MDL m/QRY q"), test::kMissingHost + test::kMissingUserName +
                                                      test::kMissingPassword +
                                                      test::kMissingProgram);
}

TEST(FillSettings, PasswordNeverAppearsInTheMissingList) {
    const std::string sentinel = "S3ntinel-Pw";
    Launch launch;
    const std::string result = launch.Fill("/PWD " + sentinel);
    EXPECT_EQ(launch.settings.sPassword, sentinel);
    EXPECT_EQ(result.find(sentinel), std::string::npos);
    EXPECT_EQ(result, test::kMissingHost + test::kMissingPort + test::kMissingUserName +
                          test::kMissingModule + test::kMissingQuery + test::kMissingProgram);
}

// A settings reader that fails, to provoke the procedure's own error report.
class FailingDesktop : public FakeDesktop {
public:
    FailingDesktop(Timeline& timeline, bool outOfMemory)
        : FakeDesktop(timeline), outOfMemory_(outOfMemory) {}
    std::string ReadIniString(const std::string& /*sSection*/, const std::string& /*sKey*/,
                              const std::string& /*sFile*/,
                              const std::string& /*sDefault*/) override {
        if (outOfMemory_) {
            throw std::bad_alloc();
        }
        throw RunError(kErrInternal, "Settings reader failed");
    }

private:
    bool outOfMemory_;
};

TEST(FillSettings, UnexpectedFailureGivesTheReportAndKeepsValuesSetBeforeIt) {
    const std::string sentinel = "S3ntinel-Pw";
    Timeline timeline;
    FailingDesktop failing(timeline, false);
    LaunchSettings settings;
    // Host is given, so the first lookup is for Port, and it throws. The switches have been stored
    // by then, which is why both values survive below.
    const std::string report = FillSettings("/HST h/PWD " + sentinel, settings, failing);
    // The number and description come from the RunError. Unlike the missing list, the report has
    // no CRLF at its end, and no missing names are added to it.
    EXPECT_EQ(report,
              "Function: FillSettings\r\nNumber: 51\r\nDescription: Settings reader failed");
    EXPECT_EQ(report.find(sentinel), std::string::npos);
    EXPECT_EQ(settings.sHost, "h");
    EXPECT_EQ(settings.sPassword, sentinel);

    // Empty arguments leave Host unset, so its lookup is the one that throws. The std::bad_alloc
    // must be turned into number 7 with a fixed description instead of escaping to the caller.
    FailingDesktop noMemory(timeline, true);
    LaunchSettings other;
    EXPECT_EQ(FillSettings("", other, noMemory),
              "Function: FillSettings\r\nNumber: 7\r\nDescription: Out of memory");
}

}  // namespace
}  // namespace vorn
