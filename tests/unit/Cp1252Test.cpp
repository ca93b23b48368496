// The portable Windows-1252 conversion: the table both ways, and what never passes for a character.
#include "core/Cp1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorn {
namespace {

struct CodePageCase {
    const char* name;
    std::string utf8;
    std::string ansi;
};

TEST(Cp1252, ConvertsBothWaysWhereTheCodePageHasTheCharacter) {
    const std::vector<CodePageCase> cases = {
        {"ASCII", "Host=srv1\t\r\n", "Host=srv1\t\r\n"},
        {"Latin-1 letters", "\xC3\xA9t\xC3\xA9 \xC3\xBF", "\xE9t\xE9 \xFF"},
        {"no-break space", "\xC2\xA0", "\xA0"},
        {"euro sign", "\xE2\x82\xAC", "\x80"},
        {"Y with diaeresis", "\xC5\xB8", "\x9F"},
        {"typographic quotes", "\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},
    };
    for (const CodePageCase& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.ansi) << c.name;
        EXPECT_EQ(Cp1252ToUtf8(c.ansi), c.utf8) << c.name;
    }
}

// 0x80..0x9F from the Windows-1252 code chart, the character's UTF-8 written out by hand: every
// assigned byte both ways (a swap of two neighbours, such as the dashes, shows in either way).
TEST(Cp1252, EveryAssignedByteFrom0x80To0x9FMapsBothWays) {
    const std::vector<CodePageCase> chart = {
        {"0x80 euro sign U+20AC", "\xE2\x82\xAC", "\x80"},
        {"0x82 single low-9 quotation mark U+201A", "\xE2\x80\x9A", "\x82"},
        {"0x83 f with hook U+0192", "\xC6\x92", "\x83"},
        {"0x84 double low-9 quotation mark U+201E", "\xE2\x80\x9E", "\x84"},
        {"0x85 horizontal ellipsis U+2026", "\xE2\x80\xA6", "\x85"},
        {"0x86 dagger U+2020", "\xE2\x80\xA0", "\x86"},
        {"0x87 double dagger U+2021", "\xE2\x80\xA1", "\x87"},
        {"0x88 modifier circumflex U+02C6", "\xCB\x86", "\x88"},
        {"0x89 per mille sign U+2030", "\xE2\x80\xB0", "\x89"},
        {"0x8A S with caron U+0160", "\xC5\xA0", "\x8A"},
        {"0x8B single left angle quotation mark U+2039", "\xE2\x80\xB9", "\x8B"},
        {"0x8C ligature OE U+0152", "\xC5\x92", "\x8C"},
        {"0x8E Z with caron U+017D", "\xC5\xBD", "\x8E"},
        {"0x91 left single quotation mark U+2018", "\xE2\x80\x98", "\x91"},
        {"0x92 right single quotation mark U+2019", "\xE2\x80\x99", "\x92"},
        {"0x93 left double quotation mark U+201C", "\xE2\x80\x9C", "\x93"},
        {"0x94 right double quotation mark U+201D", "\xE2\x80\x9D", "\x94"},
        {"0x95 bullet U+2022", "\xE2\x80\xA2", "\x95"},
        {"0x96 en dash U+2013", "\xE2\x80\x93", "\x96"},
        {"0x97 em dash U+2014", "\xE2\x80\x94", "\x97"},
        {"0x98 small tilde U+02DC", "\xCB\x9C", "\x98"},
        {"0x99 trade mark sign U+2122", "\xE2\x84\xA2", "\x99"},
        {"0x9A s with caron U+0161", "\xC5\xA1", "\x9A"},
        {"0x9B single right angle quotation mark U+203A", "\xE2\x80\xBA", "\x9B"},
        {"0x9C ligature oe U+0153", "\xC5\x93", "\x9C"},
        {"0x9E z with caron U+017E", "\xC5\xBE", "\x9E"},
        {"0x9F Y with diaeresis U+0178", "\xC5\xB8", "\x9F"},
    };
    for (const CodePageCase& c : chart) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.ansi) << c.name;
        EXPECT_EQ(Cp1252ToUtf8(c.ansi), c.utf8) << c.name;
    }
    // The unassigned five come back as the C1 control of the same value; every other byte of the
    // range has its row above.
    const std::string unassigned = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(Cp1252ToUtf8(unassigned), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const bool charted = std::any_of(chart.begin(), chart.end(),
                                         [&](const CodePageCase& c) { return c.ansi == one; });
        EXPECT_NE(charted, unassigned.find(one) != std::string::npos) << byte;
    }
}

// Each byte of what is no valid UTF-8 becomes the default character: an overlong form or a
// surrogate never turns into the character it seems to spell.
TEST(Cp1252, UnmappableAndMalformedTextBecomesQuestionMarks) {
    const std::vector<CodePageCase> cases = {
        {"Greek capital omega", "\xCE\xA9", "?"},
        {"outside the BMP", "a\xF0\x9F\x98\x80z", "a?z"},
        {"cut off after the lead byte", "a\xC3", "a?"},
        {"lead byte without continuation", "\xC3Z", "?Z"},
        {"overlong apostrophe", "a\xC0\xA7z", "a??z"},
        {"overlong slash, three bytes", "a\xE0\x80\xAFz", "a???z"},
        {"highest overlong of three bytes (U+07FF)", "\xE0\x9F\xBF", "???"},
        {"highest overlong of four bytes (U+FFFF)", "\xF0\x8F\xBF\xBF", "????"},
        {"an overlong letter after a real one", "\xC3\x83\xC1\xA9", "\xC3??"},
        {"high surrogate", "a\xED\xA0\x80z", "a???z"},
        {"low surrogate", "\xED\xBF\xBF", "???"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
    };
    for (const CodePageCase& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.ansi) << c.name;
    }
    // Bytes the code page leaves unassigned come back as the C1 control of the same value.
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");
}

}  // namespace
}  // namespace vorn
