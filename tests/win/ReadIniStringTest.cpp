// ReadIniString against real settings files in a fresh temporary folder.
#include "app/win32/mdlRegistry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "app/win32/Win32Text.h"
#include "tests/win/tools/TestFiles.h"

namespace vorn::mdlRegistry {
namespace {

// Settings files in a folder of its own, removed with everything in it; paths in UTF-8, as
// ReadIniString takes them.
class ReadIniStringTest : public ::testing::Test {
protected:
    // Writes the bytes as they stand and returns the file's full path.
    [[nodiscard]] std::string Write(std::string_view relative, const std::string& bytes) const {
        return win32::Narrow(folder_.Write(relative, bytes).wstring());
    }
    [[nodiscard]] std::string PathOf(const std::wstring& relative) const {
        return win32::Narrow((folder_.Path() / relative).wstring());
    }

private:
    test::TempFolder folder_{"vorn_ini_"};
};

TEST_F(ReadIniStringTest, MissingFileSectionOrKeyAndEmptyValueGiveTheDefault) {
    const std::string file =
        Write("VornDocumentFetcher.ini", "[GENERAL]\r\nHost=srv1\r\nPort=\r\n");
    const std::string missingFile = PathOf(L"absent.ini");

    EXPECT_EQ(ReadIniString("GENERAL", "Host", missingFile, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("OTHER", "Host", file, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("GENERAL", "UserName", file, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("GENERAL", "Port", file, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("GENERAL", "Port", file, ""), "");
    EXPECT_EQ(ReadIniString("GENERAL", "Host", file, "dflt"), "srv1");
}

TEST_F(ReadIniStringTest, OverLongValueIsCutTo1023Bytes) {
    const std::string file =
        Write("long.ini", "[GENERAL]\r\nModule=" + std::string(2000, 'm') + "\r\n");
    EXPECT_EQ(ReadIniString("GENERAL", "Module", file, ""), std::string(1023, 'm'));
}

TEST_F(ReadIniStringTest, AnsiFileContentAndPathsCrossAsUtf8) {
    // The file holds Windows-1252 bytes; the folder name needs the path converted for the call.
    const std::string file = Write("r\xC3\xA9glages\\VornDocumentFetcher.ini",
                                   "[GENERAL]\r\nProgram=C:\\Visionneuse \xE9t\xE9\\v.exe\r\n");
    EXPECT_EQ(ReadIniString("GENERAL", "Program", file, ""),
              "C:\\Visionneuse \xC3\xA9t\xC3\xA9\\v.exe");
    EXPECT_EQ(ReadIniString("GENERAL", "Absent", file,
                            "d\xC3\xA9"
                            "faut"),
              "d\xC3\xA9"
              "faut");
}

}  // namespace
}  // namespace vorn::mdlRegistry
