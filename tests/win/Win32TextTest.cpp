// UTF-8 survives the round trips through UTF-16 and the ANSI code page of the test prefix, and
// the conversion towards a code page never makes a look-alike out of a character it lacks.
#include "core/win32/Win32Text.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace vorn::win32 {
namespace {

TEST(Win32Text, RoundTripsKeepAccentedText) {
    const std::string text = "l'hiver \xC3\xA9t\xC3\xA9";  // l'hiver été
    EXPECT_EQ(Narrow(Widen(text)), text);
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(text)), text);
    EXPECT_EQ(Utf8ToAnsi("\xC3\xA9"), "\xE9");  // the prefix's ANSI code page is 1252
}

// The characters that a best-fit table turns into quotes, a backslash or plain letters.
TEST(Win32Text, LookAlikesBecomeTheDefaultCharacter) {
    struct Row {
        const char* name;
        const char* utf8;
        const char* ansi;
    };
    const std::vector<Row> rows = {
        {"fullwidth apostrophe", "A12\xEF\xBC\x87 OR 1<2 --", "A12? OR 1<2 --"},
        {"prime", "\xE2\x80\xB2", "?"},
        {"modifier apostrophe", "\xCA\xBC", "?"},
        {"fullwidth quotation mark", "\xEF\xBC\x82", "?"},
        {"fullwidth reverse solidus", "\xEF\xBC\xBC", "?"},
        {"A with macron", "\xC4\x80", "?"},
        {"L with stroke", "\xC5\x81ukasz\xEF\xBC\x87", "?ukasz?"},
        {"Cyrillic", "t\xD0\x96\xD0\xB6", "t??"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Utf8ToAnsi(row.utf8), row.ansi) << row.name;
        EXPECT_FALSE(CodePageCarries(CP_ACP, Widen(row.utf8))) << row.name;
    }
    EXPECT_TRUE(CodePageCarries(CP_ACP, Widen("l'hiver \xC3\xA9t\xC3\xA9 ?")));
    EXPECT_TRUE(CodePageCarries(CP_ACP, L""));
}

std::optional<std::wstring> Decoded(UINT codePage, const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    std::wstring wide(bytes.size(), L'\0');
    const int written = MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(),
                                            static_cast<int>(wide.size()));
    if (written <= 0) {
        return std::nullopt;
    }
    wide.resize(static_cast<std::size_t>(written));
    return wide;
}

bool IsAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// Every UTF-16 code unit of the Basic Multilingual Plane but the surrogates, one at a time,
// through the conversion the program uses. Each becomes itself, its exact double-byte form or
// "?". A single byte ', ", \ or ASCII letter comes only from that very character; a double-byte
// form begins with a lead byte above 0x80 and holds no ' or " (its trail byte may be \ or a
// letter, which no reader takes apart from its lead byte). Returns how many came through.
std::size_t ExpectNoLookAlikes(UINT codePage) {
    EXPECT_TRUE(IsValidCodePage(codePage) != 0);
    std::vector<std::string> faults;
    std::size_t exact = 0;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            continue;
        }
        const auto w = static_cast<wchar_t>(unit);
        const std::wstring_view one(&w, 1);
        const std::string out = WideToCodePage(codePage, one);
        const bool roundTrips = Decoded(codePage, out) == std::wstring(one);
        bool good = false;
        if (out.size() == 1) {
            const auto b = static_cast<unsigned char>(out[0]);
            const bool special = b == '\'' || b == '"' || b == '\\' || IsAsciiLetter(b);
            good = (out == "?") || (roundTrips && (!special || b == unit));
        } else if (out.size() == 2) {
            good = roundTrips && static_cast<unsigned char>(out[0]) > 0x80 &&
                   out.find_first_of("'\"") == std::string::npos;
        }
        if (!good && faults.size() < 20) {
            faults.push_back(std::to_string(unit) + " -> " + std::to_string(out.size()) +
                             " bytes, first " +
                             std::to_string(out.empty() ? -1 : static_cast<unsigned char>(out[0])));
        }
        if (roundTrips && out != "?") {
            ++exact;
        }
        EXPECT_EQ(CodePageCarries(codePage, one), roundTrips) << unit;
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    return exact;
}

TEST(Win32Text, NoCharacterOfTheBmpBecomesALookAlikeIn1252) {
    // 1252 holds 256 characters, "?" among them; its five unassigned bytes stand for C1
    // controls. Nothing else may come through as anything but "?".
    EXPECT_EQ(ExpectNoLookAlikes(1252), 255U);
}

TEST(Win32Text, NoCharacterOfTheBmpBecomesALookAlikeIn932) {
    const std::size_t exact = ExpectNoLookAlikes(932);
    std::cout << "code page 932: " << exact << " characters come through\n";
    // Exact double-byte forms stay: a kanji, and the fullwidth apostrophe, which 932 holds.
    EXPECT_EQ(WideToCodePage(932, L"\u65E5"), "\x93\xFA");
    EXPECT_EQ(WideToCodePage(932, L"\uFF07"), "\xFA\x56");
    EXPECT_EQ(WideToCodePage(932, L"\u00A5"), "?");  // the yen sign's best fit would be "\"
}

TEST(Win32Text, SystemErrorTextHasNoTrailingLineBreak) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
}

}  // namespace
}  // namespace vorn::win32
