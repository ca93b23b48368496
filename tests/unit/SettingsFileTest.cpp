// The settings file's encoding, our own reader's rules, and which reader each file reaches.
#include "app/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Cp1252.h"
#include "core/Utf8.h"
#include "tests/support/SingleByteCut.h"
#include "tests/support/WindowsProfile.h"

namespace vorn::settings {
namespace {

TEST(SettingsFileEncoding, IsToldFromTheMarkThenFromTheContent) {
    struct Row {
        const char* name;
        std::string bytes;
        FileEncoding expected;
    };
    const std::vector<Row> rows = {
        {"empty", "", FileEncoding::Ansi},
        {"plain ASCII", "[GENERAL]\r\nHost=srv\r\n", FileEncoding::Ansi},
        {"UTF-8 without mark", "UserName=H\xC3\xA9l\xC3\xA8ne", FileEncoding::Utf8},
        {"four-byte sequence", "Host=\xF0\x9F\x98\x80", FileEncoding::Utf8},
        {"Windows-1252", "UserName=H\xE9l\xE8ne", FileEncoding::Ansi},
        {"UTF-8 mark", "\xEF\xBB\xBF[GENERAL]", FileEncoding::Utf8},
        {"UTF-8 mark, invalid after it", "\xEF\xBB\xBFHost=\xE9", FileEncoding::Utf8},
        {"UTF-16 LE mark", std::string("\xFF\xFE[\0", 4), FileEncoding::Utf16Le},
        {"UTF-16 BE mark: not read as UTF-16", std::string("\xFE\xFF\0[", 4), FileEncoding::Ansi},
        {"overlong slash",
         "a\xC0\xAF"
         "\xC3\xA9",
         FileEncoding::Ansi},
        {"overlong three bytes", "\xE0\x80\xAF\xC3\xA9", FileEncoding::Ansi},
        // The highest overlong form of each length: one below the least that needs it.
        {"highest overlong of three bytes", "\xE0\x9F\xBF\xC3\xA9", FileEncoding::Ansi},
        {"highest overlong of four bytes", "\xF0\x8F\xBF\xBF\xC3\xA9", FileEncoding::Ansi},
        {"least of three bytes", "\xE0\xA0\x80", FileEncoding::Utf8},
        {"least of four bytes", "\xF0\x90\x80\x80", FileEncoding::Utf8},
        {"surrogate", "\xED\xA0\x80\xC3\xA9", FileEncoding::Ansi},
        {"past U+10FFFF", "\xF4\x90\x80\x80", FileEncoding::Ansi},
        {"cut at the end", "\xC3\xA9\xC3", FileEncoding::Ansi},
        {"lone continuation byte", "\xC3\xA9\x80", FileEncoding::Ansi},
        // Shift-JIS 表 (0x95 0x5C) is no UTF-8, whatever its trail byte.
        {"Shift-JIS", "Program=C:\\\x95\x5C\\v.exe", FileEncoding::Ansi},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DetectEncoding(row.bytes), row.expected) << row.name;
    }
}

TEST(SettingsFileEncoding, Utf8TextDropsTheMarkAndReplacesInvalidBytes) {
    EXPECT_EQ(Utf8Text("\xEF\xBB\xBFHost=\xC3\xA9"), "Host=\xC3\xA9");
    EXPECT_EQ(Utf8Text("\xEF\xBB\xBFHost=\xE9!"), "Host=\xEF\xBF\xBD!");
    EXPECT_TRUE(IsValidUtf8(Utf8Text("\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xC3")));
}

// A value as the reader hands it on: a closing quote it noted goes.
std::optional<std::string> HandedOn(const std::optional<FileValue>& found) {
    if (!found) {
        return std::nullopt;
    }
    return found->quoted ? found->text.substr(0, found->text.size() - 1) : found->text;
}

struct RuleRow {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> windows;  // what Windows' reader gives the same text in UTF-16
};

// Our reader and the model of Windows' reader that the fakes use both give Windows' answer.
void ExpectWindowsAnswers(const std::vector<RuleRow>& rows) {
    for (const RuleRow& row : rows) {
        EXPECT_EQ(HandedOn(FindValue(row.text, row.section, row.key)), row.windows) << row.name;
        EXPECT_EQ(test::WindowsProfileValue(row.text, row.section, row.key), row.windows)
            << row.name << " (the model)";
    }
}

// Where Windows' reader and Wine's part: every row here answers otherwise by Wine's rule, which
// the reader once followed. Do not bring it back towards Wine.
TEST(SettingsFileReader, FollowsWindowsWhereWineDiffers) {
    const std::string general = "Host=h\nPort=21\n";
    struct Row {
        RuleRow rule;
        std::optional<std::string> wine;
    };
    const std::vector<Row> rows = {
        {{"a section name ends at its first ]", "[GENERAL] ; was [MAIN]\n" + general, "GENERAL",
          "Port", "21"},
         std::nullopt},
        {{"text after ] counts for nothing", "[GENERAL]]\n" + general, "GENERAL", "Host", "h"},
         std::nullopt},
        {{"the first ] even inside", "[GEN]ERAL]\nHost=h", "GEN", "Host", "h"}, std::nullopt},
        {{"without its ] a section to the line's end", "[ GENERAL \t\n" + general, "GENERAL",
          "Port", "21"},
         std::nullopt},
        {{"a form feed is no blank before [", "\f[GENERAL]\n" + general, "GENERAL", "Host",
          std::nullopt},
         "h"},
        {{"nor inside the brackets", "[\fGENERAL]\n" + general, "GENERAL", "Host", std::nullopt},
         "h"},
        {{"nor around a key", "[G]\n\fHost\x1A=h", "G", "Host", std::nullopt}, "h"},
        {{"nor around a value", "[G]\nHost=\f h \x1A", "G", "Host", "\f h \x1A"}, "h"},
        {{"quotes behind a form feed stay", "[G]\nHost=\f\"h\"", "G", "Host", "\f\"h\""}, "h"},
        {{"a comment is never a key", "[G]\n;Host=c\nHost=h", "G", ";Host", std::nullopt}, "c"},
        {{"a comment after blanks", "[G]\n \t\v; Host=c", "G", "; Host", std::nullopt}, "c"},
        {{"a line without = is no key", "[G]\nHost\nHost=h", "G", "Host", "h"}, std::nullopt},
        {{"lines before the first section are in none", "Host=a\n[G]\nHost=b", "", "Host",
          std::nullopt},
         "a"},
        {{"[] is the section named \"\"", "Host=a\n[]\nHost=b", "", "Host", "b"}, "a"},
        {{"a section asked for loses its spaces only", "[G]\nHost=h", "\tG", "Host", std::nullopt},
         "h"},
        {{"a key asked for loses its spaces only", "[G]\nHost=h", " G ", "Host\t", std::nullopt},
         "h"},
        {{"a key asked for with a line end", "[G]\nHost=h", "G", "Host\n", std::nullopt}, "h"},
    };
    std::vector<RuleRow> rules;
    for (const Row& row : rows) {
        EXPECT_NE(row.rule.windows, row.wine) << row.rule.name << ": no difference to Wine";
        rules.push_back(row.rule);
    }
    ExpectWindowsAnswers(rules);
}

// Windows' ANSI reader does not understand a UTF-8 mark (Wine's skips it): the mark is part of
// the first line, so a section there is lost and later ones are read. The fakes' model keeps
// that, which is why a file with the mark must never reach that reader.
TEST(SettingsFileReader, TheModelTakesAUtf8MarkAsPartOfTheFirstLine) {
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(test::WindowsProfileValue(mark + "[GENERAL]\nHost=h", "GENERAL", "Host"),
              std::nullopt);
    EXPECT_EQ(test::WindowsProfileValue(mark + "[OTHER]\n[GENERAL]\nHost=h", "GENERAL", "Host"),
              "h");
    EXPECT_EQ(test::WindowsProfileValue(mark + "Host=a\n[GENERAL]\nHost=h", "GENERAL", "Host"),
              "h");
}

// The rules Windows' reader and Wine's share.
TEST(SettingsFileReader, KeepsTheRulesWindowsAndWineShare) {
    ExpectWindowsAnswers({
        {"ASCII letters in either case", "[general]\nhOST=h", "GENERAL", "Host", "h"},
        {"other letters as they stand", "[G]\nCL\xC3\xA9=1\ncl\xC3\x89=2", "g", "CL\xC3\x89", "2"},
        {"spaces, tabs and vertical tabs dropped", " \v[\t G \v] \n\t Host \v= \t v w \v\n", " G ",
         " Host ", "v w"},
        {"no-break space kept", "[G]\nHost=\xC2\xA0v", "G", "Host", "\xC2\xA0v"},
        {"ideographic space kept", "[G]\n\xE3\x80\x80Host=v", "G", "Host", std::nullopt},
        {"one pair of quotes goes", "[G]\nHost=\"v\"", "G", "Host", "v"},
        {"single quotes", "[G]\nHost= 'v' ", "G", "Host", "v"},
        {"only the outermost pair", "[G]\nHost='\"v\"'", "G", "Host", "\"v\""},
        {"unpaired quotes kept", "[G]\nHost=\"v'", "G", "Host", "\"v'"},
        {"inner quotes kept", "[G]\nHost=x\"v\"", "G", "Host", "x\"v\""},
        {"a lone quote kept", "[G]\nHost=\"", "G", "Host", "\""},
        {"# is no comment", "[G]\n#Host=c", "G", "#Host", "c"},
        {"; inside a name and a value", "[G;1]\nHo;st=a;b", "G;1", "Ho;st", "a;b"},
        {"only the first section of a name", "[G]\nA=1\n[H]\n[g]\nB=2", "G", "B", std::nullopt},
        {"the first key of a name", "[G]\nA=1\na=2", "G", "A", "1"},
        {"CR alone ends a line", "[G]\rA=1\rB=2", "G", "B", "2"},
        {"an empty key name", "[G]\n=x", "G", "", "x"},
        {"the value to its first NUL", std::string("[G]\nA=v\0w", 9), "G", "A", "v"},
        {"a name to its first NUL", std::string("[G]\nAb\0c=1", 10), "G", "Ab", "1"},
        {"missing section", "[G]\nA=1", "H", "A", std::nullopt},
    });
}

// A file Windows reads although it holds both of the hand edits Wine's rule hid every value of.
TEST(SettingsFileReading, AHandEditedSectionLineGivesEveryValue) {
    for (const char* line : {"[GENERAL] ; was [MAIN]", "[GENERAL", "  [ GENERAL ]]"}) {
        const std::string text = std::string("; edited by hand: \xC3\xA9\r\n") + line +
                                 "\r\nHost=srv1\r\nPort=2001\r\nUserName=u\r\nPassword=p\r\n"
                                 "Module=m\r\nProgram=\"C:\\V\\v.exe\"\r\n";
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, const char*>>{{"Host", "srv1"},
                                                              {"Port", "2001"},
                                                              {"UserName", "u"},
                                                              {"Password", "p"},
                                                              {"Module", "m"},
                                                              {"Program", "C:\\V\\v.exe"}}) {
            EXPECT_EQ(HandedOn(FindValue(text, "GENERAL", key)), value) << line << ": " << key;
        }
    }
}

// Code page 932's lead bytes; its trail bytes run from 0x40 to 0xFC, so they may look like leads.
bool IsShiftJisLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

TEST(SettingsFileReading, TheAnsiReadersCutLosesAHalfCharacterOnly) {
    std::string pairs;  // 亜 (0x88 0x9F): its trail byte is a lead byte too
    for (int i = 0; i < 511; ++i) {
        pairs += "\x88\x9F";
    }
    struct Row {
        const char* name;
        std::string ansi;
        std::size_t kept;
    };
    const std::vector<Row> rows = {
        {"a lead byte left alone at the cut", pairs + "\x88", 1022},
        {"a trail byte that looks like a lead", "a" + pairs, 1023},
        {"single bytes", std::string(1023, 'a'), 1023},
        {"shorter than the cut: as it stands", pairs.substr(0, 1021), 1021},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(WithoutSplitCharacter(row.ansi, IsShiftJisLead).size(), row.kept) << row.name;
    }
}

// Windows as it reads settings files, code page 1252, by the rules of Windows' reader (the model
// in tests/support, not our own reader): its ANSI reader takes a file's bytes as the code page,
// its wide reader knows UTF-16 and reads anything else through the code page. Files in
// `unnamed` lie where the code page cannot name the path.
class WindowsLike final : public SettingsSystem {
public:
    std::optional<std::string> FileBytes(const std::string& sFile, std::size_t limit) override {
        ++fileReads;
        const auto it = files.find(sFile);
        if (it == files.end() || it->second.size() > limit) {
            return std::nullopt;
        }
        return it->second;
    }
    std::optional<std::string> PathForAnsiReader(const std::string& sFile) override {
        if (unnamed.contains(sFile)) {
            return std::nullopt;
        }
        return "ansi:" + sFile;
    }
    std::string AnsiProfileValue(const std::string& sSection, const std::string& sKey,
                                 const std::string& sAnsiPath) override {
        readers.emplace_back("ansi");
        const std::string& bytes = files.at(sAnsiPath.substr(5));
        // The code page's bytes as they stand: the model works on bytes, and the sections and
        // keys of these tests are ASCII.
        const std::string value =
            test::WindowsProfileValue(bytes, Utf8ToCp1252(sSection), Utf8ToCp1252(sKey))
                .value_or("");
        return value.substr(0, std::min(value.size(), kValueLimit - ansiCutEarlier));
    }
    std::string WideProfileValue(const std::string& sSection, const std::string& sKey,
                                 const std::string& sFile) override {
        readers.emplace_back("wide");
        const std::string& bytes = files.at(sFile);
        const std::string text =
            bytes.starts_with("\xFF\xFE") ? Utf16ToUtf8(bytes) : Cp1252ToUtf8(bytes);
        // Characters of the BMP only in these tests: one unit each.
        return test::SingleByteCut(test::WindowsProfileValue(text, sSection, sKey).value_or(""),
                                   kValueLimit);
    }
    [[nodiscard]] bool IsLeadByte(unsigned char byte) const override {
        return isLeadByte != nullptr && isLeadByte(byte);
    }
    [[nodiscard]] std::string AnsiToUtf8(std::string_view sAnsi) const override {
        return isLeadByte != nullptr ? std::string(sAnsi) : Cp1252ToUtf8(sAnsi);
    }
    [[nodiscard]] std::string CutToCodePage(std::string_view sUtf8,
                                            std::size_t limit) const override {
        return test::SingleByteCut(sUtf8, limit);
    }

    std::map<std::string, std::string> files;
    std::set<std::string> unnamed;
    std::vector<std::string> readers;
    int fileReads = 0;
    // A double-byte code page instead (its texts handed on as they stand), whose ANSI reader
    // cuts its buffer this many bytes short of the limit.
    bool (*isLeadByte)(unsigned char) = nullptr;
    std::size_t ansiCutEarlier = 0;

private:
    // The BMP characters of the tests only: two bytes a unit, low byte first, after the mark.
    static std::string Utf16ToUtf8(std::string_view bytes) {
        std::string out;
        for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
            const unsigned unit =
                static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
                (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8U);
            AppendUtf8(out, unit);
        }
        return out;
    }
};

std::string Utf16File(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// What Notepad saves: "UTF-8" (its default), "UTF-8 with BOM", "Unicode" and "ANSI". Read by
// Windows' ANSI reader, the first would log on as "HÃ©lÃ¨ne", the second would find no
// [GENERAL] on the first line, the third would turn Łukasz into Lukasz. The file is read once
// for all its values; the system's readers open it again, each for its value.
TEST(SettingsFileReading, EveryEncodingNotepadSavesGivesTheValuesExactly) {
    const std::string utf8 =
        "[GENERAL]\r\nUserName=H\xC3\xA9l\xC3\xA8ne\r\nPassword=\xC3\x89t\xC3\xA9-24\r\n"
        "Module=\xC5\x81ukasz\r\n";
    struct Row {
        const char* name;
        std::string bytes;
        const char* reader;  // the system reader it may reach, or none
        const char* module;
    };
    const std::vector<Row> rows = {
        {"UTF-8", utf8, nullptr, "\xC5\x81ukasz"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8, nullptr, "\xC5\x81ukasz"},
        {"UTF-16 LE",
         Utf16File(u"[GENERAL]\r\nUserName=Hélène\r\nPassword=Été-24\r\n"
                   u"Module=Łukasz\r\n"),
         "wide", "\xC5\x81ukasz"},
        {"ANSI", "[GENERAL]\r\nUserName=H\xE9l\xE8ne\r\nPassword=\xC9t\xE9-24\r\nModule=?ukasz",
         "ansi", "?ukasz"},
    };
    for (const Row& row : rows) {
        WindowsLike windows;
        windows.files["C:\\A\\VornDocumentFetcher.ini"] = row.bytes;
        const SettingsFile file(windows, "C:\\A\\VornDocumentFetcher.ini");
        const auto read = [&](const char* key) { return file.Value("GENERAL", key, ""); };
        EXPECT_EQ(read("UserName"), "H\xC3\xA9l\xC3\xA8ne") << row.name;
        EXPECT_EQ(read("Password"), "\xC3\x89t\xC3\xA9-24") << row.name;
        EXPECT_EQ(read("Module"), row.module) << row.name;
        const std::vector<std::string> expected = row.reader == nullptr
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>(3, row.reader);
        EXPECT_EQ(windows.readers, expected) << row.name;
        EXPECT_EQ(windows.fileReads, 1) << row.name;
    }
}

TEST(SettingsFileReading, AbsentUnreadableOrOversizedFilesAndEmptyValuesGiveTheDefault) {
    WindowsLike windows;
    windows.files["empty.ini"] = "[GENERAL]\r\nHost=\r\nPort=\"\"\r\n\xC3\xA9";
    windows.files["huge.ini"] = "[GENERAL]\r\nHost=h\r\n" + std::string(kMaxFileBytes, ';');
    EXPECT_EQ(ReadSetting(windows, "GENERAL", "Host", "absent.ini", "d"), "d");
    EXPECT_EQ(ReadSetting(windows, "GENERAL", "Host", "huge.ini", "d"), "d");
    EXPECT_EQ(ReadSetting(windows, "GENERAL", "Host", "empty.ini", "d"), "d");
    EXPECT_EQ(ReadSetting(windows, "GENERAL", "Port", "empty.ini", "d"), "d");
    EXPECT_EQ(ReadSetting(windows, "GENERAL", "Other", "empty.ini", "d"), "d");
    EXPECT_TRUE(windows.readers.empty());
}

// The buffer's cut in our own reader, quotes included, as the differential test found it.
TEST(SettingsFileReading, LongValuesAreCutAsTheSystemReaderCutsThem) {
    struct Row {
        const char* name;
        std::string value;
        std::string expected;
    };
    const std::string e = "\xC3\xA9";
    std::string es;
    for (int i = 0; i < 1023; ++i) {
        es += e;
    }
    const std::vector<Row> rows = {
        {"plain", std::string(1500, 'v'), std::string(1023, 'v')},
        {"two-byte characters, whole", es + e, es},
        {"quoted, fits", "\"" + std::string(1022, 'q') + "\"", std::string(1022, 'q')},
        {"quoted, one too long: loses its last character", "\"" + std::string(1023, 'q') + "\"",
         std::string(1022, 'q')},
        {"quoted, too long: keeps its cut end", "\"" + std::string(1500, 'q') + "\"",
         std::string(1023, 'q')},
        {"a character beyond the BMP is never split", std::string(1022, 'a') + "\xF0\x9F\x98\x80",
         std::string(1022, 'a')},
    };
    for (const Row& row : rows) {
        WindowsLike windows;
        windows.files["f.ini"] = "\xEF\xBB\xBF[GENERAL]\r\nHost=" + row.value + "\r\n";
        EXPECT_EQ(ReadSetting(windows, "GENERAL", "Host", "f.ini", ""), row.expected) << row.name;
    }
}

// An ANSI file where the code page cannot name the path (a folder "Zespół" on a 1252 system, on a
// volume without short names) is read by the wide reader over the file's own path, and its
// values come into the code page as from the ANSI reader, long ones cut as that reader cuts.
TEST(SettingsFileReading, AnAnsiFileTheCodePageCannotNameIsReadThroughTheWideReader) {
    const std::string path = "D:\\Zesp\xC3\xB3\xC5\x82\\VornDocumentFetcher.ini";
    const std::string ansi =
        "[GENERAL]\r\nUserName=H\xE9l\xE8ne\r\nModule=" + std::string(1500, '\xE9') +
        "\r\nPort=\"21\"\r\n";
    struct Row {
        const char* name;
        bool named;
        const char* reader;
    };
    for (const Row& row : {Row{"named", true, "ansi"}, Row{"not named", false, "wide"}}) {
        WindowsLike windows;
        windows.files[path] = ansi;
        if (!row.named) {
            windows.unnamed.insert(path);
        }
        const SettingsFile file(windows, path);
        EXPECT_EQ(file.Value("GENERAL", "UserName", "d"), "H\xC3\xA9l\xC3\xA8ne") << row.name;
        EXPECT_EQ(file.Value("GENERAL", "Module", "d"), Cp1252ToUtf8(std::string(1023, '\xE9')))
            << row.name;
        EXPECT_EQ(file.Value("GENERAL", "Port", "d"), "21") << row.name;
        EXPECT_EQ(file.Value("GENERAL", "Host", "d"), "d") << row.name;
        EXPECT_EQ(windows.readers, std::vector<std::string>(4, row.reader)) << row.name;
    }
}

// The reader is chosen from the one read: a UTF-8 file saved anew during the run still answers
// from what was read; an ANSI one is read anew by the system's reader.
TEST(SettingsFileReading, TheFileIsReadOnceAndItsReaderChosenOnce) {
    const std::string path = "C:\\A\\VornDocumentFetcher.ini";
    WindowsLike windows;
    windows.files[path] = "[GENERAL]\r\nHost=h\xC3\xA9\r\nPort=1\r\n";
    const SettingsFile utf8(windows, path);
    windows.files[path] = "[GENERAL]\r\nHost=x\r\nPort=2\r\n";
    const SettingsFile ansi(windows, path);
    windows.files[path] = "[GENERAL]\r\nHost=y\xC3\xA9\r\nPort=3\r\n";
    EXPECT_EQ(utf8.Value("GENERAL", "Port", ""), "1");
    EXPECT_EQ(ansi.Value("GENERAL", "Port", ""), "3");
    EXPECT_EQ(ansi.Value("GENERAL", "Host", ""), "y\xC3\x83\xC2\xA9");  // the new UTF-8 as ANSI
    EXPECT_EQ(windows.fileReads, 2);
    EXPECT_EQ(windows.readers, std::vector<std::string>(2, "ansi"));
}

// The ANSI reader's buffer may end inside a double-byte character (Wine's never does): the lead
// byte left alone goes, so no half character reaches the library.
TEST(SettingsFileReading, TheAnsiReadersCutNeverLeavesHalfACharacter) {
    std::string pairs;  // 亜 (0x88 0x9F) in code page 932
    for (int i = 0; i < 600; ++i) {
        pairs += "\x88\x9F";
    }
    struct Row {
        const char* name;
        std::size_t cutEarlier;  // bytes the reader's cut falls short of the buffer's
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"cut inside a character", 0, pairs.substr(0, 1022)},
        {"cut between characters", 1, pairs.substr(0, 1022)},
        {"shorter than the buffer: as it stands", 2, pairs.substr(0, 1021)},
    };
    for (const Row& row : rows) {
        WindowsLike windows;
        windows.isLeadByte = IsShiftJisLead;
        windows.ansiCutEarlier = row.cutEarlier;
        windows.files["f.ini"] = "[GENERAL]\r\nHost=" + pairs + "\r\n";
        EXPECT_EQ(ReadSetting(windows, "GENERAL", "Host", "f.ini", ""), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace vorn::settings
