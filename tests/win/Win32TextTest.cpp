// UTF-8 survives the round trips through UTF-16 and the ANSI code page of the test prefix.
#include "app/win32/Win32Text.h"

#include <gtest/gtest.h>

namespace vorn::win32 {
namespace {

TEST(Win32Text, RoundTripsKeepAccentedText) {
    const std::string text = "l'hiver \xC3\xA9t\xC3\xA9";  // l'hiver été
    EXPECT_EQ(Narrow(Widen(text)), text);
    EXPECT_EQ(AnsiToUtf8(Utf8ToAnsi(text)), text);
    EXPECT_EQ(Utf8ToAnsi("\xC3\xA9"), "\xE9");  // the prefix's ANSI code page is 1252
}

TEST(Win32Text, SystemErrorTextHasNoTrailingLineBreak) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
}

}  // namespace
}  // namespace vorn::win32
