// The unhandled-exception filter that reports a crash inside the library, doing the least.
#include "archive/win32/LibraryCrashReporter.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <span>

#include "app/ErrorReport.h"
#include "app/Platform.h"
#include "app/win32/Handles.h"
#include "archive/LibraryCrashReport.h"
#include "archive/VornLibrary.h"

namespace vorn::win32 {
namespace {

// Room left on the thread after a stack overflow: enough for the filter's buffers and calls.
constexpr ULONG kStackReserve = 64 * 1024;

// Report and title in UTF-16, in fixed buffers: nothing is allocated once the library faulted.
struct CrashBox {
    std::array<wchar_t, 1024> prompt{};
    std::array<wchar_t, 32> title{};
};

// The texts are ASCII (fixed phrases, export names, digits); an empty result shows no worse
// than an empty box.
void WidenInto(std::string_view sText, std::span<wchar_t> out) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, sText.data(), static_cast<int>(sText.size()),
                                           out.data(), static_cast<int>(out.size() - 1));
    out[length > 0 ? static_cast<std::size_t>(length) : 0] = L'\0';
}

DWORD WINAPI ShowCrashBox(LPVOID parameter) {
    const auto* box = static_cast<const CrashBox*>(parameter);
    // No owner: the window belongs to the faulting thread, which no longer pumps messages.
    MessageBoxW(nullptr, box->prompt.data(), box->title.data(),
                static_cast<UINT>(kMbOk | kMbIconCritical) | MB_TASKMODAL);
    return 0;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
    const char* function = VornLibraryLoader::Instance().CallInProgress();
    if (function == nullptr || info == nullptr || info->ExceptionRecord == nullptr) {
        return EXCEPTION_CONTINUE_SEARCH;  // not the library's: the system's default handling
    }
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    std::array<char, kCrashReportCapacity> report{};
    FixedTextWriter writer(report);
    WriteLibraryCrashReport(writer, code, function);
    CrashBox box;
    WidenInto(writer.Text(), box.prompt);
    WidenInto(kMessageTitle, box.title);
    // A fresh thread for the box: the faulting one may have overflowed its stack.
    UniqueHandle shower(CreateThread(nullptr, 0, ShowCrashBox, &box, 0, nullptr));
    if (shower) {
        WaitForSingleObject(shower.get(), INFINITE);
    } else {
        ShowCrashBox(&box);
    }
    // Nothing more of the run: no further library call, nothing closed, no hand-off.
    TerminateProcess(GetCurrentProcess(), code);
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
