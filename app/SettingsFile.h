// The settings file in any encoding an editor saves: which reader takes it, and our own reader.
#pragma once

#include <cstddef>
#include <functional>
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

// The value of a key in the UTF-8 text, by the rules Windows' profile reader keeps for the same
// text in UTF-16:
// - lines end at CR or LF; the blanks are space, tab and vertical tab, nothing else;
// - a line whose first non-blank is "[" opens a section named up to its first "]" (to the line's
//   end when it has none), blanks at either end of the name dropped; the rest of the line counts
//   for nothing; "[]" is the section named "";
// - a line whose first non-blank is ";" is a comment; a line without "=" is no key (Windows'
//   likelier answer, and a stray word then never hides the key below it);
// - "name=value" belongs to the section above; lines before the first section to none;
// - the names asked for lose their spaces at either end only, so a tab there matches nothing;
//   names are compared with ASCII letters in either case, other letters as they stand, and end
//   at a NUL; only the first section of a name counts, and in it the first key of a name;
// - a value loses its blanks at either end; then one pair of matching quotes around it goes.
// Nothing for a missing section or key.
std::optional<FileValue> FindValue(std::string_view utf8Text, std::string_view section,
                                   std::string_view key);

// A value the ANSI reader cut at the buffer's end without half a double-byte character: the
// lead byte left without its trail byte goes. Lead bytes are told from the start, since a trail
// byte may look like one.
std::string_view WithoutSplitCharacter(std::string_view ansi,
                                       const std::function<bool(unsigned char)>& isLeadByte);

// What the settings reader needs of the system. Paths and values are UTF-8 unless said otherwise.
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
    // The path as the ANSI reader can be given it (the code page carries it exactly, or a
    // short form of it); nothing when the code page cannot name the file.
    [[nodiscard]] virtual std::optional<std::string> PathForAnsiReader(
        const std::string& sFile) = 0;
    // The system's ANSI reader over such a path, given an empty default: the value in the code
    // page as its buffer holds it, up to its first NUL, perhaps cut inside a character.
    [[nodiscard]] virtual std::string AnsiProfileValue(const std::string& sSection,
                                                       const std::string& sKey,
                                                       const std::string& sAnsiPath) = 0;
    // The system's wide reader over the file's own path, given an empty default: UTF-16 files as
    // they are, ANSI ones through the code page; within its buffer, never half a surrogate pair.
    [[nodiscard]] virtual std::string WideProfileValue(const std::string& sSection,
                                                       const std::string& sKey,
                                                       const std::string& sFile) = 0;
    [[nodiscard]] virtual bool IsLeadByte(unsigned char byte) const = 0;
    [[nodiscard]] virtual std::string AnsiToUtf8(std::string_view sAnsi) const = 0;
    // The longest start of the text, in whole characters, whose code-page form has at most
    // `limit` bytes.
    [[nodiscard]] virtual std::string CutToCodePage(std::string_view sUtf8,
                                                    std::size_t limit) const = 0;
};

// The settings file as read once: the bytes are read and the reader chosen when it is made, and
// every value comes from that choice. A UTF-8 file answers from those bytes, so a save during
// the run is not seen; an ANSI or UTF-16 file is read by the system's reader, which opens the
// file again for each value, so values asked for after a save come from the new text read by the
// reader first chosen (a file saved anew as UTF-8 then reads as ANSI, as it would without us).
class SettingsFile {
public:
    SettingsFile(SettingsSystem& system, std::string sFile);
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;
    SettingsFile(SettingsFile&&) = delete;
    SettingsFile& operator=(SettingsFile&&) = delete;
    // Wipes the file's text: it may hold the password.
    ~SettingsFile();

    // ReadIniString's whole rule: one value by section and key, or sDefault when the file,
    // section or key is missing, the file could not be read or the value is empty.
    [[nodiscard]] std::string Value(const std::string& sSection, const std::string& sKey,
                                    const std::string& sDefault) const;

private:
    enum class Reader { None, Ansi, Wide, Ours };

    SettingsSystem* system_;  // not owned: outlives the file
    std::string file_;
    Reader reader_ = Reader::None;
    std::string ansiPath_;  // for the ANSI reader
    std::string text_;      // for our own reader
};

// One value from a file read for it alone.
std::string ReadSetting(SettingsSystem& system, const std::string& sSection,
                        const std::string& sKey, const std::string& sFile,
                        const std::string& sDefault);

}  // namespace vorn::settings
