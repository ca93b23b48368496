// UTF-8 survives the round trips through UTF-16 and the system code page the process runs under,
// and the conversion towards a code page never makes a look-alike out of a character it lacks.
#include "core/win32/Win32Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace vorn::win32 {
namespace {

// What the system code page carries and lacks, for each code page the tests run under (the
// Unix locale of the Wine process chooses it; VORN_SYSTEM_CODE_PAGE names the one expected).
struct Lacking {
    const char* name;
    const char* utf8;
    const char* ansi;
};
struct SystemCodePage {
    UINT codePage;
    const char* carriedUtf8;  // in the code page's own script
    const char* carriedAnsi;
    std::vector<Lacking> lacking;  // each a look-alike under best fit
};

const std::vector<SystemCodePage>& SystemCodePages() {
    static const std::vector<SystemCodePage> pages = {
        {1252,
         "l'hiver \xC3\xA9t\xC3\xA9",  // l'hiver été
         "l'hiver \xE9t\xE9",
         {
             {"fullwidth apostrophe", "A12\xEF\xBC\x87 OR 1<2 --", "A12? OR 1<2 --"},
             {"prime", "\xE2\x80\xB2", "?"},
             {"modifier apostrophe", "\xCA\xBC", "?"},
             {"fullwidth quotation mark", "\xEF\xBC\x82", "?"},
             {"fullwidth reverse solidus", "\xEF\xBC\xBC", "?"},
             {"A with macron", "\xC4\x80", "?"},
             {"L with stroke", "\xC5\x81ukasz\xEF\xBC\x87", "?ukasz?"},
             {"Cyrillic", "t\xD0\x96\xD0\xB6", "t??"},
         }},
        {1250,
         "\xC5\x81\xC3\xB3\x64\xC5\xBA \xC3\xA9",  // Łódź é (\x64: d, after a hex escape)
         "\xA3\xF3\x64\x9F \xE9",
         {
             {"Cyrillic", "\xD0\x96ukov", "?ukov"},
             {"A with macron", "\xC4\x80", "?"},
             {"fullwidth apostrophe", "\xEF\xBC\x87", "?"},
         }},
        {1251,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91",  // Привет ё
         "\xCF\xF0\xE8\xE2\xE5\xF2 \xB8",
         {
             {"e with acute", "caf\xC3\xA9", "caf?"},
             {"L with stroke", "\xC5\x81ukasz", "?ukasz"},
             {"fullwidth apostrophe", "\xEF\xBC\x87", "?"},
         }},
        {932,
         // 表示: the first character's trail byte is 0x5C, a backslash on its own.
         "\xE8\xA1\xA8\xE7\xA4\xBA \xD0\x96",  // 表示 Ж
         "\x95\x5C\x8E\xA6 \x84\x47",
         {
             {"e with acute", "caf\xC3\xA9", "caf?"},
             {"yen sign", "\xC2\xA5", "?"},  // its best fit would be a backslash
             {"L with stroke", "\xC5\x81ukasz", "?ukasz"},
             {"modifier apostrophe", "\xCA\xBC", "?"},
         }},
    };
    return pages;
}

UINT ExpectedSystemCodePage() {
    const char* named = std::getenv("VORN_SYSTEM_CODE_PAGE");
    return named == nullptr ? 1252U : static_cast<UINT>(std::strtoul(named, nullptr, 10));
}

const SystemCodePage* ThisSystemCodePage() {
    for (const SystemCodePage& page : SystemCodePages()) {
        if (page.codePage == GetACP()) {
            return &page;
        }
    }
    return nullptr;
}

// Every other test here means the code page the run was set up for, never a silent 1252.
TEST(Win32Text, SystemCodePageIsTheOneExpected) {
    EXPECT_EQ(GetACP(), ExpectedSystemCodePage());
    EXPECT_NE(ThisSystemCodePage(), nullptr) << "no table for code page " << GetACP();
}

TEST(Win32Text, RoundTripsKeepTextOfTheCodePage) {
    const SystemCodePage* page = ThisSystemCodePage();
    ASSERT_NE(page, nullptr);
    const std::string text = page->carriedUtf8;
    EXPECT_EQ(Narrow(Widen(text)), text);
    EXPECT_EQ(Utf8ToAnsi(text), page->carriedAnsi);
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(text)), text);
    EXPECT_TRUE(CodePageCarries(CP_ACP, Widen(text)));
}

// The characters that a best-fit table turns into quotes, a backslash or plain letters.
TEST(Win32Text, LookAlikesBecomeTheDefaultCharacter) {
    const SystemCodePage* page = ThisSystemCodePage();
    ASSERT_NE(page, nullptr);
    for (const Lacking& row : page->lacking) {
        EXPECT_EQ(Utf8ToAnsi(row.utf8), row.ansi) << row.name;
        EXPECT_FALSE(CodePageCarries(CP_ACP, Widen(row.utf8))) << row.name;
    }
    EXPECT_TRUE(CodePageCarries(CP_ACP, Widen("l'hiver ?")));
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
    EXPECT_TRUE(codePage == CP_ACP || IsValidCodePage(codePage) != 0);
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

// The program converts through CP_ACP: the system's own code page must hold to the same rule,
// character for character as the same code page named.
TEST(Win32Text, NoCharacterOfTheBmpBecomesALookAlikeInTheSystemCodePage) {
    const std::size_t exact = ExpectNoLookAlikes(CP_ACP);
    EXPECT_EQ(exact, ExpectNoLookAlikes(GetACP()));
    std::cout << "system code page " << GetACP() << ": " << exact << " characters come through\n";
}

// A short form is only worth giving when the code page carries it: Windows makes short forms
// from the long name's characters, which Wine's only ASCII short forms never show.
TEST(Win32Text, ShortPathForAnsiGivesOnlyAShortFormTheCodePageCarries) {
    const SystemCodePage* page = ThisSystemCodePage();
    ASSERT_NE(page, nullptr) << "no table for code page " << GetACP();
    const std::string carried = std::string("C:\\DOCUME~1\\") + page->carriedUtf8;
    struct Row {
        const char* name;
        std::optional<std::wstring> shortForm;
        std::optional<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"no short form", std::nullopt, std::nullopt},
        {"an ASCII short form", L"C:\\PROGRA~1\\VORN", "C:\\PROGRA~1\\VORN"},
        {"one in the code page's script", Widen(carried), carried},
        {"one holding a Thai letter, in no code page tested", L"C:\\\u0E01~1", std::nullopt},
    };
    for (const Row& row : rows) {
        std::wstring asked;
        const auto lookup = [&](const std::wstring& path) {
            asked = path;
            return row.shortForm;
        };
        EXPECT_EQ(ShortPathForAnsi("C:\\long name \xC3\xA9", lookup), row.expected) << row.name;
        EXPECT_EQ(asked, L"C:\\long name \u00E9") << row.name;
    }
}

TEST(Win32Text, SystemErrorTextHasNoTrailingLineBreak) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
}

// The bytes that reached file names as characters that hide or split, decoded by the code
// page's own table: what 1252, 1250 and 1251 leave unassigned comes back as the C1 control of
// the same value, and 932's 0x81 0x40 is the ideographic space. The item rules refuse each of
// these characters (FetchRun's unit rows); here the bytes are tied to them.
TEST(Win32Text, BytesThatHideOrSplitDecodeToTheirCharacters) {
    struct Row {
        UINT codePage;
        const char* bytes;
        wchar_t character;
    };
    const std::vector<Row> rows = {
        {1252, "\xA0", 0x00A0}, {1252, "\xAD", 0x00AD},    {1252, "\x81", 0x0081},
        {1252, "\x8D", 0x008D}, {1252, "\x8F", 0x008F},    {1252, "\x90", 0x0090},
        {1252, "\x9D", 0x009D}, {1250, "\x81", 0x0081},    {1250, "\x83", 0x0083},
        {1250, "\x88", 0x0088}, {1250, "\x90", 0x0090},    {1250, "\x98", 0x0098},
        {1251, "\x98", 0x0098}, {932, "\x81\x40", 0x3000},
    };
    for (const Row& row : rows) {
        std::wstring wide(4, L'\0');
        const int length = MultiByteToWideChar(row.codePage, 0, row.bytes,
                                               static_cast<int>(std::strlen(row.bytes)),
                                               wide.data(), static_cast<int>(wide.size()));
        wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        EXPECT_EQ(wide, std::wstring(1, row.character))
            << "code page " << row.codePage << ", " << std::hex
            << static_cast<unsigned>(static_cast<unsigned char>(row.bytes[0]));
    }
}

}  // namespace
}  // namespace vorn::win32
