// The unhandled-exception filter that reports a crash inside the library, doing the least.
#include "app/win32/LibraryCrashReporter.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <span>

#include "archive/VornLibrary.h"
#include "core/ErrorReport.h"
#include "core/Platform.h"
#include "core/ProductNames.h"
#include "core/win32/Handles.h"
#include "fetch/LibraryCrashReport.h"

namespace vorn::win32 {
namespace {

// Room kept on the thread for the handler after a stack overflow; it needs little, as the
// report is made on a fresh thread.
constexpr ULONG kStackReserve = 64 * 1024;

// What the faulting thread hands over: two values, nothing to build.
struct Crash {
    DWORD code;
    const char* function;
};

// The texts are ASCII (fixed phrases, export names, digits); an empty result shows no worse
// than an empty box.
void WidenInto(std::string_view sText, std::span<wchar_t> out) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, sText.data(), static_cast<int>(sText.size()),
                                           out.data(), static_cast<int>(out.size() - 1));
    out[length > 0 ? static_cast<std::size_t>(length) : 0] = L'\0';
}

// Formats the report into fixed buffers (nothing is allocated once the library faulted) and
// shows it until it is answered.
DWORD WINAPI ReportCrash(LPVOID parameter) {
    const auto* crash = static_cast<const Crash*>(parameter);
    std::array<char, kCrashReportCapacity> report{};
    FixedTextWriter writer(report);
    WriteLibraryCrashReport(writer, crash->code, crash->function);
    std::array<wchar_t, kCrashReportCapacity> prompt{};
    WidenInto(writer.Text(), prompt);
    // No owner: the window belongs to the faulting thread, which no longer pumps messages.
    MessageBoxW(nullptr, prompt.data(), kMessageTitleW,
                static_cast<UINT>(kMbOk | kMbIconCritical) | MB_TASKMODAL);
    return 0;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
    const char* function = VornLibraryLoader::Instance().CallInProgress();
    if (function == nullptr || info == nullptr || info->ExceptionRecord == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;  // not the library's: the system's default handling
    }
    Crash crash{info->ExceptionRecord->ExceptionCode, function};
    // A fresh thread for the report: this one may have overflowed its stack.
    UniqueHandle reporter(CreateThread(nullptr, 0, ReportCrash, &crash, 0, nullptr));
    if (reporter) {
        WaitForSingleObject(reporter.get(), INFINITE);
    } else {
        ReportCrash(&crash);
    }
    // Nothing more of the run: no further library call, nothing closed, no hand-off.
    TerminateProcess(GetCurrentProcess(), crash.code);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallLibraryCrashReporter() {
    ULONG reserve = kStackReserve;
    SetThreadStackGuarantee(&reserve);
    // The previous filter is the runtime's, which only maps exceptions to C signals that this
    // program never handles; the system's default handling is the same outcome.
    SetUnhandledExceptionFilter(OnUnhandledException);
}

}  // namespace vorn::win32
