// The portable Windows-1252 conversion and the loader with no module source installed.
#include "archive/VornLibrary.h"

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

TEST(Cp1252, UnmappableAndMalformedTextBecomesQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("\xCE\xA9"), "?");              // Greek capital omega
    EXPECT_EQ(Utf8ToCp1252("a\xF0\x9F\x98\x80z"), "a?z");  // outside the BMP
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");                // cut off after the lead byte
    EXPECT_EQ(Utf8ToCp1252("\xC3Z"), "?Z");                // lead byte without continuation
    // Bytes the code page leaves unassigned come back as the C1 control of the same value.
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");
}

TEST(VornLibraryLoader, WithoutAModuleNothingLoadsAndTextsUseCp1252) {
    VornLibraryLoader& loader = VornLibraryLoader::Instance();
    loader.Install(nullptr);
    EXPECT_EQ(loader.Get<VornFn::Start>(), nullptr);
    ASSERT_TRUE(loader.LocalFailure().has_value());
    EXPECT_EQ(*loader.LocalFailure(),
              "The archive client library vorndmsclntlib.dll could not be loaded.");
    EXPECT_EQ(loader.ToAnsi("\xC3\xA9"), "\xE9");
    EXPECT_EQ(loader.FromAnsi("\xE9"), "\xC3\xA9");
    loader.Install(nullptr);
    EXPECT_FALSE(loader.LocalFailure().has_value());
}

}  // namespace
}  // namespace vorn
