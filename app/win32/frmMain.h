// The program's one window: status label, progress bar, and the run started on first activation.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "app/FillSettings.h"
#include "core/Platform.h"

namespace vorn::win32 {

inline constexpr const wchar_t* kMainClassName = L"VornDocumentFetcher.frmMain";

// Layout at 96 dots per inch; everything scales with the screen's DPI.
inline constexpr int kClientWidth = 537;
inline constexpr int kClientHeight = 52;
inline constexpr int kControlLeft = 8;
inline constexpr int kLabelTop = 8;
inline constexpr int kBarTop = 24;
inline constexpr int kControlWidth = 521;
inline constexpr int kControlHeight = 17;

inline constexpr int kLabelId = 1;
inline constexpr int kBarId = 2;

// Fixed single border, no minimize or maximize button.
inline constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// Created hidden and centred on the screen; Show() makes it visible. The run (FillSettings, then
// GetVornArchiveImage) starts once, on the first activation after showing, and the window
// unloads itself when the run is over; its WM_DESTROY posts the quit message, whose code is the
// process's exit code: ERROR_CANCELLED when a close was asked at any moment before the run was
// over (during a repaint, under a message box, to the box itself as Win32Desktop hands it on),
// else 0. The run stops at its next step after such a close.
class frmMain : public StatusWindow {
public:
    // Throws RunError with the system's description when the window cannot be created.
    frmMain(Desktop& desktop, std::string sArguments);
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;
    frmMain(frmMain&&) = delete;
    frmMain& operator=(frmMain&&) = delete;

    // Null once the window has been destroyed.
    [[nodiscard]] HWND Handle() const noexcept { return hwnd_; }
    [[nodiscard]] HWND LabelHandle() const noexcept { return label_; }
    [[nodiscard]] HWND BarHandle() const noexcept { return bar_; }
    void Show(int nCmdShow);

    void SetStatusText(const std::string& sText) override;
    void SetProgressMin(float fMin) override;
    void SetProgressMax(float fMax) override;
    void SetProgressValue(float fValue) override;
    [[nodiscard]] float ProgressValue() const override { return value_; }
    bool LetRepaint() override;
    [[nodiscard]] bool CloseAsked() const override { return closeAsked_; }

private:
    // The run's two procedures over the window's settings; Form_Activate calls them in turn.
    // BuildCondition has no wrapper here: the fetch run's body calls it (fetch/SearchStatement.h).
    std::string FillSettings(std::string_view sArguments);
    std::string GetVornArchiveImage();

    void Form_Activate();
    // Posts the run's start once, at the first activation after showing (or at Show).
    void StartRunOnce();

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    void Layout(UINT dpi);
    void ApplyRange();

    Desktop& desktop_;
    std::string arguments_;
    LaunchSettings settings_;
    HWND hwnd_ = nullptr;
    HWND label_ = nullptr;
    HWND bar_ = nullptr;
    // The bar's properties are single-precision; the control only knows integers.
    float min_ = 0.0F;
    float max_ = 100.0F;
    float value_ = 0.0F;
    bool activated_ = false;
    bool runOver_ = false;
    bool closeAsked_ = false;
};

}  // namespace vorn::win32
