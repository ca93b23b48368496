// Entry point of the Windows program: defences, crash reporter, library, desktop, frmMain, loop.
#include <windows.h>

#include "app/win32/CommandLine.h"
#include "app/win32/LibraryCrashReporter.h"
#include "app/win32/StartUpDefences.h"
#include "app/win32/Win32Desktop.h"
#include "app/win32/frmMain.h"
#include "archive/VornLibrary.h"
#include "archive/win32/Win32VornModule.h"
#include "core/ErrorReport.h"
#include "core/Platform.h"
#include "core/win32/Win32Text.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int nShowCmd) {
    // Before anything can load a DLL or start a program: nothing from the current folder.
    vorn::win32::TakeStartUpDefences();
    // Then the crash reporter: the library runs on this thread, from the window's activation on.
    vorn::win32::InstallLibraryCrashReporter();
    vorn::VornLibraryLoader::Instance().Install(vorn::win32::MakeWin32VornModule());
    vorn::win32::Win32Desktop desktop;
    try {
        // GetCommandLineW rather than wWinMain's argument: the runtime's skipping of the
        // program name is not ours to rely on.
        vorn::win32::frmMain window(
            desktop, vorn::win32::Narrow(vorn::win32::ArgumentText(GetCommandLineW())));
        desktop.SetOwner(window.Handle());
        window.Show(nShowCmd);
        MSG message{};
        for (;;) {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                // The window's quit code: ERROR_CANCELLED after a stop by a close request, so a
                // calling application can tell a cancelled fetch from one that went through.
                return static_cast<int>(message.wParam);
            }
            if (got < 0) {
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    } catch (...) {
        // Only the window's creation can get here; without a window there is no run.
        desktop.SetOwner(nullptr);
        vorn::ShowCritical(desktop, vorn::ErrorReportForCurrentException("WinMain"));
        return 1;
    }
    // Beyond a stop, the run's outcome is reported to the user, not to the caller.
    return 0;
}
