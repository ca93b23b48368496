// The settings file in any encoding an editor saves: which reader takes it, and our own reader.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::settings {

// A file larger than this is no settings file: it counts as absent, so neither our reader nor the
// system's (which loads the whole file, six times a run) ever reads more of it. Reading one holds
// the bytes, their text and the value: a few MiB at the most, and some milliseconds.
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
// The profile reader's buffer: a value comes back at most one shorter, counted first in UTF-16
// units by the wide reader inside the system's readers, then in bytes of the code page.
inline constexpr std::size_t kBufferLength = 1024;
inline constexpr std::size_t kValueLimit = kBufferLength - 1;

enum class FileEncoding {
    Ansi,     // the system's code page: the system's ANSI reader reads it as it always has
    Utf16Le,  // with its byte-order mark: the system's wide reader reads it
    Utf8,     // with its byte-order mark, or valid and holding a multi-byte sequence: ours reads it
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, no cut-off sequence.
bool IsValidUtf8(std::string_view bytes);

// A file without a byte-order mark is UTF-8 only when it is valid UTF-8 and holds at least one
// multi-byte sequence: plain ASCII reads the same either way, and anything else stays ANSI.
FileEncoding DetectEncoding(std::string_view bytes);

// The text of a UTF-8 file: without its byte-order mark, invalid bytes replaced by U+FFFD.
std::string Utf8Text(std::string_view bytes);

// A value as it stands in the file, before the buffer's cut.
struct FileValue {
    std::string text;     // up to its first NUL; when quoted, without the opening quote
    bool quoted = false;  // it began and ended with the same quote: the closing one is still there
};

// The value of a key in the UTF-8 text, by the system reader's rules: lines end at CR or LF;
// blanks (tab to CR, Ctrl-Z, space) around lines, names and values are dropped;
// "[name]" opens a section, its name running to the line's last "]"; "name=value" lines and lines
// without "=" (a key without value) belong to the section above, those before any section to one
// named ""; names are compared with ASCII letters in either case, other letters as they stand;
// only the first section of a name counts, and in it the first key of a name; names end at a NUL.
// Nothing for a missing section or key, or a key without value.
std::optional<FileValue> FindValue(std::string_view utf8Text, std::string_view section,
                                   std::string_view key);

// A value the ANSI reader cut at the buffer's end without half a double-byte character: the
// lead byte left without its trail byte goes. Lead bytes are told from the start, since a trail
// byte may look like one.
std::string_view WithoutSplitCharacter(std::string_view ansi, bool (*isLeadByte)(unsigned char));

// What the settings reader needs of the system. Values are UTF-8.
class SettingsSystem {
public:
    SettingsSystem() = default;
    SettingsSystem(const SettingsSystem&) = delete;
    SettingsSystem& operator=(const SettingsSystem&) = delete;
    SettingsSystem(SettingsSystem&&) = delete;
    SettingsSystem& operator=(SettingsSystem&&) = delete;
    virtual ~SettingsSystem() = default;

    // The file's bytes; nothing when it is missing, cannot be read or is larger than `limit`.
    [[nodiscard]] virtual std::optional<std::string> FileBytes(const std::string& sFile,
                                                               std::size_t limit) = 0;
    // The system's readers, given an empty default: ANSI for an ANSI file, wide for a UTF-16
    // one; each value already within the buffer's cut, never with half a character.
    [[nodiscard]] virtual std::string AnsiProfileValue(const std::string& sSection,
                                                       const std::string& sKey,
                                                       const std::string& sFile) = 0;
    [[nodiscard]] virtual std::string WideProfileValue(const std::string& sSection,
                                                       const std::string& sKey,
                                                       const std::string& sFile) = 0;
    // The longest start of the text, in whole characters, whose code-page form has at most
    // `limit` bytes.
    [[nodiscard]] virtual std::string CutToCodePage(std::string_view sUtf8,
                                                    std::size_t limit) const = 0;
};

// ReadIniString's whole rule: one value by section and key, or sDefault when the file, section
// or key is missing, the file cannot be read or the value is empty. A UTF-8 file never reaches
// the system's readers.
std::string ReadSetting(SettingsSystem& system, const std::string& sSection,
                        const std::string& sKey, const std::string& sFile,
                        const std::string& sDefault);

}  // namespace vorn::settings
