// The fetch run inside one process, with frmMain, with the floor's window and with none, in turn.
//
// Usage: status_bench.exe ROUNDS HOST PORT USER PASSWORD MODULE QUERY ARCHIVE
//
// Each round runs GetVornArchiveImage over the real vorndmsclntlib.dll three times: with the
// program's own status window, with the floor's (bench/FloorWindow.h), both shown side by side,
// and with a status window that does nothing; the hand-off's question is answered No without a
// box. Then it times shows (status text, then repaint) of a new text and of the text already
// shown. Prints "key value" lines: medians in microseconds (of the runs, of the time inside
// frmMain's label, bar and repaint operations in a run, of the run's start up to its first
// repaint, of one show), the number of shows per run, and the ratios of the runs.
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <iomanip>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/win32/Win32Desktop.h"
#include "app/win32/frmMain.h"
#include "archive/VornLibrary.h"
#include "archive/win32/Win32VornModule.h"
#include "bench/FloorWindow.h"
#include "bench/Microseconds.h"
#include "core/Platform.h"
#include "fetch/FetchRun.h"

namespace {

// The real environment; every question answered No at once, so no viewer starts.
class BenchDesktop : public vorn::Desktop {
public:
    int ShowMessage(const std::string& /*sPrompt*/, int /*lStyle*/,
                    const std::string& /*sTitle*/) override {
        ++messages_;
        return 7;  // IDNO
    }
    void StartProgram(const std::string& /*sCommandLine*/) override { ++starts_; }
    std::optional<std::string> Environment(const std::string& sName) override {
        return real_.Environment(sName);
    }
    std::string ExecutableFolder() override { return real_.ExecutableFolder(); }
    std::optional<std::string> FolderForLibrary(const std::string& sFolder) override {
        return real_.FolderForLibrary(sFolder);
    }
    std::string ReadIniString(const std::string& sSection, const std::string& sKey,
                              const std::string& sFile, const std::string& sDefault) override {
        return real_.ReadIniString(sSection, sKey, sFile, sDefault);
    }
    bool IsDangerousFileType(const std::string& sExtension) override {
        return real_.IsDangerousFileType(sExtension);
    }
    [[nodiscard]] int Messages() const { return messages_; }
    [[nodiscard]] int Starts() const { return starts_; }

private:
    vorn::win32::Win32Desktop real_;
    int messages_ = 0;
    int starts_ = 0;
};

using vorn::bench::NowUs;

// Time spent inside frmMain's operations during one run.
struct Spent {
    double textUs = 0.0;
    double barUs = 0.0;
    double repaintUs = 0.0;
    // The run's start: from its first range change to the end of its first repaint.
    double startUs = 0.0;
};

// Passes everything on to frmMain, adding up the time spent in its label, its bar and repaints.
class TimedWindow : public vorn::StatusWindow {
public:
    explicit TimedWindow(vorn::StatusWindow& window) : window_(window) {}
    void SetStatusText(const std::string& sText) override {
        const double start = NowUs();
        window_.SetStatusText(sText);
        spent_.textUs += NowUs() - start;
    }
    void SetProgressMin(float fMin) override {
        if (startedAt_ < 0.0) {
            startedAt_ = NowUs();
        }
        window_.SetProgressMin(fMin);
    }
    void SetProgressMax(float fMax) override { window_.SetProgressMax(fMax); }
    void SetProgressValue(float fValue) override {
        const double start = NowUs();
        window_.SetProgressValue(fValue);
        spent_.barUs += NowUs() - start;
    }
    [[nodiscard]] float ProgressValue() const override { return window_.ProgressValue(); }
    bool LetRepaint() override {
        const double start = NowUs();
        const bool closeAsked = window_.LetRepaint();
        const double end = NowUs();
        spent_.repaintUs += end - start;
        if (spent_.startUs == 0.0 && startedAt_ >= 0.0) {
            spent_.startUs = end - startedAt_;
        }
        return closeAsked;
    }
    [[nodiscard]] bool CloseAsked() const override { return window_.CloseAsked(); }
    [[nodiscard]] const Spent& Totals() const { return spent_; }

private:
    vorn::StatusWindow& window_;
    Spent spent_;
    double startedAt_ = -1.0;
};

// Keeps the values the run reads back, and counts the shows.
class NullWindow : public vorn::StatusWindow {
public:
    void SetStatusText(const std::string& /*sText*/) override { ++texts_; }
    void SetProgressMin(float fMin) override { min_ = fMin; }
    void SetProgressMax(float fMax) override { max_ = fMax; }
    void SetProgressValue(float fValue) override { value_ = std::clamp(fValue, min_, max_); }
    [[nodiscard]] float ProgressValue() const override { return value_; }
    bool LetRepaint() override { return false; }
    [[nodiscard]] bool CloseAsked() const override { return false; }
    [[nodiscard]] int Texts() const { return texts_; }

private:
    int texts_ = 0;
    float min_ = 0.0F;
    float max_ = 100.0F;
    float value_ = 0.0F;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// One "key value" line with the given number of decimals.
void Print(std::string_view key, double value, int decimals) {
    std::cout << key << ' ' << std::fixed << std::setprecision(decimals) << value << '\n';
}

template <typename Work>
double TimeUs(Work work) {
    const double start = NowUs();
    work();
    return NowUs() - start;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::cerr
            << "Usage: status_bench.exe ROUNDS HOST PORT USER PASSWORD MODULE QUERY ARCHIVE\n";
        return 1;
    }
    const std::string_view roundsText = argv[1];
    int rounds = 1;
    if (std::from_chars(roundsText.data(), roundsText.data() + roundsText.size(), rounds).ec !=
        std::errc{}) {
        std::cerr << "status_bench: ROUNDS is not a number\n";
        return 1;
    }
    rounds = std::max(1, rounds);
    const vorn::LaunchSettings settings{.sHost = argv[2],
                                        .sPort = argv[3],
                                        .sUserName = argv[4],
                                        .sPassword = argv[5],
                                        .sModule = argv[6],
                                        .sQuery = argv[7],
                                        .sArchive = argv[8],
                                        .sProgram = "C:\\viewer.exe"};
    vorn::VornLibraryLoader::Instance().Install(vorn::win32::MakeWin32VornModule());
    BenchDesktop desktop;
    // Shown without activation: activation would start the program's own run in this window.
    vorn::win32::frmMain form(desktop, "");
    ShowWindow(form.Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(form.Handle());
    static_cast<void>(form.LetRepaint());
    // The floor's window beside it, below, so that neither covers the other's paint.
    vorn::bench::FloorWindow floorWindow;
    if (!floorWindow.Create(DefWindowProcW, nullptr)) {
        std::cerr << "status_bench: the floor's window could not be made\n";
        return 1;
    }
    RECT place{};
    GetWindowRect(form.Handle(), &place);
    SetWindowPos(floorWindow.Handle(), nullptr, place.left, place.bottom + 8, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(floorWindow.Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(floorWindow.Handle());
    static_cast<void>(floorWindow.LetRepaint());

    std::vector<double> withWindow;
    std::vector<double> withFloor;
    std::vector<double> withoutWindow;
    std::vector<double> labelTimes;  // inside frmMain's operations, per run
    std::vector<double> barTimes;
    std::vector<double> repaintTimes;
    std::vector<double> startTimes;
    int shows = 0;
    for (int i = 0; i < rounds; ++i) {
        std::string report;
        NullWindow null;
        TimedWindow timed(form);
        const auto runWindow = [&] {
            // The bar as the program's window starts, empty over 0 to 100, painted untimed.
            form.SetProgressMin(0.0F);
            form.SetProgressValue(0.0F);
            form.SetProgressMax(100.0F);
            static_cast<void>(form.LetRepaint());
            withWindow.push_back(
                TimeUs([&] { report += vorn::GetVornArchiveImage(settings, timed, desktop); }));
            labelTimes.push_back(timed.Totals().textUs);
            barTimes.push_back(timed.Totals().barUs);
            repaintTimes.push_back(timed.Totals().repaintUs);
            startTimes.push_back(timed.Totals().startUs);
        };
        const auto runFloor = [&] {
            // The same, in an order that keeps its quiet range changes to the same pixels.
            floorWindow.SetProgressMin(0.0F);
            floorWindow.SetProgressValue(0.0F);
            floorWindow.SetProgressMax(100.0F);
            static_cast<void>(floorWindow.LetRepaint());
            withFloor.push_back(TimeUs(
                [&] { report += vorn::GetVornArchiveImage(settings, floorWindow, desktop); }));
        };
        const auto runNull = [&] {
            withoutWindow.push_back(
                TimeUs([&] { report += vorn::GetVornArchiveImage(settings, null, desktop); }));
        };
        // Taking turns at going first, so that none always finds the files warm.
        const std::array<std::function<void()>, 3> runs{runWindow, runFloor, runNull};
        for (std::size_t k = 0; k < runs.size(); ++k) {
            runs.at((static_cast<std::size_t>(i) + k) % runs.size())();
        }
        shows = null.Texts();
        if (!report.empty() || form.Handle() == nullptr) {
            std::cerr << "status_bench: the run failed: " << report << "\n";
            return 1;
        }
    }
    if (desktop.Messages() != 3 * rounds || desktop.Starts() != 0) {
        // One question per run, and no notice: anything else means the downloads failed.
        std::cerr << "status_bench: " << desktop.Messages() << " messages for " << 3 * rounds
                  << " runs\n";
        return 1;
    }

    constexpr int kShows = 200;
    std::vector<double> changed;
    std::vector<double> same;
    for (int i = 0; i < kShows; ++i) {
        const char* text = i % 2 == 0 ? "Opening documents..." : "Downloading files...";
        changed.push_back(TimeUs([&] {
            form.SetStatusText(text);
            static_cast<void>(form.LetRepaint());
        }));
        same.push_back(TimeUs([&] {
            form.SetStatusText(text);
            static_cast<void>(form.LetRepaint());
        }));
    }

    const double runWith = Median(withWindow);
    const double runFloor = Median(withFloor);
    const double runWithout = Median(withoutWindow);
    Print("run_with_window_us", runWith, 0);
    Print("run_with_floor_us", runFloor, 0);
    Print("run_without_window_us", runWithout, 0);
    Print("run_ratio", runWith / runWithout, 3);
    Print("run_floor_ratio", runWith / runFloor, 3);
    std::cout << "shows_per_run " << shows << "\n";
    Print("run_label_us", Median(labelTimes), 0);
    Print("run_bar_us", Median(barTimes), 0);
    Print("run_repaint_us", Median(repaintTimes), 0);
    Print("run_start_us", Median(startTimes), 0);
    Print("show_new_text_us", Median(changed), 1);
    Print("show_same_text_us", Median(same), 1);
    return 0;
}
