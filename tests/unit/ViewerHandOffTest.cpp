// The viewer hand-off: its command line, the three outcomes by file count, and failed starts.
#include "fetch/ViewerHandOff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakePlatform.h"
#include "tests/support/ProgramBoxes.h"

namespace vorn {
namespace {

using test::Critical;
using test::FakeDesktop;
using test::FakeStatusWindow;
using test::kNothingFound;
using test::kQuestionTail;
using test::ShownMessage;
using test::Timeline;

// Runs HandOffToViewer against a fake desktop and status window, then checks what was shown and
// what was started. Downloaded makes the input paths, and CommandLines the commands expected for
// them, built with the same ViewerCommandLine whose exact text the table test pins down. Each
// hand-off run has its own Timeline, taken by both fakes; answers and failures are set on the
// desktop before the call, and the timeline's events are compared where order matters.
const std::string kViewer = "C:\\Tools\\view.exe";

// Numbers run from 1, so Downloaded(2) gives VORN_1.tif and VORN_2.tif, and Downloaded(0) an empty
// list. The paths are only text; no file is created.
std::vector<std::string> Downloaded(int n) {
    std::vector<std::string> files;
    for (int i = 1; i <= n; ++i) {
        files.push_back("C:\\Temp\\VORN_" + std::to_string(i) + ".tif");
    }
    return files;
}

// count may be less than the number of files: 0 gives the empty list expected after a refusal, 1
// the single start before a failure. at() throws if count goes past the end.
std::vector<std::string> CommandLines(const std::vector<std::string>& files, std::size_t count) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back(ViewerCommandLine(kViewer, files.at(i)));
    }
    return lines;
}

TEST(ViewerHandOffCommandLine, QuotesTheProgramAlwaysAndTheFileNever) {
    struct Row {
        const char* program;
        const char* file;
        const char* expected;
    };
    // The third row has blanks in the file's path and still expects no quotes around it, while the
    // first quotes a program path that has none.
    const std::vector<Row> rows = {
        {R"(C:\Tools\view.exe)", R"(C:\Temp\VORN_1.tif)",
         R"("C:\Tools\view.exe" C:\Temp\VORN_1.tif)"},
        {R"(C:\Program Files\Viewer\view.exe)", R"(C:\Temp\VORN_1.tif)",
         R"("C:\Program Files\Viewer\view.exe" C:\Temp\VORN_1.tif)"},
        {"view.exe", R"(C:\Documents and Settings\me\Temp\VORN_2.TIF)",
         R"("view.exe" C:\Documents and Settings\me\Temp\VORN_2.TIF)"},
        {"view.exe", R"(\VORN_3.)", R"("view.exe" \VORN_3.)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ViewerCommandLine(row.program, row.file), row.expected) << row.file;
    }
}

TEST(ViewerHandOff, NothingDownloadedSaysSoAndStartsNothing) {
    Timeline timeline;
    FakeDesktop desktop(timeline);
    const FakeStatusWindow window(timeline);
    HandOffToViewer(Downloaded(0), kViewer, desktop, window);
    EXPECT_EQ(desktop.messages, (std::vector<ShownMessage>{Critical(kNothingFound)}));
    EXPECT_TRUE(desktop.started.empty());
}

TEST(ViewerHandOff, OneFileStartsAtOnceWithoutAsking) {
    Timeline timeline;
    FakeDesktop desktop(timeline);
    const FakeStatusWindow window(timeline);
    const auto files = Downloaded(1);
    HandOffToViewer(files, kViewer, desktop, window);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(desktop.started, CommandLines(files, 1));
}

TEST(ViewerHandOff, SeveralFilesAskFirstAndStartAllInOrderOnlyOnYes) {
    struct Row {
        int files;
        int answer;
        bool startsAll;
    };
    // Two files are the smallest number that asks.
    const std::vector<Row> rows = {{2, kIdYes, true},
                                   {2, 7 /* IDNO */, false},
                                   {3, kIdYes, true},
                                   {10, kIdYes, true},
                                   {10, 7, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.files) + " files, answer " + std::to_string(row.answer));
        Timeline timeline;
        FakeDesktop desktop(timeline);
        const FakeStatusWindow window(timeline);
        desktop.answers = {row.answer};
        const auto files = Downloaded(row.files);
        HandOffToViewer(files, kViewer, desktop, window);
        // Comparing the whole list also proves that exactly one box was shown.
        EXPECT_EQ(desktop.messages,
                  (std::vector<ShownMessage>{
                      {std::to_string(row.files) + kQuestionTail, kMbYesNo, "VornArchive"}}));
        EXPECT_EQ(desktop.started,
                  CommandLines(files, row.startsAll ? static_cast<std::size_t>(row.files) : 0));
    }
}

TEST(ViewerHandOff, FailedStartStopsTheLaterStarts) {
    Timeline timeline;
    FakeDesktop desktop(timeline);
    const FakeStatusWindow window(timeline);
    desktop.answers = {kIdYes};
    // Starts are counted from 1: the first succeeds, the second fails.
    desktop.failStartsFrom = 2;
    const auto files = Downloaded(3);
    EXPECT_THROW(HandOffToViewer(files, kViewer, desktop, window), RunError);
    EXPECT_EQ(desktop.started, CommandLines(files, 1));
    // The timeline holds the failed attempt too, whereas started has only the one that succeeded.
    // With no event for the third file, nothing was tried after the failure.
    EXPECT_EQ(timeline.events,
              (std::vector<std::string>{"message:3" + kQuestionTail,
                                        "start:" + ViewerCommandLine(kViewer, files.at(0)),
                                        "start:" + ViewerCommandLine(kViewer, files.at(1))}));
}

TEST(ViewerHandOff, FailedStartOfTheOnlyFileIsThrown) {
    Timeline timeline;
    FakeDesktop desktop(timeline);
    const FakeStatusWindow window(timeline);
    desktop.failStartsFrom = 1;
    EXPECT_THROW(HandOffToViewer(Downloaded(1), kViewer, desktop, window), RunError);
    EXPECT_TRUE(desktop.messages.empty());
}

}  // namespace
}  // namespace vorn
