// Test helper: loads the DLL named on its command line; exit status 0 when it loaded.
#include <windows.h>

#include "core/win32/Handles.h"
#include "core/win32/Win32Text.h"
#include "tools/ToolText.h"

using vorn::test::Complain;

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        Complain("usage: load_library.exe DLL");
        return 1;
    }
    const vorn::win32::UniqueModule module(LoadLibraryW(argv[1]));
    if (!module) {
        Complain("cannot load it: " + vorn::win32::TakeLastError().text);
        return 2;
    }
    return 0;
}
