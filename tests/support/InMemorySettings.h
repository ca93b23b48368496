// A settings system over one file held in memory, for the wipe tests and the settings benchmark.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/SettingsFile.h"
#include "tests/support/SingleByteCut.h"

namespace vorn::test {

// Every path names the one file; the system's ANSI and wide readers both answer `readerValue`,
// each call in a fresh string, as the program's own readers do. The code page is single-byte and
// its texts cross unchanged: what these callers read is ASCII, or UTF-8 that our reader takes.
class InMemorySettings final : public settings::SettingsSystem {
public:
    InMemorySettings(std::string bytes, std::string readerValue)
        : bytes_(std::move(bytes)), readerValue_(std::move(readerValue)) {}

    std::optional<std::string> FileBytes(const std::string& /*sFile*/, std::size_t limit) override {
        return bytes_.size() > limit ? std::nullopt : std::optional(bytes_);
    }
    std::optional<std::string> PathForAnsiReader(const std::string& sFile) override {
        return sFile;
    }
    std::string AnsiProfileValue(const std::string& /*sSection*/, const std::string& /*sKey*/,
                                 const std::string& /*sAnsiPath*/) override {
        return readerValue_;
    }
    std::string WideProfileValue(const std::string& /*sSection*/, const std::string& /*sKey*/,
                                 const std::string& /*sFile*/) override {
        return readerValue_;
    }
    [[nodiscard]] bool IsLeadByte(unsigned char /*byte*/) const override { return false; }
    [[nodiscard]] std::string AnsiToUtf8(std::string_view sAnsi) const override {
        return std::string(sAnsi);
    }
    [[nodiscard]] std::string CutToCodePage(std::string_view sUtf8,
                                            std::size_t limit) const override {
        return SingleByteCut(sUtf8, limit);
    }

private:
    std::string bytes_;
    std::string readerValue_;
};

}  // namespace vorn::test
