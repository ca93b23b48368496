// Test helper: faults while a library call is marked in progress, as a crashing client library
// would, with the program's crash reporter installed.
//
// Usage: crash_probe.exe access|stack|illegal
#include <windows.h>

#include <string>

#include "archive/VornLibrary.h"
#include "archive/win32/LibraryCrashReporter.h"

namespace {

// Deep enough frames that the stack runs out soon; `stop` is never reached.
int Deeper(int depth, int stop) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == stop) {
        return frame[0];
    }
    return Deeper(depth + 1, stop) + frame[0];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    vorn::win32::InstallLibraryCrashReporter();
    if (argc != 2) {
        return 1;
    }
    const std::wstring mode = argv[1];
    const vorn::VornLibraryLoader::CallScope inProgress(vorn::VornFn::GetDataFile);
    if (mode == L"access") {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    } else if (mode == L"stack") {
        return Deeper(0, argc - 3);
    } else if (mode == L"illegal") {
        __builtin_trap();
    }
    return 2;
}
