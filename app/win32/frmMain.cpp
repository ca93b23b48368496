// frmMain: a plain Win32 top-level window with a STATIC label and a common-controls progress bar.
#include "app/win32/frmMain.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/RunDriver.h"
#include "app/win32/Resources.h"
#include "core/ErrorReport.h"
#include "core/ProductNames.h"
#include "core/Wipe.h"
#include "core/win32/Win32Text.h"
#include "fetch/FetchRun.h"

namespace vorn::win32 {
namespace {

constexpr UINT kDefaultDpi = 96;
// Posted on the first activation, so that the window is painted before the run blocks it.
constexpr UINT kMsgFormActivate = WM_APP + 1;

LPCWSTR ResourceId(WORD id) {
    // MAKEINTRESOURCE: the id travels in the pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}

int Scale(int pixelsAt96, UINT dpi) {
    return MulDiv(pixelsAt96, static_cast<int>(dpi), static_cast<int>(kDefaultDpi));
}

UINT ScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return kDefaultDpi;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

// The bar takes integer positions; values beyond the int range are pinned to its ends.
int ToBarUnits(float value) {
    constexpr float kLimit = 2147483520.0F;  // the largest float below 2^31
    return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

// The range and position the bar control holds.
struct BarUnits {
    LRESULT low;
    LRESULT high;
    LRESULT pos;
};

BarUnits UnitsOf(HWND bar) {
    return {SendMessageW(bar, PBM_GETRANGE, TRUE, 0), SendMessageW(bar, PBM_GETRANGE, FALSE, 0),
            SendMessageW(bar, PBM_GETPOS, 0, 0)};
}

// Both empty or both full: the bar's pixels are its frame and no fill, or a whole fill, whatever
// the range. Other shares are left to the control.
bool SameFill(const BarUnits& a, const BarUnits& b) {
    if (a.low >= a.high || b.low >= b.high) {
        return false;
    }
    return (a.pos == a.low && b.pos == b.low) || (a.pos == a.high && b.pos == b.high);
}

// What the bar's properties answer to a value they cannot take.
[[noreturn]] void ThrowInvalidPropertyValue() {
    throw RunError(kErrInvalidPropertyValue, "Invalid property value");
}

// The range's ends may be any number but NaN.
void RejectNaN(float value) {
    if (std::isnan(value)) {
        ThrowInvalidPropertyValue();
    }
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    // Shared icons belong to the system: nothing to free.
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, ResourceId(kAppIconId), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON),
                                                      GetSystemMetrics(SM_CYICON), LR_SHARED));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, ResourceId(kAppIconId),
                                                        IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    windowClass.hCursor =
        static_cast<HCURSOR>(LoadImageW(nullptr, ResourceId(32512 /* OCR_NORMAL */), IMAGE_CURSOR,
                                        0, 0, LR_SHARED | LR_DEFAULTSIZE));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kMainClassName;
    if (RegisterClassExW(&windowClass) == 0) {
        const LastError error = TakeLastError();
        if (error.code != ERROR_CLASS_ALREADY_EXISTS) {
            ThrowRunError(error);
        }
    }
}

// Gives the window the client size wanted, whatever its frame measures at the current DPI.
void FitClient(HWND hwnd, int width, int height) {
    RECT window{};
    RECT client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    const int frameWidth = (window.right - window.left) - (client.right - client.left);
    const int frameHeight = (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(hwnd, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CentreOnScreen(HWND hwnd) {
    RECT window{};
    GetWindowRect(hwnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

frmMain::frmMain(Desktop& desktop, std::string sArguments)
    : desktop_(desktop), arguments_(std::move(sArguments)) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_PROGRESS_CLASS;
    InitCommonControlsEx(&controls);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterWindowClass(instance, &frmMain::WindowProc);

    const UINT dpi = ScreenDpi();
    // Created at the client size; Layout then adds the frame as measured, so that the size is
    // worked out in one place for creation and for a change of DPI alike.
    // WM_NCCREATE stores the window handle in hwnd_.
    if (CreateWindowExW(0, kMainClassName, kMainCaptionW, kMainStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        Scale(kClientWidth, dpi), Scale(kClientHeight, dpi), nullptr, nullptr,
                        instance, this) == nullptr) {
        ThrowLastError();
    }
    try {
        CreateControls();
    } catch (...) {
        DestroyWindow(hwnd_);
        throw;
    }
    Layout(dpi);
    CentreOnScreen(hwnd_);
}

frmMain::~frmMain() {
    if (hwnd_ != nullptr) {
        DestroyWindow(hwnd_);
    }
    Wipe(arguments_);  // a /PWD switch puts the password in it
}

void frmMain::CreateControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr): ids
    // The label and the bar share the bar's top row (the layout's 8 + 17 > 24). The label is
    // clipped by its siblings and the bar lies above it, so that row is always the bar's top
    // border, whichever of the two paints last.
    label_ = CreateWindowExW(0, L"STATIC", L"lblDescription",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT, 0, 0, 0, 0, hwnd_,
                             reinterpret_cast<HMENU>(kLabelId), instance, nullptr);
    if (label_ == nullptr) {
        ThrowLastError();
    }
    bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd_,
                           reinterpret_cast<HMENU>(kBarId), instance, nullptr);
    if (bar_ == nullptr) {
        ThrowLastError();
    }
    // Above the label whatever place its creation gave it; the label stays the first child.
    SetWindowPos(bar_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The platform's default GUI font; the bar has no text but takes the same font.
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    SendMessageW(label_, WM_SETFONT, font, FALSE);
    SendMessageW(bar_, WM_SETFONT, font, FALSE);
    ApplyRange();
}

void frmMain::Layout(UINT dpi) {
    FitClient(hwnd_, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi));
    MoveWindow(label_, Scale(kControlLeft, dpi), Scale(kLabelTop, dpi), Scale(kControlWidth, dpi),
               Scale(kControlHeight, dpi), TRUE);
    MoveWindow(bar_, Scale(kControlLeft, dpi), Scale(kBarTop, dpi), Scale(kControlWidth, dpi),
               Scale(kControlHeight, dpi), TRUE);
}

void frmMain::Show(int nCmdShow) {
    ShowWindow(hwnd_, nCmdShow);
    UpdateWindow(hwnd_);
    // A show state that does not activate would leave the run waiting for ever; start it anyway.
    if (GetActiveWindow() != hwnd_) {
        StartRunOnce();
    }
}

void frmMain::StartRunOnce() {
    // Posted, so that the window is painted before the run blocks it.
    if (!activated_) {
        activated_ = true;
        PostMessageW(hwnd_, kMsgFormActivate, 0, 0);
    }
}

std::string frmMain::FillSettings(std::string_view sArguments) {
    return vorn::FillSettings(sArguments, settings_, desktop_);
}

std::string frmMain::GetVornArchiveImage() {
    return vorn::GetVornArchiveImage(settings_, *this, desktop_);
}

void frmMain::Form_Activate() {
    try {
        RunDriver([this] { return FillSettings(arguments_); },
                  [this] { return GetVornArchiveImage(); }, desktop_);
    } catch (...) {
        // The procedures report their own failures; nothing may unwind through the window
        // procedure, so whatever still escapes is reported the same way before unloading.
        try {
            ShowCritical(desktop_, ErrorReportForCurrentException("Form_Activate"));
        } catch (...) {  // NOLINT(bugprone-empty-catch): unloading must go ahead regardless
        }
    }
    runOver_ = true;
    DestroyWindow(hwnd_);
}

void frmMain::SetStatusText(const std::string& sText) {
    const std::wstring text = Widen(sText);
    // The label paints itself at once on every new text, which costs far more than reading it
    // back; the run sets the same text many times in a row ("Downloading files..." per file).
    const int length = GetWindowTextLengthW(label_);
    if (length == static_cast<int>(text.size())) {
        std::wstring shown(text.size() + 1, L'\0');
        shown.resize(static_cast<std::size_t>(GetWindowTextW(label_, shown.data(), length + 1)));
        if (shown == text) {
            return;
        }
    }
    SetWindowTextW(label_, text.c_str());
}

void frmMain::SetProgressMin(float fMin) {
    RejectNaN(fMin);
    min_ = fMin;
    ApplyRange();
}

void frmMain::SetProgressMax(float fMax) {
    RejectNaN(fMax);
    max_ = fMax;
    ApplyRange();
}

void frmMain::SetProgressValue(float fValue) {
    // Written so that NaN fails as well.
    if (!(fValue >= min_ && fValue <= max_)) {
        ThrowInvalidPropertyValue();
    }
    value_ = fValue;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(ToBarUnits(value_)), 0);
}

// A new range pulls the value inside it, as the control does with its position.
void frmMain::ApplyRange() {
    if (min_ <= max_) {
        value_ = std::clamp(value_, min_, max_);
    }
    const BarUnits wanted{ToBarUnits(min_), ToBarUnits(max_), ToBarUnits(value_)};
    // The control repaints itself after every range change, even one that changes no pixel (the
    // run's start: an empty bar given its range), and a themed bar is dear to paint under Wine.
    // With its redraw off it only takes the values. Not while a repaint of it is pending: Wine
    // drops that when redraw goes off.
    const bool quiet =
        SameFill(UnitsOf(bar_), wanted) && GetUpdateRect(bar_, nullptr, FALSE) == FALSE;
    if (quiet) {
        SendMessageW(bar_, WM_SETREDRAW, FALSE, 0);
    }
    SendMessageW(bar_, PBM_SETRANGE32, static_cast<WPARAM>(wanted.low),
                 static_cast<LPARAM>(wanted.high));
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(wanted.pos), 0);
    if (quiet) {
        SendMessageW(bar_, WM_SETREDRAW, TRUE, 0);
    }
}

bool frmMain::LetRepaint() {
    // A quit request belongs to the message loop after the run: keep it for that loop.
    std::optional<WPARAM> quit;
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message == WM_QUIT) {
            quit = message.wParam;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (quit.has_value()) {
        PostQuitMessage(static_cast<int>(*quit));
    }
    return closeAsked_;
}

LRESULT CALLBACK frmMain::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<frmMain*>(create->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<frmMain*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT frmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && IsWindowVisible(hwnd_) != FALSE) {
                StartRunOnce();
            }
            break;
        case kMsgFormActivate:
            Form_Activate();
            return 0;
        case WM_CLOSE:
            // The run holds on to the window until it is over, and then unloads it itself. A
            // close is kept whenever it comes: during a repaint, under a message box (whose
            // answer then counts for nothing; the window is disabled, but a posted close still
            // arrives through the box's loop), or handed on from the box. The run stops at its
            // next step, and the exit code tells the caller.
            if (!runOver_) {
                closeAsked_ = true;
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Layout(HIWORD(wParam));
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(closeAsked_ ? static_cast<int>(ERROR_CANCELLED) : 0);
            return 0;
        case WM_NCDESTROY: {
            HWND hwnd = hwnd_;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            hwnd_ = nullptr;
            label_ = nullptr;
            bar_ = nullptr;
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace vorn::win32
