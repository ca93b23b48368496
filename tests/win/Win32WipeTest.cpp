// No block freed by the Win32 layer holds the password: conversions, ReadIniString, the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/win32/frmMain.h"
#include "app/win32/mdlRegistry.h"
#include "core/win32/Win32Text.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FreedBlockScan.h"
#include "tests/win/TestFiles.h"

namespace vorn::win32 {
namespace {

using test::ArmFreedBlockScan;
using test::DisarmFreedBlockScan;
using test::kMark;
using test::kSecret;

TEST(Win32Wipe, BothConversionsLeaveNoCopyBehind) {
    // ansi and back are both still alive when the scan is disarmed, so their own buffers do not
    // count: a nonzero result means a temporary inside one of the conversions was freed unwiped.
    ArmFreedBlockScan(kMark);
    const std::string ansi = Utf8ToAnsi(kSecret);
    const std::string back = AnsiToUtf8(ansi);
    EXPECT_EQ(DisarmFreedBlockScan(), 0U);
    EXPECT_EQ(back, kSecret);
}

TEST(Win32Wipe, ReadIniStringLeavesNoCopyBehindInAnyEncoding) {
    const std::string text = "[GENERAL]\r\nPassword=" + std::string(kSecret) + "\r\n";
    struct Row {
        const char* name;
        std::string bytes;
    };
    // The same INI text in three encodings, since the leading bytes decide which reader handles
    // the file.
    const std::vector<Row> rows = {
        {"ANSI: the system's ANSI reader", text},
        {"UTF-16: the system's wide reader", test::Utf16File(text)},
        {"UTF-8 with its mark: ours", "\xEF\xBB\xBF" + text},
    };
    const test::TempFolder folder("vorn_wipe_");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file =
            Narrow(folder.Write("VornDocumentFetcher.ini", row.bytes).wstring());
        // Armed only after the file is written and its path narrowed, so the test's own buffers
        // holding the text stay out of the count.
        ArmFreedBlockScan(kMark);
        const std::string value = mdlRegistry::ReadIniString("GENERAL", "Password", file, "");
        EXPECT_EQ(DisarmFreedBlockScan(), 0U);
        EXPECT_EQ(value, kSecret);  // the one copy kept: the launch settings' own
    }
}

TEST(Win32Wipe, TheWindowWipesItsArgumentText) {
    test::Timeline timeline;
    test::FakeDesktop desktop(timeline);
    // Built before arming, because the concatenation may free temporaries that hold the secret.
    std::string arguments = "/PWD " + std::string(kSecret) + "/QRY A12";
    ArmFreedBlockScan(kMark);
    { const frmMain form(desktop, std::move(arguments)); }
    // The inner block has already destroyed the form, so what its destructor freed is counted too.
    EXPECT_EQ(DisarmFreedBlockScan(), 0U);
    MSG message{};
    // Empties this thread's message queue, WM_QUIT included, so nothing left there reaches a later
    // test.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    }
}

}  // namespace
}  // namespace vorn::win32
