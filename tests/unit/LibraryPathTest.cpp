// The path bounds where bytes and UTF-16 units differ: a system whose ANSI code page is UTF-8.
#include "archive/LibraryPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/VornLibrary.h"

namespace vorn {
namespace {

// The code page 65001: texts cross unchanged, so a character takes one to four bytes.
class Utf8CodePage final : public VornModule {
public:
    bool Load(VornLoadFailure& /*why*/) override { return false; }
    VornAnyFn Find(const char* /*sName*/) override { return nullptr; }
    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        return std::string(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        return std::string(sAnsi);
    }
};

std::string Repeat(std::string_view text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

TEST(LibraryPath, CountsBytesInTheCodePageAndTheNameInUtf16Units) {
    VornLibraryLoader::Instance().Install(std::make_unique<Utf8CodePage>());
    const std::string table = "\xE8\xA1\xA8";      // U+8868: three bytes, one unit
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600: four bytes, two units
    struct Row {
        const char* name;
        std::string path;
        bool fits;
    };
    const std::vector<Row> rows = {
        {"259 bytes in 239 units", "C:\\VORN_" + Repeat(table, 10) + Repeat("a", 217) + ".tif",
         true},
        {"260 bytes in 240 units", "C:\\VORN_" + Repeat(table, 10) + Repeat("a", 218) + ".tif",
         false},
        {"a name of 255 units in 257 bytes", "\\VORN_" + table + Repeat("a", 245) + ".tif", true},
        {"a name of 255 units, one pair", "\\VORN_" + smile + Repeat("a", 244) + ".tif", true},
        {"a name of 256 units in 255 characters", "\\VORN_" + smile + Repeat("a", 245) + ".tif",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FitsLibraryPath(row.path), row.fits);
    }
    VornLibraryLoader::Instance().Install(nullptr);
}

}  // namespace
}  // namespace vorn
