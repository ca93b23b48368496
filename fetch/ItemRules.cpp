// The item rules: refused characters by the decoded character, runnable types by the last dot.
#include "fetch/ItemRules.h"

#include <algorithm>

#include "core/Text.h"
#include "core/Utf8.h"
#include "fetch/RefusedCharacters.h"

namespace vorn {
namespace {

bool IsRefusedCodePoint(char32_t code) {
    // The first range that does not end before the code point.
    const auto* range =
        std::lower_bound(kRefusedCodePoints.begin(), kRefusedCodePoints.end(), code,
                         [](const CodePointRange& r, char32_t c) { return r.last < c; });
    return range != kRefusedCodePoints.end() && range->first <= code;
}

}  // namespace

bool HasRefusedItemCharacter(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char one = DecodeUtf8At(text, at);
        if (one.length == 0) {
            return true;  // not a character: nothing can say what the code page makes of it
        }
        if (IsRefusedCodePoint(one.code) ||
            (one.code < 0x80 &&
             kRefusedAscii.find(static_cast<char>(one.code)) != std::string_view::npos)) {
            return true;
        }
        at += one.length;
    }
    return false;
}

std::string_view FileTypeOf(std::string_view fileName) {
    const std::size_t kept = fileName.find_last_not_of(". ");
    fileName = kept == std::string_view::npos ? std::string_view() : fileName.substr(0, kept + 1);
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
}

bool IsRunnableType(std::string_view type) {
    if (!type.starts_with('.')) {
        return false;
    }
    type.remove_prefix(1);
    return std::any_of(kRunnableExtensions.begin(), kRunnableExtensions.end(),
                       [type](std::string_view runnable) { return EqualsNoCase(type, runnable); });
}

}  // namespace vorn
