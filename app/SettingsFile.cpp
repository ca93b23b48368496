// Encoding detection and our own settings-file reader, which keeps the system reader's rules.
#include "app/SettingsFile.h"

#include <cstdint>
#include <utility>

#include "core/Text.h"

namespace vorn::settings {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

struct Decoded {
    char32_t code = 0;
    std::size_t length = 0;  // 0: no valid sequence starts here
};

// The UTF-8 sequence starting at `at`, checked strictly.
Decoded DecodeAt(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
        least = 0x10000;
    } else {
        return {};
    }
    if (bytes.size() - at < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const std::uint8_t next = byte(at + i);
        if ((next & 0xC0U) != 0x80) {
            return {};
        }
        code = (code << 6U) | (next & 0x3FU);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return {};
    }
    return {code, length};
}

// The blanks the system reader drops: ASCII's and Ctrl-Z, which old editors leave at a file's
// end; none of Unicode's other spaces, not even the no-break space. All of them are ASCII, as are
// the line ends, brackets, "=" and quotes, so the reader works on the UTF-8 bytes as they stand:
// no byte of a multi-byte sequence is ever taken for one of them.
bool IsBlank(char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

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
        const Decoded one = DecodeAt(text, at);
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

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Decoded one = DecodeAt(bytes, at);
        if (one.length == 0) {
            return false;
        }
        at += one.length;
    }
    return true;
}

FileEncoding DetectEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom)) {
        return FileEncoding::Utf16Le;
    }
    if (bytes.starts_with(kUtf8Bom)) {
        return FileEncoding::Utf8;
    }
    bool multiByte = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const Decoded one = DecodeAt(bytes, at);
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
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Decoded one = DecodeAt(bytes, at);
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
    const std::string_view wantedSection = Trim(UpToNul(section));
    const std::string_view wantedKey = Trim(UpToNul(key));
    // The lines before the first section belong to one named "".
    bool inWanted = wantedSection.empty();
    bool wantedSeen = inWanted;
    for (std::size_t start = 0; start < utf8Text.size();) {
        std::size_t end = utf8Text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = utf8Text.size();
        }
        const std::string_view line = Trim(utf8Text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                if (wantedSeen) {
                    return std::nullopt;  // a later section of the same name does not count
                }
                inWanted = EqualsNoCase(UpToNul(Trim(line.substr(1, close - 1))), wantedSection);
                wantedSeen = inWanted;
                continue;
            }
            // Without its "]" the line is read as a key line.
        }
        if (!inWanted) {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!EqualsNoCase(UpToNul(Trim(line.substr(0, equals))), wantedKey)) {
            continue;
        }
        if (equals == std::string_view::npos) {
            return std::nullopt;  // the first key of the name has no value: it still counts
        }
        return ValueOf(Trim(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::string_view WithoutSplitCharacter(std::string_view ansi, bool (*isLeadByte)(unsigned char)) {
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

std::string ReadSetting(SettingsSystem& system, const std::string& sSection,
                        const std::string& sKey, const std::string& sFile,
                        const std::string& sDefault) {
    const std::optional<std::string> bytes = system.FileBytes(sFile, kMaxFileBytes);
    if (!bytes) {
        return sDefault;
    }
    std::string value;
    switch (DetectEncoding(*bytes)) {
        case FileEncoding::Ansi:
            value = system.AnsiProfileValue(sSection, sKey, sFile);
            break;
        case FileEncoding::Utf16Le:
            value = system.WideProfileValue(sSection, sKey, sFile);
            break;
        case FileEncoding::Utf8:
            if (const std::optional<FileValue> found =
                    FindValue(Utf8Text(*bytes), sSection, sKey)) {
                std::size_t units = 0;
                const std::string_view held = CutToUtf16Units(found->text, kValueLimit, units);
                // The reader copies first and then drops the closing quote, so a quoted value the
                // buffer cannot hold whole keeps its cut end, and one just a unit too long loses
                // its last character instead of the quote.
                value = system.CutToCodePage(found->quoted && units <= kBufferLength
                                                 ? WithoutLastCharacter(held)
                                                 : std::string(held),
                                             kValueLimit);
            }
            break;
    }
    return value.empty() ? sDefault : value;
}

}  // namespace vorn::settings
