// The one UTF-8 decoder: strict, so that no overlong form or surrogate passes for a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;  // 0: no valid sequence starts here
};

// The UTF-8 sequence starting at `at`, checked strictly: the shortest form only, no surrogates,
// nothing past U+10FFFF, no sequence cut off by the text's end.
Utf8Char DecodeUtf8At(std::string_view bytes, std::size_t at);

bool IsValidUtf8(std::string_view bytes);

// One code point's UTF-8 form.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace vorn
