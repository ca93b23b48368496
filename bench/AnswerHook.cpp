// A CBT hook that closes each "VornArchive" message box as it activates, inside its own process.
#include <windows.h>

#include <cwchar>

namespace {

bool IsOurBox(HWND hwnd) {
    wchar_t className[16]{};
    wchar_t title[32]{};
    if (GetClassNameW(hwnd, className, 16) == 0 || std::wcscmp(className, L"#32770") != 0) {
        return false;
    }
    GetWindowTextW(hwnd, title, 32);
    return std::wcscmp(title, L"VornArchive") == 0;
}

}  // namespace

// No when the box has a No button, OK otherwise. Posted, so that the box's modal loop takes it
// as a click once it runs; the box has been built and shown by then, as for a person.
extern "C" __declspec(dllexport) LRESULT CALLBACK
    VornBenchAnswerHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the activated window's handle
        HWND hwnd = reinterpret_cast<HWND>(wParam);
        if (IsOurBox(hwnd)) {
            HWND no = GetDlgItem(hwnd, IDNO);
            const int id = no != nullptr ? IDNO : IDOK;
            HWND button = no != nullptr ? no : GetDlgItem(hwnd, IDOK);
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): handle as LPARAM
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
