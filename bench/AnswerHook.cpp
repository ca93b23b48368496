// A CBT hook that closes each "VornArchive" message box as it activates, inside its own process.
#include <windows.h>

#include "core/ProductNames.h"
#include "tools/OtherProcessWindows.h"

namespace {

bool IsOurBox(HWND hwnd) {
    return vorn::test::ClassOf(hwnd) == L"#32770" &&
           vorn::test::CaptionOf(hwnd) == vorn::kMessageTitleW;
}

// No when the box has a No button, OK otherwise; posted, so that the box's modal loop takes it
// as a click once it runs.
void ClickAnswer(HWND box) {
    HWND no = GetDlgItem(box, IDNO);
    const int id = no != nullptr ? IDNO : IDOK;
    HWND button = no != nullptr ? no : GetDlgItem(box, IDOK);
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the button's handle as LPARAM
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
}

}  // namespace

// Answered at activation: the box has been built and shown by then, as for a person.
extern "C" __declspec(dllexport) LRESULT CALLBACK
    VornBenchAnswerHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        HWND hwnd = reinterpret_cast<HWND>(wParam);  // the activated window
        // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        if (IsOurBox(hwnd)) {
            ClickAnswer(hwnd);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
