// ReadIniString against real settings files in a fresh temporary folder.
#include "app/win32/mdlRegistry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/win32/Win32Text.h"

namespace vorn::mdlRegistry {
namespace {

// A folder of its own under the user's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::array<wchar_t, MAX_PATH + 1> buffer{};
        const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0 || length > MAX_PATH) {
            throw std::runtime_error("GetTempPathW: " + win32::TakeLastError().text);
        }
        const std::filesystem::path base(std::wstring(buffer.data(), length));
        for (unsigned attempt = 0;; ++attempt) {
            path_ = base / (L"vorn_ini_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                            std::to_wstring(GetTickCount64()) + L"_" + std::to_wstring(attempt));
            if (std::filesystem::create_directory(path_)) {
                break;
            }
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    TempFolder(TempFolder&&) = delete;
    TempFolder& operator=(TempFolder&&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // Writes the bytes as they stand and returns the file's full path in UTF-8.
    std::string Write(const std::wstring& relative, const std::string& bytes) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        out.close();
        if (!out) {
            throw std::runtime_error("could not write the settings file");
        }
        return Path(relative);
    }
    std::string Path(const std::wstring& relative) const {
        return win32::Narrow((path_ / relative).wstring());
    }

private:
    std::filesystem::path path_;
};

class ReadIniStringTest : public ::testing::Test {
protected:
    [[nodiscard]] const TempFolder& Folder() const { return folder_; }

private:
    TempFolder folder_;
};

TEST_F(ReadIniStringTest, MissingFileSectionOrKeyAndEmptyValueGiveTheDefault) {
    const std::string file =
        Folder().Write(L"VornDocumentFetcher.ini", "[GENERAL]\r\nHost=srv1\r\nPort=\r\n");
    const std::string missingFile = Folder().Path(L"absent.ini");

    EXPECT_EQ(ReadIniString("GENERAL", "Host", missingFile, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("OTHER", "Host", file, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("GENERAL", "UserName", file, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("GENERAL", "Port", file, "dflt"), "dflt");
    EXPECT_EQ(ReadIniString("GENERAL", "Port", file, ""), "");
    EXPECT_EQ(ReadIniString("GENERAL", "Host", file, "dflt"), "srv1");
}

TEST_F(ReadIniStringTest, OverLongValueIsCutTo1023Bytes) {
    const std::string file =
        Folder().Write(L"long.ini", "[GENERAL]\r\nModule=" + std::string(2000, 'm') + "\r\n");
    EXPECT_EQ(ReadIniString("GENERAL", "Module", file, ""), std::string(1023, 'm'));
}

TEST_F(ReadIniStringTest, AnsiFileContentAndPathsCrossAsUtf8) {
    // The file holds Windows-1252 bytes; the folder name needs the path converted for the call.
    const std::string file =
        Folder().Write(L"r\u00E9glages\\VornDocumentFetcher.ini",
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
