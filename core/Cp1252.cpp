// Windows-1252 both ways, by table: the code page where the platform offers none of its own.
#include "core/Cp1252.h"

#include <array>

#include "core/Utf8.h"

namespace vorn {
namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 marks the five unassigned bytes.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string Utf8ToCp1252(std::string_view sUtf8) {
    std::string out;
    out.reserve(sUtf8.size());
    for (std::size_t i = 0; i < sUtf8.size();) {
        // What is no valid UTF-8, an overlong form or a surrogate among it, becomes '?' a byte:
        // an overlong apostrophe never turns into a real one.
        const Utf8Char one = DecodeUtf8At(sUtf8, i);
        const char32_t cp = one.length == 0 ? char32_t{0xFFFD} : one.code;
        i += one.length == 0 ? 1 : one.length;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';  // the default character, as the platform gives without best fit
        for (std::size_t k = 0; k < kCp1252High.size(); ++k) {
            if (kCp1252High.at(k) == cp && cp != 0) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view sAnsi) {
    std::string out;
    out.reserve(sAnsi.size());
    for (const char c : sAnsi) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0) {
            const char32_t cp = kCp1252High.at(b - 0x80U);
            // Unassigned bytes map to the C1 control of the same value, as the platform does.
            AppendUtf8(out, cp != 0 ? cp : b);
        } else {
            AppendUtf8(out, b);
        }
    }
    return out;
}

}  // namespace vorn
