// Files read whole and split into lines, as both the catalogue and the settings reader want them.
#include "localarchive/TextFiles.h"

#include <fstream>
#include <sstream>

namespace vorn::local {

// Converts between UTF-8 text and paths by way of char8_t strings, which std::filesystem takes as
// UTF-8 on every platform, reads files as unaltered bytes, and walks text already in memory line
// by line without copying it.
std::filesystem::path Utf8Path(std::string_view sUtf8) {
    return {std::u8string(sUtf8.begin(), sUtf8.end())};
}

std::string PathUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    // Inserting an empty buffer sets failbit on `text`, not on `in`, so an empty file gives an
    // empty string, not nullopt.
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(text).str();
}

void ForEachLine(std::string_view sText,
                 const std::function<bool(std::string_view line, std::size_t number)>& visit) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (sText.substr(0, kBom.size()) == kBom) {
        sText.remove_prefix(kBom.size());
    }
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < sText.size()) {
        std::size_t end = sText.find('\n', start);
        if (end == std::string_view::npos) {
            end = sText.size();
        }
        std::string_view line = sText.substr(start, end - start);
        // For "a\nb" start goes from 0 to 2, then to 4, past the size of 3, which ends the loop; a
        // final LF adds no empty line.
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!visit(line, lineNumber)) {
            return;
        }
    }
}

}  // namespace vorn::local
