// The portable Windows-1252 conversion: the table both ways, and what never passes for a character.
#include "core/Cp1252.h"

#include <gtest/gtest.h>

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
