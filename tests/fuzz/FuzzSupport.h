// Small helpers shared by the fuzz targets: property checks that abort, and input splitting.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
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

// A command line split as CommandLineToArgvW (and the C runtime) splits it: the program name up
// to its closing quote or the first blank; then arguments between blanks, where 2n backslashes
// and a quote give n backslashes and open or close quoting, 2n+1 backslashes and a quote give n
// and a literal quote, other backslashes stay, and "" inside quotes is a literal quote.
inline std::vector<std::string> CommandLineToArgv(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    std::string program;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        program = line.substr(1, close == std::string_view::npos ? close : close - 1);
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        i = std::min(line.find_first_of(" \t"), line.size());
        program = line.substr(0, i);
    }
    args.push_back(std::move(program));
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i >= line.size()) {
            return args;
        }
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                std::size_t slashes = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                const bool beforeQuote = i < line.size() && line[i] == '"';
                arg.append(beforeQuote ? slashes / 2 : slashes, '\\');
                if (beforeQuote && slashes % 2 == 1) {
                    arg += '"';
                    ++i;
                }
            } else if (line[i] == '"') {
                ++i;
                if (quoted && i < line.size() && line[i] == '"') {
                    arg += '"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
            } else {
                arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
}

// What cmd.exe acts on when it reads a line outside double quotes: command separators and
// pipes, redirection, its escape, blocks, variable expansion (% always, ! when delayed expansion
// is on), and control characters (a line feed ends the command).
inline bool CmdMetacharacterOutsideQuotes(std::string_view line) {
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F ||
                               Contains("&|<>^()%!", std::string_view(&c, 1)))) {
            return true;
        }
    }
    return false;
}

// A batch file's %1, %2, ... for the command line it is started with: after the program (its
// quoted name, or up to the first delimiter), pieces between cmd.exe's delimiters (space, tab,
// comma, semicolon, equals sign) outside double quotes, the quotes kept.
inline std::vector<std::string> BatchParameters(std::string_view line) {
    const auto delimiter = [](char c) { return Contains(" \t,;=", std::string_view(&c, 1)); };
    std::size_t i = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        i = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (i < line.size() && !delimiter(line[i])) {
            ++i;
        }
    }
    std::vector<std::string> parameters;
    bool quoted = false;
    std::string piece;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        }
        if (!quoted && delimiter(c)) {
            if (!piece.empty()) {
                parameters.push_back(std::move(piece));
                piece.clear();
            }
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        parameters.push_back(std::move(piece));
    }
    return parameters;
}

}  // namespace vorn::fuzz
