// Time and memory per listed item of the fetch run, over the recording fakes of library and window.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fetch/FetchRun.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakeVornLibrary.h"

namespace {

using vorn::test::FakeDesktop;
using vorn::test::FakeDocument;
using vorn::test::FakeStatusWindow;
using vorn::test::FakeVornLibrary;
using vorn::test::Timeline;

constexpr const char* kDocumentId = "D1";

// One document listing `count` image items: every line is selected and every download succeeds,
// so each item takes the whole path from listing line to viewer start.
std::vector<std::string> Listing(std::int64_t count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 1; i <= count; ++i) {
        lines.push_back(std::to_string(i) + "\t1\t0\tpage" + std::to_string(i) + ".tif\t2000");
    }
    return lines;
}

// The fakes record every call; a fresh set per iteration keeps the records from piling up.
struct World {
    Timeline timeline;
    FakeStatusWindow window{timeline};
    FakeDesktop desktop{timeline};
    FakeVornLibrary library{timeline};
    vorn::LaunchSettings settings{.sHost = "srv1",
                                  .sPort = "4711",
                                  .sUserName = "clerk",
                                  .sPassword = "secret",
                                  .sModule = "DMS",
                                  .sQuery = "A12",
                                  .sArchive = "FACT",
                                  .sProgram = "C:\\Tools\\view.exe"};

    explicit World(const std::vector<std::string>& listing) {
        desktop.environment["TEMP"] = "C:\\Temp";
        desktop.answers = {vorn::kIdYes};  // open them all: the hand-off walks every file too
        library.script.results[vorn::VornFn::OpenArchiv] = {5};
        library.script.searchLines = {"nid\tversion\trevision\tcdate",
                                      std::string(kDocumentId) + "\t1\t0\t2024-01-01"};
        library.script.documents[kDocumentId] = FakeDocument{7, 0, listing};
    }
};

std::int64_t PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): glibc's field; kilobytes on Linux
    return usage.ru_maxrss;
}

void BM_FetchRunItems(benchmark::State& state) {
    const std::int64_t items = state.range(0);
    const std::vector<std::string> listing = Listing(items);
    std::size_t downloaded = 0;
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop
        state.PauseTiming();
        auto world = std::make_unique<World>(listing);
        state.ResumeTiming();
        const std::string report =
            vorn::GetVornArchiveImage(world->settings, world->window, world->desktop);
        state.PauseTiming();
        if (!report.empty()) {
            state.SkipWithError(report.c_str());
            break;
        }
        downloaded = world->desktop.started.size();
        world.reset();
        state.ResumeTiming();
    }
    if (downloaded != static_cast<std::size_t>(items)) {
        state.SkipWithError("not every item reached the viewer");
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["ns_per_item"] = benchmark::Counter(
        static_cast<double>(items) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_kib"] = static_cast<double>(PeakRssKiB());
}

// 30,000 is close to the largest list the run walks (32,767 entries).
BENCHMARK(BM_FetchRunItems)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
