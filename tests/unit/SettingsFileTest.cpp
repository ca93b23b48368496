// The settings file's encoding, our own reader's rules, and which reader each file reaches.
#include "app/SettingsFile.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/SingleByteCut.h"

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

// The rules as the differential test under Wine found the system reader to keep them.
TEST(SettingsFileReader, KeepsTheSystemReadersRules) {
    struct Row {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        std::optional<std::string> value;
        bool quoted = false;
    };
    const std::vector<Row> rows = {
        {"ASCII letters in either case", "[general]\nhOST=h", "GENERAL", "Host", "h"},
        {"other letters as they stand", "[G]\nCL\xC3\xA9=1\ncl\xC3\x89=2", "g", "CL\xC3\x89", "2"},
        {"blanks dropped", " [ G ] \n\t Host \x0B= \x1A v w \x0C\n", " G ", " Host ", "v w"},
        {"no-break space kept", "[G]\nHost=\xC2\xA0v", "G", "Host", "\xC2\xA0v"},
        {"ideographic space kept", "[G]\n\xE3\x80\x80Host=v", "G", "Host", std::nullopt},
        {"quotes noted", "[G]\nHost=\"v\"", "G", "Host", "v\"", true},
        {"single quotes", "[G]\nHost='v'", "G", "Host", "v'", true},
        {"unpaired quotes kept", "[G]\nHost=\"v'", "G", "Host", "\"v'"},
        {"a lone quote kept", "[G]\nHost=\"", "G", "Host", "\""},
        {"a comment is a key like any", "[G]\n;Host=c\nHost=h", "G", ";Host", "c"},
        {"a line without = is a key without value, and it counts", "[G]\nHost\nHost=h", "G", "Host",
         std::nullopt},
        {"keys before any section", "Host=a\n[G]\nHost=b", "", "Host", "a"},
        {"only the first section of a name", "[G]\nA=1\n[H]\n[g]\nB=2", "G", "B", std::nullopt},
        {"the first key of a name", "[G]\nA=1\na=2", "G", "A", "1"},
        {"CR alone ends a line", "[G]\rA=1\rB=2", "G", "B", "2"},
        {"name to the last ]", "[GEN]ERAL]\nA=1", "GEN]ERAL", "A", "1"},
        {"without its ] a line is no section", "[G]\n[H\nA=1", "G", "A", "1"},
        {"an empty key name", "[G]\n=x", "G", "", "x"},
        {"the value to its first NUL", std::string("[G]\nA=v\0w", 9), "G", "A", "v"},
        {"a name to its first NUL", std::string("[G]\nAb\0c=1", 10), "G", "Ab", "1"},
        {"missing section", "[G]\nA=1", "H", "A", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<FileValue> found = FindValue(row.text, row.section, row.key);
        ASSERT_EQ(found.has_value(), row.value.has_value()) << row.name;
        if (found) {
            EXPECT_EQ(found->text, *row.value) << row.name;
            EXPECT_EQ(found->quoted, row.quoted) << row.name;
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

// Latin-1 bytes as UTF-8, as a 1252 system shows them.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Windows as it reads settings files, code page 1252: its ANSI reader takes every file's bytes
// as the code page (a UTF-8 byte-order mark becomes part of the first line, "é" in UTF-8 becomes
// "Ã©") and hands UTF-16 on with best fit; its wide reader knows UTF-16 and ANSI.
class WindowsLike final : public SettingsSystem {
public:
    std::optional<std::string> FileBytes(const std::string& sFile, std::size_t limit) override {
        const auto it = files.find(sFile);
        if (it == files.end() || it->second.size() > limit) {
            return std::nullopt;
        }
        return it->second;
    }
    std::string AnsiProfileValue(const std::string& sSection, const std::string& sKey,
                                 const std::string& sFile) override {
        readers.emplace_back("ansi");
        const std::string& bytes = files.at(sFile);
        std::string text = Latin1ToUtf8(bytes);
        if (bytes.starts_with("\xFF\xFE")) {
            text = BestFit(Utf16ToUtf8(bytes));
        }
        return Value(FindValue(text, sSection, sKey));
    }
    std::string WideProfileValue(const std::string& sSection, const std::string& sKey,
                                 const std::string& sFile) override {
        readers.emplace_back("wide");
        const std::string& bytes = files.at(sFile);
        return Value(
            FindValue(bytes.starts_with("\xFF\xFE") ? Utf16ToUtf8(bytes) : Latin1ToUtf8(bytes),
                      sSection, sKey));
    }
    [[nodiscard]] std::string CutToCodePage(std::string_view sUtf8,
                                            std::size_t limit) const override {
        return test::SingleByteCut(sUtf8, limit);
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> readers;

private:
    static std::string Value(const std::optional<FileValue>& found) {
        if (!found) {
            return {};
        }
        return found->quoted ? found->text.substr(0, found->text.size() - 1) : found->text;
    }
    // The BMP characters of the tests only: two bytes a unit, low byte first, after the mark.
    static std::string Utf16ToUtf8(std::string_view bytes) {
        std::string out;
        for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
            const unsigned unit =
                static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
                (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8U);
            if (unit < 0x80) {
                out += static_cast<char>(unit);
            } else if (unit < 0x800) {
                out += static_cast<char>(0xC0 | (unit >> 6U));
                out += static_cast<char>(0x80 | (unit & 0x3FU));
            } else {
                out += static_cast<char>(0xE0 | (unit >> 12U));
                out += static_cast<char>(0x80 | ((unit >> 6U) & 0x3FU));
                out += static_cast<char>(0x80 | (unit & 0x3FU));
            }
        }
        return out;
    }
    static std::string BestFit(std::string text) {
        for (std::size_t at = text.find("\xC5\x81"); at != std::string::npos;
             at = text.find("\xC5\x81")) {
            text.replace(at, 2, "L");
        }
        return text;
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
// [GENERAL] on the first line, the third would turn Łukasz into Lukasz.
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
        const auto read = [&](const char* key) {
            return ReadSetting(windows, "GENERAL", key, "C:\\A\\VornDocumentFetcher.ini", "");
        };
        EXPECT_EQ(read("UserName"), "H\xC3\xA9l\xC3\xA8ne") << row.name;
        EXPECT_EQ(read("Password"), "\xC3\x89t\xC3\xA9-24") << row.name;
        EXPECT_EQ(read("Module"), row.module) << row.name;
        const std::vector<std::string> expected = row.reader == nullptr
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>(3, row.reader);
        EXPECT_EQ(windows.readers, expected) << row.name;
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

}  // namespace
}  // namespace vorn::settings
