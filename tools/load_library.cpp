// Test helper: loads the DLL named on its command line; exit status 0 when it loaded.
#include <windows.h>

#include <cstdio>

#include "core/win32/Handles.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: load_library.exe DLL\n", stderr);
        return 1;
    }
    const vorn::win32::UniqueModule module(LoadLibraryW(argv[1]));
    if (!module) {
        std::fprintf(stderr, "load_library: error %lu\n", GetLastError());
        return 2;
    }
    return 0;
}
