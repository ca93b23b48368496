// frmMain in-process: its look at start, the status operations and the run on first activation.
#include "app/win32/frmMain.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/win32/Resources.h"
#include "app/win32/Win32Desktop.h"
#include "core/ErrorReport.h"
#include "core/ProductNames.h"
#include "core/win32/Handles.h"
#include "core/win32/Win32Text.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/ProgramBoxes.h"
#include "tools/WindowSearch.h"

namespace vorn::win32 {
namespace {

using test::FakeDesktop;
using test::Timeline;

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Layout is given in twentieths of a point: 1440 to the inch.
int Twips(int twips) { return static_cast<int>(std::lround(twips * ScreenDpi() / 1440.0)); }

std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    std::wstring name(256, L'\0');
    name.resize(static_cast<std::size_t>(GetClassNameW(hwnd, name.data(), 256)));
    return name;
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // A RECT is the two POINTs the call maps.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

struct BarState {
    int low;
    int high;
    int pos;
};

BarState StateOf(HWND bar) {
    return {static_cast<int>(SendMessageW(bar, PBM_GETRANGE, TRUE, 0)),
            static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0)),
            static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0))};
}

// Whatever a test left in the thread's queue (the quit message of a destroyed frmMain above all)
// must not reach the next one.
void DrainQueue() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (message.message != WM_QUIT) {
            DispatchMessageW(&message);
        }
    }
}

class FrmMain : public ::testing::Test {
protected:
    void TearDown() override { DrainQueue(); }
    FakeDesktop& Desktop() { return desktop_; }

private:
    Timeline timeline_;
    FakeDesktop desktop_{timeline_};
};

TEST_F(FrmMain, RunsAtTheDpiTheTestAsksFor) {
    // The 144-dpi prefix runs these tests again; make sure it really is 144 there.
    const char* expected = std::getenv("VORN_EXPECT_DPI");
    EXPECT_EQ(ScreenDpi(),
              expected != nullptr ? static_cast<int>(std::strtol(expected, nullptr, 10)) : 96);
}

TEST_F(FrmMain, WindowAtStart) {
    frmMain form(Desktop(), "");
    HWND hwnd = form.Handle();
    ASSERT_NE(hwnd, nullptr);

    EXPECT_EQ(TextOf(hwnd), L"VornArchive Document Fetcher");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0U);
    EXPECT_EQ(style & WS_CHILD, 0U);
    EXPECT_EQ(GetMenu(hwnd), nullptr);

    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, Twips(8055));
    EXPECT_EQ(client.bottom, Twips(780));

    RECT window{};
    GetWindowRect(hwnd, &window);
    EXPECT_NEAR(window.left + window.right, GetSystemMetrics(SM_CXSCREEN), 1);
    EXPECT_NEAR(window.top + window.bottom, GetSystemMetrics(SM_CYSCREEN), 1);

    HWND label = form.LabelHandle();
    EXPECT_EQ(ClassOf(label), L"Static");
    EXPECT_EQ(GetParent(label), hwnd);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(label, GWL_STYLE)) & SS_TYPEMASK,
              static_cast<DWORD>(SS_LEFT));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(label, GWL_STYLE)) & WS_BORDER, 0U);
    EXPECT_EQ(TextOf(label), L"lblDescription");
    const RECT labelRect = ChildRect(label);
    EXPECT_EQ(labelRect.left, Twips(120));
    EXPECT_EQ(labelRect.top, Twips(120));
    EXPECT_EQ(labelRect.right - labelRect.left, Twips(7815));
    EXPECT_EQ(labelRect.bottom - labelRect.top, Twips(255));

    HWND bar = form.BarHandle();
    EXPECT_EQ(ClassOf(bar), L"msctls_progress32");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(bar, GWL_STYLE)) & PBS_VERTICAL, 0U);
    const RECT barRect = ChildRect(bar);
    EXPECT_EQ(barRect.left, Twips(120));
    EXPECT_EQ(barRect.top, Twips(360));
    EXPECT_EQ(barRect.right - barRect.left, Twips(7815));
    EXPECT_EQ(barRect.bottom - barRect.top, Twips(255));
    const BarState state = StateOf(bar);
    EXPECT_EQ(state.low, 0);
    EXPECT_EQ(state.high, 100);
    EXPECT_EQ(state.pos, 0);
    EXPECT_EQ(form.ProgressValue(), 0.0F);

    // Default GUI font, the window's own colours untouched.
    // Both handles come back in integers.
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND)),
              GetSysColorBrush(COLOR_BTNFACE));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)

    EXPECT_NE(GetClassLongPtrW(hwnd, GCLP_HICON), 0);
    EXPECT_NE(GetClassLongPtrW(hwnd, GCLP_HICONSM), 0);
    EXPECT_TRUE(Desktop().messages.empty());
}

// Moved to a screen of another DPI, the window takes the place the system suggests and lays
// itself out again at the new DPI. The wParam's two halves differ here (the system sends them
// equal) so that mixing them up shows: the layout follows the high word, the vertical DPI.
TEST_F(FrmMain, DpiChangeTakesTheSuggestedPlaceAndLaysOutAtTheNewDpi) {
    frmMain form(Desktop(), "");
    HWND hwnd = form.Handle();
    ASSERT_NE(hwnd, nullptr);
    // Kept small enough to fit the test screen, which bounds a top-level window's size.
    const int newDpi = ScreenDpi() + 24;
    const auto twipsAt = [newDpi](int twips) {
        return static_cast<int>(std::lround(twips * newDpi / 1440.0));
    };
    RECT suggested{10, 20, 10 + 700, 20 + 150};
    const WPARAM dpis = MAKEWPARAM(static_cast<WORD>(2 * newDpi), static_cast<WORD>(newDpi));
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the message's RECT pointer
    EXPECT_EQ(SendMessageW(hwnd, WM_DPICHANGED, dpis, reinterpret_cast<LPARAM>(&suggested)), 0);

    RECT window{};
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(window.left, suggested.left);
    EXPECT_EQ(window.top, suggested.top);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, twipsAt(8055));
    EXPECT_EQ(client.bottom, twipsAt(780));
    for (const auto& [control, top] :
         {std::pair{form.LabelHandle(), 120}, std::pair{form.BarHandle(), 360}}) {
        const RECT rect = ChildRect(control);
        EXPECT_EQ(rect.left, twipsAt(120));
        EXPECT_EQ(rect.top, twipsAt(top));
        EXPECT_EQ(rect.right - rect.left, twipsAt(7815));
        EXPECT_EQ(rect.bottom - rect.top, twipsAt(255));
    }
}

// The resources object is linked into this program as into VornDocumentFetcher.exe.
TEST_F(FrmMain, ResourcesCarryTwo256ColourIconsVersionAndManifest) {
    HMODULE self = GetModuleHandleW(nullptr);
    const auto id = [](unsigned number) {
        // MAKEINTRESOURCE: the id travels in the pointer.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(number));
    };
    HRSRC group = FindResourceW(self, id(kAppIconId), id(14) /* RT_GROUP_ICON */);
    ASSERT_NE(group, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(self, group)));
    ASSERT_NE(bytes, nullptr);
    const auto word = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    ASSERT_EQ(word(4), 2);  // image count
    std::vector<int> sizes;
    for (std::size_t entry = 6; entry < 6 + 2 * 14; entry += 14) {
        sizes.push_back(bytes[entry]);
        EXPECT_EQ(bytes[entry], bytes[entry + 1]);  // square
        EXPECT_EQ(word(entry + 6), 8) << "bits per pixel";
        // The image itself: a paletted bitmap of 8 bits with a full table of 256 colours.
        HRSRC image = FindResourceW(self, id(static_cast<unsigned>(word(entry + 12))), id(3));
        ASSERT_NE(image, nullptr);
        const auto* header =
            static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(self, image)));
        EXPECT_EQ(header->biBitCount, 8);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(header->biWidth, bytes[entry]);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32}));
    EXPECT_NE(FindResourceW(self, id(1), id(16) /* RT_VERSION */), nullptr);
    EXPECT_NE(FindResourceW(self, id(1), id(24) /* RT_MANIFEST */), nullptr);
}

TEST_F(FrmMain, StatusTextReplacesTheLabel) {
    frmMain form(Desktop(), "");
    form.SetStatusText("Ouverture de la connexion \xC3\xA9t\xC3\xA9...");
    EXPECT_EQ(TextOf(form.LabelHandle()), L"Ouverture de la connexion \u00E9t\u00E9...");
    form.SetStatusText("");
    EXPECT_EQ(TextOf(form.LabelHandle()), L"");
}

TEST_F(FrmMain, ProgressKeepsSinglesAndShowsThemRounded) {
    frmMain form(Desktop(), "");
    form.SetProgressMin(1.0F);
    form.SetProgressMax(7.0F);
    // The range pulls the old value 0 up to the new minimum, as the bar does with its position.
    EXPECT_EQ(form.ProgressValue(), 1.0F);

    struct Case {
        float value;
        int shown;
    };
    for (const Case c :
         {Case{1.0F, 1}, Case{7.0F, 7}, Case{2.4F, 2}, Case{2.5F, 3}, Case{6.6F, 7}}) {
        form.SetProgressValue(c.value);
        EXPECT_EQ(form.ProgressValue(), c.value);
        const BarState state = StateOf(form.BarHandle());
        EXPECT_EQ(state.low, 1);
        EXPECT_EQ(state.high, 7);
        EXPECT_EQ(state.pos, c.shown) << c.value;
    }

    form.SetProgressValue(5.0F);
    form.AdvanceProgress();
    EXPECT_EQ(form.ProgressValue(), 6.0F);
    EXPECT_EQ(StateOf(form.BarHandle()).pos, 6);
}

TEST_F(FrmMain, ValueOutsideTheRangeIsAnInvalidPropertyValue) {
    frmMain form(Desktop(), "");
    form.SetProgressMin(1.0F);
    form.SetProgressMax(7.0F);
    form.SetProgressValue(7.0F);
    for (const float bad :
         {0.999F, 7.001F, -1.0F, 1e30F, std::numeric_limits<float>::quiet_NaN()}) {
        try {
            form.SetProgressValue(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RunError& error) {
            EXPECT_EQ(error.Number(), kErrInvalidPropertyValue);
            EXPECT_STREQ(error.what(), "Invalid property value");
        }
        EXPECT_EQ(form.ProgressValue(), 7.0F);
        EXPECT_EQ(StateOf(form.BarHandle()).pos, 7);
    }
    // Advancing past the maximum fails the same way.
    EXPECT_THROW(form.AdvanceProgress(), RunError);
}

TEST_F(FrmMain, LetRepaintHandlesWhatIsPendingKeepsTheQuitAndDoesNotWait) {
    frmMain form(Desktop(), "");
    // Visible without activation, so that painting is due but the run does not start.
    ShowWindow(form.Handle(), SW_SHOWNA);
    InvalidateRect(form.LabelHandle(), nullptr, TRUE);
    constexpr UINT kProbe = WM_APP + 100;
    PostMessageW(form.Handle(), kProbe, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), kProbe + 1, 0, 0);
    PostQuitMessage(7);

    const auto start = std::chrono::steady_clock::now();
    form.LetRepaint();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    ASSERT_NE(form.Handle(), nullptr) << "the run started without an activation";
    EXPECT_TRUE(Desktop().messages.empty());
    RECT dirty{};
    EXPECT_EQ(GetUpdateRect(form.LabelHandle(), &dirty, FALSE), FALSE) << "label not repainted";
    // The quit first: PeekMessage hands it out whatever the filter.
    MSG message{};
    ASSERT_NE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE), FALSE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7U);
    EXPECT_EQ(PeekMessageW(&message, nullptr, kProbe, kProbe + 1, PM_REMOVE), FALSE);

    // Nothing pending: returns at once.
    const auto idle = std::chrono::steady_clock::now();
    form.LetRepaint();
    EXPECT_LT(std::chrono::steady_clock::now() - idle, std::chrono::milliseconds(500));
}

// The pixels of a child's rectangle as its parent's window shows them, one 32-bit value a pixel,
// row by row: what is on the screen, whichever sibling painted it.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> values;
    bool operator==(const Pixels&) const = default;
};

Pixels PixelsOf(HWND child) {
    const RECT rect = ChildRect(child);
    Pixels pixels{rect.right - rect.left, rect.bottom - rect.top, {}};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HWND parent = GetParent(child);
    HDC window = GetDC(parent);
    HDC memory = CreateCompatibleDC(window);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, pixels.width, pixels.height, window, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    pixels.values.assign(first, first + static_cast<std::ptrdiff_t>(pixels.width) * pixels.height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(parent, window);
    return pixels;
}

// The rows of two pictures of one size that differ, for the failure message.
std::string DifferingRows(const Pixels& shown, const Pixels& own) {
    std::string rows;
    for (int y = 0; y < shown.height; ++y) {
        const auto row = [y, &shown](const Pixels& p) {
            return std::vector<std::uint32_t>(p.values.begin() + y * shown.width,
                                              p.values.begin() + (y + 1) * shown.width);
        };
        if (row(shown) != row(own)) {
            rows += " " + std::to_string(y);
        }
    }
    return rows;
}

// The label (8, 8, 521 x 17 at 96 dpi) and the bar (8, 24, 521 x 17) share the bar's top row
// (two rows at 144 dpi), as the layout gives them. Whatever painted last, the screen must show
// the bar there as the bar alone draws itself: its top border, after a new text and after a new
// position, each followed by the repaint that the run lets the window do.
TEST_F(FrmMain, BarKeepsItsTopRowsAboveTheLabelAtEveryStep) {
    frmMain form(Desktop(), "");
    // Visible without activation: painting is due, the run does not start.
    ShowWindow(form.Handle(), SW_SHOWNA);
    UpdateWindow(form.Handle());
    static_cast<void>(form.LetRepaint());
    HWND bar = form.BarHandle();
    ASSERT_LT(ChildRect(form.LabelHandle()).bottom, ChildRect(bar).bottom);
    ASSERT_GT(ChildRect(form.LabelHandle()).bottom, ChildRect(bar).top) << "no longer overlap";

    struct Step {
        const char* name;
        const char* text;  // nullptr: the text is left as it is
        float value;       // 0: the position is left as it is
    };
    form.SetProgressMin(1.0F);
    form.SetProgressMax(7.0F);
    for (const Step& step :
         {Step{"the window as shown", nullptr, 0.0F},
          Step{"a new text", "Opening connection...", 0.0F}, Step{"a new position", nullptr, 2.0F},
          Step{"a new position, then a text", "Opening archive...", 3.0F},
          Step{"a new text over a filled bar", "Closing connection...", 0.0F},
          Step{"the last position", nullptr, 7.0F}}) {
        SCOPED_TRACE(step.name);
        if (step.value != 0.0F) {
            form.SetProgressValue(step.value);
        }
        if (step.text != nullptr) {
            form.SetStatusText(step.text);
        }
        static_cast<void>(form.LetRepaint());
        const Pixels shown = PixelsOf(bar);
        // The bar painted on its own, last: what it looks like when nothing paints over it.
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const Pixels own = PixelsOf(bar);
        ASSERT_EQ(shown.values.size(), own.values.size());
        EXPECT_TRUE(shown == own) << "rows of the bar not its own:" << DifferingRows(shown, own);
        // Afterwards the label drawn last, as a window moved over it and away would leave it.
        RedrawWindow(form.LabelHandle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_TRUE(PixelsOf(bar) == own)
            << "rows of the bar not its own after the label repainted:"
            << DifferingRows(PixelsOf(bar), own);
    }
}

// A new range may be taken without a repaint only where it changes no pixel, and never at the
// cost of a repaint already due. Each case leaves something else on the screen first where the
// bar is (a fill the control no longer holds, or a smear over it), so a repaint that was skipped
// shows.
TEST_F(FrmMain, RangeChangesLeaveTheBarAsItDrawsItself) {
    frmMain form(Desktop(), "");
    ShowWindow(form.Handle(), SW_SHOWNA);
    UpdateWindow(form.Handle());
    static_cast<void>(form.LetRepaint());
    HWND bar = form.BarHandle();
    const auto smearOverTheBar = [&] {
        const RECT rect = ChildRect(bar);
        HDC window = GetDC(form.Handle());
        FillRect(window, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(form.Handle(), window);
        InvalidateRect(bar, nullptr, TRUE);
    };

    struct Case {
        const char* name;
        float valueBefore;  // in 1 to 7, set and painted first
        bool smear;         // a smear over the bar, its repaint pending, before the new range
        float min;
        float max;
    };
    for (const Case& c : {
             Case{"the run's start: empty, a repaint pending", 1.0F, true, 1.0F, 7.0F},
             Case{"empty stays empty", 1.0F, false, 1.0F, 70.0F},
             Case{"full stays full, a repaint pending", 7.0F, true, 0.0F, 7.0F},
             Case{"a share becomes another", 3.0F, false, 1.0F, 13.0F},
             Case{"full becomes a share", 7.0F, false, 1.0F, 13.0F},
             Case{"empty becomes a share", 1.0F, false, 0.0F, 7.0F},
         }) {
        SCOPED_TRACE(c.name);
        form.SetProgressMin(1.0F);
        form.SetProgressMax(7.0F);
        form.SetProgressValue(c.valueBefore);
        static_cast<void>(form.LetRepaint());
        if (c.smear) {
            smearOverTheBar();
        }
        form.SetProgressMin(c.min);
        form.SetProgressMax(c.max);
        static_cast<void>(form.LetRepaint());
        const Pixels shown = PixelsOf(bar);
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const Pixels own = PixelsOf(bar);
        EXPECT_TRUE(shown == own) << "rows of the bar not its own:" << DifferingRows(shown, own);
    }
}

// Which range changes the window takes with the bar's redraw off: only those from an empty bar
// to an empty one or a full bar to a full one, read from the control's own range (a range of
// one value has no fill to keep). Afterwards the bar is visible and draws the next step.
TEST_F(FrmMain, RangeChangesAreQuietOnlyBetweenEmptyOrFullBars) {
    frmMain form(Desktop(), "");
    ShowWindow(form.Handle(), SW_SHOWNA);
    UpdateWindow(form.Handle());
    HWND bar = form.BarHandle();
    struct Case {
        const char* name;
        float minBefore, maxBefore, valueBefore;
        float min, max;
        bool quiet;
    };
    for (const Case& c : {
             Case{"empty stays empty", 1.0F, 7.0F, 1.0F, 1.0F, 70.0F, true},
             Case{"full stays full", 1.0F, 7.0F, 7.0F, 0.0F, 7.0F, true},
             Case{"empty becomes a share", 1.0F, 7.0F, 1.0F, 0.0F, 7.0F, false},
             Case{"a share becomes another", 1.0F, 7.0F, 3.0F, 1.0F, 13.0F, false},
             Case{"a range of one value opens", 1.0F, 1.0F, 1.0F, 1.0F, 7.0F, false},
         }) {
        SCOPED_TRACE(c.name);
        form.SetProgressMin(c.minBefore);
        form.SetProgressMax(c.maxBefore);
        form.SetProgressValue(c.valueBefore);
        static_cast<void>(form.LetRepaint());
        ASSERT_EQ(GetUpdateRect(bar, nullptr, FALSE), FALSE);
        form.SetProgressMin(c.min);
        form.SetProgressMax(c.max);
        EXPECT_EQ(GetUpdateRect(bar, nullptr, FALSE) == FALSE, c.quiet);
        EXPECT_NE(IsWindowVisible(bar), FALSE);
        static_cast<void>(form.LetRepaint());
        // The next step is drawn: what the screen shows is what the bar draws of itself.
        form.SetProgressValue((c.min + c.max) / 2.0F);
        static_cast<void>(form.LetRepaint());
        const Pixels shown = PixelsOf(bar);
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_TRUE(shown == PixelsOf(bar)) << "the step after the range change not drawn";
    }
}

// Records, when a box comes up, what the window shows behind it, re-activates the window from
// inside the run and, when asked to, closes it there.
class BoxWatchingDesktop : public FakeDesktop {
public:
    using FakeDesktop::FakeDesktop;

    int ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) override {
        if (window != nullptr) {
            HWND hwnd = window->Handle();
            labelBehind = Narrow(TextOf(window->LabelHandle()));
            barBehind = StateOf(window->BarHandle()).pos;
            visibleBehind = IsWindowVisible(hwnd) != FALSE;
            if (closeUnderBox) {
                SendMessageW(hwnd, WM_CLOSE, 0, 0);
            }
            SendMessageW(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
            closeRemembered = window->CloseAsked();
            aliveAfterClose = IsWindow(hwnd) != FALSE && window->Handle() == hwnd;
        }
        return FakeDesktop::ShowMessage(sPrompt, lStyle, sTitle);
    }

    frmMain* window = nullptr;
    bool closeUnderBox = false;
    std::string labelBehind;
    int barBehind = -1;
    bool visibleBehind = false;
    bool aliveAfterClose = false;
    bool closeRemembered = false;
};

// Pumps as the program's loop does, until the quit message or the deadline.
std::optional<WPARAM> RunMessageLoop(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    MSG message{};
    while (std::chrono::steady_clock::now() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (message.message == WM_QUIT) {
                return message.wParam;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return std::nullopt;
}

// Every show state starts the run, those that do not activate the window included: a calling
// application may start the program minimised or behind its own window. A close under the
// driver's box is kept: the window stays until the run is over, which then ends with
// ERROR_CANCELLED.
TEST_F(FrmMain, FirstActivationRunsOnceReportsMissingSettingsThenUnloads) {
    struct Case {
        const char* arguments;
        std::string prompt;
        int show;
        bool closeUnderBox;
    };
    // Each shown window costs Wine two seconds to take down: one case per show state.
    const std::vector<Case> cases = {
        {"", test::kAllMissing, SW_SHOWNORMAL, false},
        {"", test::kAllMissing, SW_SHOWNOACTIVATE, false},
        {"", test::kAllMissing, SW_SHOWMINNOACTIVE, false},
        {"/HST h/PRT 1/USR u/PWD p/MDL m/PRG v.exe", test::kMissingQuery, SW_SHOWNORMAL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        SCOPED_TRACE("show state " + std::to_string(c.show));
        Timeline events;
        BoxWatchingDesktop watching(events);
        watching.closeUnderBox = c.closeUnderBox;
        frmMain form(watching, c.arguments);
        watching.window = &form;
        form.Show(c.show);

        const std::optional<WPARAM> quit = RunMessageLoop(std::chrono::seconds(10));
        ASSERT_TRUE(quit.has_value()) << "the window did not unload";
        EXPECT_EQ(*quit, c.closeUnderBox ? static_cast<WPARAM>(ERROR_CANCELLED) : 0U);
        EXPECT_EQ(form.Handle(), nullptr);

        ASSERT_EQ(watching.messages.size(), 1U);
        EXPECT_EQ(watching.messages[0], test::Critical(c.prompt));
        EXPECT_EQ(watching.labelBehind, "lblDescription");
        EXPECT_EQ(watching.barBehind, 0);
        EXPECT_TRUE(watching.visibleBehind);
        EXPECT_TRUE(watching.aliveAfterClose) << "a close request ended the window mid-run";
        EXPECT_EQ(watching.closeRemembered, c.closeUnderBox) << "a close under the box was lost";
        DrainQueue();
    }
}

// A close (the close button and Alt+F4 come as WM_SYSCOMMAND) is remembered whenever it comes
// before the run is over, handled by a repaint or outside one (as under a message box), and
// every later repaint reports it; the window stays.
TEST_F(FrmMain, CloseIsRememberedWheneverItComesAndTheWindowStays) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool posted;  // handled by the next repaint; else sent, handled at once
    };
    for (const Case& c :
         {Case{"WM_CLOSE at a repaint", WM_CLOSE, 0, true},
          Case{"WM_CLOSE outside a repaint", WM_CLOSE, 0, false},
          Case{"close from the system menu", WM_SYSCOMMAND, SC_CLOSE, true},
          Case{"close from the system menu, outside a repaint", WM_SYSCOMMAND, SC_CLOSE, false}}) {
        SCOPED_TRACE(c.name);
        // Left hidden: the run does not start, and the window goes quickly.
        frmMain form(Desktop(), "");
        HWND hwnd = form.Handle();
        EXPECT_FALSE(form.LetRepaint());
        if (c.posted) {
            PostMessageW(hwnd, c.message, c.wParam, 0);
            EXPECT_FALSE(form.CloseAsked()) << "known before it was handled";
        } else {
            SendMessageW(hwnd, c.message, c.wParam, 0);
            EXPECT_TRUE(form.CloseAsked());
        }
        EXPECT_TRUE(form.LetRepaint());
        EXPECT_TRUE(form.LetRepaint()) << "forgotten at the next repaint";
        EXPECT_TRUE(IsWindow(hwnd) != FALSE && form.Handle() == hwnd) << "the window went";
        EXPECT_TRUE(Desktop().messages.empty());
        DrainQueue();
    }
}

// A close asked before the run's first step stops it there: no library call, no box, and the
// quit code, which the program returns, is ERROR_CANCELLED (0 after a run that was not stopped,
// as the first-activation test shows).
TEST_F(FrmMain, RunStoppedByACloseUnloadsTheWindowWithErrorCancelled) {
    const char* complete = "/HST h/PRT 1/USR u/PWD p/MDL m/QRY q/ARC FACT/PRG v.exe";
    Timeline events;
    FakeDesktop desktop(events);
    frmMain form(desktop, complete);
    form.Show(SW_SHOWNOACTIVATE);
    // Queued behind the run's start: the run's first repaint handles it.
    PostMessageW(form.Handle(), WM_CLOSE, 0, 0);

    const std::optional<WPARAM> quit = RunMessageLoop(std::chrono::seconds(10));
    ASSERT_TRUE(quit.has_value()) << "the window did not unload";
    EXPECT_EQ(*quit, static_cast<WPARAM>(ERROR_CANCELLED));
    EXPECT_EQ(form.Handle(), nullptr);
    // Not even the box of a missing library: the run stopped before its first call.
    EXPECT_TRUE(desktop.messages.empty()) << desktop.messages.front().prompt;
}

// From a thread of its own, as another program would: waits for the run's box and gives it one
// message, then says whether it found a box. A box still up three seconds later is answered
// with OK, so that the run ends either way.
class BoxCloser {
public:
    BoxCloser(UINT message, WPARAM wParam, bool post)
        : message_(message),
          wParam_(wParam),
          post_(post),
          thread_(CreateThread(nullptr, 0, &BoxCloser::Run, this, 0, nullptr)) {}
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;
    BoxCloser(BoxCloser&&) = delete;
    BoxCloser& operator=(BoxCloser&&) = delete;
    ~BoxCloser() { WaitForSingleObject(thread_.get(), INFINITE); }

    bool FoundABox() {
        WaitForSingleObject(thread_.get(), INFINITE);
        return found_;
    }

private:
    static DWORD WINAPI Run(LPVOID self) {
        static_cast<BoxCloser*>(self)->CloseTheBox();
        return 0;
    }
    void CloseTheBox() {
        for (int tries = 0; tries < 500 && !found_; ++tries) {
            HWND box = FindTopLevel(GetCurrentProcessId(), [](HWND window) {
                return IsWindowVisible(window) != FALSE && ClassOf(window) == L"#32770" &&
                       CaptionOf(window) == kMessageTitleW;
            });
            if (box == nullptr) {
                Sleep(20);
                continue;
            }
            found_ = true;
            if (post_) {
                PostMessageW(box, message_, wParam_, 0);
            } else {
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(box, message_, wParam_, 0, SMTO_NORMAL, 5000, &ignored);
            }
            for (int waits = 0; waits < 150 && IsWindow(box) != FALSE; ++waits) {
                Sleep(20);
            }
            if (IsWindow(box) != FALSE) {
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0, SMTO_NORMAL, 5000,
                                    &ignored);
            }
        }
    }

    UINT message_;
    WPARAM wParam_;
    bool post_;
    bool found_ = false;
    UniqueHandle thread_;
};

// The box's own WM_CLOSE, posted as taskkill without /f posts one to every top-level window of
// the process, is a close of the run: Win32Desktop hands it to the window, and the run ends
// with ERROR_CANCELLED (Windows ends an OK box on it as if OK were pressed; so does Wine). The
// box's close button, a user dismissing the box, is not: it sends its close.
TEST_F(FrmMain, CloseToTheBoxItselfIsACloseOfTheRun) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        bool post;
        WPARAM quit;
    };
    for (const Case& c : {Case{"WM_CLOSE posted to the box", WM_CLOSE, 0, true, ERROR_CANCELLED},
                          Case{"the box's close button", WM_SYSCOMMAND, SC_CLOSE, false, 0}}) {
        SCOPED_TRACE(c.name);
        Win32Desktop desktop;
        // Settings missing: the driver's box is the run's only one.
        frmMain form(desktop, "");
        desktop.SetOwner(form.Handle());
        BoxCloser closer(c.message, c.wParam, c.post);
        form.Show(SW_SHOWNOACTIVATE);

        const std::optional<WPARAM> quit = RunMessageLoop(std::chrono::seconds(15));
        ASSERT_TRUE(closer.FoundABox());
        ASSERT_TRUE(quit.has_value()) << "the window did not unload";
        EXPECT_EQ(*quit, c.quit);
        DrainQueue();
    }
}

}  // namespace
}  // namespace vorn::win32
