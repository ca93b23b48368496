// Encoding detection, the one read of the settings file, and our own reader by Windows' rules.
#include "app/SettingsFile.h"

#include <cstdint>
#include <utility>

#include "core/Text.h"
#include "core/Utf8.h"
#include "core/Wipe.h"

namespace vorn::settings {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The blanks of the profile reader: space, tab and vertical tab. Not the form feed, not Ctrl-Z,
// none of Unicode's other spaces, not even the no-break space; CR and LF end lines before any
// blank counts. All of them are ASCII, as are the line ends, brackets, "=", ";" and quotes, so
// the reader works on the UTF-8 bytes as they stand: no byte of a multi-byte sequence is ever
// taken for one of them.
constexpr std::string_view kSpaceTabVt = " \t\v";

std::string_view TrimSpaceTabVt(std::string_view text) { return TrimAnyOf(text, kSpaceTabVt); }

// The names asked for lose their spaces only.
std::string_view TrimSpaces(std::string_view text) { return TrimAnyOf(text, " "); }

// Names and values end at their first NUL, as the reader hands on NUL-terminated texts.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The key line's value, as the reader hands it on: to the first NUL, one pair of quotes noted.
FileValue ValueOf(std::string_view raw) {
    const std::string_view value = UpToNul(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return {std::string(value.substr(1)), true};
    }
    return {std::string(value), false};
}

// The longest start of the text, in whole characters, of at most `limit` UTF-16 units: what the
// wide reader's buffer holds once a surrogate pair it cut in two is dropped. `units` tells the
// text's own length in units, counted no further than `limit` + 2.
std::string_view CutToUtf16Units(std::string_view text, std::size_t limit, std::size_t& units) {
    std::size_t kept = 0;
    units = 0;
    for (std::size_t at = 0; at < text.size() && units <= limit + 1;) {
        const Utf8Char one = DecodeUtf8At(text, at);
        const std::size_t length = one.length == 0 ? 1 : one.length;
        units += one.code >= 0x10000 ? 2 : 1;
        at += length;
        if (units <= limit) {
            kept = at;
        }
    }
    return text.substr(0, kept);
}

// The start of the text without its last character.
std::string WithoutLastCharacter(std::string_view text) {
    while (!text.empty()) {
        const auto last = static_cast<std::uint8_t>(text.back());
        text.remove_suffix(1);
        if ((last & 0xC0U) != 0x80) {
            break;
        }
    }
    return std::string(text);
}

}  // namespace

FileEncoding DetectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom)) {
        return FileEncoding::Utf16Le;
    }
    if (bytes.starts_with(kUtf8Bom)) {
        return FileEncoding::Utf8;
    }
    bool multiByte = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char one = DecodeUtf8At(bytes, at);
        if (one.length == 0) {
            return FileEncoding::Ansi;
        }
        multiByte = multiByte || one.length > 1;
        at += one.length;
    }
    return multiByte ? FileEncoding::Utf8 : FileEncoding::Ansi;
}

std::string Utf8Text(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    // Its length first: a text that outgrew its buffer would free the old one, the password in it,
    // unwiped.
    std::size_t length = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char one = DecodeUtf8At(bytes, at);
        length += one.length == 0 ? kReplacement.size() : one.length;
        at += one.length == 0 ? 1 : one.length;
    }
    std::string text;
    text.reserve(length);
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char one = DecodeUtf8At(bytes, at);
        if (one.length == 0) {
            text += kReplacement;
            ++at;
        } else {
            text += bytes.substr(at, one.length);
            at += one.length;
        }
    }
    return text;
}

std::optional<FileValue> FindValue(std::string_view utf8Text, std::string_view section,
                                   std::string_view key) {
    const std::string_view wantedSection = TrimSpaces(UpToNul(section));
    const std::string_view wantedKey = TrimSpaces(UpToNul(key));
    bool inWanted = false;  // the lines before the first section belong to none
    bool wantedSeen = false;
    for (std::size_t start = 0; start < utf8Text.size();) {
        std::size_t end = utf8Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = utf8Text.size();
        }
        const std::string_view line = TrimSpaceTabVt(utf8Text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            if (wantedSeen) {
                return std::nullopt;  // a later section of the same name does not count
            }
            // The name ends at the first "]", or with the line; what follows counts for nothing.
            const std::string_view name = line.substr(1, line.find(']', 1) - 1);
            inWanted = EqualsNoCase(UpToNul(TrimSpaceTabVt(name)), wantedSection);
            wantedSeen = inWanted;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inWanted || equals == std::string_view::npos) {
            continue;
        }
        if (EqualsNoCase(UpToNul(TrimSpaceTabVt(line.substr(0, equals))), wantedKey)) {
            return ValueOf(TrimSpaceTabVt(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::string_view WithoutSplitCharacter(std::string_view ansi,
                                       const std::function<bool(unsigned char)>& isLeadByte) {
    if (ansi.size() < kValueLimit) {
        return ansi;
    }
    std::size_t at = 0;
    while (at < ansi.size()) {
        const bool lead = isLeadByte(static_cast<unsigned char>(ansi[at]));
        if (lead && at + 1 == ansi.size()) {
            return ansi.substr(0, at);
        }
        at += lead ? 2 : 1;
    }
    return ansi;
}

SettingsFile::~SettingsFile() { Wipe(text_); }

SettingsFile::SettingsFile(SettingsSystem& system, std::string sFile)
    : system_(&system), file_(std::move(sFile)) {
    std::optional<std::string> bytes = system_->FileBytes(file_, kMaxFileBytes);
    if (!bytes) {
        return;
    }
    // The file's bytes, like every copy of a value below, may hold the password.
    const WipeOnExit wipe(*bytes);
    switch (DetectEncoding(*bytes)) {
        case FileEncoding::Ansi:
            // A path the code page cannot name goes to the wide reader, which reads an ANSI file
            // through the same code page.
            if (std::optional<std::string> path = system_->PathForAnsiReader(file_)) {
                reader_ = Reader::Ansi;
                ansiPath_ = std::move(*path);
            } else {
                reader_ = Reader::Wide;
            }
            break;
        case FileEncoding::Utf16Le:
            reader_ = Reader::Wide;
            break;
        case FileEncoding::Utf8:
            reader_ = Reader::Ours;
            text_ = Utf8Text(*bytes);
            break;
    }
}

std::string SettingsFile::Value(const std::string& sSection, const std::string& sKey,
                                const std::string& sDefault) const {
    std::string value;
    switch (reader_) {
        case Reader::None:
            break;
        case Reader::Ansi: {
            std::string ansi = system_->AnsiProfileValue(sSection, sKey, ansiPath_);
            const WipeOnExit wipe(ansi);
            // Wine's reader never leaves half a character at its cut; nothing says Windows' does
            // not, so the program makes sure.
            const auto isLead = [this](unsigned char byte) { return system_->IsLeadByte(byte); };
            value = system_->AnsiToUtf8(WithoutSplitCharacter(ansi, isLead));
            break;
        }
        case Reader::Wide: {
            // The wide reader takes the file's own characters; the program's conversion, not the
            // reader's best fit, then decides what the code page makes of them.
            std::string wide = system_->WideProfileValue(sSection, sKey, file_);
            const WipeOnExit wipe(wide);
            value = system_->CutToCodePage(wide, kValueLimit);
            break;
        }
        case Reader::Ours:
            if (std::optional<FileValue> found = FindValue(text_, sSection, sKey)) {
                const WipeOnExit wipeFound(found->text);
                std::size_t units = 0;
                const std::string_view held = CutToUtf16Units(found->text, kValueLimit, units);
                // The reader copies first and then drops the closing quote, so a quoted value the
                // buffer cannot hold whole keeps its cut end, and one just a unit too long loses
                // its last character instead of the quote.
                std::string kept = found->quoted && units <= kBufferLength
                                       ? WithoutLastCharacter(held)
                                       : std::string(held);
                const WipeOnExit wipeKept(kept);
                value = system_->CutToCodePage(kept, kValueLimit);
            }
            break;
    }
    if (value.empty()) {
        return sDefault;
    }
    return value;  // moved out, not copied: no copy is left behind
}

std::string ReadSetting(SettingsSystem& system, const std::string& sSection,
                        const std::string& sKey, const std::string& sFile,
                        const std::string& sDefault) {
    return SettingsFile(system, sFile).Value(sSection, sKey, sDefault);
}

}  // namespace vorn::settings
