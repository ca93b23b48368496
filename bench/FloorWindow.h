// The floor's status window: the fetcher's window, label and themed bar, as plainly as they go.
#pragma once

#include <windows.h>

#include <string>

#include "core/Platform.h"

namespace vorn::bench {

// A top-level window of the fetcher's kind (size at the screen's DPI, style, caption, icons;
// the program's resources give it the manifest, so the bar is themed) with a STATIC label and
// a progress bar laid out as the fetcher's, the bar above the label. Each status operation goes
// straight to its control, and only what shows is done: a text already there is not set again,
// and a range is taken with the bar's redraw off (the run sets its range while the bar is
// empty; callers keep to that).
class FloorWindow : public StatusWindow {
public:
    FloorWindow() = default;
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;
    FloorWindow(FloorWindow&&) = delete;
    FloorWindow& operator=(FloorWindow&&) = delete;
    ~FloorWindow() override;

    // Created hidden and centred; `procedure` gets the window's messages, `param` arrives in
    // WM_NCCREATE. False when the window or a control could not be made.
    bool Create(WNDPROC procedure, void* param);
    [[nodiscard]] HWND Handle() const noexcept { return hwnd_; }
    // The window's own procedure has destroyed it.
    void Forget() noexcept { hwnd_ = nullptr; }

    void SetStatusText(const std::string& sText) override;
    void SetProgressMin(float fMin) override;
    void SetProgressMax(float fMax) override;
    void SetProgressValue(float fValue) override;
    [[nodiscard]] float ProgressValue() const override { return value_; }
    bool LetRepaint() override;
    // The floor's window is never asked to close.
    [[nodiscard]] bool CloseAsked() const override { return false; }

private:
    void SetRange();

    HWND hwnd_ = nullptr;
    HWND label_ = nullptr;
    HWND bar_ = nullptr;
    std::wstring text_ = L"lblDescription";
    int min_ = 0;
    int max_ = 100;
    float value_ = 0.0F;
};

}  // namespace vorn::bench
