// Splitting, trimming and ASCII case folding, byte for byte: no locale takes part.
#include "core/Text.h"

namespace vorn {
namespace {

// Cuts, trims and compares text, with Lower as the one case rule that ToLowerAscii and
// EqualsNoCase share. Split and TrimAnyOf return views into the caller's characters, which must
// outlive them; SplitTabFields and ToLowerAscii return copies.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        // May equal text.size() but never exceeds it, so substr cannot throw: "a;" cut at ';'
        // gives "a", then an empty last part.
        start = end + 1;
    }
}

std::vector<std::string> SplitTabFields(std::string_view sLine) {
    const std::vector<std::string_view> parts = Split(sLine, '\t');
    return {parts.begin(), parts.end()};
}

std::string_view TrimAnyOf(std::string_view text, std::string_view characters) {
    const std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) {
        return {};
    }
    // The last match exists because the first does: "  ab " trimmed of spaces has 2 and 3, so
    // length 2.
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = Lower(c);
    }
    return lower;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Folding keeps the byte count, and equal sizes keep b[i] in range below.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace vorn
