// Encoding detection and our own settings-file reader, which keeps the system reader's rules.
#include "app/SettingsFile.h"

#include <cstdint>
#include <utility>

namespace vorn::settings {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr char32_t kReplacement = 0xFFFD;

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

void AppendUtf8(std::string& out, char32_t code) {
    const auto put = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0U | (code >> 6U));
        put(0x80U | (code & 0x3FU));
    } else if (code < 0x10000) {
        put(0xE0U | (code >> 12U));
        put(0x80U | ((code >> 6U) & 0x3FU));
        put(0x80U | (code & 0x3FU));
    } else {
        put(0xF0U | (code >> 18U));
        put(0x80U | ((code >> 12U) & 0x3FU));
        put(0x80U | ((code >> 6U) & 0x3FU));
        put(0x80U | (code & 0x3FU));
    }
}

// The text as code points; the text given is valid UTF-8 (Utf8Text makes it so), anything else
// is taken byte by byte as U+FFFD rather than trusted.
std::u32string Decode(std::string_view text) {
    std::u32string codes;
    codes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded one = DecodeAt(text, at);
        codes.push_back(one.length == 0 ? kReplacement : one.code);
        at += one.length == 0 ? 1 : one.length;
    }
    return codes;
}

std::string Encode(std::u32string_view codes) {
    std::string out;
    out.reserve(codes.size());
    for (const char32_t code : codes) {
        AppendUtf8(out, code);
    }
    return out;
}

// The blanks the system reader drops: the wide character type's spaces, and Ctrl-Z, which old
// editors leave at a file's end.
bool IsBlank(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1A:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::u32string_view Trim(std::u32string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A name ends at its first NUL, as the reader compares NUL-terminated names.
std::u32string_view UpToNul(std::u32string_view text) {
    return text.substr(0, text.find(U'\0'));
}

std::string LookupName(std::string_view name) {
    const std::u32string codes = Decode(name.substr(0, name.find('\0')));
    return Encode(Trim(codes));
}

// The key line's value, as the reader hands it on: to the first NUL, one pair of quotes noted.
FileValue ValueOf(std::u32string_view raw) {
    const std::u32string_view value = UpToNul(raw);
    if (value.size() >= 2 && (value.front() == U'"' || value.front() == U'\'') &&
        value.back() == value.front()) {
        return {Encode(value.substr(1)), true};
    }
    return {Encode(value), false};
}

// The start of the text without its last character.
std::string WithoutLastCharacter(std::string text) {
    while (!text.empty()) {
        const auto last = static_cast<std::uint8_t>(text.back());
        text.pop_back();
        if ((last & 0xC0U) != 0x80) {
            break;
        }
    }
    return text;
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
    return Encode(Decode(bytes));
}

std::optional<FileValue> FindValue(std::string_view utf8Text, std::string_view section,
                                   std::string_view key, const NameComparer& names) {
    const std::string wantedSection = LookupName(section);
    const std::string wantedKey = LookupName(key);
    if (wantedKey.empty()) {
        return std::nullopt;  // the reader gives the default for an empty key name
    }
    const std::u32string text = Decode(utf8Text);
    const std::u32string_view all(text);
    // The lines before the first section belong to one named "".
    bool inWanted = wantedSection.empty();
    bool wantedSeen = inWanted;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = start;
        while (end < all.size() && all[end] != U'\r' && all[end] != U'\n') {
            ++end;
        }
        const std::u32string_view line = Trim(all.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        if (line.front() == U'[') {
            const std::size_t close = line.find(U']');
            if (close != std::u32string_view::npos) {
                if (wantedSeen) {
                    return std::nullopt;  // a later section of the same name does not count
                }
                inWanted = names.SameName(Encode(UpToNul(line.substr(1, close - 1))),
                                          wantedSection);
                wantedSeen = inWanted;
                continue;
            }
            // Without its "]" the line is read as a key line.
        }
        if (!inWanted) {
            continue;
        }
        const std::size_t equals = line.find(U'=');
        const std::u32string_view name = Trim(line.substr(0, equals));
        if (!names.SameName(Encode(UpToNul(name)), wantedKey)) {
            continue;
        }
        if (equals == std::u32string_view::npos) {
            return std::nullopt;  // the first key of the name has no value: it still counts
        }
        return ValueOf(Trim(line.substr(equals + 1)));
    }
    return std::nullopt;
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
                FindValue(Utf8Text(*bytes), sSection, sKey, system)) {
            value = system.CutToCodePage(found->text, kValueLimit);
            // The reader copies first and then drops the closing quote, so a quoted value the
            // buffer cannot hold whole keeps its cut end, and one just a character too long
            // loses its last character instead of the quote.
            if (found->quoted && system.CodePageLength(found->text) <= kBufferLength) {
                value = WithoutLastCharacter(std::move(value));
            }
        }
        break;
    }
    return value.empty() ? sDefault : value;
}

}  // namespace vorn::settings
