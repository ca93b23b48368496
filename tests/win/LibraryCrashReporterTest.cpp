// The crash reporter in a process of its own: the report box, then the exception code as exit.
#include "app/win32/LibraryCrashReporter.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/win32/Handles.h"
#include "core/win32/Win32Text.h"
#include "tests/support/Texts.h"
#include "tests/win/TestFiles.h"
#include "tools/MessageBoxProbe.h"

namespace vorn::win32 {
namespace {

constexpr ULONGLONG kPatienceMs = 20000;  // a guard against a hang, not a measurement
// How long a fault outside the library is watched for a report that must not come; a report
// inside the library comes well within it.
constexpr ULONGLONG kQuietMs = 3000;

struct CrashCase {
    const char* name;
    const wchar_t* mode;  // crash_probe's argument
    DWORD code;
    const wchar_t* number;  // the code in the report; nullptr: no report, not the library's fault
};

class LibraryCrashReporterTest : public ::testing::TestWithParam<CrashCase> {};

// A fault inside a library call is reported, then ends the process with its code; one outside any
// call is left to the system's handling. Wine's starts its debugger and waits in it, so the probe
// runs in a job that the test ends, debugger and all.
TEST_P(LibraryCrashReporterTest, ShowsTheReportThenEndsWithTheCode) {
    const CrashCase& c = GetParam();
    std::wstring commandLine =
        L"\"" + (test::TestProgramFolder() / L"crash_probe.exe").wstring() + L"\" " + c.mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
    ASSERT_TRUE(job);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    PROCESS_INFORMATION started{};
    ASSERT_NE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &started),
              0);
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    ASSERT_NE(AssignProcessToJobObject(job.get(), process.get()), 0);
    ResumeThread(thread.get());

    const ULONGLONG deadline = GetTickCount64() + (c.number != nullptr ? kPatienceMs : kQuietMs);
    HWND box = nullptr;
    test::BoxContents contents;
    while (GetTickCount64() < deadline && WaitForSingleObject(process.get(), 0) != WAIT_OBJECT_0) {
        box = test::FindWindowOf(started.dwProcessId,
                                 [](HWND window) { return test::ClassOf(window) == L"#32770"; });
        if (box != nullptr && !(contents = test::ReadBox(box)).buttons.empty()) {
            break;
        }
        Sleep(15);
    }
    if (c.number == nullptr) {
        EXPECT_EQ(box, nullptr) << "a fault outside the library was reported as the library's";
        TerminateJobObject(job.get(), 1);
        WaitForSingleObject(process.get(), static_cast<DWORD>(kPatienceMs));
        return;
    }
    ASSERT_NE(box, nullptr) << "no box before the process ended";
    EXPECT_EQ(test::CaptionOf(box), L"VornArchive");
    EXPECT_EQ(contents.prompt, std::wstring(L"Function: GetVornArchiveImage\r\nNumber: ") +
                                   c.number + L"\r\nDescription: " +
                                   Widen(test::kLibrary + test::kCrashedIn) +
                                   L"vorndmsGetDataFile.");
    EXPECT_EQ(contents.buttons, std::vector<int>{IDOK});
    EXPECT_TRUE(contents.icon);
    test::Click(GetDlgItem(box, IDOK));

    ASSERT_EQ(WaitForSingleObject(process.get(), static_cast<DWORD>(kPatienceMs)), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LibraryCrashReporterTest,
    ::testing::Values(CrashCase{"AccessViolation", L"access", 0xC0000005, L"-1073741819"},
                      CrashCase{"StackOverflow", L"stack", 0xC00000FD, L"-1073741571"},
                      CrashCase{"IllegalInstruction", L"illegal", 0xC000001D, L"-1073741795"},
                      CrashCase{"OutsideAnyLibraryCall", L"outside", 0, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vorn::win32
