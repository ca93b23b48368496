// Test helper: loads the DLL named on its command line; exit status 0 when it loaded.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/win32/Handles.h"

namespace {

// A diagnostic; nothing is to be done when stderr is gone.
void Complain(const std::string& line) { static_cast<void>(std::fputs(line.c_str(), stderr)); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        Complain("usage: load_library.exe DLL\n");
        return 1;
    }
    const vorn::win32::UniqueModule module(LoadLibraryW(argv[1]));
    if (!module) {
        Complain("load_library: error " + std::to_string(GetLastError()) + "\n");
        return 2;
    }
    return 0;
}
