// The run driver: at most one box of its own, and no fetch run while settings are missing.
#include "app/RunDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FillSettings.h"
#include "fetch/FetchRun.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeVornLibrary.h"
#include "tests/support/ProgramBoxes.h"

namespace vorn::test {
namespace {

// Runs the settings step and the fetch step through RunDriver, over fakes of window, desktop and
// library, and checks what the user gets to see. Both steps work on one LaunchSettings object,
// which the first fills from the argument text for the second. The fakes record boxes, window
// texts, library calls and started programs, so a test can show that a failed settings step left
// the rest untouched.
const std::string kComplete =
    "/HST srv1/PRT 4711/USR clerk/PWD secret/MDL DMS/QRY A12/ARC FACT/DOC D1"
    "/PRG C:\\Tools\\view.exe";

// Drives the run as the window does: its two procedures over one set of settings.
void Drive(std::string_view sArguments, LaunchSettings& settings, StatusWindow& window,
           Desktop& desktop) {
    // The lambdas refer to Drive's own parameters, so they may be called only until Drive returns.
    RunDriver([&] { return FillSettings(sArguments, settings, desktop); },
              [&] { return GetVornArchiveImage(settings, window, desktop); }, desktop);
}

struct Harness {
    // Declared first because members are built in this order, and the three fakes below are
    // constructed from it.
    Timeline timeline;
    FakeStatusWindow window{timeline};
    FakeDesktop desktop{timeline};
    FakeVornLibrary lib{timeline};
    LaunchSettings settings;

    Harness() { desktop.environment["TEMP"] = "C:\\Temp"; }
    void Run(const std::string& sArguments) { Drive(sArguments, settings, window, desktop); }
};

TEST(RunDriver, MissingSettingsAreListedInOneBoxAndNothingElseHappens) {
    struct Row {
        const char* name;
        std::string arguments;
        std::string list;
    };
    const std::vector<Row> rows = {
        {"nothing given", "", kAllMissing},
        {"a document id does not stand in for the query",
         "/HST srv1/PRT 4711/USR clerk/PWD secret/MDL DMS/DOC D1/PRG view.exe", kMissingQuery},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.Run(row.arguments);
        // Comparing the whole list also proves that no second box followed.
        EXPECT_EQ(h.desktop.messages, (std::vector<ShownMessage>{Critical(row.list)}));
        // The window still shows its initial state behind the box.
        EXPECT_EQ(h.window.text, "lblDescription");
        EXPECT_TRUE(h.window.texts.empty());
        EXPECT_EQ(h.window.value, 0.0F);
        EXPECT_EQ(h.window.max, 100.0F);
        EXPECT_TRUE(h.lib.calls.empty());
        EXPECT_TRUE(h.desktop.started.empty());
    }
}

// A desktop that cannot tell the executable's folder, so FillSettings fails on the way.
class NoFolderDesktop : public FakeDesktop {
public:
    using FakeDesktop::FakeDesktop;
    // Number and text come back in the box as "Number: 7" and "Out of memory".
    std::string ExecutableFolder() override { throw RunError(kErrOutOfMemory, "Out of memory"); }
};

TEST(RunDriver, ShowsTheSettingsErrorReportAndDoesNotFetch) {
    Timeline timeline;
    FakeStatusWindow window(timeline);
    NoFolderDesktop desktop(timeline);
    FakeVornLibrary lib(timeline);
    LaunchSettings settings;
    // Most settings are absent here, yet the box holds the error and no list of them: the throw
    // ends the step first.
    Drive("/QRY A12", settings, window, desktop);
    EXPECT_EQ(desktop.messages,
              (std::vector<ShownMessage>{
                  Critical("Function: FillSettings\r\nNumber: 7\r\nDescription: Out of memory")}));
    EXPECT_TRUE(window.texts.empty());
    EXPECT_TRUE(lib.calls.empty());
}

TEST(RunDriver, ShowsTheFetchRunsErrorReport) {
    Harness h;
    // Split at its tabs this gives "1", "", "" and "p.tif"; the fifth field, "2000" in the
    // complete listing further down, does not exist, hence error 9.
    h.lib.script.documents["D1"].listing = {"1\t\t\tp.tif"};  // one field short
    h.Run(kComplete);
    EXPECT_EQ(h.desktop.messages,
              (std::vector<ShownMessage>{Critical("Function: GetVornArchiveImage\r\nNumber: 9\r\n"
                                                  "Description: Subscript out of range")}));
}

TEST(RunDriver, AddsNoBoxWhenTheFetchRunReportsNothing) {
    {
        Harness h;
        h.lib.script.documents["D1"].listing = {"1\t\t\tp.tif\t2000"};
        h.Run(kComplete);
        EXPECT_TRUE(h.desktop.messages.empty());
        EXPECT_EQ(h.desktop.started,
                  (std::vector<std::string>{"\"C:\\Tools\\view.exe\" C:\\Temp\\VORN_1.tif"}));
    }
    {
        // The fetch run's own boxes are all the user sees.
        Harness h;
        h.lib.script.results[VornFn::SetConnectInfo] = {-1};
        h.lib.script.lastError = "No server";
        h.Run(kComplete);
        // The library's last error comes first, then the notice that nothing was found; a third
        // entry would be a box added by the driver.
        EXPECT_EQ(h.desktop.messages,
                  (std::vector<ShownMessage>{Critical("No server"), Critical(kNothingFound)}));
    }
}

}  // namespace
}  // namespace vorn::test
