// No block the program frees still holds the password: the log-on's copies, the settings reader's.
#include "core/Wipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/SettingsFile.h"
#include "archive/VornLibrary.h"
#include "archive/clsVornArchive.h"
#include "tests/support/FreedBlockScan.h"
#include "tests/support/InMemorySettings.h"

namespace vorn {
namespace {

using test::ArmFreedBlockScan;
using test::DisarmFreedBlockScan;
using test::kMark;
using test::kSecret;

// Arms a scan of freed memory blocks, runs code that handles a password, and checks how many freed
// blocks still held it. The first test proves the scan itself, since a count of zero means little
// if a copy could go unseen; the others cover a log-on through a fake module and the reading of
// settings. Strings that hold the secret for a test's own use are made before arming and outlive
// the disarming, or their release would be counted.
TEST(Wipe, TheScanSeesACopyFreedUnwipedAndNotAWipedOne) {
    ArmFreedBlockScan(kMark);
    { const std::string copy(kSecret); }
    EXPECT_EQ(DisarmFreedBlockScan(), 1U);

    ArmFreedBlockScan(kMark);
    {
        // A secret past the text: the buffer once held a longer one.
        std::string copy = "ab";
        // resize(1) leaves the bytes after the new end as they were, so wiping only size()
        // characters would clear the "a" and leave the secret in the buffer.
        copy += kSecret;
        copy.resize(1);
        Wipe(copy);
        EXPECT_TRUE(copy.empty());
    }
    {
        std::u16string wide(kSecret.begin(), kSecret.end());
        // Declared last and so destroyed first: the buffer is cleared while wide still owns it.
        const WipeOnExit wipe(wide);
    }
    EXPECT_EQ(DisarmFreedBlockScan(), 0U);
}

bool g_logOnGotTheSecret = false;

std::int32_t VORN_CALL LogOn(char* /*sUser*/, char* sPassword, char* /*sModule*/, char* /*pReply*/,
                             std::int32_t /*lLength*/) {
    // Compared through a view, so the test makes no copy of its own for the scan to count.
    g_logOnGotTheSecret = std::string_view(sPassword) == kSecret;
    return 0;
}

// The log-on alone; texts cross unchanged.
class LogOnModule final : public VornModule {
public:
    bool Load(VornLoadFailure& /*why*/) override { return true; }
    VornAnyFn Find(const char* sName) override {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the loader's generic type
        return std::string_view(sName) == "vorndmsLogin2" ? reinterpret_cast<VornAnyFn>(&LogOn)
                                                          : nullptr;
    }
    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        return std::string(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        return std::string(sAnsi);
    }
};

TEST(Wipe, TheLogOnsAnsiCopyIsWipedBeforeRelease) {
    VornLibraryLoader::Instance().Install(std::make_unique<LogOnModule>());
    const std::string password(kSecret);
    ArmFreedBlockScan(kMark);
    // The archive object is a temporary, so it too is gone before the scan is disarmed.
    EXPECT_EQ(clsVornArchive().Login("clerk", password, "DMS"), 0);
    EXPECT_EQ(DisarmFreedBlockScan(), 0U);
    EXPECT_TRUE(g_logOnGotTheSecret);
    VornLibraryLoader::Instance().Install(nullptr);
}

std::string Utf16Le(std::string_view ascii) {
    // FF FE is the little-endian byte order mark. Each ASCII character then becomes its byte and a
    // zero: "P" gives 50 00.
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(Wipe, TheSettingsReadersCopiesAreWipedBeforeRelease) {
    const std::string text = "[GENERAL]\r\nPassword=" + std::string(kSecret) + "\r\n";
    const std::string quoted = "[GENERAL]\r\nPassword=\"" + std::string(kSecret) + "\"\r\n";
    struct Row {
        const char* name;
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {"in the code page: the system's ANSI reader", text},
        {"in UTF-16: the system's wide reader", Utf16Le(text)},
        {"in UTF-8: ours", "\xEF\xBB\xBF" + text},
        {"in UTF-8, quoted: ours", "\xEF\xBB\xBF" + quoted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each of the system's readers answers the password, in a fresh block a call.
        test::InMemorySettings system(row.bytes, std::string(kSecret));
        std::string value;
        ArmFreedBlockScan(kMark);
        {
            // Lives in a block of its own so that what it holds is freed while the scan is armed.
            const settings::SettingsFile file(system, "C:\\A\\VornDocumentFetcher.ini");
            value = file.Value("GENERAL", "Password", "");
        }
        EXPECT_EQ(DisarmFreedBlockScan(), 0U);
        EXPECT_EQ(value, kSecret);  // the one copy kept: the launch settings' own
    }
}

}  // namespace
}  // namespace vorn
