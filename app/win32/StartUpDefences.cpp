// Heap termination on corruption, and the current folder out of the DLL and program searches.
#include "app/win32/StartUpDefences.h"

#include <windows.h>

#include <string>

#include "core/win32/ModuleFile.h"

namespace vorn::win32 {

void TakeStartUpDefences() {
    // A 32-bit process whose subsystem version is below 6 would go on after the heap was found
    // corrupted; the program keeps subsystem 4.0 so that its window frame stays as it is.
    HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);

    // The caller's current folder may be a share, Downloads or an unpacked archive: no DLL is
    // taken from it. With a folder given, the search becomes the program's folder, that folder,
    // the system folders, PATH (the maker's client is often installed on PATH, so
    // SetDefaultDllDirectories, which drops PATH, is no choice). The system folder is named
    // because it is searched right after anyway: nothing is added to this process's search nor
    // to the viewer's, which inherits it. The empty string would mean the same on Windows, but
    // Wine 8 ignores it and keeps the current folder; it is only the fallback.
    const std::wstring system = SystemFolder();
    if (system.empty() || SetDllDirectoryW(system.c_str()) == 0) {
        SetDllDirectoryW(L"");
    }

    // With this set (any value), CreateProcess leaves the current folder out when it looks for a
    // program named without a backslash: a viewer named "view.exe" is not taken from the
    // caller's folder, while the program's folder, System32 and PATH still are. The viewer
    // inherits the variable.
    SetEnvironmentVariableW(L"NoDefaultCurrentDirectoryInExePath", L"1");
}

}  // namespace vorn::win32
