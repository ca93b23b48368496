// Fuzzes the fetch run over a scripted client library whose results and replies are the input.
//
// Input: lines. The first sets the launch: '|'-separated KEY=VALUE, KEY a setting's switch without
// its space (HST PRT USR MDL QRY ARC DOC PRG; not the secret password), TMP (unset by NOTMP), ANS
// (the answer to the question, 6 is Yes), WIN (the window operation, from 1, from which every one
// fails), STF (the viewer start, from 1, from which every one fails) and DNG (a type, ".xyz",
// that the system deems a risk, in any case). Each further line answers one library call, in
// call order:
//     [result][*repeat][ reply]
// result: a decimal number (default 0); repeat: how many consecutive calls the line answers; reply:
// the bytes written into the reply buffer, with \t \r \n \\ escapes, NUL-terminated. A reply
// starting "~~" fills all 20000 bytes with the rest (no NUL); "~" fills 19999 and ends with NUL.
// Once the lines run out, or 40000 calls or 2 MB of replies are used up, every call returns -1
// with an empty reply.
//
// Every call is checked against the calling order the run must keep, given the results so far;
// at the end the messages, the viewer starts and the result are checked against what it implies.
// Each viewer command line is split as CommandLineToArgvW and cmd.exe split it: the quoted
// program and one argument, the file's path, whatever the archive's names held.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/FillSettings.h"
#include "archive/VornLibrary.h"
#include "core/ErrorReport.h"
#include "core/Platform.h"
#include "core/Utf8.h"
#include "fetch/FetchRun.h"
#include "fetch/ItemRules.h"
#include "fetch/RefusedCharacters.h"
#include "fetch/SearchStatement.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/FakeExportTable.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/Texts.h"

namespace {

using vorn::VornFn;
using vorn::fuzz::Contains;
using vorn::fuzz::Fail;
using vorn::fuzz::PassesNameTest;
using vorn::fuzz::Require;

// DEL is scrubbed from every byte the input supplies, so only the launch's password holds it.
constexpr std::string_view kPassword = "Pw\x7FSentinel\x7F";
constexpr std::size_t kReplyLength = 20000;
// Bounds the work per input: enough calls for a listing longer than a 16-bit counter can walk.
constexpr std::size_t kMaxCalls = 40000;
// Long replies cost a pass over every byte in the run: their total is bounded as well.
constexpr std::size_t kMaxReplyBytes = 2000000;
constexpr std::int64_t kMaxRepeat = 40000;
constexpr std::size_t kMaxWalk = 32767;
constexpr std::int32_t kYes = 6;

std::string Scrubbed(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\x7F', '?');
    return out;
}

std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\\' && (next == 't' || next == 'r' || next == 'n' || next == '\\')) {
            out += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += c;
        }
    }
    return Scrubbed(out);
}

std::int64_t Number(std::string_view& text, std::int64_t fallback) {
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsFrom = i;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 40);
        ++i;
    }
    if (i == digitsFrom) {
        return fallback;
    }
    text.remove_prefix(i);
    return negative ? -value : value;
}

std::int32_t Clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The launch's keys, one per setting of the list, so that a setting added there is fuzzed too. A
// secret one keeps the sentinel, which the oracle looks for in everything shown.
struct FuzzedSetting {
    std::string_view key;
    std::string vorn::LaunchSettings::*value;
    bool secret;
};
constexpr std::array kFuzzedSettings = {
// NOLINTBEGIN(cppcoreguidelines-macro-usage)
#define VORN_FUZZ_SETTING(field, head, key, property, missing, secret) \
    FuzzedSetting{std::string_view(head).substr(0, 3), &vorn::LaunchSettings::field, secret},
    VORN_SETTINGS(VORN_FUZZ_SETTING)
#undef VORN_FUZZ_SETTING
    // NOLINTEND(cppcoreguidelines-macro-usage)
};

struct Launch {
    vorn::LaunchSettings settings;
    std::optional<std::string> temp = "C:\\Temp";
    int answer = 1;  // IDOK: anything but Yes declines the question
    int windowFailsFrom = 0;
    int startFailsFrom = 0;
    std::string dangerousType;  // lower case; empty: the system deems no type a risk
};

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

Launch ParseLaunch(std::string_view line) {
    Launch launch;
    vorn::LaunchSettings& s = launch.settings;
    s = {.sHost = "archive.local",
         .sPort = "4000",
         .sUserName = "clerk",
         .sPassword = std::string(kPassword),
         .sModule = "VIEW",
         .sQuery = "A12",
         .sArchive = "FACT",
         .sProgram = "C:\\Viewer\\view.exe"};
    for (const std::string_view item : vorn::fuzz::SplitAll(line, '|')) {
        if (item == "NOTMP") {
            launch.temp.reset();
            continue;
        }
        if (item.size() < 4 || item[3] != '=') {
            continue;
        }
        const std::string_view key = item.substr(0, 3);
        std::string_view rest = item.substr(4);
        // Launch values come from a command line or a profile file: they never hold a NUL.
        std::string value = Scrubbed(rest);
        std::replace(value.begin(), value.end(), '\0', '?');
        const auto* setting =
            std::find_if(kFuzzedSettings.begin(), kFuzzedSettings.end(),
                         [&](const FuzzedSetting& f) { return f.key == key && !f.secret; });
        if (setting != kFuzzedSettings.end()) {
            s.*(setting->value) = value;
        } else if (key == "TMP") {
            launch.temp = value;
        } else if (key == "DNG") {
            launch.dangerousType = AsciiLower(value);
        } else if (key == "ANS") {
            launch.answer = static_cast<int>(Clamped(Number(rest, 1)));
        } else if (key == "WIN") {
            launch.windowFailsFrom =
                static_cast<int>(std::clamp<std::int64_t>(Number(rest, 0), 0, 1000000));
        } else if (key == "STF") {
            launch.startFailsFrom =
                static_cast<int>(std::clamp<std::int64_t>(Number(rest, 0), 0, 1000));
        }
    }
    return launch;
}

// One scripted answer: the result and the bytes the library leaves in the reply area.
struct Answer {
    std::int32_t result = -1;
    std::string reply;
    bool terminated = true;  // a NUL follows the reply inside the 20000 bytes
    // What the connection object must make of the reply for its two text operations, worked
    // out once per script line rather than on each of up to 40000 repeated calls.
    std::string text;  // up to the first NUL; nothing when unterminated or the result < 0
    bool hasCr = false;
    std::string lineText;  // the text without CR, kept only when it holds one

    // The text as a result line is read: without CR.
    [[nodiscard]] std::string_view Line() const { return hasCr ? lineText : text; }

    void Settle() {
        if (const std::size_t nul = reply.find('\0'); nul != std::string::npos) {
            text = reply.substr(0, nul);
        } else if (terminated) {
            text = reply;
        }
        if (result < 0) {
            text.clear();
        }
        hasCr = text.find('\r') != std::string::npos;
        if (hasCr) {
            lineText = text;
            lineText.erase(std::remove(lineText.begin(), lineText.end(), '\r'), lineText.end());
        }
    }
};

class Script {
public:
    explicit Script(std::string_view lines) : lines_(lines) {}

    // Valid until the next call: a repeated line is handed out without copying its reply.
    const Answer& Next() {
        if (left_ == 0) {
            current_ = Answer{};
            Load();
            current_.Settle();
        }
        if (left_ > 0) {
            --left_;
        }
        return current_;
    }

private:
    void Load() {
        if (!more_) {
            return;
        }
        const std::size_t end = lines_.find('\n', at_);
        std::string_view line = lines_.substr(at_, end == std::string_view::npos ? end : end - at_);
        more_ = end != std::string_view::npos;
        at_ = more_ ? end + 1 : lines_.size();

        current_.result = Clamped(Number(line, 0));
        left_ = 1;
        if (!line.empty() && line.front() == '*') {
            line.remove_prefix(1);
            left_ =
                static_cast<std::size_t>(std::clamp<std::int64_t>(Number(line, 1), 1, kMaxRepeat));
        }
        if (line.empty() || line.front() != ' ') {
            return;
        }
        line.remove_prefix(1);
        if (line.substr(0, 1) == "~") {
            const bool full = line.substr(0, 2) == "~~";
            std::string pattern = Unescaped(line.substr(full ? 2 : 1));
            if (pattern.empty()) {
                pattern = "x";
            }
            const std::size_t length = full ? kReplyLength : kReplyLength - 1;
            // Doubling keeps the repetition of the pattern and takes a few copies, not 20000.
            std::string& reply = current_.reply;
            reply = std::move(pattern);
            reply.reserve(length);
            while (reply.size() < length) {
                reply.append(reply, 0, std::min(reply.size(), length - reply.size()));
            }
            reply.resize(length);
            current_.terminated = !full;
            return;
        }
        current_.reply = Unescaped(line);
        if (current_.reply.size() >= kReplyLength) {
            current_.reply.resize(kReplyLength - 1);
        }
    }

    std::string_view lines_;
    std::size_t at_ = 0;
    bool more_ = true;
    std::size_t left_ = 0;
    Answer current_;
};

// Texts kept end to end in one buffer: a list of tens of thousands of ids then costs a few
// reallocations instead of an allocation per id.
class TextList {
public:
    void Add(std::string_view text) {
        bytes_ += text;
        ends_.push_back(bytes_.size());
    }
    void Clear() {
        bytes_.clear();
        ends_.clear();
    }
    [[nodiscard]] std::size_t Size() const { return ends_.size(); }
    [[nodiscard]] std::string_view At(std::size_t k) const {
        const std::size_t from = k == 0 ? 0 : ends_.at(k - 1);
        return std::string_view(bytes_).substr(from, ends_.at(k) - from);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

// The calling order the run must keep, advanced call by call with the library's results.
class Protocol {
public:
    explicit Protocol(const Launch& launch) : launch_(launch), s_(launch.settings) {}

    // `text` is what the connection object makes of the reply for its two text operations.
    void OnCall(VornFn fn, std::span<const std::string_view> texts,
                std::span<const std::int32_t> ints, std::int32_t result, std::string_view text) {
        ++calls_;
        switch (state_) {
            case State::Connect:
                Expect(fn, VornFn::SetConnectInfo);
                Require(texts[0] == s_.sHost, "SetConnectInfo host", texts[0]);
                if (const auto port = PlainPort()) {
                    Require(ints[0] == *port, "SetConnectInfo port", s_.sPort);
                }
                if (result < 0) {
                    ErrorMessageThen(State::Dead);
                } else {
                    state_ = State::Start;
                }
                break;
            case State::Start:
                Expect(fn, VornFn::Start);
                if (result != 0) {
                    ErrorMessageThen(State::Dead);
                } else {
                    state_ = State::Login;
                }
                break;
            case State::Login:
                Expect(fn, VornFn::Login2);
                Require(
                    texts[0] == s_.sUserName && texts[1] == s_.sPassword && texts[2] == s_.sModule,
                    "Login arguments");
                state_ = result < 0 ? State::Stop : State::OpenArchive;
                break;
            case State::OpenArchive:
                Expect(fn, VornFn::OpenArchiv);
                Require(texts[0] == s_.sArchive && ints[0] == 9, "OpenArchiv arguments");
                if (result < 0) {
                    ErrorMessageThen(State::Stop);
                    break;
                }
                archive_ = result;
                if (!s_.sDocumentId.empty()) {
                    documents_.Add(s_.sDocumentId);
                    BeginDocuments();
                } else if (PassesNameTest(s_.sArchive)) {
                    state_ = State::Search;
                } else {
                    BeginDocuments();  // no statement: no search, nothing found
                }
                break;
            case State::Search: {
                Expect(fn, VornFn::SearchDocs4);
                const std::string statement = vorn::SearchStatement(s_.sQuery, s_.sArchive);
                Require(ints[0] == archive_ && texts[0] == statement && !statement.empty() &&
                            texts[1] == "nid,version,revision,cdate" && ints[1] == 4 &&
                            ints[2] == 20,
                        "SearchDocs4 arguments", texts[0]);
                if (result < 0) {
                    ErrorMessageThen(State::BeginDocuments);
                } else {
                    state_ = State::SearchHeader;
                }
                break;
            }
            case State::SearchHeader:
                Expect(fn, VornFn::GetNextLine2);
                if (text.empty()) {
                    BeginDocuments();
                } else {
                    state_ = State::SearchLines;
                }
                break;
            case State::SearchLines:
                Expect(fn, VornFn::GetNextLine2);
                if (text.empty()) {
                    BeginDocuments();
                } else {
                    documents_.Add(text.substr(0, text.find('\t')));
                    OverflowAtTheBound(documents_);
                }
                break;
            case State::OpenDocument:
                Expect(fn, VornFn::OpenDoc);
                Require(ints[0] == archive_ && texts[0] == documents_.At(next_) && ints[1] == 1,
                        "OpenDoc arguments", texts[0]);
                if (result < 0) {
                    ++next_;  // passed over: neither listed nor closed
                    NextDocument();
                } else {
                    document_ = result;
                    state_ = State::List;
                }
                break;
            case State::List:
                Expect(fn, VornFn::ListDocData);
                Require(ints[0] == document_, "ListDocData handle");
                if (result < 0) {
                    ErrorMessageThen(State::CloseDocument);
                } else {
                    candidateIds_.Clear();
                    candidateExtensions_.Clear();
                    state_ = State::ListLines;
                }
                break;
            case State::ListLines:
                Expect(fn, VornFn::GetNextLine2);
                if (text.empty()) {
                    BeginDownloads();
                } else {
                    TakeItem(text);
                }
                break;
            case State::Download: {
                Expect(fn, VornFn::GetDataFile);
                std::string path = PathOf(download_);
                Require(ints[0] == document_ && texts[0] == candidateIds_.At(download_) &&
                            texts[1] == path,
                        "GetDataFile arguments", texts[1]);
                ++download_;
                if (result > 0) {
                    downloaded_.push_back(std::move(path));
                    if (downloaded_.size() > kMaxWalk) {
                        state_ = State::MustFail;  // one Yes would start a viewer for each
                        break;
                    }
                }
                NextDownload();
                break;
            }
            case State::CloseDocument:
                Expect(fn, VornFn::CloseDoc);
                Require(ints[0] == archive_ && ints[1] == document_, "CloseDoc handles");
                ++next_;
                NextDocument();
                break;
            case State::CloseArchive:
                Expect(fn, VornFn::CloseArchiv);
                Require(ints[0] == archive_, "CloseArchiv handle");
                state_ = State::Stop;
                break;
            case State::Stop:
                Expect(fn, VornFn::Stop);
                state_ = State::Done;
                break;
            case State::ErrorMessage:
                Expect(fn, VornFn::GetLastErrorMsg);
                messages_.emplace_back(text);
                state_ = afterMessage_;
                if (state_ == State::BeginDocuments) {
                    BeginDocuments();
                }
                break;
            case State::BeginDocuments:
            case State::Done:
            case State::Dead:
            case State::MustFail:
                Fail("a library call after the run should have stopped calling",
                     vorn::kVornFnNames.at(static_cast<std::size_t>(fn)));
        }
    }

    // Checks the end of the run: its result, the messages shown and the viewers started.
    void OnEnd(const std::string& result, const vorn::test::FakeDesktop& desktop,
               std::size_t startsTried, bool windowFailed) const {
        const bool isReport = vorn::fuzz::IsErrorReport(result, "GetVornArchiveImage");
        Require(result.empty() || isReport, "the result is neither empty nor an error report",
                result);
        const bool startFailed = startsTried > desktop.started.size();
        if (state_ == State::MustFail) {
            Require(isReport, "a short listing line or an over-long list did not fail the run");
        }
        if (isReport) {
            Require(state_ == State::MustFail || windowFailed || startFailed,
                    "an error report without an unexpected failure", result);
        } else {
            Require(!windowFailed && !startFailed, "an unexpected failure was swallowed");
            // Zero calls: only a port that is not plainly a number stops Connect before the
            // library.
            const bool localConnectFailure = calls_ == 0 && !PlainPort();
            Require(state_ == State::Done || state_ == State::Dead || localConnectFailure,
                    "the run ended before closing what it opened");
        }

        // Library failures show their message first (a local connect failure shows its own).
        std::vector<vorn::test::ShownMessage> expected;
        if (calls_ == 0 && !PlainPort()) {
            if (!desktop.messages.empty()) {
                expected.push_back(desktop.messages.front());
            } else {
                Require(isReport, "a failed connect showed no message");
            }
        }
        for (const std::string& text : messages_) {
            expected.push_back({text, vorn::kMbOk | vorn::kMbIconCritical, "VornArchive"});
        }
        std::vector<std::string_view> starts;  // the file paths, one viewer each
        const bool handOff =
            !isReport || (startFailed && !windowFailed && state_ != State::MustFail);
        if (handOff) {
            if (downloaded_.empty()) {
                expected.push_back({vorn::test::kNothingFound, vorn::kMbOk | vorn::kMbIconCritical,
                                    "VornArchive"});
            } else if (downloaded_.size() >= 2) {
                expected.push_back({std::to_string(downloaded_.size()) + vorn::test::kQuestionTail,
                                    vorn::kMbYesNo, "VornArchive"});
            }
            if (downloaded_.size() == 1 || (downloaded_.size() >= 2 && launch_.answer == kYes)) {
                for (const std::string& path : downloaded_) {
                    starts.emplace_back(path);
                }
            }
        }
        if (isReport) {
            // Stopped part-way: what was shown and started is the beginning of the full course.
            Require(
                desktop.messages.size() <= expected.size() &&
                    std::equal(desktop.messages.begin(), desktop.messages.end(), expected.begin()),
                "messages before the error report");
            Require(desktop.started.size() <= starts.size(),
                    "viewers started before the error report");
        } else {
            Require(desktop.messages == expected, "the messages shown",
                    desktop.messages.empty() ? "(none)" : desktop.messages.back().prompt);
            Require(desktop.started.size() == starts.size(), "the viewers started");
        }
        for (std::size_t k = 0; k < desktop.started.size(); ++k) {
            CheckViewerLine(desktop.started[k], starts[k]);
        }
    }

private:
    enum class State {
        Connect,
        Start,
        Login,
        OpenArchive,
        Search,
        SearchHeader,
        SearchLines,
        BeginDocuments,
        OpenDocument,
        List,
        ListLines,
        Download,
        CloseDocument,
        CloseArchive,
        Stop,
        ErrorMessage,
        Done,      // closed everything
        Dead,      // Connect failed: nothing to close
        MustFail,  // an unexpected failure is due: no call may follow
    };

    void Expect(VornFn fn, VornFn expected) const {
        if (fn != expected) {
            Fail("a library call out of the run's order",
                 std::string(vorn::kVornFnNames.at(static_cast<std::size_t>(fn))) + " instead of " +
                     vorn::kVornFnNames.at(static_cast<std::size_t>(expected)));
        }
    }

    void ErrorMessageThen(State next) {
        state_ = State::ErrorMessage;
        afterMessage_ = next;
    }

    // The port as the run must pass it when the text is plain decimal digits.
    [[nodiscard]] std::optional<std::int32_t> PlainPort() const {
        const std::string& port = s_.sPort;
        if (port.empty() || port.size() > 9 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(std::stol(port));
    }

    void BeginDocuments() {
        next_ = 0;
        NextDocument();
    }

    void NextDocument() {
        state_ = next_ < documents_.Size() ? State::OpenDocument : State::CloseArchive;
    }

    void TakeItem(std::string_view line) {
        // The first five tab-separated fields, the fifth up to a further tab; fewer than five
        // fail the run. Found in place: a listing may have tens of thousands of lines.
        std::array<std::string_view, 5> fields;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos && k + 1 < fields.size()) {
                state_ = State::MustFail;
                return;
            }
            fields.at(k) = line.substr(0, tab);
            line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
        }
        if (fields[4] != "2000") {
            return;
        }
        const std::string_view file = fields[3];
        const std::size_t dot = file.rfind('.');
        const std::string_view extension =
            dot == std::string_view::npos ? std::string_view(".TIF") : file.substr(dot);
        const std::string_view dataId = fields[0];
        if (Refused(dataId) || Refused(extension) ||
            Runnable("VORN_" + std::string(dataId) + std::string(extension))) {
            return;
        }
        candidateIds_.Add(dataId);
        candidateExtensions_.Add(extension);
        OverflowAtTheBound(candidateIds_);
    }

    // The line that takes a list past what a 16-bit counter walks fails the run at once: a
    // listing that never ends must not be read to its end.
    void OverflowAtTheBound(const TextList& list) {
        if (list.Size() > kMaxWalk) {
            state_ = State::MustFail;
        }
    }

    // A data id or extension that would leave TEMP, or split or extend the viewer's command
    // line: a path character, a blank, a control character, or one CreateProcess or cmd.exe
    // acts on.
    // Beyond ASCII, as decoded: what is no UTF-8, and a control, format, space or separator
    // character of any script (the table of kRefusedCodePoints, held to Unicode by its own test).
    static bool Refused(std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            const auto [code, length] = OneCodePoint(text.substr(i));
            if (length == 0) {
                return true;
            }
            const bool listed =
                std::any_of(vorn::kRefusedCodePoints.begin(), vorn::kRefusedCodePoints.end(),
                            [code = code](const vorn::CodePointRange& r) {
                                return r.first <= code && code <= r.last;
                            });
            if (listed || code < 0x20 || code == 0x7F ||
                (code < 0x80 &&
                 Contains(R"(\/: "&|^%!<>(),;=)", std::string(1, static_cast<char>(code))))) {
                return true;
            }
            i += length;
        }
        return false;
    }

    // The first code point of UTF-8 text and its length in bytes; length 0 when the text does not
    // start with one in its shortest form (no surrogate, nothing past U+10FFFF, none cut off).
    static std::pair<char32_t, std::size_t> OneCodePoint(std::string_view text) {
        const auto lead = static_cast<unsigned char>(text[0]);
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        if (length == 0 || length > text.size()) {
            return {0, 0};
        }
        char32_t code = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[k]);
            if ((next & 0xC0U) != 0x80U) {
                return {0, 0};
            }
            code = (code << 6U) | (next & 0x3FU);
        }
        // The length this code point needs: a longer form is an overlong one.
        const std::size_t needed = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (needed != length || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return {0, 0};
        }
        return {code, length};
    }

    // A file that acts when opened: its type after the trailing dots and blanks Windows drops,
    // on the list or deemed a risk by the system.
    [[nodiscard]] bool Runnable(std::string name) const {
        while (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
            name.pop_back();
        }
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) {
            return false;
        }
        const std::string type = AsciiLower(name.substr(dot + 1));
        return std::find(vorn::kRunnableExtensions.begin(), vorn::kRunnableExtensions.end(),
                         type) != vorn::kRunnableExtensions.end() ||
               (!launch_.dangerousType.empty() && "." + type == launch_.dangerousType);
    }

    // A viewer's command line as Windows and cmd.exe will read it. Whatever the archive sent,
    // CommandLineToArgvW (the viewer's C runtime) must find the program and exactly one
    // argument, the file's path, and a batch-file viewer's cmd.exe must find no metacharacter
    // outside quotes and %1 alone, the path. A launch whose own program path holds a quote, or
    // whose TEMP holds what splits a line, is the caller's set-up: then only the form is held.
    void CheckViewerLine(std::string_view line, std::string_view path) const {
        const std::string& program = s_.sProgram;
        const std::string_view folder = path.substr(0, path.rfind('\\'));
        const bool plainLaunch =
            !Contains(program, "\"") && !std::any_of(folder.begin(), folder.end(), IsSplitting);
        if (!plainLaunch) {
            Require(line == "\"" + program + "\" " + std::string(path), "a viewer's command line",
                    line);
            return;
        }
        const std::vector<std::string> argv = vorn::fuzz::CommandLineToArgv(line);
        Require(argv.size() == 2 && argv[0] == program && argv[1] == path,
                "a viewer's command line splits otherwise than program and file", line);
        Require(!vorn::fuzz::CmdMetacharacterOutsideQuotes(line),
                "a cmd.exe metacharacter outside quotes on a viewer's command line", line);
        const std::vector<std::string> batch = vorn::fuzz::BatchParameters(line);
        Require(batch.size() == 1 && batch[0] == path,
                "a batch-file viewer's %1 is not the file's path alone", line);
    }

    // What splits or extends a command line for CreateProcess or cmd.exe.
    static bool IsSplitting(char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || Contains(R"( "&|^%!<>(),;=)", std::string_view(&c, 1));
    }

    // Formed only when the run gets to download the item.
    [[nodiscard]] std::string PathOf(std::size_t k) const {
        std::string path = launch_.temp.value_or("") + "\\VORN_";
        path += candidateIds_.At(k);
        path += candidateExtensions_.At(k);
        return path;
    }

    void BeginDownloads() {
        download_ = 0;
        NextDownload();
    }

    // The next item whose path an ANSI call can create (bytes cross unchanged here): under 260
    // bytes with the NUL, a file name of at most 255 UTF-16 units. The others are passed over.
    void NextDownload() {
        while (download_ < candidateIds_.Size() && !Creatable(download_)) {
            ++download_;
        }
        state_ = download_ == candidateIds_.Size() ? State::CloseDocument : State::Download;
    }

    [[nodiscard]] bool Creatable(std::size_t k) const {
        const std::string name =
            "VORN_" + std::string(candidateIds_.At(k)) + std::string(candidateExtensions_.At(k));
        std::size_t units = 0;
        for (std::size_t at = 0; at < name.size();) {
            const vorn::Utf8Char one = vorn::DecodeUtf8At(name, at);
            units += one.code >= 0x10000 ? 2 : 1;
            at += one.length == 0 ? 1 : one.length;
        }
        return PathOf(k).size() < 260 && units <= 255;
    }

    const Launch& launch_;
    const vorn::LaunchSettings& s_;
    State state_ = State::Connect;
    State afterMessage_ = State::Done;
    std::size_t calls_ = 0;
    std::int32_t archive_ = -1;
    std::int32_t document_ = -1;
    TextList documents_;
    std::size_t next_ = 0;
    TextList candidateIds_;  // the selected items of the current listing
    TextList candidateExtensions_;
    std::size_t download_ = 0;
    std::vector<std::string> downloaded_;
    std::vector<std::string> messages_;
};

// One input's library: answers each call from the script and checks it against the protocol.
class Session {
public:
    Session(const Launch& launch, std::string_view script) : script_(script), protocol_(launch) {}

    // Allocates nothing of its own: a long listing makes tens of thousands of these calls.
    std::int32_t Call(VornFn fn, std::initializer_list<char*> textArgs,
                      std::initializer_list<std::int32_t> intArgs, char* reply,
                      std::int32_t replyLength) {
        std::array<std::string_view, 3> texts;  // views of the argument copies, for this call
        std::size_t textCount = 0;
        for (char* arg : textArgs) {
            texts.at(textCount++) = arg;
        }
        for (std::size_t k = 0; k < textCount; ++k) {
            const bool isPassword = fn == VornFn::Login2 && k == 1;
            Require(isPassword || !Contains(texts.at(k), kPassword), "the password left the log-on",
                    vorn::kVornFnNames.at(static_cast<std::size_t>(fn)));
        }

        const bool scripted = ++calls_ <= kMaxCalls && replyBytes_ <= kMaxReplyBytes;
        const Answer& answer = scripted ? script_.Next() : exhausted_;
        if (scripted && reply != nullptr) {
            replyBytes_ += answer.reply.size();
        }
        std::string_view text;
        if (reply != nullptr) {
            Require(replyLength == static_cast<std::int32_t>(kReplyLength) && reply[0] == ' ' &&
                        reply[kReplyLength - 1] == ' ' && reply[kReplyLength] == '\0',
                    "a reply area that is not 20000 fresh spaces and a NUL");
            std::memcpy(reply, answer.reply.data(), answer.reply.size());
            if (answer.terminated) {
                reply[answer.reply.size()] = '\0';
            }
            text = fn == VornFn::GetNextLine2 ? answer.Line() : answer.text;
        }
        protocol_.OnCall(fn, std::span(texts.data(), textCount),
                         std::span(intArgs.begin(), intArgs.size()), answer.result, text);
        // The library may scribble over its argument copies; the caller must not see it.
        for (std::size_t k = 0; k < textCount; ++k) {
            std::fill_n(textArgs.begin()[k], texts.at(k).size(), '#');
        }
        return answer.result;
    }

    [[nodiscard]] const Protocol& Checks() const { return protocol_; }

private:
    Script script_;
    const Answer exhausted_;  // every call's answer once the script or its bounds run out
    Protocol protocol_;
    std::size_t calls_ = 0;
    std::size_t replyBytes_ = 0;
};

Session* g_session = nullptr;

Session& Active() { return *g_session; }

// The library's own signatures: text arguments are writable copies, and they are written.
// NOLINTBEGIN(readability-non-const-parameter)
struct ScriptedExports {
    static std::int32_t VORN_CALL SetConnectInfo(char* sHost, std::int32_t lPort) {
        return Active().Call(VornFn::SetConnectInfo, {sHost}, {lPort}, nullptr, 0);
    }
    static std::int32_t VORN_CALL Start() {
        return Active().Call(VornFn::Start, {}, {}, nullptr, 0);
    }
    static std::int32_t VORN_CALL Login2(char* sUser, char* sPassword, char* sModule, char* pReply,
                                         std::int32_t lLength) {
        return Active().Call(VornFn::Login2, {sUser, sPassword, sModule}, {}, pReply, lLength);
    }
    static std::int32_t VORN_CALL OpenArchiv(char* sArchive, std::int32_t lFlags, char* pReply,
                                             std::int32_t lLength) {
        return Active().Call(VornFn::OpenArchiv, {sArchive}, {lFlags}, pReply, lLength);
    }
    static std::int32_t VORN_CALL SearchDocs4(std::int32_t lArchive, char* sSearch, char* sFields,
                                              std::int32_t lFlags, std::int32_t lMaxDocs,
                                              char* pReply, std::int32_t lLength) {
        return Active().Call(VornFn::SearchDocs4, {sSearch, sFields}, {lArchive, lFlags, lMaxDocs},
                             pReply, lLength);
    }
    static std::int32_t VORN_CALL GetNextLine2(char* pReply, std::int32_t lLength) {
        return Active().Call(VornFn::GetNextLine2, {}, {}, pReply, lLength);
    }
    static std::int32_t VORN_CALL OpenDoc(std::int32_t lArchive, char* sDocumentId,
                                          std::int32_t lFlags, char* pReply, std::int32_t lLength) {
        return Active().Call(VornFn::OpenDoc, {sDocumentId}, {lArchive, lFlags}, pReply, lLength);
    }
    static std::int32_t VORN_CALL ListDocData(std::int32_t lDocument, char* pReply,
                                              std::int32_t lLength) {
        return Active().Call(VornFn::ListDocData, {}, {lDocument}, pReply, lLength);
    }
    static std::int32_t VORN_CALL GetDataFile(std::int32_t lDocument, char* sDataId,
                                              char* sFileName, char* pReply, std::int32_t lLength) {
        return Active().Call(VornFn::GetDataFile, {sDataId, sFileName}, {lDocument}, pReply,
                             lLength);
    }
    static std::int32_t VORN_CALL CloseDoc(std::int32_t lArchive, std::int32_t lDocument,
                                           char* pReply, std::int32_t lLength) {
        return Active().Call(VornFn::CloseDoc, {}, {lArchive, lDocument}, pReply, lLength);
    }
    static std::int32_t VORN_CALL CloseArchiv(std::int32_t lArchive, char* pReply,
                                              std::int32_t lLength) {
        return Active().Call(VornFn::CloseArchiv, {}, {lArchive}, pReply, lLength);
    }
    static std::int32_t VORN_CALL Stop() { return Active().Call(VornFn::Stop, {}, {}, nullptr, 0); }
    static std::int32_t VORN_CALL GetLastErrorMsg(char* pReply, std::int32_t lLength) {
        return Active().Call(VornFn::GetLastErrorMsg, {}, {}, pReply, lLength);
    }
};
// NOLINTEND(readability-non-const-parameter)

// Bytes cross unchanged, so what the run holds and what the library sees compare directly.
class ScriptedModule : public vorn::VornModule {
public:
    bool Load(vorn::VornLoadFailure& /*why*/) override { return true; }
    vorn::VornAnyFn Find(const char* sName) override {
        static const vorn::test::ExportTable kExports =
            vorn::test::MakeExportTable<ScriptedExports>();
        return vorn::test::FindExport(kExports, sName);
    }
    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        return std::string(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        return std::string(sAnsi);
    }
};

// Answers the question with the launch's answer and every other message box with OK.
// Deems the launch's type a risk, in any case as Windows does, and holds the run to one question
// a type: a type asked twice in any case, or one without its dot, is a fault.
class AnsweringDesktop : public vorn::test::FakeDesktop {
public:
    AnsweringDesktop(vorn::test::Timeline& timeline, int answer, std::string dangerousType)
        : FakeDesktop(timeline), answer_(answer), dangerousType_(std::move(dangerousType)) {}
    int ShowMessage(const std::string& sPrompt, int lStyle, const std::string& sTitle) override {
        const int ok = FakeDesktop::ShowMessage(sPrompt, lStyle, sTitle);
        return lStyle == vorn::kMbYesNo ? answer_ : ok;
    }
    bool IsDangerousFileType(const std::string& sExtension) override {
        const std::string type = AsciiLower(sExtension);
        Require(type.size() > 1 && type[0] == '.', "a type asked about without its dot",
                sExtension);
        Require(std::find(asked_.begin(), asked_.end(), type) == asked_.end(),
                "a type asked about twice in one run", sExtension);
        asked_.push_back(type);
        return !dangerousType_.empty() && type == dangerousType_;
    }

private:
    int answer_;
    std::string dangerousType_;
    std::vector<std::string> asked_;
};

// The status display with the real bar's range check, and a switch to make it fail.
class Window : public vorn::StatusWindow {
public:
    explicit Window(int failsFrom) : failsFrom_(failsFrom) {}

    void SetStatusText(const std::string& sText) override {
        Check();
        Require(!Contains(sText, kPassword), "the password in the status text");
    }
    void SetProgressMin(float fMin) override {
        Check();
        min_ = fMin;
    }
    void SetProgressMax(float fMax) override {
        Check();
        max_ = fMax;
    }
    void SetProgressValue(float fValue) override {
        Check();
        if (fValue < min_ || fValue > max_) {
            throw vorn::RunError(vorn::kErrInvalidPropertyValue, "Invalid property value");
        }
        value_ = fValue;
    }
    [[nodiscard]] float ProgressValue() const override { return value_; }
    bool LetRepaint() override {
        Check();
        return false;
    }
    [[nodiscard]] bool CloseAsked() const override { return false; }

    [[nodiscard]] bool Failed() const { return failed_; }

private:
    void Check() {
        if (failsFrom_ != 0 && ++operations_ >= failsFrom_) {
            failed_ = true;
            throw vorn::RunError(vorn::kErrInvalidPropertyValue, "Invalid property value");
        }
    }
    int failsFrom_;
    int operations_ = 0;
    bool failed_ = false;
    float min_ = 0.0F;
    float max_ = 100.0F;
    float value_ = 0.0F;
};

}  // namespace

// Every library call allocates a 20000-byte reply; ASan's default quarantine of 256 MB then
// turns long listings into page faults. 8 MB still holds the last few hundred buffers.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): sanitizer hook
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }

// Installed once: a module allocated by one input and freed by the next reads as a leak.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    vorn::VornLibraryLoader::Instance().Install(std::make_unique<ScriptedModule>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = vorn::fuzz::AsText(data, size);
    const std::size_t firstEnd = input.find('\n');
    const Launch launch = ParseLaunch(input.substr(0, firstEnd));
    const std::string_view script =
        firstEnd == std::string_view::npos ? std::string_view() : input.substr(firstEnd + 1);

    Session session(launch, script);
    g_session = &session;
    vorn::VornLibraryLoader::Instance().ClearLocalFailure();

    vorn::test::Timeline timeline;
    AnsweringDesktop desktop(timeline, launch.answer, launch.dangerousType);
    if (launch.temp) {
        desktop.environment["TEMP"] = *launch.temp;
    }
    desktop.failStartsFrom = launch.startFailsFrom;
    Window window(launch.windowFailsFrom);

    const std::string result = vorn::GetVornArchiveImage(launch.settings, window, desktop);

    Require(!Contains(result, kPassword), "the password in the result");
    for (const auto& shown : desktop.messages) {
        Require(!Contains(shown.prompt, kPassword) && !Contains(shown.title, kPassword),
                "the password in a message box");
    }
    const auto startsTried = static_cast<std::size_t>(
        std::count_if(timeline.events.begin(), timeline.events.end(),
                      [](const std::string& e) { return e.rfind("start:", 0) == 0; }));
    for (const auto& event : timeline.events) {
        Require(!Contains(event, kPassword), "the password in a started command line");
    }
    session.Checks().OnEnd(result, desktop, startsTried, window.Failed());
    g_session = nullptr;
    return 0;
}
