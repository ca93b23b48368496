// Small helpers shared by the fuzz targets: property checks that abort, and input splitting.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::fuzz {

// A broken property is a finding: libFuzzer keeps the input when the process aborts.
[[noreturn]] inline void Fail(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "PROPERTY BROKEN: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty()) {
        std::string shown;
        for (const char c : detail) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x20 && b < 0x7F) {
                shown += c;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                shown += hex;
            }
        }
        std::fprintf(stderr, "  %s\n", shown.c_str());
    }
    std::abort();
}

inline void Require(bool ok, std::string_view what, std::string_view detail = {}) {
    if (!ok) {
        Fail(what, detail);
    }
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands raw bytes
    return {reinterpret_cast<const char*>(data), size};
}

// Splits at every `separator`, keeping empty pieces; n separators give n + 1 pieces.
inline std::vector<std::string_view> SplitAll(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// "Function: <name>" CR LF "Number: " [-] digits CR LF "Description: " and a text without CR LF.
inline bool IsErrorReport(std::string_view text, std::string_view function) {
    const std::string head = "Function: " + std::string(function) + "\r\nNumber: ";
    if (text.substr(0, head.size()) != head) {
        return false;
    }
    text.remove_prefix(head.size());
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    text.remove_prefix(digits);
    constexpr std::string_view kDescription = "\r\nDescription: ";
    if (text.substr(0, kDescription.size()) != kDescription) {
        return false;
    }
    return !Contains(text.substr(kDescription.size()), "\r\n");
}

// The name test as the rules state it, written apart from the product's: ASCII letters, digits
// and the underscore only; "" passes.
inline bool PassesNameTest(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

}  // namespace vorn::fuzz
