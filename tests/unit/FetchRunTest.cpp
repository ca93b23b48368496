// The fetch run over the fake library: paths, item selection, failures and the hand-off.
#include "fetch/FetchRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Cp1252.h"
#include "core/Text.h"
#include "core/Utf8.h"
#include "fetch/SearchStatement.h"
#include "fetch/ViewerHandOff.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeVornLibrary.h"
#include "tests/support/ProgramBoxes.h"

namespace vorn::test {
namespace {

// Not plain ASCII, so the way back from the library's code page is covered too.
const std::string kLibraryMessage = "Acc\xC3\xA8s refus\xC3\xA9 (17)";
// A distinctive text, so that PasswordGoesToTheLogOnOnly can search results, events and boxes for
// it without a chance match.
const std::string kPassword = "Pw#Sentinel-93";
const std::string kViewer = "C:\\Tools\\view.exe";

// The whole text expected from a run that ends in an unexpected failure. The tests compare it in
// full, so the procedure's name, the line breaks and the missing final line break count too.
std::string Report(int number, const std::string& description) {
    return "Function: GetVornArchiveImage\r\nNumber: " + std::to_string(number) +
           "\r\nDescription: " + description;
}

// A listing line: data id, two unread fields, the extension source, the kind code.
std::string Item(const std::string& dataId, const std::string& name,
                 const std::string& kind = "2000") {
    // Item("7", "p.tif") gives "7", three tabs, "p.tif", a tab and "2000": fields 0, 3 and 4 are
    // filled, 1 and 2 stay empty. The default kind is the one the run selects; the tests pass
    // "1000" for an item it must leave alone.
    return dataId + "\t\t\t" + name + "\t" + kind;
}

// One run's world: window, desktop and library share the timeline.
struct Harness {
    // Must stay the first member. Members are initialized in the order of their declaration, and
    // the three fakes below take a reference to the timeline; it is also destroyed after them.
    Timeline timeline;
    FakeStatusWindow window{timeline};
    FakeDesktop desktop{timeline};
    FakeVornLibrary lib{timeline};
    // sDocumentId is left out, so a run searches unless its test sets an id. Designated
    // initializers have to keep the order in which LaunchSettings declares its fields.
    LaunchSettings settings{.sHost = "srv1",
                            .sPort = "4711",
                            .sUserName = "clerk",
                            .sPassword = kPassword,
                            .sModule = "DMS",
                            .sQuery = "A12",
                            .sArchive = "FACT",
                            .sProgram = kViewer};

    Harness() {
        desktop.environment["TEMP"] = "C:\\Temp";
        lib.script.lastError = kLibraryMessage;
        // A handle that differs from the fake's default result of 0, so the "5" in later arguments
        // shows that the run passes on what OpenArchiv returned. The other scripted functions keep
        // 0, which connecting and logging on take as success.
        lib.script.results[VornFn::OpenArchiv] = {5};
    }

    // Gives back the run's own result: empty when it ended in an orderly way, even with nothing
    // found or a refusal by the library, and the error report when an unexpected failure broke it
    // off.
    std::string Run() { return GetVornArchiveImage(settings, window, desktop); }

    [[nodiscard]] std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& args : lib.ArgsOf(VornFn::GetDataFile)) {
            // GetDataFile's arguments are the document's handle, the data id and the target path.
            // Failed downloads are listed as well, since the fake records a call whatever its
            // result.
            paths.push_back(args.at(2));
        }
        return paths;
    }
};

using Names = std::vector<std::string>;
// The calls of a run whose connection, log-on and archive all succeed. Rows for later failures
// begin with these and add what follows.
const Names kUpToArchive = {"SetConnectInfo", "Start", "Login2", "OpenArchiv"};

// The head is taken by value, so a shared list such as kUpToArchive stays as it is while the copy
// grows.
Names Join(Names head, const Names& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// One way through the run: the setup changes the harness where this way leaves the others, and the
// remaining fields say what must be seen at the end.
struct PathRow {
    const char* name;
    std::function<void(Harness&)> setup;
    std::vector<std::string> texts;
    // The value at which the progress stands when the run is over. It tells how far the run came:
    // 1 for a refused connection, 3 for a refused log-on, 7 once a search was reached.
    float progress;
    Names calls;
    std::vector<ShownMessage> messages;
};

TEST(FetchRun, EachPathShowsItsTextsMakesItsCallsAndClosesWhatItOpened) {
    const std::vector<PathRow> rows = {
        {"connect refused",
         [](Harness& h) { h.lib.script.results[VornFn::SetConnectInfo] = {-5}; },
         {kOC},
         1,
         {"SetConnectInfo", "GetLastErrorMsg"},
         {Critical(kLibraryMessage), Critical(kNothingFound)}},
        {"connect positive is a failure too",
         [](Harness& h) { h.lib.script.results[VornFn::Start] = {3}; },
         {kOC},
         1,
         {"SetConnectInfo", "Start", "GetLastErrorMsg"},
         {Critical(kLibraryMessage), Critical(kNothingFound)}},
        {"connect refused with an empty library message",
         [](Harness& h) {
             h.lib.script.results[VornFn::Start] = {-1};
             h.lib.script.lastError.clear();
         },
         {kOC},
         1,
         {"SetConnectInfo", "Start", "GetLastErrorMsg"},
         {Critical(""), Critical(kNothingFound)}},
        {"log-on refused",
         [](Harness& h) { h.lib.script.results[VornFn::Login2] = {-1}; },
         {kOC, kVU, kCC},
         3,
         {"SetConnectInfo", "Start", "Login2", "Stop"},
         {Critical(kNothingFound)}},
        {"archive does not open",
         [](Harness& h) { h.lib.script.results[VornFn::OpenArchiv] = {-2}; },
         {kOC, kVU, kOA, kCC},
         4,
         Join(kUpToArchive, {"GetLastErrorMsg", "Stop"}),
         {Critical(kLibraryMessage), Critical(kNothingFound)}},
        {"document id, nothing listed",
         [](Harness& h) { h.settings.sDocumentId = "D1"; },
         {kOC, kVU, kOA, kOD, kCD, kCA, kCC},
         6,
         Join(kUpToArchive,
              {"OpenDoc", "ListDocData", "GetNextLine2", "CloseDoc", "CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
        {"document id, document does not open",
         [](Harness& h) {
             h.settings.sDocumentId = "D1";
             h.lib.script.documents["D1"].handle = -1;
         },
         {kOC, kVU, kOA, kOD, kCA, kCC},
         6,
         Join(kUpToArchive, {"OpenDoc", "CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
        {"document id, listing fails",
         [](Harness& h) {
             h.settings.sDocumentId = "D1";
             h.lib.script.documents["D1"].listResult = -4;
         },
         {kOC, kVU, kOA, kOD, kCD, kCA, kCC},
         6,
         Join(kUpToArchive,
              {"OpenDoc", "ListDocData", "GetLastErrorMsg", "CloseDoc", "CloseArchiv", "Stop"}),
         {Critical(kLibraryMessage), Critical(kNothingFound)}},
        {"document id, one image downloaded",
         [](Harness& h) {
             h.settings.sDocumentId = "D1";
             h.lib.script.documents["D1"].listing = {Item("7", "p.tif")};
         },
         {kOC, kVU, kOA, kOD, kDF, kCD, kCA, kCC},
         6,
         Join(kUpToArchive, {"OpenDoc", "ListDocData", "GetNextLine2", "GetNextLine2",
                             "GetDataFile", "CloseDoc", "CloseArchiv", "Stop"}),
         {}},
        {"document id, download fails",
         [](Harness& h) {
             h.settings.sDocumentId = "D1";
             h.lib.script.documents["D1"].listing = {Item("7", "p.tif")};
             h.lib.script.dataFileResults["7"] = -9;
         },
         {kOC, kVU, kOA, kOD, kCD, kCA, kCC},
         6,
         Join(kUpToArchive, {"OpenDoc", "ListDocData", "GetNextLine2", "GetNextLine2",
                             "GetDataFile", "CloseDoc", "CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
        {"archive name fails the name test: no search",
         [](Harness& h) { h.settings.sArchive = "FA-CT"; },
         {kOC, kVU, kOA, kQD, kCA, kCC},
         7,
         Join(kUpToArchive, {"CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
        {"search fails",
         [](Harness& h) { h.lib.script.results[VornFn::SearchDocs4] = {-1}; },
         {kOC, kVU, kOA, kQD, kCA, kCC},
         7,
         Join(kUpToArchive, {"SearchDocs4", "GetLastErrorMsg", "CloseArchiv", "Stop"}),
         {Critical(kLibraryMessage), Critical(kNothingFound)}},
        {"search finds nothing",
         [](Harness& /*h*/) {},
         {kOC, kVU, kOA, kQD, kCA, kCC},
         7,
         Join(kUpToArchive, {"SearchDocs4", "GetNextLine2", "CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
        {"search result holds its first line only",
         [](Harness& h) { h.lib.script.searchLines = {"D0\tv\tr\tc"}; },
         {kOC, kVU, kOA, kQD, kCA, kCC},
         7,
         Join(kUpToArchive, {"SearchDocs4", "GetNextLine2", "GetNextLine2", "CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
        {"search result begins with an empty line",
         [](Harness& h) {
             h.lib.script.searchLines = {"", "D1"};
         },
         {kOC, kVU, kOA, kQD, kCA, kCC},
         7,
         Join(kUpToArchive, {"SearchDocs4", "GetNextLine2", "CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
        {"search finds one document",
         [](Harness& h) {
             h.lib.script.searchLines = {"header", "D1"};
         },
         {kOC, kVU, kOA, kQD, kOD, kCD, kCA, kCC},
         7,
         Join(kUpToArchive,
              {"SearchDocs4", "GetNextLine2", "GetNextLine2", "GetNextLine2", "OpenDoc",
               "ListDocData", "GetNextLine2", "CloseDoc", "CloseArchiv", "Stop"}),
         {Critical(kNothingFound)}},
    };
    for (const PathRow& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        row.setup(h);
        EXPECT_EQ(h.Run(), "");
        EXPECT_EQ(h.window.texts, row.texts);
        EXPECT_EQ(h.window.value, row.progress);
        EXPECT_EQ(h.window.min, 1.0F);
        EXPECT_EQ(h.window.max, 7.0F);
        EXPECT_EQ(h.lib.Names(), row.calls);
        EXPECT_EQ(h.desktop.messages, row.messages);
    }
}

// A close of the window stops the run at the repaint that reports it, or once the box under
// which it came has gone: nothing more is opened, found or downloaded, what is open is closed
// with its own texts, and no box or viewer follows.
TEST(FetchRun, CloseRequestStopsTheRunAndClosesWhatIsOpen) {
    struct Row {
        const char* name;
        std::string closeAfter;  // the event during or after which the close arrives
        std::vector<std::string> texts;
        float progress;
        Names calls;
        // For a close under a box: what makes the box come, and the boxes shown.
        std::function<void(Harness&)> setup = [](Harness& /*h*/) {};
        std::vector<ShownMessage> messages = {};
    };
    const Names search = {"SearchDocs4", "GetNextLine2", "GetNextLine2", "GetNextLine2",
                          "GetNextLine2"};
    const Names firstDocument = {"OpenDoc",      "ListDocData",  "GetNextLine2",
                                 "GetNextLine2", "GetNextLine2", "GetDataFile"};
    const Names all = Join(Join(Join(kUpToArchive, search), firstDocument),
                           {"GetDataFile", "CloseDoc", "OpenDoc", "ListDocData", "GetNextLine2",
                            "GetNextLine2", "GetDataFile", "CloseDoc", "CloseArchiv", "Stop"});
    const std::vector<Row> rows = {
        {"before the connection", "status:" + kOC, {kOC}, 1, {}},
        {"between the connection and the log-on: no log-on",
         "status:" + kVU,
         {kOC, kVU, kCC},
         3,
         {"SetConnectInfo", "Start", "Stop"}},
        {"after the log-on: no archive opened",
         "lib:Login2",
         {kOC, kVU, kOA, kCC},
         4,
         {"SetConnectInfo", "Start", "Login2", "Stop"}},
        {"at the query: no search, and no progress step after it",
         "status:" + kQD,
         {kOC, kVU, kOA, kQD, kCA, kCC},
         6,
         Join(kUpToArchive, {"CloseArchiv", "Stop"})},
        {"during the search: no document opened",
         "lib:SearchDocs4",
         {kOC, kVU, kOA, kQD, kCA, kCC},
         7,
         Join(Join(kUpToArchive, search), {"CloseArchiv", "Stop"})},
        {"at the first document: it does not open",
         "status:" + kOD,
         {kOC, kVU, kOA, kQD, kOD, kCA, kCC},
         7,
         Join(Join(kUpToArchive, search), {"CloseArchiv", "Stop"})},
        {"between two downloads of a document",
         "lib:GetDataFile",
         {kOC, kVU, kOA, kQD, kOD, kDF, kCD, kCA, kCC},
         7,
         Join(Join(Join(kUpToArchive, search), firstDocument),
              {"CloseDoc", "CloseArchiv", "Stop"})},
        {"while a document closes: it closes, the next does not open",
         "status:" + kCD,
         {kOC, kVU, kOA, kQD, kOD, kDF, kDF, kCD, kCA, kCC},
         7,
         Join(Join(Join(kUpToArchive, search), firstDocument),
              {"GetDataFile", "CloseDoc", "CloseArchiv", "Stop"})},
        {"before the hand-off",
         "status:" + kCC,
         {kOC, kVU, kOA, kQD, kOD, kDF, kDF, kCD, kOD, kDF, kCD, kCA, kCC},
         7,
         all},
        {"during the disconnect: no question, no viewer",
         "lib:Stop",
         {kOC, kVU, kOA, kQD, kOD, kDF, kDF, kCD, kOD, kDF, kCD, kCA, kCC},
         7,
         all},
        // Under a box, whatever its answer (OK is what Windows makes of a close to an OK box):
        // the close counts once the box has gone.
        {"under a failed connection's box: no box follows",
         "message:",
         {kOC},
         1,
         {"SetConnectInfo", "GetLastErrorMsg"},
         [](Harness& h) { h.lib.script.results[VornFn::SetConnectInfo] = {-5}; },
         {Critical(kLibraryMessage)}},
        {"under the box of an archive that does not open: the connection closes",
         "message:",
         {kOC, kVU, kOA, kCC},
         4,
         Join(kUpToArchive, {"GetLastErrorMsg", "Stop"}),
         [](Harness& h) { h.lib.script.results[VornFn::OpenArchiv] = {-2}; },
         {Critical(kLibraryMessage)}},
        {"under a failed search's box: no progress step after it",
         "message:",
         {kOC, kVU, kOA, kQD, kCA, kCC},
         6,
         Join(kUpToArchive, {"SearchDocs4", "GetLastErrorMsg", "CloseArchiv", "Stop"}),
         [](Harness& h) { h.lib.script.results[VornFn::SearchDocs4] = {-1}; },
         {Critical(kLibraryMessage)}},
        {"under a failed listing's box: the document closes, the next does not open",
         "message:",
         {kOC, kVU, kOA, kQD, kOD, kCD, kCA, kCC},
         7,
         Join(Join(kUpToArchive, search),
              {"OpenDoc", "ListDocData", "GetLastErrorMsg", "CloseDoc", "CloseArchiv", "Stop"}),
         [](Harness& h) { h.lib.script.documents["D1"].listResult = -4; },
         {Critical(kLibraryMessage)}},
        {"under the TEMP box: the next document does not open",
         "message:",
         {kOC, kVU, kOA, kQD, kOD, kCD, kCA, kCC},
         7,
         Join(Join(kUpToArchive, search), {"OpenDoc", "ListDocData", "GetNextLine2", "GetNextLine2",
                                           "GetNextLine2", "CloseDoc", "CloseArchiv", "Stop"}),
         [](Harness& h) { h.desktop.libraryFolders["C:\\Temp"] = std::nullopt; },
         {Critical(kTempFolderUnfit)}},
        // Windows keeps a Yes/No box up through a close: the Yes pressed after it is no Yes.
        {"under the question, answered Yes: no viewer",
         "message:",
         {kOC, kVU, kOA, kQD, kOD, kDF, kDF, kCD, kOD, kDF, kCD, kCA, kCC},
         7,
         all,
         [](Harness& /*h*/) {},
         {{"3" + kQuestionTail, kMbYesNo, "VornArchive"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.lib.script.searchLines = {"header", "D1", "D2"};
        h.lib.script.documents["D1"] = {11, 0, {Item("1", "a.tif"), Item("2", "b.tif")}};
        h.lib.script.documents["D2"] = {12, 0, {Item("3", "c.tif")}};
        h.desktop.answers = {kIdYes};  // to the question, should one come
        row.setup(h);
        h.window.closeAfter = row.closeAfter;
        EXPECT_EQ(h.Run(), "");
        EXPECT_EQ(h.window.texts, row.texts);
        EXPECT_EQ(h.window.value, row.progress);
        EXPECT_EQ(h.lib.Names(), row.calls);
        EXPECT_EQ(h.desktop.messages, row.messages);
        EXPECT_TRUE(h.desktop.started.empty());
    }
    // Without a close the same run goes through to its question and viewers.
    Harness full;
    full.lib.script.searchLines = {"header", "D1", "D2"};
    full.lib.script.documents["D1"] = {11, 0, {Item("1", "a.tif"), Item("2", "b.tif")}};
    full.lib.script.documents["D2"] = {12, 0, {Item("3", "c.tif")}};
    full.desktop.answers = {kIdYes};
    EXPECT_EQ(full.Run(), "");
    EXPECT_EQ(full.lib.Names(), all);
    EXPECT_EQ(full.desktop.messages.size(), 1U);
    EXPECT_EQ(full.desktop.started.size(), 3U);
}

TEST(FetchRun, PassesSettingsFlagsAndHandlesToTheLibrary) {
    Harness h;
    // The lines hold one, two or four fields, and the id is read from the first in each case. "D0"
    // looks like a document but stands on the first line, so it must not be opened.
    h.lib.script.searchLines = {"D0", "D1\tv1\tr1\tc1", "D2\tv2", "D3", "D4"};
    h.lib.script.documents["D1"] = {11, 0, {Item("100", "a.tif")}};
    // The document has an item to offer, yet its negative handle means it is not open; data id 200
    // must therefore be absent from the downloads.
    h.lib.script.documents["D2"] = {-3, 0, {Item("200", "x.tif")}};
    h.lib.script.documents["D3"] = {13, 0, {Item("300", "b.png"), Item("301", "c.txt", "1000")}};
    // Right after a document with a selected item, one without any downloads nothing.
    h.lib.script.documents["D4"] = {14, 0, {Item("400", "d.tif", "1000")}};
    h.desktop.answers = {kIdYes};

    EXPECT_EQ(h.Run(), "");

    using Args = std::vector<std::vector<std::string>>;
    EXPECT_EQ(h.lib.ArgsOf(VornFn::SetConnectInfo), (Args{{"srv1", "4711"}}));
    EXPECT_EQ(h.lib.ArgsOf(VornFn::Login2), (Args{{"clerk", kPassword, "DMS"}}));
    EXPECT_EQ(h.lib.ArgsOf(VornFn::OpenArchiv), (Args{{"FACT", "9"}}));
    EXPECT_EQ(
        h.lib.ArgsOf(VornFn::SearchDocs4),
        (Args{{"5", SearchStatement("A12", "FACT"), "nid,version,revision,cdate", "4", "20"}}));
    // The first result line is never a document; field 0 of the others is the id.
    EXPECT_EQ(h.lib.ArgsOf(VornFn::OpenDoc),
              (Args{{"5", "D1", "1"}, {"5", "D2", "1"}, {"5", "D3", "1"}, {"5", "D4", "1"}}));
    // The handles are those that OpenDoc returned. There is none for D2, which did not open, and
    // 14 is listed although it has nothing to download.
    EXPECT_EQ(h.lib.ArgsOf(VornFn::ListDocData), (Args{{"11"}, {"13"}, {"14"}}));
    EXPECT_EQ(h.lib.ArgsOf(VornFn::GetDataFile), (Args{{"11", "100", "C:\\Temp\\VORN_100.tif"},
                                                       {"13", "300", "C:\\Temp\\VORN_300.png"}}));
    // Closing takes the archive's handle first and the document's second, whereas listing and
    // downloading take the document's handle alone.
    EXPECT_EQ(h.lib.ArgsOf(VornFn::CloseDoc), (Args{{"5", "11"}, {"5", "13"}, {"5", "14"}}));
    EXPECT_EQ(h.lib.ArgsOf(VornFn::CloseArchiv), (Args{{"5"}}));
    EXPECT_EQ(h.lib.CountOf(VornFn::Stop), 1U);

    // One document open at a time: each close comes before the next open.
    const auto& events = h.timeline.events;
    // Turns an event into its position on the timeline. An event that is missing counts as
    // standing past the end; that the events on the right-hand side exist is settled by the
    // argument checks above.
    const auto at = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    EXPECT_LT(at("lib:CloseDoc(5,11)"), at("lib:OpenDoc(5,D2,1)"));
    EXPECT_LT(at("lib:OpenDoc(5,D2,1)"), at("lib:OpenDoc(5,D3,1)"));
    EXPECT_LT(at("lib:CloseDoc(5,13)"), at("lib:OpenDoc(5,D4,1)"));
    EXPECT_LT(at("lib:CloseDoc(5,14)"), at("lib:CloseArchiv(5)"));
    EXPECT_LT(at("lib:CloseArchiv(5)"), at("lib:Stop()"));

    // The number in the question counts the two downloaded files, not the four documents or the
    // items listed.
    EXPECT_EQ(h.desktop.messages,
              (std::vector<ShownMessage>{{"2" + kQuestionTail, kMbYesNo, "VornArchive"}}));
    EXPECT_EQ(h.desktop.started,
              (std::vector<std::string>{ViewerCommandLine(kViewer, "C:\\Temp\\VORN_100.tif"),
                                        ViewerCommandLine(kViewer, "C:\\Temp\\VORN_300.png")}));
    EXPECT_EQ(h.window.value, 7.0F);
}

TEST(FetchRun, DocumentIdIsTheOnlyDocumentAndNoSearchIsMade) {
    Harness h;
    h.settings.sDocumentId = "4711-A";
    // A result is scripted although no search may happen: if one did, D9 would turn up among the
    // opened documents.
    h.lib.script.searchLines = {"header", "D9"};
    h.Run();
    EXPECT_EQ(h.lib.CountOf(VornFn::SearchDocs4), 0U);
    EXPECT_EQ(h.lib.ArgsOf(VornFn::OpenDoc),
              (std::vector<std::vector<std::string>>{{"5", "4711-A", "1"}}));
    EXPECT_EQ(std::count(h.window.texts.begin(), h.window.texts.end(), kQD), 0);
    // A run with a document id ends at 6, one step below a run that searches.
    EXPECT_EQ(h.window.value, 6.0F);
}

TEST(FetchRun, SelectsImageItemsAndNamesTheirFiles) {
    struct Row {
        std::string line;
        const char* path;  // nullptr: not downloaded
    };
    // The extension is what follows the last dot of the name: "scan.final.tif" gives ".tif",
    // "name." gives a bare dot, and a name without a dot or an empty one gives ".TIF". The kind is
    // compared as text, so " 2000" and "02000" do not match. A backslash, slash or colon in the
    // data id or the extension makes the run skip the item; before the last dot they do no harm.
    const std::vector<Row> rows = {
        {"17\tx\ty\tp.tif\t2000", "C:\\Temp\\VORN_17.tif"},
        {Item("1", "scan.final.tif"), "C:\\Temp\\VORN_1.tif"},
        {Item("2", "IMAGE.TIF"), "C:\\Temp\\VORN_2.TIF"},
        {Item("3", "nodot"), "C:\\Temp\\VORN_3.TIF"},
        {Item("4", ""), "C:\\Temp\\VORN_4.TIF"},
        {Item("5", "name."), "C:\\Temp\\VORN_5."},
        {Item("6", "p.tif", " 2000"), nullptr},
        {Item("7", "p.tif", "2000 "), nullptr},
        {Item("8", "p.tif", "02000"), nullptr},
        {Item("9", "p.tif", "1000"), nullptr},
        {Item("", "p.tif"), "C:\\Temp\\VORN_.tif"},
        {Item("a\\b", "p.tif"), nullptr},
        {Item("a/b", "p.tif"), nullptr},
        {Item("a:b", "p.tif"), nullptr},
        {Item("10", "x.t\\f"), nullptr},
        {Item("11", "x.t/f"), nullptr},
        {Item("12", "x.t:f"), nullptr},
        // Only the extension is looked at, not what comes before the last dot.
        {Item("13", "C:\\scans\\p.gif"), "C:\\Temp\\VORN_13.gif"},
        {Item("14", "C:\\scans\\p"), "C:\\Temp\\VORN_14.TIF"},
        {Item("15", "p.png") + "\textra\tfields", "C:\\Temp\\VORN_15.png"},
        {"16\t\t\tp.tif\t2000\t", "C:\\Temp\\VORN_16.tif"},
        {"caf\xC3\xA9\t\t\tp.tif\t2000", "C:\\Temp\\VORN_caf\xC3\xA9.tif"},
    };
    Harness h;
    h.settings.sDocumentId = "D1";
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        // All rows go into one listing, so the comparison below covers the order of the downloads
        // as well as which items are taken.
        h.lib.script.documents["D1"].listing.push_back(row.line);
        if (row.path != nullptr) {
            expected.emplace_back(row.path);
        }
    }
    // More than one file brings the question, and the viewers start only after a yes.
    h.desktop.answers = {kIdYes};
    h.Run();
    EXPECT_EQ(h.Paths(), expected);
    EXPECT_EQ(h.desktop.started.size(), expected.size());
}

// Server text never adds an argument or a command to the viewer's unquoted path, nor names a
// file Windows would run: such an item is skipped exactly as an item of another kind.
TEST(FetchRun, SkipsItemsThatWouldSplitTheViewersCommandLineOrRun) {
    struct Row {
        std::string line;
        std::string path;  // empty: skipped
    };
    std::vector<Row> rows;
    // Blanks, control characters (a line feed survives GetNextLine), and what CreateProcess's
    // split or cmd.exe acts on, in the data id and in the extension.
    for (const char c : std::string_view(" \x01\n\x1F\x7F\"&|^%!<>(),;=\\/:")) {
        rows.push_back({Item(std::string("a") + c + "b", "p.tif"), ""});
        rows.push_back({Item("e", std::string("x.t") + c + "f"), ""});
    }
    // The measured ways in: an argument of the viewer's own, a command for a batch viewer.
    rows.push_back({Item("17 --evil=1 x", "p.tif"), ""});
    rows.push_back({Item("20&mkdir PWNED&", "p.tif"), ""});
    // Everything else stays: letters of any script, digits and these marks.
    for (const char c : std::string_view("-_.'#@$+~[]{}")) {
        const std::string id = std::string("k") + c + "1";
        rows.push_back({Item(id, "p.tif"), "C:\\Temp\\VORN_" + id + ".tif"});
    }
    rows.push_back({Item("\xC3\xA9"
                         "41",
                         "sc\xC3\xA8ne.png"),
                    "C:\\Temp\\VORN_\xC3\xA9"
                    "41.png"});
    rows.push_back({Item("\xC3\x98"
                         "7",
                         "p.t#f"),
                    "C:\\Temp\\VORN_\xC3\x98"
                    "7.t#f"});
    // Types Windows runs, in any case; Windows drops trailing dots, so the data id's own dot
    // gives the type when the extension is a dot alone.
    for (const char* name : {"x.exe", "x.EXE", "x.Scr", "x.appref-ms", "x.msh1xml", "x.tif.bat",
                             "x.lnk", "x.url", "x.js", "x.xnk"}) {
        rows.push_back({Item("r", name), ""});
    }
    rows.push_back({Item("5.exe", "name."), ""});
    rows.push_back({Item("5.CMD", "."), ""});
    rows.push_back({Item("5.exe", "p.tif"), "C:\\Temp\\VORN_5.exe.tif"});
    rows.push_back({Item("6", "x.exe."), "C:\\Temp\\VORN_6."});
    rows.push_back({Item("7", "x.exe1"), "C:\\Temp\\VORN_7.exe1"});
    rows.push_back({Item("8", "x.ex"), "C:\\Temp\\VORN_8.ex"});
    rows.push_back({Item("9", "x.pdf"), "C:\\Temp\\VORN_9.pdf"});
    rows.push_back({Item("10.msi", ""), "C:\\Temp\\VORN_10.msi.TIF"});
    // The type follows the name's last dot, not its first: the data id's dot comes first here.
    rows.push_back({Item("5.x", "p.exe"), ""});

    Harness h;
    h.settings.sDocumentId = "D1";
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        h.lib.script.documents["D1"].listing.push_back(row.line);
        if (!row.path.empty()) {
            expected.push_back(row.path);
        }
    }
    h.desktop.answers = {kIdYes};
    EXPECT_EQ(h.Run(), "");
    EXPECT_EQ(h.Paths(), expected);
    // Not counted: the question names the kept files only.
    EXPECT_EQ(h.desktop.messages.at(0).prompt, std::to_string(expected.size()) + kQuestionTail);

    // A listing of skipped items only is a listing of nothing: TEMP is not even read.
    Harness skipped;
    skipped.settings.sDocumentId = "D1";
    skipped.lib.script.documents["D1"].listing = {Item("20&x", "p.tif"), Item("1", "p.exe")};
    EXPECT_EQ(skipped.Run(), "");
    EXPECT_EQ(skipped.lib.CountOf(VornFn::GetDataFile), 0U);
    EXPECT_TRUE(skipped.desktop.environmentReads.empty());
    EXPECT_EQ(skipped.desktop.messages, (std::vector<ShownMessage>{Critical(kNothingFound)}));
}

// A path no ANSI call can create is not handed to the library, exactly as a failed download:
// its bytes in the library's code page (1252 here, where "\xC3\xA9" is one byte) with their NUL
// within MAX_PATH, its file name within NTFS's 255 UTF-16 units.
TEST(FetchRun, PathsNoAnsiCallCanCreateAreNotHandedToTheLibrary) {
    struct Row {
        const char* name;
        std::string temp;
        std::string dataId;
        bool downloaded;
    };
    const std::string shortTemp = "C:\\Temp";                // the path: 17 bytes and the data id
    const std::string userTemp = R"(C:\users\tester\Temp)";  // 30 and the data id
    const auto id = [](std::size_t length) { return std::string(length, '7'); };
    std::string accents;
    for (int i = 0; i < 242; ++i) {
        accents += "\xC3\xA9";
    }
    const std::vector<Row> rows = {
        {"259 bytes", shortTemp, id(242), true},
        {"260 bytes", shortTemp, id(243), false},
        {"259 bytes in the code page, 501 in UTF-8", shortTemp, accents, true},
        {"a data id of 240 under a short TEMP: 257 bytes", shortTemp, id(240), true},
        {"the measured data id of 240: 270 bytes", userTemp, id(240), false},
        {"the measured data id of 19,000", userTemp, id(19000), false},
        // An empty TEMP leaves the path "\" and the name, so that the name alone is too long.
        {"a name of 255 units", "", id(246), true},
        {"a name of 256 units in a path of 257 bytes", "", id(247), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.desktop.environment["TEMP"] = row.temp;
        h.settings.sDocumentId = "D1";
        h.lib.script.documents["D1"].listing = {Item(row.dataId, "p.tif")};
        EXPECT_EQ(h.Run(), "");
        const std::string path = row.temp + "\\VORN_" + row.dataId + ".tif";
        if (row.downloaded) {
            EXPECT_EQ(h.Paths(), (std::vector<std::string>{path}));
            EXPECT_EQ(h.desktop.started,
                      (std::vector<std::string>{ViewerCommandLine(kViewer, path)}));
            EXPECT_TRUE(h.desktop.messages.empty());
        } else {
            EXPECT_EQ(h.lib.CountOf(VornFn::GetDataFile), 0U);
            EXPECT_EQ(h.window.texts,
                      (std::vector<std::string>{kOC, kVU, kOA, kOD, kCD, kCA, kCC}));
            EXPECT_EQ(h.desktop.messages, (std::vector<ShownMessage>{Critical(kNothingFound)}));
            EXPECT_TRUE(h.desktop.started.empty());
        }
    }
    // The other files of the document are downloaded and handed on as ever.
    Harness h;
    h.desktop.environment["TEMP"] = userTemp;
    h.settings.sDocumentId = "D1";
    h.lib.script.documents["D1"].listing = {Item("1", "a.tif"), Item(id(240), "p.tif"),
                                            Item("2", "b.tif")};
    h.desktop.answers = {kIdYes};
    EXPECT_EQ(h.Run(), "");
    const std::vector<std::string> kept = {userTemp + "\\VORN_1.tif", userTemp + "\\VORN_2.tif"};
    EXPECT_EQ(h.Paths(), kept);
    EXPECT_EQ(h.desktop.started, (std::vector<std::string>{ViewerCommandLine(kViewer, kept[0]),
                                                           ViewerCommandLine(kViewer, kept[1])}));
}

// The paths downloaded when one document lists these lines (every download succeeding).
std::vector<std::string> DownloadedPaths(Harness& h, const std::vector<std::string>& listing) {
    h.settings.sDocumentId = "D1";
    h.lib.script.documents["D1"].listing = listing;
    h.desktop.answers = {kIdYes};
    EXPECT_EQ(h.Run(), "");
    return h.Paths();
}

// A sample of every group of types that act when opened, in any case, is skipped; images,
// documents, legacy Office documents and cabinets are downloaded.
TEST(FetchRun, SkipsTypesThatActWhenOpenedAndKeepsImagesAndDocuments) {
    // One string each, split at blanks, so that the lists stay a few lines long.
    const std::vector<std::string_view> skipped = Split(
        "settingcontent-ms SearchConnector-ms library-ms search-ms iso img vhdx py pyz pl xll "
        "docm XLSM pptm xlam iqy slk dqy website diagcab msu wsb theme themepack appx msixbundle "
        "appinstaller jnlp xbap dll ocx sys drv cer htm HTML mht xhtml one rdp grp mcf psd1 psm1 "
        "vsto xlm wll ppa hpj osd printerexport webpnp udl deskthemepack",
        ' ');
    const std::vector<std::string_view> kept = Split(
        "tif TIFF jpg jpeg png gif bmp pdf svg pcd cab doc xls ppt dot xlt pot docx xlsx", ' ');
    std::vector<std::string> listing;
    listing.reserve(skipped.size() + kept.size());
    std::vector<std::string> expected;
    int id = 0;
    for (const std::string_view type : skipped) {
        listing.push_back(Item(std::to_string(++id), "p." + std::string(type)));
    }
    for (const std::string_view type : kept) {
        listing.push_back(Item(std::to_string(++id), "p." + std::string(type)));
        expected.push_back("C:\\Temp\\VORN_" + std::to_string(id) + "." + std::string(type));
    }
    Harness h;
    EXPECT_EQ(DownloadedPaths(h, listing), expected);
    // The list decides these alone: Windows is asked about none of them.
    for (const std::string_view type : skipped) {
        EXPECT_EQ(std::count(h.desktop.typeQueries.begin(), h.desktop.typeQueries.end(),
                             "." + std::string(type)),
                  0)
            << type;
    }
}

// Windows' judgement counts as well: a type it deems a risk is skipped though the list lacks it.
// It gets the type as Windows takes the file name, after the trailing dots and blanks, and is
// asked once a run per type, whatever its case; never about an item already refused.
TEST(FetchRun, SkipsTypesWindowsDeemsARiskAndAsksOncePerType) {
    Harness h;
    h.desktop.dangerousTypes = {".xyz"};
    const std::vector<std::string> listing = {
        Item("1", "a.xyz"), Item("2", "b.XYZ"), Item("3.xyz", "."),   Item("4", "c.tif"),
        Item("5", "d.TIF"), Item("6", "e.exe"), Item("7 x", "f.abc"), Item("8", "g.xyz1"),
        Item("9", "h.tif"), Item("10", "")};
    EXPECT_EQ(DownloadedPaths(h, listing),
              (std::vector<std::string>{"C:\\Temp\\VORN_4.tif", "C:\\Temp\\VORN_5.TIF",
                                        "C:\\Temp\\VORN_8.xyz1", "C:\\Temp\\VORN_9.tif",
                                        "C:\\Temp\\VORN_10.TIF"}));
    EXPECT_EQ(h.desktop.typeQueries, (std::vector<std::string>{".xyz", ".tif", ".xyz1"}));

    // Each run asks afresh: the answers belong to the run, not to the process.
    Harness again;
    again.desktop.dangerousTypes = {".tif"};
    EXPECT_TRUE(DownloadedPaths(again, {Item("1", "a.tif")}).empty());
    EXPECT_EQ(again.desktop.typeQueries, (std::vector<std::string>{".tif"}));
}

// A listing close to the longest the run walks costs one look-up, not one per item.
TEST(FetchRun, ThirtyThousandTifItemsCostOneLookUp) {
    Harness h;
    std::vector<std::string> listing;
    for (int i = 1; i <= 30000; ++i) {
        listing.push_back(Item(std::to_string(i), i % 2 == 0 ? "p.tif" : "p.TIF"));
    }
    EXPECT_EQ(DownloadedPaths(h, listing).size(), 30000U);
    EXPECT_EQ(h.desktop.typeQueries, (std::vector<std::string>{".TIF"}));
}

// Beyond ASCII, every control, format, space and separator character is refused in the data id
// and in the extension, as decoded from the library's code page: the bytes each code page turns
// into one (what 1252, 1250 and 1251 leave unassigned decodes to the C1 control of that value),
// and what code page 65001 (UTF-8) can bring. Letters, marks, digits, punctuation and symbols of
// every script stay, and so do unassigned and private-use code points.
TEST(FetchRun, RefusesControlFormatAndSpaceCharactersOfAnyScript) {
    struct Row {
        const char* source;  // the code page and its bytes, or the character
        char32_t code;
    };
    const std::vector<Row> refused = {
        {"1252 0xA0, no-break space", 0x00A0},
        {"1252 0xAD, soft hyphen", 0x00AD},
        {"1252 0x81", 0x0081},
        {"1252 0x8D", 0x008D},
        {"1252 0x8F", 0x008F},
        {"1252 0x90", 0x0090},
        {"1252 0x9D", 0x009D},
        {"1250 0x81", 0x0081},
        {"1250 0x83", 0x0083},
        {"1250 0x88", 0x0088},
        {"1250 0x90", 0x0090},
        {"1250 0x98", 0x0098},
        {"1251 0x98", 0x0098},
        {"932 0x81 0x40, ideographic space", 0x3000},
        {"65001: right-to-left override", 0x202E},
        {"65001: zero-width space", 0x200B},
        {"65001: byte-order mark", 0xFEFF},
        {"65001: zero-width joiner", 0x200D},
        {"65001: zero-width non-joiner", 0x200C},
        {"65001: left-to-right isolate", 0x2066},
        {"65001: line separator", 0x2028},
        {"65001: paragraph separator", 0x2029},
        {"65001: next line", 0x0085},
        {"65001: narrow no-break space", 0x202F},
        {"65001: Mongolian vowel separator", 0x180E},
        {"65001: Arabic letter mark", 0x061C},
        {"65001: language tag", 0xE0001},
        {"65001: the last tag", 0xE007F},
    };
    const std::vector<Row> kept = {
        {"e acute", 0x00E9},
        {"the last Latin-1 letter", 0x00FF},
        {"a combining acute", 0x0301},
        {"unassigned in 14.0", 0x0378},
        {"Arabic-Indic three", 0x0663},
        {"a kanji", 0x8868},
        {"minus sign", 0x2212},
        {"the per mille sign, right after a refused range", 0x2030},
        {"a private-use character", 0xE000},
        {"the replacement character", 0xFFFD},
        {"a supplementary-plane letter", 0x10400},
        {"one past the tags", 0xE0080},
        {"the last code point", 0x10FFFF},
    };
    std::vector<std::string> listing;
    std::vector<std::string> expected;
    const auto utf8 = [](char32_t code) {
        std::string text;
        AppendUtf8(text, code);
        return text;
    };
    int id = 0;
    for (const Row& row : refused) {
        listing.push_back(Item("a" + utf8(row.code) + "b", "p.tif"));
        listing.push_back(Item(std::to_string(++id), "p.t" + utf8(row.code) + "f"));
    }
    for (const Row& row : kept) {
        const std::string dataId = std::to_string(++id) + utf8(row.code);
        listing.push_back(Item(dataId, "p.t" + utf8(row.code)));
        expected.push_back("C:\\Temp\\VORN_" + dataId + ".t" + utf8(row.code));
    }
    // What is no UTF-8 at all is no character the run can name.
    listing.push_back(Item("a\xFF", "p.tif"));
    listing.push_back(Item("b\xC3", "p.tif"));
    // Each character crosses as it is: the run judges what the code page decoded.
    Harness h;
    h.lib.script.ansiIsUtf8 = true;
    EXPECT_EQ(DownloadedPaths(h, listing), expected);

    // The native build's Windows-1252 turns its bytes into exactly the characters above.
    for (const Row& row : refused) {
        const std::string_view source(row.source);
        if (source.starts_with("1252 0x")) {
            const auto byte =
                static_cast<char>(std::stoi(std::string(source.substr(7, 2)), nullptr, 16));
            EXPECT_EQ(Cp1252ToUtf8(std::string(1, byte)), utf8(row.code)) << row.source;
        }
    }
}

TEST(FetchRun, WithoutTempThePathStartsAtTheRoot) {
    Harness h;
    h.desktop.environment.clear();
    // Were the form of an empty folder asked for after all, the answer would be that there is
    // none, and the expected download would not take place.
    h.desktop.libraryFolders[""] = std::nullopt;  // an empty TEMP is not even asked about
    h.settings.sDocumentId = "D1";
    h.lib.script.documents["D1"].listing = {Item("17", "p.tif")};
    h.Run();
    // The folder part is empty, so the path starts with the separator that normally follows it.
    EXPECT_EQ(h.Paths(), (std::vector<std::string>{"\\VORN_17.tif"}));
    EXPECT_EQ(h.desktop.started,
              (std::vector<std::string>{ViewerCommandLine(kViewer, "\\VORN_17.tif")}));
}

// A TEMP whose name the library cannot be given: its form for the library (a short one) goes
// into every path and every viewer command line; TEMP is read, and its form asked, once a run.
TEST(FetchRun, TempGoesToLibraryAndViewerInTheLibrarysForm) {
    // The first letter of the user name, U+0141, has no byte in Windows-1252, so this path could
    // not cross the library boundary unchanged.
    const std::string temp = "C:\\Users\\\xC5\x81ukasz\\Temp";  // Łukasz
    const std::string shortTemp = R"(C:\Users\UKASZ~1\Temp)";
    Harness h;
    h.desktop.environment["TEMP"] = temp;
    h.desktop.libraryFolders[temp] = shortTemp;
    // Two documents with items, so that reading TEMP once for each document, rather than once for
    // the run, would show in the checks below.
    h.lib.script.searchLines = {"D0", "D1", "D2"};
    h.lib.script.documents["D1"].listing = {Item("1", "a.tif"), Item("2", "b.png")};
    h.lib.script.documents["D2"].listing = {Item("3", "c.tif")};
    h.desktop.answers = {kIdYes};
    h.Run();

    const std::vector<std::string> paths = {shortTemp + "\\VORN_1.tif", shortTemp + "\\VORN_2.png",
                                            shortTemp + "\\VORN_3.tif"};
    EXPECT_EQ(h.Paths(), paths);
    std::vector<std::string> viewerLines;
    viewerLines.reserve(paths.size());
    for (const std::string& path : paths) {
        // The expected lines come from the program's own ViewerCommandLine. The test therefore
        // checks which path reaches the viewer, not how the line is quoted.
        viewerLines.push_back(ViewerCommandLine(kViewer, path));
    }
    EXPECT_EQ(h.desktop.started, viewerLines);
    EXPECT_EQ(h.desktop.environmentReads, (std::vector<std::string>{"TEMP"}));
    EXPECT_EQ(h.desktop.folderQueries, (std::vector<std::string>{temp}));
}

// No form at all: one box when the first item is selected, then no download for the rest of
// the run; everything else goes on as after failed downloads.
TEST(FetchRun, TempWithoutALibraryFormDownloadsNothingAndSaysSoOnce) {
    Harness h;
    h.desktop.libraryFolders["C:\\Temp"] = std::nullopt;
    h.lib.script.searchLines = {"D0", "D1", "D2", "D3"};
    h.lib.script.documents["D1"] = {11, 0, {Item("9", "t.txt", "1000")}};  // nothing selected
    // Two selected items here and one more in D3 give the box three occasions to appear; it must
    // use only the first.
    h.lib.script.documents["D2"] = {12, 0, {Item("1", "a.tif"), Item("2", "b.tif")}};
    h.lib.script.documents["D3"] = {13, 0, {Item("3", "c.tif")}};
    EXPECT_EQ(h.Run(), "");

    EXPECT_EQ(h.lib.CountOf(VornFn::GetDataFile), 0U);
    // The documents are still opened, listed and closed in turn after the box; only the downloads
    // are left out.
    EXPECT_EQ(h.lib.ArgsOf(VornFn::CloseDoc),
              (std::vector<std::vector<std::string>>{{"5", "11"}, {"5", "12"}, {"5", "13"}}));
    EXPECT_EQ(h.lib.CountOf(VornFn::CloseArchiv), 1U);
    EXPECT_EQ(h.lib.CountOf(VornFn::Stop), 1U);
    // The second box follows because no file was downloaded, whatever the cause.
    EXPECT_EQ(h.desktop.messages,
              (std::vector<ShownMessage>{Critical(kTempFolderUnfit), Critical(kNothingFound)}));
    EXPECT_TRUE(h.desktop.started.empty());
    EXPECT_EQ(h.desktop.environmentReads, (std::vector<std::string>{"TEMP"}));
    // Not before an item is selected: the first document had none.
    const auto& events = h.timeline.events;
    const auto at = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    EXPECT_LT(at("lib:OpenDoc(5,D2,1)"), at(std::string("message:") + kTempFolderUnfit));
    // Together with the check before it, this places the box between the opening and the closing
    // of D2, the first document with a selected item.
    EXPECT_LT(at(std::string("message:") + kTempFolderUnfit), at("lib:CloseDoc(5,12)"));
    EXPECT_EQ(h.window.value, 7.0F);
}

TEST(FetchRun, TempIsNotReadWhenNoItemIsSelected) {
    Harness h;
    h.settings.sDocumentId = "D1";
    // The listing is not empty, but its one item is of a kind the run does not select.
    h.lib.script.documents["D1"].listing = {Item("9", "t.txt", "1000")};
    h.Run();
    EXPECT_TRUE(h.desktop.environmentReads.empty());
    EXPECT_TRUE(h.desktop.folderQueries.empty());
}

TEST(FetchRun, DownloadsFollowTheWholeListingAndOnlySuccessesCount) {
    Harness h;
    h.settings.sDocumentId = "D1";
    h.lib.script.documents["D1"] = {
        8, 0, {Item("1", "a.tif"), Item("2", "b.tif"), Item("3", "c.tif"), Item("4", "d.tif")}};
    h.lib.script.dataFileResults = {{"1", 0}, {"2", 2}, {"3", -1}, {"4", 1}};
    h.desktop.answers = {kIdYes};
    h.Run();

    EXPECT_EQ(h.lib.Names(),
              Join(kUpToArchive,
                   {"OpenDoc", "ListDocData", "GetNextLine2", "GetNextLine2", "GetNextLine2",
                    "GetNextLine2", "GetNextLine2", "GetDataFile", "GetDataFile", "GetDataFile",
                    "GetDataFile", "CloseDoc", "CloseArchiv", "Stop"}));
    // While the first file downloads the status still reads "Opening documents...".
    const std::vector<std::string> fromOpen(
        std::find(h.timeline.events.begin(), h.timeline.events.end(), std::string("status:") + kOD),
        std::find(h.timeline.events.begin(), h.timeline.events.end(),
                  std::string("status:") + kCD));
    std::vector<std::string> downloadsAndTexts;
    for (const std::string& event : fromOpen) {
        if (event.starts_with("status:") || event.starts_with("lib:GetDataFile")) {
            downloadsAndTexts.push_back(event);
        }
    }
    EXPECT_EQ(downloadsAndTexts, (std::vector<std::string>{
                                     std::string("status:") + kOD,
                                     "lib:GetDataFile(8,1,C:\\Temp\\VORN_1.tif)",
                                     "lib:GetDataFile(8,2,C:\\Temp\\VORN_2.tif)",
                                     std::string("status:") + kDF,
                                     "lib:GetDataFile(8,3,C:\\Temp\\VORN_3.tif)",
                                     "lib:GetDataFile(8,4,C:\\Temp\\VORN_4.tif)",
                                     std::string("status:") + kDF,
                                 }));
    EXPECT_EQ(h.desktop.messages.at(0).prompt, "2" + kQuestionTail);
    EXPECT_EQ(h.desktop.started,
              (std::vector<std::string>{ViewerCommandLine(kViewer, "C:\\Temp\\VORN_2.tif"),
                                        ViewerCommandLine(kViewer, "C:\\Temp\\VORN_4.tif")}));
}

TEST(FetchRun, LibraryMissingShowsItsDescriptionThenNothingFound) {
    Harness h;
    h.lib.script.libraryMissing = true;
    EXPECT_EQ(h.Run(), "");
    // With no library there is nothing to close, so the run makes no closing call and shows no
    // closing text.
    EXPECT_TRUE(h.lib.calls.empty());
    EXPECT_EQ(h.window.texts, (std::vector<std::string>{kOC}));
    EXPECT_EQ(h.window.value, 1.0F);
    ASSERT_EQ(h.desktop.messages.size(), 2U);
    // Looks for the library's file name only, which leaves the rest of the wording open.
    EXPECT_NE(h.desktop.messages[0].prompt.find("vorndmsclntlib.dll"), std::string::npos)
        << h.desktop.messages[0].prompt;
    EXPECT_EQ(h.desktop.messages[0].style, kMbOk | kMbIconCritical);
    EXPECT_EQ(h.desktop.messages[1], Critical(kNothingFound));
}

// An unexpected failure ends the run where it happens: nothing more reaches the library, no
// message box, no viewer.
void ExpectStoppedAt(const Harness& h, const std::string& lastEvent) {
    // Guards the call of back() below, which is undefined on an empty vector. The assertion leaves
    // this helper only, and the calling test goes on.
    ASSERT_FALSE(h.timeline.events.empty());
    // Since the run's calls and texts go to the same timeline, this also proves that no CloseDoc,
    // CloseArchiv or Stop came after the failure.
    EXPECT_EQ(h.timeline.events.back(), lastEvent);
    EXPECT_TRUE(h.desktop.messages.empty());
    EXPECT_TRUE(h.desktop.started.empty());
}

TEST(FetchRun, ShortListingLineEndsTheRunWithTheReport) {
    Harness h;
    h.settings.sDocumentId = "D1";
    // The middle line has four fields and so no field 4, where the kind code is read.
    h.lib.script.documents["D1"].listing = {Item("1", "a.tif"), "2\tx\ty\tz", Item("3", "c.tif")};
    EXPECT_EQ(h.Run(), Report(9, "Subscript out of range"));
    ExpectStoppedAt(h, "lib:GetNextLine2()");
    // The line is taken apart as soon as it is read: the run ends at the second read and does not
    // get to the third line.
    EXPECT_EQ(h.lib.CountOf(VornFn::GetNextLine2), 2U);
    // Item 1 was already selected, but downloads wait for the end of the listing, which was not
    // reached.
    EXPECT_EQ(h.lib.CountOf(VornFn::GetDataFile), 0U);
}

// Ends the run at its first successful download, so that a long walk need not run to its end.
class StopAtFirstDownload : public FakeStatusWindow {
public:
    using FakeStatusWindow::FakeStatusWindow;
    void SetStatusText(const std::string& sText) override {
        // Throws before the base class can record the text, so the download itself remains the
        // last event on the timeline, as the test below expects.
        if (sText == kDF) {
            throw RunError(kErrInternal, "first download");
        }
        FakeStatusWindow::SetStatusText(sText);
    }
};

TEST(FetchRun, MoreThan32767SelectedItemsOverflow) {
    // The two sides of the boundary: 32767 selected items are accepted, one more is an overflow.
    for (const int items : {32767, 32768}) {
        SCOPED_TRACE(items);
        Harness h;
        h.settings.sDocumentId = "D1";
        auto& listing = h.lib.script.documents["D1"].listing;
        for (int i = 1; i <= items; ++i) {
            listing.push_back(Item(std::to_string(i), "p.tif"));
        }
        // Takes the place of the harness's own window but writes to the same timeline, which
        // ExpectStoppedAt reads. This is also why the procedure is called directly and not through
        // Run.
        StopAtFirstDownload window(h.timeline);
        const std::string result = GetVornArchiveImage(h.settings, window, h.desktop);
        if (items == 32768) {
            EXPECT_EQ(result, Report(6, "Overflow"));
            // The overflow comes while the listing is being read, before any download.
            ExpectStoppedAt(h, "lib:GetNextLine2()");
        } else {
            // The walk began: the first item was downloaded.
            EXPECT_EQ(result, Report(kErrInternal, "first download"));
            ExpectStoppedAt(h, "lib:GetDataFile(1,1,C:\\Temp\\VORN_1.tif)");
        }
    }
}

// The downloaded files, over all documents, are held to the walks' bound: the Overflow report
// comes at the 32,768th successful download, before a question or a viewer.
TEST(FetchRun, MoreThan32767DownloadsOverflow) {
    for (const int second : {767, 768}) {
        SCOPED_TRACE(32000 + second);
        Harness h;
        h.lib.script.searchLines = {"header", "D1", "D2"};
        for (const auto& [document, items] : {std::pair{"D1", 32000}, std::pair{"D2", second}}) {
            auto& listing = h.lib.script.documents[document].listing;
            for (int i = 1; i <= items; ++i) {
                listing.push_back(Item(std::string(document) + "-" + std::to_string(i), "p.tif"));
            }
        }
        h.desktop.answers = {7};  // No
        const std::string result = h.Run();
        EXPECT_EQ(h.lib.CountOf(VornFn::GetDataFile), static_cast<std::size_t>(32000 + second));
        if (second == 768) {
            EXPECT_EQ(result, Report(6, "Overflow"));
            EXPECT_EQ(h.lib.CountOf(VornFn::CloseDoc), 1U);
            EXPECT_TRUE(h.desktop.messages.empty());
        } else {
            EXPECT_EQ(result, "");
            EXPECT_EQ(
                h.desktop.messages,
                (std::vector<ShownMessage>{{"32767" + kQuestionTail, kMbYesNo, "VornArchive"}}));
        }
        EXPECT_TRUE(h.desktop.started.empty());
    }
}

TEST(FetchRun, MoreThan32767DocumentsOverflow) {
    Harness h;
    // 32769 lines less the first make 32768 documents, one more than the run accepts.
    h.lib.script.searchLines.assign(32769, "D");  // the first one is dropped
    EXPECT_EQ(h.Run(), Report(6, "Overflow"));
    ExpectStoppedAt(h, "lib:GetNextLine2()");
    // The search result is read to its end before the first document is opened, so an overflow in
    // it means that none was.
    EXPECT_EQ(h.lib.CountOf(VornFn::OpenDoc), 0U);
}

// A listing that never ends fails at the line that takes its list past the bound, not once it
// has been read (it never would be).
TEST(FetchRun, EndlessListingOverflowsAtTheBound) {
    struct Row {
        const char* name;
        std::function<void(Harness&)> setup;
        // The search needs one read more than the data listing, since its first line is dropped
        // and does not count towards the bound: 1 + 32768 against 32768.
        std::size_t lines;  // GetNextLine2 calls up to the failure
    };
    const std::vector<Row> rows = {
        {"search result",
         [](Harness& h) {
             h.lib.script.searchLines = {"header", "D"};
             // The fake now repeats the last line, "D", and each repetition counts as a further
             // document.
             h.lib.script.searchEndless = true;
         },
         1 + 32768},
        {"data listing",
         [](Harness& h) {
             h.settings.sDocumentId = "D1";
             h.lib.script.documents["D1"].listing = {Item("1", "p.tif")};
             h.lib.script.documents["D1"].endless = true;
         },
         32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        row.setup(h);
        EXPECT_EQ(h.Run(), Report(6, "Overflow"));
        ExpectStoppedAt(h, "lib:GetNextLine2()");
        // The exact count shows that the run stopped at its own bound. Had it read on until the
        // fake gave up, the number would be far higher.
        EXPECT_EQ(h.lib.CountOf(VornFn::GetNextLine2), row.lines);
        EXPECT_EQ(h.lib.CountOf(VornFn::GetDataFile), 0U);
    }
}

TEST(FetchRun, FailingStatusWindowOperationEndsTheRunWhereItHappens) {
    const auto scenario = [](Harness& h) {
        h.settings.sDocumentId = "D1";
        h.lib.script.documents["D1"].listing = {Item("1", "a.tif")};
    };
    std::vector<std::string> all;
    {
        // The block ends this harness before the loop creates its own, because one fake library
        // may exist at a time. Its events are the undisturbed sequence that the failing runs are
        // measured against.
        Harness full;
        scenario(full);
        ASSERT_EQ(full.Run(), "");
        all = full.timeline.events;
    }
    const auto isWindowEvent = [](const std::string& e) {
        return e == "repaint" || e.starts_with("status:") || e.starts_with("progress:");
    };
    // Each operation of the run fails in turn; the run must stop right there each time.
    int failing = 1;
    for (;; ++failing) {
        SCOPED_TRACE(failing);
        Harness h;
        scenario(h);
        // The loop raises this number by one each time until a run returns an empty result, so the
        // number of window operations need not be written down here.
        h.window.failFromOperation = failing;
        const std::string result = h.Run();
        if (result.empty()) {
            break;  // past the last operation of the run
        }
        EXPECT_EQ(result, Report(380, "Invalid property value"));
        const auto& done = h.timeline.events;
        // A broken run must have fewer events than the full one. As an assertion it also protects
        // the access to all[done.size()] below.
        ASSERT_LT(done.size(), all.size());
        EXPECT_TRUE(std::equal(done.begin(), done.end(), all.begin()));
        // The events so far match the beginning of the full run, so the next one there is the step
        // that failed, and it has to be one of the window's.
        EXPECT_TRUE(isWindowEvent(all[done.size()])) << all[done.size()];
    }
    // Keeps the loop from passing with little done: at least twenty operations must have failed in
    // turn before a run came through.
    EXPECT_GT(failing, 20);
}

TEST(FetchRun, FailedViewerStartGivesTheReportAndStopsLaterStarts) {
    Harness h;
    h.settings.sDocumentId = "D1";
    h.lib.script.documents["D1"].listing = {Item("1", "a.tif"), Item("2", "b.tif"),
                                            Item("3", "c.tif")};
    h.desktop.answers = {kIdYes};
    // The first start fails already, so none of the three files is shown. The attempt is still on
    // the timeline, where it has to be the last event.
    h.desktop.failStartsFrom = 1;
    EXPECT_EQ(h.Run(), Report(2, "The system cannot find the file specified."));
    EXPECT_EQ(h.timeline.events.back(),
              "start:" + ViewerCommandLine(kViewer, "C:\\Temp\\VORN_1.tif"));
    EXPECT_EQ(h.desktop.messages.size(), 1U);  // the question only
    // The connection was closed before the hand-off to the viewers, so a failing viewer leaves
    // nothing open.
    EXPECT_EQ(h.lib.CountOf(VornFn::Stop), 1U);
}

TEST(FetchRun, PasswordGoesToTheLogOnOnly) {
    // Four ways for a run to end: with viewers started, with a report caused by a listing line
    // that is too short, with an archive that does not open, and with a refused log-on.
    const std::vector<std::function<void(Harness&)>> setups = {
        [](Harness& h) {
            h.lib.script.searchLines = {"header", "D1"};
            h.lib.script.documents["D1"].listing = {Item("1", "a.tif"), Item("2", "b.tif")};
            h.desktop.answers = {kIdYes};
        },
        [](Harness& h) {
            h.settings.sDocumentId = "D1";
            h.lib.script.documents["D1"].listing = {"1\t2"};
        },
        [](Harness& h) { h.lib.script.results[VornFn::OpenArchiv] = {-1}; },
        [](Harness& h) { h.lib.script.results[VornFn::Login2] = {-1}; },
    };
    for (const auto& setup : setups) {
        Harness h;
        setup(h);
        const std::string result = h.Run();
        EXPECT_EQ(result.find(kPassword), std::string::npos);
        std::size_t seen = 0;
        for (const auto& call : h.lib.calls) {
            for (std::size_t i = 0; i < call.args.size(); ++i) {
                if (call.args[i].find(kPassword) != std::string::npos) {
                    EXPECT_EQ(call.fn, VornFn::Login2);
                    // Login2 takes the user name, the password and the module, in this order.
                    EXPECT_EQ(i, 1U);
                    ++seen;
                }
            }
        }
        // The log-on must have received the password exactly once; a run that did not pass it on
        // would otherwise satisfy the other checks.
        EXPECT_EQ(seen, 1U);
        for (const std::string& event : h.timeline.events) {
            // The timeline shows calls with their arguments, so the log-on's own entry has to hold
            // the password and is left out.
            if (!event.starts_with("lib:Login2(")) {
                EXPECT_EQ(event.find(kPassword), std::string::npos) << event;
            }
        }
        for (const auto& message : h.desktop.messages) {
            EXPECT_EQ(message.prompt.find(kPassword), std::string::npos);
        }
    }
}

// Every status text is repainted at once, before the run goes on; each closing call is made only
// after its own text has been shown that way.
TEST(FetchRun, EachStatusTextIsRepaintedAndEachCloseCallFollowsItsOwn) {
    struct Row {
        const char* name;
        std::function<void(Harness&)> setup;
        std::size_t closeCalls;
    };
    const std::vector<Row> rows = {
        {"documents downloaded, one listing fails",
         [](Harness& h) {
             h.lib.script.searchLines = {"header", "D1", "D2", "D3"};
             h.lib.script.documents["D1"].listing = {Item("1", "a.tif")};
             h.lib.script.documents["D2"].listResult = -4;
             h.lib.script.documents["D3"].listing = {Item("3", "c.tif")};
             h.desktop.answers = {kIdYes};
         },
         5},
        {"archive does not open",
         [](Harness& h) { h.lib.script.results[VornFn::OpenArchiv] = {-2}; }, 1},
        {"log-on refused", [](Harness& h) { h.lib.script.results[VornFn::Login2] = {-1}; }, 1},
        {"stopped by a close between two downloads",
         [](Harness& h) {
             h.settings.sDocumentId = "D1";
             h.lib.script.documents["D1"].listing = {Item("1", "a.tif"), Item("2", "b.tif")};
             h.window.closeAfter = "lib:GetDataFile";
         },
         3},
    };
    const std::map<std::string, std::string> textOf = {
        {"lib:CloseDoc(", kCD}, {"lib:CloseArchiv(", kCA}, {"lib:Stop(", kCC}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        row.setup(h);
        EXPECT_EQ(h.Run(), "");
        const auto& events = h.timeline.events;
        std::size_t seen = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].starts_with("status:")) {
                ASSERT_LT(i + 1, events.size()) << events[i];
                EXPECT_TRUE(events[i + 1].starts_with("repaint")) << events[i] << " at " << i;
            }
            for (const auto& [call, text] : textOf) {
                if (!events[i].starts_with(call)) {
                    continue;
                }
                ++seen;
                ASSERT_GE(i, 2U) << events[i];
                EXPECT_EQ(events[i - 2], "status:" + text) << events[i];
                EXPECT_TRUE(events[i - 1].starts_with("repaint")) << events[i];
            }
        }
        EXPECT_EQ(seen, row.closeCalls);
    }
}

// Handles of 0 are open archives and documents, and a positive log-on result is a log-on.
TEST(FetchRun, ZeroHandlesAndAPositiveLogOnCountAsSuccess) {
    struct Row {
        const char* name;
        std::int32_t login;
        std::int32_t archive;
        std::int32_t document;
    };
    // Each row puts one unusual value among ordinary ones, so a failure points to the result that
    // was misread.
    const std::vector<Row> rows = {
        {"log-on result positive", 7, 5, 3},
        {"archive handle 0", 0, 0, 3},
        {"document handle 0", 0, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.settings.sDocumentId = "D1";
        h.lib.script.results[VornFn::Login2] = {row.login};
        h.lib.script.results[VornFn::OpenArchiv] = {row.archive};
        h.lib.script.documents["D1"] = {row.document, 0, {Item("17", "p.tif")}};

        EXPECT_EQ(h.Run(), "");

        using Args = std::vector<std::vector<std::string>>;
        // The fake records integers in decimal, so the handles are compared as text.
        const std::string archive = std::to_string(row.archive);
        const std::string document = std::to_string(row.document);
        EXPECT_EQ(h.lib.ArgsOf(VornFn::OpenDoc), (Args{{archive, "D1", "1"}}));
        EXPECT_EQ(h.lib.ArgsOf(VornFn::ListDocData), (Args{{document}}));
        EXPECT_EQ(h.lib.ArgsOf(VornFn::GetDataFile),
                  (Args{{document, "17", "C:\\Temp\\VORN_17.tif"}}));
        EXPECT_EQ(h.lib.ArgsOf(VornFn::CloseDoc), (Args{{archive, document}}));
        EXPECT_EQ(h.lib.ArgsOf(VornFn::CloseArchiv), (Args{{archive}}));
        EXPECT_EQ(h.lib.CountOf(VornFn::Stop), 1U);
        // The library's message is not asked for: none of these results may be taken for an error.
        EXPECT_EQ(h.lib.CountOf(VornFn::GetLastErrorMsg), 0U);
        // One file was downloaded, so there is neither a question nor a box for nothing found, and
        // its viewer starts at once.
        EXPECT_TRUE(h.desktop.messages.empty());
        EXPECT_EQ(h.desktop.started,
                  (std::vector<std::string>{ViewerCommandLine(kViewer, "C:\\Temp\\VORN_17.tif")}));
        EXPECT_EQ(h.window.value, 6.0F);
    }
}

}  // namespace
}  // namespace vorn::test
