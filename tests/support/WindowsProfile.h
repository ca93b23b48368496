// Windows' profile reader as measured, for fakes that read "as Windows does": written from those
// rules alone, apart from the program's own reader, so that each checks the other.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

struct ProfileKey {
    std::string name;
    std::string value;
};

struct ProfileSection {
    std::string name;
    std::vector<ProfileKey> keys;
};

// Space, tab and vertical tab; CR and LF end lines.
inline std::string WithoutProfileBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The sections and keys of a text, in file order, duplicates kept.
inline std::vector<ProfileSection> ParseProfile(std::string_view text) {
    std::vector<ProfileSection> sections;
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    for (const std::string& raw : lines) {
        const std::string line = WithoutProfileBlanks(raw);
        if (line.empty() || line[0] == ';') {
            continue;  // a comment, whatever follows
        }
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            const std::string name =
                close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
            sections.push_back({WithoutProfileBlanks(name), {}});
            continue;
        }
        const std::size_t equals = line.find('=');
        // Lines before the first section belong to none; a line without "=" is no key (not
        // measured on Windows: the program's decision, held here so that the fake keeps it too).
        if (sections.empty() || equals == std::string::npos) {
            continue;
        }
        sections.back().keys.push_back({WithoutProfileBlanks(line.substr(0, equals)),
                                        WithoutProfileBlanks(line.substr(equals + 1))});
    }
    return sections;
}

inline std::string CString(std::string_view text) {
    return std::string(text.substr(0, text.find('\0')));
}

inline bool SameProfileName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return fold(x) == fold(y); });
}

// What Windows' reader gives for a section and key, before its buffer's cut: nothing for a
// missing section or key. The names asked for lose their spaces only; the first section of a name
// counts, and in it the first key; one pair of matching quotes around the value goes.
inline std::optional<std::string> WindowsProfileValue(std::string_view text,
                                                      std::string_view section,
                                                      std::string_view key) {
    const auto spacesOff = [](std::string name) {
        name.erase(0, std::min(name.size(), name.find_first_not_of(' ')));
        name.erase(name.find_last_not_of(' ') + 1);
        return name;
    };
    const std::string wantedSection = spacesOff(CString(section));
    const std::string wantedKey = spacesOff(CString(key));
    const std::vector<ProfileSection> sections = ParseProfile(text);
    const auto found = std::find_if(sections.begin(), sections.end(), [&](const ProfileSection& s) {
        return SameProfileName(CString(s.name), wantedSection);
    });
    if (found == sections.end()) {
        return std::nullopt;
    }
    for (const ProfileKey& entry : found->keys) {
        if (SameProfileName(CString(entry.name), wantedKey)) {
            std::string value = CString(entry.value);
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
                value.back() == value[0]) {
                value = value.substr(1, value.size() - 2);
            }
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace vorn::test
