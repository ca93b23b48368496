// The least a program of the fetcher's kind does: show a 537 x 52 window, then exit at activation.
#include <windows.h>

#include <cwchar>

#include "core/ProductNames.h"

namespace {

// The area inside the frame, in pixels and not scaled for DPI.
constexpr int kClientWidth = 537;
constexpr int kClientHeight = 52;
constexpr UINT kMsgActivated = WM_APP + 1;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// Both flags are global because the procedure is handed no data of its own; they serve the one
// window.
bool g_withBox = false;
bool g_activated = false;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // Leaves the activation handler first, as the fetcher does before its run.
            if (LOWORD(wParam) != WA_INACTIVE && !g_activated) {
                // Set before posting, so later activations, such as the one after the message box
                // closes, do not start a second exit.
                g_activated = true;
                PostMessageW(hwnd, kMsgActivated, 0, 0);
            }
            // Goes on to DefWindowProcW, which gives the activated window the keyboard focus.
            break;
        case kMsgActivated:
            if (g_withBox) {
                // Runs its own message loop and returns only when the box is answered, so the
                // window stays until then.
                MessageBoxW(hwnd, L"Host\r\nPort", vorn::kMessageTitleW, MB_OK | MB_ICONERROR);
            }
            // Sends WM_DESTROY before it returns; that posts the quit message which ends the loop
            // in wWinMain.
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// With --box it also shows one critical message box before exiting, to price the box alone.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, PWSTR lpCmdLine,
                    int nShowCmd) {
    // A plain substring search, so the option may stand anywhere in the arguments.
    g_withBox = std::wcsstr(lpCmdLine, L"--box") != nullptr;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = hInstance;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"VornBench.MinimalWindow";
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HWND hwnd = CreateWindowExW(0, windowClass.lpszClassName, vorn::kMainCaptionW, kStyle,
                                (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                nullptr, nullptr, hInstance, nullptr);
    if (hwnd == nullptr) {
        return 1;
    }
    ShowWindow(hwnd, nShowCmd);
    // Paints at once. Activation may already have posted kMsgActivated during ShowWindow, but that
    // waits for the loop below, so the window is drawn before it is destroyed.
    UpdateWindow(hwnd);
    MSG message{};
    // Ends on 0, the quit message, and also on -1, an error.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
