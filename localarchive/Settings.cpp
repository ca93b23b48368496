// A small profile-file reader: the core can't use the platform's, and must run natively.
#include "localarchive/Settings.h"

#include <cstddef>
#include <limits>

#include "core/Text.h"
#include "localarchive/TextFiles.h"

namespace vorn::local {
namespace {

// Reads the text of an ini file into a Settings value. ParseSettings finds the lines of the
// settings section, splits each into key and value and hands them to Reader, which writes straight
// into the Settings it refers to. A plain key sets one field, while a key with a dot sets one
// attribute of the fault planned for a library function. A bad line doesn't end the reading: the
// first complaint is kept in the settings' error with its line number, and later ones are dropped.
std::string_view TrimBlanks(std::string_view s) { return TrimAnyOf(s, " \t"); }

// Takes at most ten digits after an optional sign, enough for every 32-bit value and too few to
// overflow the 64-bit sum. Leading zeros count towards the ten. An empty text or a lone sign gives
// nullopt.
std::optional<std::int64_t> ParseInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 10) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// An empty value means false, so "CrLf=" switches the setting off; nullopt is left for words that
// are neither.
std::optional<bool> ParseBool(std::string_view s) {
    for (const char* yes : {"1", "true", "yes", "on"}) {
        if (EqualsNoCase(s, yes)) {
            return true;
        }
    }
    for (const char* no : {"0", "false", "no", "off", ""}) {
        if (EqualsNoCase(s, no)) {
            return false;
        }
    }
    return std::nullopt;
}

// Messages and replies may need tabs and line breaks, which a profile line can't hold.
std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape uses up both characters, so a doubled backslash followed by n gives a
        // backslash and an n, not a line break. An unknown escape, or a backslash at the end,
        // stays as written.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next == 't' || next == 'r' || next == 'n' || next == '\\') {
                out += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Ten minutes: longer than any test waits for a run.
constexpr std::int64_t kMaxDelayMs = 600000;

// The index becomes the enum value, so kVornFnNames must keep the order of the VornFn enumerators.
std::optional<VornFn> FunctionNamed(std::string_view name) {
    for (std::size_t i = 0; i < kVornFnNames.size(); ++i) {
        if (EqualsNoCase(name, kVornFnNames.at(i))) {
            return static_cast<VornFn>(i);
        }
    }
    return std::nullopt;
}

// Keeps references to the settings and the folder, so both must outlive it.
class Reader {
public:
    Reader(Settings& settings, const std::filesystem::path& folder)
        : s_(settings), folder_(folder) {}

    void Apply(std::string_view key, std::string_view value, std::size_t line) {
        // Stored before anything is checked, because Bad takes the line number from here,
        // whichever helper calls it.
        line_ = line;
        // Split at the first dot: "OpenDoc.Count" gives the function OpenDoc and the attribute
        // Count.
        if (const std::size_t dot = key.find('.'); dot != std::string_view::npos) {
            ApplyFault(key.substr(0, dot), key.substr(dot + 1), value);
        } else if (EqualsNoCase(key, "ArchiveRoot")) {
            s_.archiveRoot = Resolve(value);
        } else if (EqualsNoCase(key, "Host")) {
            s_.host = Optional(value);
        } else if (EqualsNoCase(key, "Port")) {
            // An empty port leaves the field as it was; Integer would report it as an error.
            if (!value.empty()) {
                s_.port = static_cast<std::int32_t>(Integer(value, 0, 65535));
            }
        } else if (EqualsNoCase(key, "UserName")) {
            s_.userName = Optional(value);
        } else if (EqualsNoCase(key, "Password")) {
            s_.password = Optional(value);
        } else if (EqualsNoCase(key, "Module")) {
            s_.module = Optional(value);
        } else if (EqualsNoCase(key, "FirstHandle")) {
            s_.firstHandle = static_cast<std::int32_t>(Integer(value, 0, 1000000));
        } else if (EqualsNoCase(key, "EndOfListing")) {
            if (EqualsNoCase(value, "Negative")) {
                s_.endIsNegative = true;
            } else if (EqualsNoCase(value, "Empty")) {
                s_.endIsNegative = false;
            } else {
                // The field keeps its earlier value here, and an empty value is reported too.
                Bad("EndOfListing must be Empty or Negative");
            }
        } else if (EqualsNoCase(key, "CrLf")) {
            s_.crLf = Bool(value);
        } else if (EqualsNoCase(key, "CallLog")) {
            // An empty value unsets the path. Without this test it would be resolved against the
            // folder like a file name.
            s_.callLog = value.empty() ? std::nullopt : std::optional(Resolve(value));
        } else if (EqualsNoCase(key, "CallLogWindow")) {
            s_.callLogWindow = Bool(value);
        } else {
            Bad("unknown key \"" + std::string(key) + "\"");
        }
    }

    // A line in the section that holds no "=" at all: neither key nor value can be read.
    void NoEquals(std::size_t line) {
        // These lines don't pass through Apply, so the line number must be set here too.
        line_ = line;
        Bad("the line has no \"=\"");
    }

    void Bad(const std::string& what) {
        if (s_.error.empty()) {
            s_.error = std::string(kSettingsFileName) + " line " + std::to_string(line_) + ": " +
                       what + ".";
        }
    }

private:
    void ApplyFault(std::string_view name, std::string_view attribute, std::string_view value) {
        const std::optional<VornFn> fn = FunctionNamed(name);
        if (!fn) {
            Bad("no library function is named \"" + std::string(name) + "\"");
            return;
        }
        // The first line that names a function creates its fault, and later ones add to it:
        // "OpenDoc.Count=2" keeps the delay set by an earlier "OpenDoc.DelayMs=50".
        std::optional<Fault>& fault = s_.faults.at(static_cast<std::size_t>(*fn));
        if (!fault) {
            fault.emplace();
        }
        // The limits are 64-bit so that Integer can compare before the value is narrowed.
        // "2147483648" is read in full and then refused, where an early cast would have changed
        // it.
        constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
        if (EqualsNoCase(attribute, "Result")) {
            fault->result = static_cast<std::int32_t>(Integer(value, kMin, kMax));
        } else if (EqualsNoCase(attribute, "Message")) {
            fault->message = Unescape(value);
        } else if (EqualsNoCase(attribute, "Reply")) {
            fault->reply = Unescape(value);
        } else if (EqualsNoCase(attribute, "NoNul")) {
            fault->noNul = Bool(value);
        } else if (EqualsNoCase(attribute, "Crash")) {
            fault->crash = Bool(value);
        } else if (EqualsNoCase(attribute, "DelayMs")) {
            fault->delayMs = static_cast<std::uint32_t>(Integer(value, 0, kMaxDelayMs));
        } else if (EqualsNoCase(attribute, "FromCall")) {
            fault->fromCall = static_cast<std::uint32_t>(Integer(value, 1, kMax));
        } else if (EqualsNoCase(attribute, "Count")) {
            fault->count = static_cast<std::uint32_t>(Integer(value, 0, kMax));
        } else {
            Bad("unknown fault setting \"" + std::string(attribute) + "\"");
        }
    }

    // Returns min for a bad value, so the callers' casts still get a number in range: "Port=70000"
    // is reported and gives 0. The error therefore has to be looked at before the number is relied
    // on.
    std::int64_t Integer(std::string_view value, std::int64_t min, std::int64_t max) {
        const std::optional<std::int64_t> number = ParseInteger(value);
        if (!number || *number < min || *number > max) {
            Bad(Quoted(value) + " is not a number from " + std::to_string(min) + " to " +
                std::to_string(max));
            return min;
        }
        return *number;
    }

    // A word that is neither is reported and then counts as false.
    bool Bool(std::string_view value) {
        const std::optional<bool> flag = ParseBool(value);
        if (!flag) {
            Bad(Quoted(value) + " is neither 1 nor 0");
        }
        return flag.value_or(false);
    }

    // Built by appending: GCC 12 at -O3 sees a false overlap in "\"" + std::string(value).
    static std::string Quoted(std::string_view value) {
        std::string quoted;
        quoted.reserve(value.size() + 2);
        quoted += '"';
        quoted += value;
        quoted += '"';
        return quoted;
    }

    // Tells "not set" from a text, so a later "Host=" undoes an earlier Host line.
    static std::optional<std::string> Optional(std::string_view value) {
        return value.empty() ? std::nullopt : std::optional<std::string>(value);
    }

    [[nodiscard]] std::filesystem::path Resolve(std::string_view value) const {
        return folder_ / Utf8Path(value);  // an absolute path replaces the folder
    }

    Settings& s_;
    const std::filesystem::path& folder_;
    std::size_t line_ = 0;
};

}  // namespace

Settings ParseSettings(std::string_view iniText, const std::filesystem::path& iniFolder) {
    Settings settings;
    // Set before reading, so the ini file's own folder stands when no ArchiveRoot line replaces
    // it.
    settings.archiveRoot = iniFolder;
    Reader reader(settings, iniFolder);
    bool inSection = false;
    ForEachLine(iniText, [&](std::string_view rawLine, std::size_t lineNumber) {
        const std::string_view line = TrimBlanks(rawLine);
        // The test for an empty line comes first, since front() needs a character. A comment mark
        // counts only at the start of a line; a ";" after a value belongs to the value.
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            return true;
        }
        if (line.front() == '[') {
            // Any other header, or one without its closing bracket, ends the section, and a later
            // matching header opens it again. Testing the last character first keeps a lone "["
            // from reaching the length minus two.
            inSection = line.back() == ']' &&
                        EqualsNoCase(TrimBlanks(line.substr(1, line.size() - 2)), kSettingsSection);
            return true;
        }
        // Lines of other sections are skipped unchecked, so unknown keys there are no error.
        if (!inSection) {
            return true;
        }
        // Only the first "=" splits the line, so a value may hold more of them: "Password=a=b"
        // gives "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            reader.NoEquals(lineNumber);
            return true;
        }
        std::string_view value = TrimBlanks(line.substr(equals + 1));
        // One pair of quotes is removed after trimming, which lets a value keep blanks at its
        // ends. The size test stops a single quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        reader.Apply(TrimBlanks(line.substr(0, equals)), value, lineNumber);
        return true;
    });
    return settings;
}

Settings LoadSettings(const std::filesystem::path& iniFile) {
    const std::filesystem::path folder = iniFile.parent_path();
    const std::optional<std::string> text = ReadWholeFile(iniFile);
    // When no text could be read, the file counts as empty: the defaults stand, archiveRoot is the
    // ini file's folder, and no line is reported as bad.
    return ParseSettings(text.value_or(std::string()), folder);
}

}  // namespace vorn::local
