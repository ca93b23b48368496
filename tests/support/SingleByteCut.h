// The cut of a single-byte code page, for fakes of the settings system: one byte a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::test {

// The longest start of the UTF-8 text that holds at most `limit` characters, each of which a
// single-byte code page writes as one byte (itself or "?").
inline std::string SingleByteCut(std::string_view sUtf8, std::size_t limit) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < sUtf8.size() && n < limit; ++n) {
        do {
            ++at;
        } while (at < sUtf8.size() && (static_cast<unsigned char>(sUtf8[at]) & 0xC0) == 0x80);
    }
    return std::string(sUtf8.substr(0, at));
}

}  // namespace vorn::test
