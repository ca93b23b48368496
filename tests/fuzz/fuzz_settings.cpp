// Fuzzes FillSettings with any argument text and any settings-file values.
//
// Input: NUL-separated pieces. The first is the argument text; the next, when present, are the
// settings file's values of the list's keys in the list's order (the kept corpus was written for
// Host, Port, UserName, Password, Module, Program; a missing piece is a missing key). "%PW%"
// anywhere stands for the sentinel password.
//
// The oracle holds no table of its own. It takes from the settings list what each field's
// switch, key and missing line are, and checks what the procedure does with them: each piece
// lands in the one field whose switch its head is, the last such piece wins, the file fills only
// the keyed fields left empty, and the missing lines are lines of the fixed list, in its order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/FillSettings.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/ProgramBoxes.h"

namespace {

using vorn::LaunchSettings;
using vorn::fuzz::Contains;
using vorn::fuzz::Require;

// The DEL bytes never come from the input (they are scrubbed), so only the marker yields it.
constexpr std::string_view kPassword = "Pw\x7FSentinel\x7F";
constexpr std::string_view kMarker = "%PW%";

std::string WithSentinel(std::string_view piece) {
    std::string text(piece);
    for (char& c : text) {
        if (c == '\x7F') {
            c = '?';
        }
    }
    for (std::size_t at = text.find(kMarker); at != std::string::npos;
         at = text.find(kMarker, at + kPassword.size())) {
        text.replace(at, kMarker.size(), kPassword);
    }
    return text;
}

struct Entry {
    const char* name;
    std::string LaunchSettings::*value;
    std::string_view head;
    const char* fileKey;  // nullptr: only the command line sets it
    const char* missing;  // nullptr: not required
};

constexpr std::array kList = {
// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define VORN_FUZZ_ENTRY(field, head, key, property, missing, secret) \
    Entry{#field, &LaunchSettings::field, head, key, missing},
    VORN_SETTINGS(VORN_FUZZ_ENTRY)
#undef VORN_FUZZ_ENTRY
    // NOLINTEND(cppcoreguidelines-macro-usage)
};

const std::string kFolder = "C:\\Apps\\Fetcher";
const std::string kIniPath = kFolder + "\\VornDocumentFetcher.ini";

// ASCII upper case, written apart from the product's compare.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// The lines of the fixed list, each with its CR LF.
std::vector<std::string> FixedLines() {
    std::vector<std::string> lines;
    const std::string& all = vorn::test::kAllMissing;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find("\r\n", start) + 2;
        lines.push_back(all.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The pieces' own runs: each piece given alone, on a desktop whose settings file is empty.
class PieceRuns {
public:
    // The entry the piece lands in (nullptr: none), with the value it gives, checked against the
    // piece's head on the way.
    const Entry* LandsIn(std::string_view piece, std::string& value) {
        const std::size_t first = piece.find_first_not_of(' ');
        if (first == std::string_view::npos || piece.find_last_not_of(' ') - first + 1 <= 4) {
            // Too short to be a switch. Not run alone, to keep the fuzzing fast: a piece that
            // landed after all would still show, as a value of the whole run's no piece gave.
            return nullptr;
        }
        LaunchSettings settings;
        desktop_.iniReads.clear();
        vorn::FillSettings(piece, settings, desktop_);
        const Entry* landed = nullptr;
        for (const Entry& entry : kList) {
            if (!(settings.*entry.value).empty()) {
                Require(landed == nullptr, "one piece set two values", piece);
                landed = &entry;
                value = settings.*entry.value;
            }
        }
        const std::string head = Upper(piece.substr(0, 4));
        for (const Entry& entry : kList) {
            Require((head == entry.head) == (landed == &entry),
                    "a piece missed its own field or took another's", piece);
        }
        if (landed != nullptr) {
            // A trimmed, slash-free piece of the piece itself.
            Require(value.front() != ' ' && value.back() != ' ', "value keeps spaces", value);
            Require(Contains(piece.substr(4), value), "value not from the piece", value);
        }
        return landed;
    }

private:
    vorn::test::Timeline timeline_;
    vorn::test::FakeDesktop desktop_{timeline_};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pieces = vorn::fuzz::SplitAll(vorn::fuzz::AsText(data, size), '\0');
    const std::string arguments = WithSentinel(pieces[0]);

    vorn::test::Timeline timeline;
    vorn::test::FakeDesktop desktop(timeline);
    desktop.executableFolder = kFolder;
    std::size_t nextPiece = 1;
    for (const Entry& entry : kList) {
        if (entry.fileKey != nullptr && nextPiece < pieces.size()) {
            desktop.ini[{"GENERAL", entry.fileKey, kIniPath}] = WithSentinel(pieces[nextPiece]);
            ++nextPiece;
        }
    }

    LaunchSettings settings;
    const std::string result = vorn::FillSettings(arguments, settings, desktop);

    Require(!Contains(result, kPassword), "the password appears in the result", result);
    Require(desktop.messages.empty() && desktop.started.empty(),
            "FillSettings shows nothing and starts nothing");

    // What the command line gave each field: the value of the last piece that lands in it.
    std::array<std::string, kList.size()> fromCommandLine;
    PieceRuns alone;
    for (const std::string_view piece : vorn::fuzz::SplitAll(arguments, '/')) {
        std::string value;
        if (const Entry* landed = alone.LandsIn(piece, value); landed != nullptr) {
            fromCommandLine.at(static_cast<std::size_t>(landed - kList.data())) = value;
        }
    }

    // The settings file is read only for keyed values the command line left empty, once each,
    // in the list's order, always under GENERAL in the file beside the executable.
    std::size_t nextRead = 0;
    const bool isReport = vorn::fuzz::IsErrorReport(result, "FillSettings");
    for (std::size_t i = 0; i < kList.size(); ++i) {
        const Entry& entry = kList.at(i);
        const bool wanted = entry.fileKey != nullptr && fromCommandLine.at(i).empty();
        const bool read = nextRead < desktop.iniReads.size() && entry.fileKey != nullptr &&
                          std::get<1>(desktop.iniReads.at(nextRead)) == entry.fileKey;
        if (read) {
            const auto& [section, key, file] = desktop.iniReads.at(nextRead);
            Require(section == "GENERAL" && file == kIniPath, "settings read from elsewhere", file);
            ++nextRead;
        }
        Require(read == wanted || (isReport && !read), "a key read that should not be, or not read",
                entry.name);
        const std::string& value = settings.*entry.value;
        if (read) {
            const auto it = desktop.ini.find({"GENERAL", entry.fileKey, kIniPath});
            const std::string fromFile = it == desktop.ini.end() ? std::string() : it->second;
            Require(value == fromFile, "a settings-file value was changed", entry.name);
        } else {
            Require(value == fromCommandLine.at(i), "not the last switch's value", entry.name);
        }
    }
    Require(nextRead == desktop.iniReads.size(), "unexpected or repeated settings-file read");
    if (isReport) {
        return 0;
    }

    // The missing lines: lines of the fixed list, in its order, one for each empty value that
    // has one.
    const std::vector<std::string> fixed = FixedLines();
    std::size_t nextFixed = 0;
    std::size_t at = 0;
    for (const Entry& entry : kList) {
        if (entry.missing == nullptr || !(settings.*entry.value).empty()) {
            continue;
        }
        const std::string line = std::string(entry.missing) + "\r\n";
        Require(result.compare(at, line.size(), line) == 0, "missing line absent or misplaced",
                entry.name);
        at += line.size();
        while (nextFixed < fixed.size() && fixed.at(nextFixed) != line) {
            ++nextFixed;
        }
        Require(nextFixed < fixed.size(), "a missing line out of the fixed list or order", line);
        ++nextFixed;
    }
    Require(at == result.size(), "the missing list holds more", result.substr(at));
    return 0;
}
