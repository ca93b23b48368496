// ReadIniString against real settings files in a fresh temporary folder.
#include "app/win32/mdlRegistry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SettingsFile.h"
#include "core/win32/Handles.h"
#include "core/win32/Win32Text.h"
#include "tests/win/TestFiles.h"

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

// A character outside the Basic Multilingual Plane is two UTF-16 units: where the buffer's 1023
// units end between them, the whole character goes, in both readers of wide characters.
TEST_F(ReadIniStringTest, TheCutNeverSplitsASurrogatePair) {
    const std::string folder = "\xF0\x9F\x93\x81";  // U+1F4C1, a pair in UTF-16
    struct Row {
        const char* name;
        std::string value;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"the pair across the cut", std::string(1022, 'a') + folder + "z", std::string(1022, 'a')},
        {"the pair just inside", std::string(1021, 'a') + folder + "z",
         std::string(1021, 'a') + folder},
    };
    for (const Row& row : rows) {
        const std::string text = "[GENERAL]\r\nModule=" + row.value + "\r\n";
        EXPECT_EQ(ReadIniString("GENERAL", "Module", Write("wide.ini", test::Utf16File(text)), ""),
                  row.expected)
            << row.name << ", UTF-16 LE";
        EXPECT_EQ(ReadIniString("GENERAL", "Module", Write("utf8.ini", text), ""), row.expected)
            << row.name << ", UTF-8";
    }
}

// The lookups of the file's path for the ANSI reader, over a table of the forms a code page
// carries: on Wine every file has a short form, so the fall-back to the folder's shows only here.
TEST(ReadIniStringPath, TheFolderShortFormServesAFileWithoutOne) {
    const std::string viaFolder = R"(C:\Dane\ZESPO~1\VornDocumentFetcher.ini)";
    const std::map<std::string, std::string> carried = {
        {"C:\\Dane\\plain.ini", "C:\\Dane\\plain.ini"},
        {"C:\\Dane\\\xC5\x81.ini", "C:\\Dane\\8D8F~1.INI"},
        {"C:\\Dane\\Zesp\xC3\xB3\xC5\x82", "C:\\Dane\\ZESPO~1"},
        {viaFolder, viaFolder},
        {"C:\\Dane\\ZESPO~1/VornDocumentFetcher.ini", "C:\\Dane\\ZESPO~1/VornDocumentFetcher.ini"},
    };
    struct Row {
        const char* name;
        const char* file;
        std::optional<std::string> expected;
        std::vector<std::string> lookups;
    };
    const std::string zespol = "C:\\Dane\\Zesp\xC3\xB3\xC5\x82";  // Zespół
    const std::vector<Row> rows = {
        {"as it stands", "C:\\Dane\\plain.ini", "C:\\Dane\\plain.ini", {"C:\\Dane\\plain.ini"}},
        {"the file's short form",
         "C:\\Dane\\\xC5\x81.ini",
         "C:\\Dane\\8D8F~1.INI",
         {"C:\\Dane\\\xC5\x81.ini"}},
        {"the file's short form fails, the folder's succeeds",
         "C:\\Dane\\Zesp\xC3\xB3\xC5\x82\\VornDocumentFetcher.ini",
         viaFolder,
         {zespol + "\\VornDocumentFetcher.ini", zespol, viaFolder}},
        {"the same after a forward slash: the file's separator kept",
         "C:\\Dane\\Zesp\xC3\xB3\xC5\x82/VornDocumentFetcher.ini",
         "C:\\Dane\\ZESPO~1/VornDocumentFetcher.ini",
         {zespol + "/VornDocumentFetcher.ini", zespol,
          "C:\\Dane\\ZESPO~1/VornDocumentFetcher.ini"}},
        {"the folder's form and a name it cannot carry",
         "C:\\Dane\\Zesp\xC3\xB3\xC5\x82\\\xC5\x81.ini",
         std::nullopt,
         {zespol + "\\\xC5\x81.ini", zespol, "C:\\Dane\\ZESPO~1\\\xC5\x81.ini"}},
        {"neither the file nor its folder",
         "C:\\\xC5\x81\\x.ini",
         std::nullopt,
         {"C:\\\xC5\x81\\x.ini", "C:\\\xC5\x81"}},
        {"no folder at all", "\xC5\x81.ini", std::nullopt, {"\xC5\x81.ini"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> lookups;
        const PathLookup lookup = [&](const std::string& sPath) -> std::optional<std::string> {
            lookups.push_back(sPath);
            const auto found = carried.find(sPath);
            return found == carried.end() ? std::nullopt : std::optional(found->second);
        };
        EXPECT_EQ(FileForAnsiReader(row.file, lookup), row.expected) << row.name;
        EXPECT_EQ(lookups, row.lookups) << row.name;
    }
}

// A viewer folder named in the system code page's own script, in UTF-8 and in that code page's
// bytes (the runs in other code pages check which one the process has).
struct NamedInCodePage {
    std::string utf8;
    std::string ansi;
};
NamedInCodePage ViewerFolderInCodePage() {
    switch (GetACP()) {
        case 1250:  // Prohlížeč
            return {
                "Prohl\xC3\xAD\xC5\xBE"
                "e\xC4\x8D",
                "Prohl\xED\x9E"
                "e\xE8"};
        case 1251:  // Просмотр
            return {"\xD0\x9F\xD1\x80\xD0\xBE\xD1\x81\xD0\xBC\xD0\xBE\xD1\x82\xD1\x80",
                    "\xCF\xF0\xEE\xF1\xEC\xEE\xF2\xF0"};
        case 932:  // 表示: the first character's trail byte is a backslash
            return {"\xE8\xA1\xA8\xE7\xA4\xBA", "\x95\x5C\x8E\xA6"};
        default:  // Visionneuse été
            return {"Visionneuse \xC3\xA9t\xC3\xA9", "Visionneuse \xE9t\xE9"};
    }
}

TEST_F(ReadIniStringTest, AnsiFileContentAndPathsCrossAsUtf8) {
    // The file holds the code page's bytes; the folder name needs the path converted for the
    // call (or its short form, where the code page lacks the é).
    const NamedInCodePage folder = ViewerFolderInCodePage();
    const std::string file = Write("r\xC3\xA9glages\\VornDocumentFetcher.ini",
                                   "[GENERAL]\r\nProgram=C:\\" + folder.ansi + "\\v.exe\r\n");
    EXPECT_EQ(ReadIniString("GENERAL", "Program", file, ""), "C:\\" + folder.utf8 + "\\v.exe");
    EXPECT_EQ(ReadIniString("GENERAL", "Absent", file,
                            "d\xC3\xA9"
                            "faut"),
              "d\xC3\xA9"
              "faut");
}

// The reader takes one surrounding pair of quotes, double or single, off a value, and only that
// pair; the sample settings file and the user guide say so.
TEST_F(ReadIniStringTest, OneSurroundingPairOfQuotesIsTakenOff) {
    struct Row {
        const char* line;
        const char* value;
    };
    const std::vector<Row> rows = {
        {R"("C:\Program Files\v.exe")", R"(C:\Program Files\v.exe)"},
        {R"('C:\Program Files\v.exe')", R"(C:\Program Files\v.exe)"},
        {R"("mixed')", R"("mixed')"},
        {R"(""twice"")", R"("twice")"},
        {R"("unclosed)", R"("unclosed)"},
        {R"(in"side")", R"(in"side")"},
    };
    for (const Row& row : rows) {
        const std::string file =
            Write("quotes.ini", std::string("[GENERAL]\r\nProgram=") + row.line + "\r\n");
        EXPECT_EQ(ReadIniString("GENERAL", "Program", file, ""), row.value) << row.line;
    }
}

// A folder or file whose name the ANSI code page (1252 here) cannot carry is read through its
// short form; one that has none (here: because it does not exist) counts as absent. The reader
// is never given a path that names another place, such as the best fit "Lodz" for "Łodz".
TEST_F(ReadIniStringTest, NamesTheCodePageCannotCarryAreReadThroughTheirShortForm) {
    const auto settings = [](const char* host) {
        return std::string("[GENERAL]\r\nHost=") + host + "\r\n";
    };
    (void)Write("t\xD0\x96\xD0\xB6 \xC5\x81\\VornDocumentFetcher.ini", settings("srv1"));  // tЖж Ł
    (void)Write("Ustawienia \xC5\x81.ini", settings("srv2"));
    (void)Write("\xC5\x81\\\xD0\x96\\z \xC5\x81.ini", settings("srv3"));
    (void)Write("\xC5\x81odz\\VornDocumentFetcher.ini", settings("srv4"));
    (void)Write("Lodz\\VornDocumentFetcher.ini", settings("look-alike"));
    struct Row {
        const char* name;
        const char* file;
        const char* host;
    };
    const std::vector<Row> rows = {
        {"folder", "t\xD0\x96\xD0\xB6 \xC5\x81\\VornDocumentFetcher.ini", "srv1"},
        {"file", "Ustawienia \xC5\x81.ini", "srv2"},
        {"folders and file", "\xC5\x81\\\xD0\x96\\z \xC5\x81.ini", "srv3"},
        {"not the look-alike", "\xC5\x81odz\\VornDocumentFetcher.ini", "srv4"},
        // The folder exists, the file does not: the folder's short form and the file's name.
        {"absent file in such a folder", "t\xD0\x96\xD0\xB6 \xC5\x81\\other.ini", "dflt"},
        {"absent folder", "n\xD0\x96\\VornDocumentFetcher.ini", "dflt"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ReadIniString("GENERAL", "Host", PathOf(win32::Widen(row.file)), "dflt"),
                  row.host)
            << row.name;
    }
}

// An ANSI file in a folder the code page cannot name, not even by a short form (on Windows: a
// volume without short names, exFAT or NTFS made without them), is read by the wide reader over
// the wide path and its values come into the code page. Wine gives most such folders a short
// name the code page carries; the test takes the first of these names that has none.
TEST_F(ReadIniStringTest, AnAnsiFileInAFolderTheCodePageCannotNameIsRead) {
    const std::vector<std::string> folders = {
        "Zesp\xC3\xB3\xC5\x82",      // Zespół
        "\xE4\xB8\xAD\xE6\x96\x87",  // 中文
        "a\xF0\x9F\x93\x81",         // a📁
        "Zesp\xC3\xB3\xC5\x82 \xF0\x9F\x93\x81 long folder name",
    };
    for (const std::string& name : folders) {
        const std::string folder = PathOf(win32::Widen(name));
        (void)Write(name + "\\probe", "");
        if (win32::PathForAnsi(folder)) {
            continue;  // named by the code page, or by a short form it carries
        }
        // A letter of the code page, where it has one.
        const std::string user = GetACP() == 1252 ? "H\xC3\xA9l\xC3\xA8ne" : "Helene";
        const std::string text = "[GENERAL]\r\nUserName=" + user +
                                 "\r\nModule=" + std::string(1500, 'm') + "\r\nPort=\"21\"\r\n";
        const std::string ansi = win32::Utf8ToAnsi(text);
        ASSERT_EQ(win32::AnsiToUtf8(ansi), text) << "the code page cannot hold the text";
        const std::string file = Write(name + "\\VornDocumentFetcher.ini", ansi);
        EXPECT_EQ(ReadIniString("GENERAL", "UserName", file, "dflt"), user) << name;
        EXPECT_EQ(ReadIniString("GENERAL", "Module", file, "dflt"), std::string(1023, 'm')) << name;
        EXPECT_EQ(ReadIniString("GENERAL", "Port", file, "dflt"), "21") << name;
        EXPECT_EQ(ReadIniString("GENERAL", "Host", file, "dflt"), "dflt") << name;
        return;
    }
    GTEST_SKIP() << "every folder name tried has a short form the code page carries";
}

// Notepad's four encodings, [GENERAL] on the first line. Read by the ANSI reader, UTF-8 would
// log on as "HÃ©lÃ¨ne" and UTF-16 would bring "Łukasz" into the code page by best fit. The ANSI
// file holds what the system code page makes of the text.
TEST_F(ReadIniStringTest, EveryEncodingAnEditorSavesGivesTheValuesExactly) {
    const std::string text =
        "[GENERAL]\r\nUserName=H\xC3\xA9l\xC3\xA8ne\r\nPassword=\xC3\x89t\xC3\xA9-24"
        "\r\nModule=\xC5\x81ukasz\r\n";
    struct Row {
        const char* name;
        std::string bytes;
        bool ansi;
    };
    const std::vector<Row> rows = {
        {"UTF-8", text, false},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text, false},
        {"UTF-16 LE", test::Utf16File(text), false},
        {"ANSI", win32::Utf8ToAnsi(text), true},
    };
    for (const Row& row : rows) {
        const std::string file = Write(std::string(row.name) + ".ini", row.bytes);
        const auto expected = [&](const std::string& value) {
            return row.ansi ? win32::AnsiToUtf8(win32::Utf8ToAnsi(value)) : value;
        };
        EXPECT_EQ(ReadIniString("GENERAL", "UserName", file, ""), expected("H\xC3\xA9l\xC3\xA8ne"))
            << row.name;
        EXPECT_EQ(ReadIniString("GENERAL", "Password", file, ""), expected("\xC3\x89t\xC3\xA9-24"))
            << row.name;
        EXPECT_EQ(ReadIniString("GENERAL", "Module", file, ""), expected("\xC5\x81ukasz"))
            << row.name;
    }
}

// Nothing past 1 MiB is read, so a huge file costs neither time nor memory; any file up to it,
// binary or not, is read. A file that cannot be opened counts as absent.
TEST_F(ReadIniStringTest, OversizedBinaryAndUnreadableFiles) {
    const std::string head = "[GENERAL]\r\nHost=h\r\n";
    std::string binary = head;
    std::uint32_t state = 2463534242U;
    while (binary.size() < settings::kMaxFileBytes) {
        state ^= state << 13U;
        state ^= state >> 17U;
        state ^= state << 5U;
        binary += static_cast<char>(state & 0xFFU);
    }
    EXPECT_EQ(ReadIniString("GENERAL", "Host", Write("binary.ini", binary), "dflt"), "h");
    EXPECT_EQ(ReadIniString("GENERAL", "Host", Write("over.ini", binary + ";"), "dflt"), "dflt");
    const std::string utf8 = head + "; \xC3\xA9" + std::string(settings::kMaxFileBytes, ' ');
    EXPECT_EQ(ReadIniString("GENERAL", "Host", Write("over-utf8.ini", utf8), "dflt"), "dflt");

    const std::string locked = Write("locked.ini", head);
    const win32::UniqueHandle holder(CreateFileW(win32::Widen(locked).c_str(), GENERIC_READ, 0,
                                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                                 nullptr));
    ASSERT_TRUE(holder);
    EXPECT_EQ(ReadIniString("GENERAL", "Host", locked, "dflt"), "dflt");
}

// In a double-byte code page the cut at 1023 bytes falls inside a character here: that
// character goes whole, in every encoding. Runs where the system code page is 932.
TEST_F(ReadIniStringTest, TheCutNeverSplitsADoubleByteCharacter) {
    if (GetACP() != 932) {
        GTEST_SKIP() << "needs code page 932 as the system code page";
    }
    std::string hyo;  // 表: 0x95 0x5C in Shift-JIS, its trail byte a backslash
    for (int i = 0; i < 600; ++i) {
        hyo += "\xE8\xA1\xA8";
    }
    std::string expected;
    for (int i = 0; i < 511; ++i) {
        expected += "\xE8\xA1\xA8";
    }
    const std::string text = "[GENERAL]\r\nHost=" + hyo + "\r\nPort=a" + hyo + "\r\n";
    struct Row {
        const char* name;
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {"ANSI", win32::Utf8ToAnsi(text)},
        {"UTF-8", text},
        {"UTF-16 LE", test::Utf16File(text)},
    };
    for (const Row& row : rows) {
        const std::string file = Write(std::string(row.name) + ".ini", row.bytes);
        EXPECT_EQ(ReadIniString("GENERAL", "Host", file, ""), expected) << row.name;
        EXPECT_EQ(ReadIniString("GENERAL", "Port", file, ""), "a" + expected) << row.name;
    }
    // A surrogate pair where the cut in the code page falls, after 1022 bytes of 表: it goes whole
    // or stays whole, as the code page's form of it fits.
    const std::string pair = "\xF0\x9F\x93\x81";  // U+1F4C1
    const std::string fitting = win32::Utf8ToAnsi(pair).size() == 1 ? expected + pair : expected;
    const std::string withPair = "[GENERAL]\r\nModule=" + expected + pair + "z\r\n";
    EXPECT_EQ(ReadIniString("GENERAL", "Module", Write("pair8.ini", withPair), ""), fitting);
    EXPECT_EQ(
        ReadIniString("GENERAL", "Module", Write("pair16.ini", test::Utf16File(withPair)), ""),
        fitting);
}

}  // namespace
}  // namespace vorn::mdlRegistry
