// Win32Desktop against the real system: started processes, message boxes, environment, paths.
#include "app/win32/Win32Desktop.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/ErrorReport.h"
#include "core/win32/Handles.h"
#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"
#include "fetch/ViewerHandOff.h"
#include "tests/support/Texts.h"
#include "tests/win/TestFiles.h"

namespace vorn::win32 {
namespace {

using namespace std::chrono_literals;
using test::TempFolder;

// Sets an environment variable for the life of the object, then removes it.
class ScopedVariable {
public:
    ScopedVariable(std::wstring name, const std::optional<std::wstring>& value)
        : name_(std::move(name)) {
        SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ScopedVariable(ScopedVariable&&) = delete;
    ScopedVariable& operator=(ScopedVariable&&) = delete;
    ~ScopedVariable() { SetEnvironmentVariableW(name_.c_str(), nullptr); }

private:
    std::wstring name_;
};

// The viewer stand-in, copied into a folder whose name holds a space.
class Win32DesktopStartProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(folder_.Path() / L"viewer dir");
        std::filesystem::copy_file(test::TestProgramFolder() / L"print_cmdline.exe", viewer_);
    }

    const std::filesystem::path& Folder() const { return folder_.Path(); }
    const std::filesystem::path& Viewer() const { return viewer_; }
    const std::filesystem::path& Record() const { return record_; }
    const std::filesystem::path& Release() const { return release_; }
    Win32Desktop& Desktop() { return desktop_; }

private:
    TempFolder folder_;
    std::filesystem::path viewer_ = folder_.Path() / L"viewer dir" / L"print_cmdline.exe";
    std::filesystem::path record_ = folder_.Path() / L"record.txt";
    std::filesystem::path release_ = folder_.Path() / L"release";
    Win32Desktop desktop_;
};

TEST_F(Win32DesktopStartProgram, PassesTheViewerCommandLineAsItIsAndShowsNormally) {
    const ScopedVariable target(L"VORN_PRINT_CMDLINE_FILE", Record().wstring());
    const ScopedVariable hold(L"VORN_PRINT_CMDLINE_HOLD", Release().wstring());
    const std::string program = Narrow(Viewer().wstring());
    const std::string commandLine = ViewerCommandLine(program, "C:\\some dir\\file name.tif");

    const auto before = std::chrono::steady_clock::now();
    Desktop().StartProgram(commandLine);
    const auto took = std::chrono::steady_clock::now() - before;
    std::ofstream(Release()).put('x');

    // The stand-in holds on until released: a start that waited for it would take 20 s.
    EXPECT_LT(took, 10s);
    const std::optional<std::string> record = test::WaitForFile(Record(), 20s);
    ASSERT_TRUE(record) << "the started program left no record";
    EXPECT_EQ(*record, "flags=" + std::to_string(STARTF_USESHOWWINDOW) +
                           " show=" + std::to_string(SW_SHOWNORMAL) + "\n\"" + program +
                           "\" C:\\some dir\\file name.tif");
}

// The system's number and text as they are: its text for a file that is not a program holds
// the insert %1 unfilled, and nothing fills it with the viewer's path (a value of the launch).
TEST_F(Win32DesktopStartProgram, ProgramThatCannotStartGivesTheSystemsNumberAndTextWithoutItsPath) {
    const std::filesystem::path notAProgram = Folder() / L"viewer dir" / L"not a program.exe";
    std::ofstream(notAProgram) << "plain text, no executable image";
    struct StartCase {
        std::filesystem::path program;
        DWORD error;
    };
    const std::vector<StartCase> cases = {
        {Folder() / L"no such viewer.exe", ERROR_FILE_NOT_FOUND},
        {notAProgram, ERROR_BAD_EXE_FORMAT},
    };
    for (const StartCase& c : cases) {
        const std::string program = Narrow(c.program.wstring());
        SCOPED_TRACE(program);
        try {
            Desktop().StartProgram(ViewerCommandLine(program, "C:\\some dir\\file name.tif"));
            ADD_FAILURE() << "the start did not fail";
        } catch (const RunError& error) {
            EXPECT_EQ(error.Number(), static_cast<std::int32_t>(c.error));
            const std::string text = error.what();
            EXPECT_EQ(text, SystemErrorText(c.error));
            for (const char* part : {"viewer", "file name", "vorndmsclntlib"}) {
                EXPECT_EQ(text.find(part), std::string::npos) << part << " in " << text;
            }
        }
    }
}

// Runs msgbox_answer.exe with its output in a file, to answer a box this process shows.
class Answerer {
public:
    Answerer(const TempFolder& folder, const std::wstring& buttons)
        : output_(folder.Path() / L"answers.txt") {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        const UniqueHandle out(CreateFileW(output_.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out) {
            throw std::runtime_error("answers file: " + TakeLastError().text);
        }
        std::wstring commandLine = L"\"" +
                                   (test::TestProgramFolder() / L"msgbox_answer.exe").wstring() +
                                   L"\" --timeout-ms 20000 " + buttons;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = out.get();
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION started{};
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &started) == 0) {
            throw std::runtime_error("msgbox_answer.exe: " + TakeLastError().text);
        }
        UniqueHandle thread(started.hThread);
        process_.reset(started.hProcess);
    }

    // Its exit status and what it wrote.
    std::pair<DWORD, std::string> Finish() {
        WaitForSingleObject(process_.get(), 30000);
        DWORD status = STILL_ACTIVE;
        GetExitCodeProcess(process_.get(), &status);
        return {status, test::ReadBytes(output_)};
    }

private:
    std::filesystem::path output_;
    UniqueHandle process_;
};

struct BoxCase {
    const char* name;
    std::string prompt;
    int style;
    const wchar_t* press;
    int answer;
    std::string report;  // what msgbox_answer saw, up to the line of the button it pressed
};

class Win32DesktopShowMessage : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Win32DesktopShowMessage, ShowsTheBoxAndReturnsTheButtonPressed) {
    const BoxCase& box = GetParam();
    const TempFolder folder;
    Answerer answerer(folder, box.press);
    Win32Desktop desktop;
    desktop.SetOwner(nullptr);

    const int answer = desktop.ShowMessage(box.prompt, box.style, kMessageTitle);
    const auto [status, report] = answerer.Finish();

    EXPECT_EQ(answer, box.answer);
    EXPECT_EQ(status, 0U) << report;
    EXPECT_EQ(report, box.report);
}

const std::string kQuestion = "2" + test::kQuestionTail;

INSTANTIATE_TEST_SUITE_P(
    Boxes, Win32DesktopShowMessage,
    ::testing::Values(BoxCase{"YesOnTheQuestion", kQuestion, kMbYesNo, L"YES", IDYES,
                              "TITLE: VornArchive\nPROMPT: " + kQuestion +
                                  "\nBUTTONS: YES NO\nICON: no\nPRESSED: YES\n"},
                      BoxCase{"NoOnTheQuestion", kQuestion, kMbYesNo, L"NO", IDNO,
                              "TITLE: VornArchive\nPROMPT: " + kQuestion +
                                  "\nBUTTONS: YES NO\nICON: no\nPRESSED: NO\n"},
                      // Line breaks of a missing-settings list reach the box as they stand.
                      BoxCase{
                          "OkOnTheCriticalBox", "Hostname not found \r\nQuery not found \r\n",
                          kMbOk | kMbIconCritical, L"OK", IDOK,
                          "TITLE: VornArchive\nPROMPT: Hostname not found \\r\\nQuery not found "
                          "\\r\\n\nBUTTONS: OK\nICON: yes\nPRESSED: OK\n"}),
    [](const ::testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

struct VariableCase {
    const char* name;
    std::optional<std::wstring> value;
    std::optional<std::string> expected;
};

class Win32DesktopEnvironment : public ::testing::TestWithParam<VariableCase> {};

TEST_P(Win32DesktopEnvironment, TellsUnsetFromEmpty) {
    const VariableCase& variable = GetParam();
    const ScopedVariable scoped(L"VORN_DESKTOP_TEST", variable.value);
    Win32Desktop desktop;
    EXPECT_EQ(desktop.Environment("VORN_DESKTOP_TEST"), variable.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, Win32DesktopEnvironment,
    ::testing::Values(VariableCase{"Unset", std::nullopt, std::nullopt},
                      VariableCase{"Empty", L"", ""},
                      VariableCase{"Accented", L"C:\\Temp\\\u00e9t\u00e9",
                                   "C:\\Temp\\\xC3\xA9t\xC3\xA9"},
                      // Longer than the first buffer the reader tries.
                      VariableCase{"Long", std::wstring(5000, L'x'), std::string(5000, 'x')}),
    [](const ::testing::TestParamInfo<VariableCase>& p) { return std::string(p.param.name); });

TEST(Win32Desktop, ExecutableFolderIsTheProgramsFolderWithoutTrailingBackslash) {
    Win32Desktop desktop;
    const std::string folder = desktop.ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    EXPECT_EQ(folder, Narrow(test::TestProgramFolder().wstring()));
    EXPECT_TRUE(std::filesystem::exists(Widen(folder + "\\msgbox_answer.exe")));
}

// AssocIsDangerous is reached through a pointer of its own type (a wrong calling convention would
// unbalance the i686 stack here) in the system folder's shlwapi. Which types it flags is
// Windows' own: Wine's answers no for every type, so only an image type's answer is held.
TEST(Win32Desktop, IsDangerousFileTypeAsksShlwapiFromTheSystemFolder) {
    Win32Desktop desktop;
    EXPECT_FALSE(desktop.IsDangerousFileType(".tif"));
    EXPECT_FALSE(desktop.IsDangerousFileType(".TIF"));
    (void)desktop.IsDangerousFileType(".exe");
    HMODULE shlwapi = nullptr;
    ASSERT_NE(GetModuleHandleExW(0, L"shlwapi.dll", &shlwapi), 0);
    const UniqueModule held(shlwapi);
    std::wstring system(MAX_PATH, L'\0');
    system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
    const std::filesystem::path file = ModuleFileName(shlwapi);
    EXPECT_TRUE(std::filesystem::equivalent(file.parent_path(), system)) << file;
}

TEST(Win32Desktop, ReadIniStringHandsItsArgumentsOnInOrder) {
    const TempFolder folder;
    const std::filesystem::path file = folder.Path() / L"VornDocumentFetcher.ini";
    std::ofstream(file, std::ios::binary) << "[GENERAL]\r\nHost=srv1\r\n";
    Win32Desktop desktop;
    const std::string path = Narrow(file.wstring());
    EXPECT_EQ(desktop.ReadIniString("GENERAL", "Host", path, "fallback"), "srv1");
    EXPECT_EQ(desktop.ReadIniString("GENERAL", "Port", path, "fallback"), "fallback");
}

// The file is read once for the run: a UTF-8 file saved anew between two values still answers
// from the first read, and so never reaches the ANSI reader; another file is read for itself.
TEST(Win32Desktop, ReadIniStringReadsTheFileOnceForAllItsValues) {
    const TempFolder folder;
    const std::filesystem::path file = folder.Path() / L"VornDocumentFetcher.ini";
    const std::filesystem::path other = folder.Path() / L"other.ini";
    std::ofstream(file, std::ios::binary) << "[GENERAL]\r\nHost=h\xC3\xA9\r\nPort=1\r\n";
    std::ofstream(other, std::ios::binary) << "[GENERAL]\r\nPort=9\r\n";
    Win32Desktop desktop;
    const std::string path = Narrow(file.wstring());
    EXPECT_EQ(desktop.ReadIniString("GENERAL", "Host", path, ""), "h\xC3\xA9");
    std::ofstream(file, std::ios::binary) << "[GENERAL]\r\nHost=x\xC3\xA9\r\nPort=2\r\n";
    EXPECT_EQ(desktop.ReadIniString("GENERAL", "Port", path, ""), "1");
    EXPECT_EQ(desktop.ReadIniString("GENERAL", "Port", Narrow(other.wstring()), ""), "9");
}

// The choice between the folder's short form and pathForAnsi's answer, over lookups that give the
// short forms Wine never makes: one that still holds a blank (short names off for a part of the
// path) and none at all (a short form the code page cannot carry).
TEST(Win32Desktop, FolderForLibraryTakesOnlyAShortFormWithoutABlank) {
    const std::string spaced = R"(C:\Users\Anne Marie\AppData\Local\Temp)";
    const std::string pathForAnsi = "as PathForAnsi gives it";
    struct Row {
        const char* name;
        std::string folder;
        std::optional<std::string> shortForm;
        std::optional<std::string> expected;
        bool shortAsked;
    };
    const std::vector<Row> rows = {
        {"a spaced folder and a short form without a blank", spaced,
         R"(C:\Users\ANNEMA~1\AppData\Local\Temp)", R"(C:\Users\ANNEMA~1\AppData\Local\Temp)",
         true},
        {"a short form that still holds a blank", spaced, R"(C:\Users\Anne Marie\APPDAT~1)",
         pathForAnsi, true},
        {"no short form the code page carries", spaced, std::nullopt, pathForAnsi, true},
        {"a folder without a space: no short form asked", "C:\\Temp", "C:\\TEMP~1", pathForAnsi,
         false},
    };
    for (const Row& row : rows) {
        bool shortAsked = false;
        const auto shortForm = [&](const std::string& sPath) {
            shortAsked = true;
            EXPECT_EQ(sPath, row.folder) << row.name;
            return row.shortForm;
        };
        const auto whole = [&](const std::string& sPath) -> std::optional<std::string> {
            EXPECT_EQ(sPath, row.folder) << row.name;
            return pathForAnsi;
        };
        EXPECT_EQ(FolderForLibrary(row.folder, shortForm, whole), row.expected) << row.name;
        EXPECT_EQ(shortAsked, row.shortAsked) << row.name;
    }
}

// The folder given to the library and the viewer: as it is when the ANSI code page (1252 here)
// carries it and it holds no space, existing or not; else by its short form, which names the
// same folder and holds no space; a folder with a space but without a short form (here: because
// it does not exist) as it is; one the code page cannot carry and without a short form not at all.
TEST(Win32Desktop, FolderForLibraryIsTheFolderItsShortFormOrNothing) {
    const TempFolder spaced;  // "vorn test ...": every path in it holds a space
    const TempFolder plain("vorn_plain_");
    const std::string withSpace = Narrow(spaced.Path().wstring());
    const std::string withoutSpace = Narrow(plain.Path().wstring());
    ASSERT_EQ(withoutSpace.find(' '), std::string::npos) << withoutSpace;
    enum class Form { Itself, Short, Nothing };
    struct Row {
        std::string folder;
        bool exists;
        Form form;
    };
    const std::vector<Row> rows = {
        {withoutSpace + "\\t\xC3\xA9mp", true, Form::Itself},
        {withoutSpace + "\\absent\xC3\xA9", false, Form::Itself},
        {withSpace + "\\t\xC3\xA9mp \xC3\xA9t\xC3\xA9", true, Form::Short},
        {withSpace, true, Form::Short},
        {withSpace + "\\absent \xC3\xA9", false, Form::Itself},
        {withSpace + "\\absent \xC5\x81", false, Form::Nothing},
        {withSpace + "\\t\xD0\x96\xD0\xB6 \xC5\x81", true, Form::Short},  // tЖж Ł
        {withoutSpace + "\\t\xD0\x96\xD0\xB6\xC5\x81", true, Form::Short},
    };
    Win32Desktop desktop;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        if (row.exists) {
            std::filesystem::create_directories(Widen(row.folder));
        }
        const std::optional<std::string> given = desktop.FolderForLibrary(row.folder);
        switch (row.form) {
            case Form::Itself:
                EXPECT_EQ(given, row.folder);
                break;
            case Form::Nothing:
                EXPECT_EQ(given, std::nullopt);
                break;
            case Form::Short: {
                ASSERT_TRUE(given.has_value());
                EXPECT_NE(*given, row.folder);
                EXPECT_EQ(given->find(' '), std::string::npos) << *given;
                EXPECT_TRUE(CodePageCarries(CP_ACP, Widen(*given))) << *given;
                // A file written through the short form is in the folder of the long name.
                std::ofstream(std::filesystem::path(Widen(*given + "\\VORN_1.tif")),
                              std::ios::binary)
                    << "x";
                EXPECT_TRUE(std::filesystem::exists(Widen(row.folder + "\\VORN_1.tif"))) << *given;
                break;
            }
        }
    }
}

}  // namespace
}  // namespace vorn::win32
