// Fuzzes the settings file's decoder and our own reader with any file's bytes.
//
// Input: the file as it lies on disk. Every lookup's value must be what Windows' reader gives
// (the model in tests/support, written apart from our reader), whole text within the buffer's
// cut, the same whatever the line ends, the letter case of the names asked for and the spaces
// around them; a tab around a name asked for is no blank; and a file must reach only the reader
// its encoding is meant for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/SettingsFile.h"
#include "core/Utf8.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/SingleByteCut.h"
#include "tests/support/WindowsProfile.h"

namespace {

using vorn::fuzz::Require;
using vorn::settings::FileEncoding;
using vorn::settings::FileValue;

struct Lookup {
    const char* section;
    const char* key;
    const char* sectionOtherCase;  // the same names in other letter case, spaces around them
    const char* keyOtherCase;
};

constexpr std::array<Lookup, 7> kLookups = {{
    {"GENERAL", "Host", "general", "HOST"},
    {"GENERAL", "Password", "GeNeRaL", "pASSWORD"},
    {"", "Host", "", "host"},
    {"G", "a", "g", "A"},
    {"GENERAL", "", "General", ""},
    {"GENERAL", "Port", " general", "port  "},
    {"", "", " ", " "},
}};

bool SameValue(const std::optional<FileValue>& a, const std::optional<FileValue>& b) {
    return a.has_value() == b.has_value() && (!a || (a->text == b->text && a->quoted == b->quoted));
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A system whose files are the input: it counts which reader a file reaches.
class Recording final : public vorn::settings::SettingsSystem {
public:
    explicit Recording(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<std::string> FileBytes(const std::string& /*sFile*/, std::size_t limit) override {
        return bytes_.size() > limit ? std::nullopt : std::optional(bytes_);
    }
    std::optional<std::string> PathForAnsiReader(const std::string& sFile) override {
        return sFile;
    }
    std::string AnsiProfileValue(const std::string& /*sSection*/, const std::string& /*sKey*/,
                                 const std::string& /*sAnsiPath*/) override {
        ++ansiReads;
        return "ansi";
    }
    std::string WideProfileValue(const std::string& /*sSection*/, const std::string& /*sKey*/,
                                 const std::string& /*sFile*/) override {
        ++wideReads;
        return "wide";
    }
    [[nodiscard]] bool IsLeadByte(unsigned char /*byte*/) const override { return false; }
    [[nodiscard]] std::string AnsiToUtf8(std::string_view sAnsi) const override {
        return std::string(sAnsi);
    }
    // One byte a character, as in a single-byte code page.
    [[nodiscard]] std::string CutToCodePage(std::string_view sUtf8,
                                            std::size_t limit) const override {
        return vorn::test::SingleByteCut(sUtf8, limit);
    }

    int ansiReads = 0;
    int wideReads = 0;

private:
    std::string bytes_;
};

std::size_t Characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

bool IsProfileBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::optional<std::string> HandedOn(const std::optional<FileValue>& found) {
    if (!found) {
        return std::nullopt;
    }
    return found->quoted ? found->text.substr(0, found->text.size() - 1) : found->text;
}

std::string WithTabs(std::string_view name) { return "\t" + std::string(name) + "\t"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(vorn::fuzz::AsText(data, size));
    const FileEncoding encoding = vorn::settings::DetectEncoding(bytes);
    const std::string text = vorn::settings::Utf8Text(bytes);
    Require(vorn::IsValidUtf8(text), "the decoded text is no valid UTF-8", text);
    if (encoding == FileEncoding::Utf8 && !bytes.starts_with("\xEF\xBB\xBF")) {
        Require(text == bytes, "valid UTF-8 was changed by decoding", text);
    }
    const std::string lfText = Replaced(Replaced(text, "\r\n", "\n"), "\r", "\n");

    for (const Lookup& lookup : kLookups) {
        const auto found = vorn::settings::FindValue(text, lookup.section, lookup.key);
        if (found) {
            const std::string& value = found->text;
            Require(vorn::IsValidUtf8(value), "value is no valid UTF-8", value);
            Require(value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                    "value holds a line end or NUL", value);
            if (found->quoted) {
                Require(!value.empty() && (value.back() == '"' || value.back() == '\''),
                        "a quoted value lost its closing quote", value);
            } else if (!value.empty() && text.find('\0') == std::string::npos) {
                // (A NUL cuts a value after its blanks were dropped, so it may leave some.)
                Require(!IsProfileBlank(value.front()) && !IsProfileBlank(value.back()),
                        "value keeps blanks", value);
            }
        }
        Require(SameValue(found, vorn::settings::FindValue(lfText, lookup.section, lookup.key)),
                "CR LF, CR and LF read differently", lookup.key);
        Require(SameValue(found, vorn::settings::FindValue(text, lookup.sectionOtherCase,
                                                           lookup.keyOtherCase)),
                "letter case of the names asked for counts", lookup.key);

        Require(
            HandedOn(found) == vorn::test::WindowsProfileValue(text, lookup.section, lookup.key),
            "answers otherwise than Windows' reader", lookup.key);
        if (found) {
            Require(!vorn::settings::FindValue(text, WithTabs(lookup.section), lookup.key) &&
                        !vorn::settings::FindValue(text, lookup.section, WithTabs(lookup.key)),
                    "a tab around a name asked for was dropped", lookup.key);
        }

        Recording system(bytes);
        const std::string value =
            vorn::settings::ReadSetting(system, lookup.section, lookup.key, "f.ini", "dflt");
        switch (encoding) {
            case FileEncoding::Ansi:
                Require(system.ansiReads == 1 && system.wideReads == 0, "ANSI file misrouted");
                break;
            case FileEncoding::Utf16Le:
                Require(system.ansiReads == 0 && system.wideReads == 1, "UTF-16 file misrouted");
                break;
            case FileEncoding::Utf8: {
                Require(system.ansiReads == 0 && system.wideReads == 0,
                        "a UTF-8 file reached the system's reader");
                Require(vorn::IsValidUtf8(value), "read value is no valid UTF-8", value);
                Require(Characters(value) <= vorn::settings::kValueLimit, "value past the cut",
                        value);
                if (!bytes.starts_with("\xEF\xBB\xBF")) {
                    Recording withMark("\xEF\xBB\xBF" + bytes);
                    Require(vorn::settings::ReadSetting(withMark, lookup.section, lookup.key,
                                                        "f.ini", "dflt") == value,
                            "the byte-order mark changes a value", value);
                }
                break;
            }
        }
    }
    return 0;
}
