// The floor's status window: a plain top-level window with the fetcher's label and themed bar.
#include "bench/FloorWindow.h"

#include <commctrl.h>

#include <utility>

#include "app/win32/Resources.h"
#include "app/win32/frmMain.h"
#include "core/ProductNames.h"
#include "core/win32/Win32Text.h"

namespace vorn::bench {
namespace {

constexpr const wchar_t* kClassName = L"VornBench.FloorWindow";

// MulDiv rounds to the nearest pixel: 537 at 120 DPI is 671.25, so 671.
int Scale(int pixelsAt96, int dpi) { return MulDiv(pixelsAt96, dpi, 96); }

LPCWSTR ResourceId(WORD id) {
    // MAKEINTRESOURCE: the id travels in the pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}

HICON AppIcon(HINSTANCE instance, int width, int height) {
    // Shared icons belong to the system: nothing to free.
    return static_cast<HICON>(
        LoadImageW(instance, ResourceId(win32::kAppIconId), IMAGE_ICON, width, height, LR_SHARED));
}

}  // namespace

FloorWindow::~FloorWindow() {
    // A procedure that has destroyed the window must have called Forget, or this would use a dead
    // handle. The label and bar go with their parent.
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
}

// A false return may leave the window made but incomplete; hwnd_ is then set and the destructor
// removes it.
bool FloorWindow::Create(WNDPROC procedure, void* param) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    // Registers the progress bar's class, without which creating bar_ below would fail.
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = AppIcon(instance, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    windowClass.hIconSm =
        AppIcon(instance, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    windowClass.hCursor = LoadCursorW(nullptr, ResourceId(32512 /* OCR_NORMAL */));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kClassName;
    // Fails if the name is already registered for this program, so a second Create in one process
    // returns false.
    if (RegisterClassExW(&windowClass) == 0) {
        return false;
    }

    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT frame{0, 0, Scale(win32::kClientWidth, dpi), Scale(win32::kClientHeight, dpi)};
    // Grows the client size to the outer size. Left and top turn negative as the frame is added,
    // hence the subtractions below.
    AdjustWindowRectEx(&frame, win32::kMainStyle, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // The procedure already gets WM_NCCREATE and other messages during this call, while hwnd_ is
    // still null.
    hwnd_ = CreateWindowExW(0, kClassName, kMainCaptionW, win32::kMainStyle,
                            (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                            (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr,
                            nullptr, instance, param);
    if (hwnd_ == nullptr) {
        return false;
    }

    const int left = Scale(win32::kControlLeft, dpi);
    const int controlWidth = Scale(win32::kControlWidth, dpi);
    const int controlHeight = Scale(win32::kControlHeight, dpi);
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr): ids
    label_ = CreateWindowExW(0, L"STATIC", text_.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT, left,
                             Scale(win32::kLabelTop, dpi), controlWidth, controlHeight, hwnd_,
                             reinterpret_cast<HMENU>(win32::kLabelId), instance, nullptr);
    bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, left,
                           Scale(win32::kBarTop, dpi), controlWidth, controlHeight, hwnd_,
                           reinterpret_cast<HMENU>(win32::kBarId), instance, nullptr);
    // A stock font, so it is never deleted.
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (label_ == nullptr || bar_ == nullptr) {
        return false;
    }
    // The label clips its siblings, so with the bar on top it does not paint over the bar where
    // they overlap.
    SetWindowPos(bar_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(label_, WM_SETFONT, font, FALSE);
    SendMessageW(bar_, WM_SETFONT, font, FALSE);
    return true;
}

void FloorWindow::SetStatusText(const std::string& sText) {
    std::wstring text = win32::Widen(sText);
    // text_ starts as the text the label was created with, so the comparison holds from the first
    // call on.
    if (text != text_) {
        text_ = std::move(text);
        SetWindowTextW(label_, text_.c_str());
    }
}

void FloorWindow::SetProgressMin(float fMin) {
    // The cast drops the fraction, 2.9 becoming 2. The new bound is sent at once with the current
    // other one, so between two setters the bar may briefly have a mixed range.
    min_ = static_cast<int>(fMin);
    SetRange();
}

void FloorWindow::SetProgressMax(float fMax) {
    max_ = static_cast<int>(fMax);
    SetRange();
}

void FloorWindow::SetProgressValue(float fValue) {
    // Kept with its fraction for ProgressValue, while the bar gets whole steps: 3.7 reads back as
    // 3.7 but shows as 3.
    value_ = fValue;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(static_cast<int>(fValue)), 0);
}

bool FloorWindow::LetRepaint() {
    MSG message{};
    // Takes messages for all of this thread's windows, not just this one, so their procedures can
    // run again inside the caller. Paint messages come once no other posted message or input is
    // waiting.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return false;
}

void FloorWindow::SetRange() {
    // Turning redraw off drops a pending repaint under Wine: only when none is due.
    const bool quiet = GetUpdateRect(bar_, nullptr, FALSE) == FALSE;
    // The answer is kept in quiet so that redraw is turned back on exactly when it was turned off.
    if (quiet) {
        SendMessageW(bar_, WM_SETREDRAW, FALSE, 0);
    }
    // Both bounds travel in one message, as full 32-bit numbers. Turning redraw on again does not
    // itself repaint the bar, which is why it should be empty when the range changes.
    SendMessageW(bar_, PBM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
    if (quiet) {
        SendMessageW(bar_, WM_SETREDRAW, TRUE, 0);
    }
}

}  // namespace vorn::bench
