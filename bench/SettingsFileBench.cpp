// Time of one settings read over files up to the 1 MiB bound, the file's bytes held in memory.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/SettingsFile.h"
#include "tests/support/InMemorySettings.h"

namespace {

using vorn::settings::kMaxFileBytes;

void Read(benchmark::State& state, const std::string& bytes) {
    // The system's readers, never reached by a UTF-8 file, answer at once, so the figure is the
    // program's own share (detection, and our reader for UTF-8).
    vorn::test::InMemorySettings system(bytes, "ansi");
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop
        benchmark::DoNotOptimize(
            vorn::settings::ReadSetting(system, "GENERAL", "Program", "f.ini", ""));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

const std::string kSample =
    "[GENERAL]\r\nHost=archive.example\r\nPort=4000\r\nUserName=H\xC3\xA9l\xC3\xA8ne\r\n"
    "Password=\r\nModule=VIEW\r\nProgram=C:\\Program Files\\Image Viewer\\viewer.exe\r\n";

// The worst cases at the bound: the key last after short lines, in one line of 1 MiB, and a
// file whose every byte is read before it turns out to be ASCII (and so goes to the system).
std::string ShortLines() {
    std::string file = "[GENERAL]\r\n";
    while (file.size() < kMaxFileBytes - 64) {
        file += "Key\xC3\xA9=value\r\n";
    }
    return file + "Program=v\r\n";
}
std::string OneLongLine() {
    return "[GENERAL]\r\nProgram=\xC3\xA9" + std::string(kMaxFileBytes - 30, 'v') + "\r\n";
}
// NOLINTNEXTLINE(modernize-return-braced-init-list): braces would make a two-character string
std::string Ascii() { return std::string(kMaxFileBytes, 'a'); }

void BM_SampleFile(benchmark::State& state) { Read(state, kSample); }
void BM_Utf8ShortLines1MiB(benchmark::State& state) { Read(state, ShortLines()); }
void BM_Utf8OneLine1MiB(benchmark::State& state) { Read(state, OneLongLine()); }
void BM_Ascii1MiB(benchmark::State& state) { Read(state, Ascii()); }

}  // namespace

BENCHMARK(BM_SampleFile);
BENCHMARK(BM_Utf8ShortLines1MiB);
BENCHMARK(BM_Utf8OneLine1MiB);
BENCHMARK(BM_Ascii1MiB);
BENCHMARK_MAIN();
