// The floor of a whole fetcher run: its window, label, themed bar, shown steps and question, no
// DLL.
//
// Usage: bench_floor.exe DOCUMENTS ITEMS
//
// The floor's window (bench/FloorWindow.h: the fetcher's kind of window, label and themed bar,
// written as plainly as they go). On its first activation the fetch run itself drives it, over
// an in-process library that answers at once (the tests' FakeVornLibrary) with a search of
// DOCUMENTS documents of ITEMS image items each, so that the steps it shows are the fetcher's
// own (for 20 x 5: 146 shows, 66 new texts, 7 positions) and the question box comes up as the
// fetcher's does, through the same desktop. What is left out is the DLL, its downloads and
// frmMain's own work. Exit status 0 when the run downloaded every item and showed one box only.
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/win32/Win32Desktop.h"
#include "bench/FloorWindow.h"
#include "fetch/FetchRun.h"
#include "tests/support/FakeVornLibrary.h"

namespace {

constexpr UINT kMsgRun = WM_APP + 1;
constexpr int kIdNo = 7;

// The desktop the fetcher has, counting the boxes.
class CountingDesktop : public vorn::Desktop {
public:
    int ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) override {
        ++boxes;
        answer = real.ShowMessage(sPrompt, lStyle, sTitle);
        return answer;
    }
    void StartProgram(const std::string& sCommandLine) override { real.StartProgram(sCommandLine); }
    std::optional<std::string> Environment(const std::string& sName) override {
        return real.Environment(sName);
    }
    std::string ExecutableFolder() override { return real.ExecutableFolder(); }
    std::optional<std::string> FolderForLibrary(const std::string& sFolder) override {
        return real.FolderForLibrary(sFolder);
    }
    std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                              const std::string& sFile, const std::string& sDefault) override {
        return real.ReadIniString(sSection, sKey, sFile, sDefault);
    }
    bool IsDangerousFileType(const std::string& sExtension) override {
        return real.IsDangerousFileType(sExtension);
    }
    // NOLINTBEGIN(cppcoreguidelines-non-private-member-variables-in-classes): read back by main
    vorn::win32::Win32Desktop real;
    int boxes = 0;
    int answer = 0;
    // NOLINTEND(cppcoreguidelines-non-private-member-variables-in-classes)
};

// The library's answers: a search of `documents` documents, each listing `items` image items.
void Script(vorn::test::FakeVornLibrary& library, int documents, int items) {
    library.script.results[vorn::VornFn::OpenArchiv] = {5};
    library.script.searchLines = {"nid\tversion\trevision\tcdate"};
    for (int d = 1; d <= documents; ++d) {
        const std::string id = "D" + std::to_string(d);
        library.script.searchLines.push_back(id + "\t1\t0\t2024-01-01");
        vorn::test::FakeDocument document{d, 0, {}};
        for (int i = 1; i <= items; ++i) {
            document.listing.push_back(std::to_string(d * 100 + i) + "\t1\t0\tpage" +
                                       std::to_string(i) + ".tif\t2000");
        }
        library.script.documents[id] = document;
    }
}

struct Floor {
    vorn::bench::FloorWindow window;
    CountingDesktop desktop;
    vorn::LaunchSettings settings{.sHost = "localhost",
                                  .sPort = "4000",
                                  .sUserName = "bench",
                                  .sPassword = "x",
                                  .sModule = "VIEW",
                                  .sQuery = "Q20",
                                  .sArchive = "BENCH",
                                  .sProgram = "viewer.exe"};
    std::string report;
    bool started = false;
};

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* floor = reinterpret_cast<Floor*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (floor == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
        case WM_ACTIVATE:
            // Leaves the activation handler first, as the fetcher does before its run.
            if (LOWORD(wParam) != WA_INACTIVE && !floor->started) {
                floor->started = true;
                PostMessageW(hwnd, kMsgRun, 0, 0);
            }
            break;
        case kMsgRun:
            floor->report =
                vorn::GetVornArchiveImage(floor->settings, floor->window, floor->desktop);
            DestroyWindow(hwnd);
            floor->window.Forget();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::optional<int> Number(std::wstring_view text) {
    int value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9' || value > 9999) {
            return std::nullopt;
        }
        value = value * 10 + (c - L'0');
    }
    return text.empty() || value < 1 ? std::nullopt : std::optional(value);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*hInstance*/, HINSTANCE /*hPrevInstance*/, PWSTR /*lpCmdLine*/,
                    int nShowCmd) {
    // The C runtime's split of the command line (-municode).
    const std::vector<std::wstring_view> args(__wargv, __wargv + __argc);
    const std::optional<int> documents = args.size() == 3 ? Number(args[1]) : std::nullopt;
    const std::optional<int> items = args.size() == 3 ? Number(args[2]) : std::nullopt;
    if (!documents || !items) {
        return 2;
    }
    vorn::test::Timeline timeline;
    vorn::test::FakeVornLibrary library(timeline);
    Script(library, *documents, *items);

    Floor floor;
    if (!floor.window.Create(WindowProc, &floor)) {
        return 1;
    }
    HWND hwnd = floor.window.Handle();
    floor.desktop.real.SetOwner(hwnd);
    ShowWindow(hwnd, nShowCmd);
    UpdateWindow(hwnd);
    // As the fetcher does: a window the show did not activate starts its run at once rather
    // than wait for an activation that may come late (from the X server) or never.
    if (GetActiveWindow() != hwnd && !floor.started) {
        floor.started = true;
        PostMessageW(hwnd, kMsgRun, 0, 0);
    }
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    const auto downloads = library.CountOf(vorn::VornFn::GetDataFile);
    const bool asExpected = floor.report.empty() && floor.started && floor.desktop.boxes == 1 &&
                            floor.desktop.answer == kIdNo &&
                            downloads == static_cast<std::size_t>(*documents * *items);
    return asExpected ? 0 : 1;
}
