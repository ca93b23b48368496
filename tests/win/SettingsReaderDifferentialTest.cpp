// Our own settings reader against the system's under Wine: the same file, saved as ANSI, UTF-8
// (with and without byte-order mark) and UTF-16, gives the same value for every key looked up
// where Wine's reader keeps Windows' rules; where it does not, our reader gives Windows' answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/SettingsFile.h"
#include "app/win32/mdlRegistry.h"
#include "core/win32/Win32Text.h"
#include "tests/support/TempFolder.h"
#include "tests/win/TestFiles.h"

namespace vorn::mdlRegistry {
namespace {

struct Lookup {
    std::string section;
    std::string key;
};

std::string Shown(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && c != '\\') {
            shown += c;
        } else {
            constexpr std::string_view kDigits = "0123456789ABCDEF";
            shown += "\\x";
            shown += kDigits[b >> 4U];
            shown += kDigits[b & 0x0FU];
        }
    }
    return shown.size() > 300 ? shown.substr(0, 300) + "..." : shown;
}

// The system's ANSI reader on the file as it stands: the reference for an ANSI file.
std::string SystemAnsiValue(const Lookup& lookup, const std::string& file) {
    std::string buffer(settings::kBufferLength, '\0');
    GetPrivateProfileStringA(win32::Utf8ToAnsi(lookup.section).c_str(),
                             win32::Utf8ToAnsi(lookup.key).c_str(), "", buffer.data(),
                             settings::kBufferLength, win32::Utf8ToAnsi(file).c_str());
    return win32::AnsiToUtf8(std::string_view(buffer).substr(0, buffer.find('\0')));
}

class Differential {
public:
    // `content` is UTF-8. With `ansi`, the content is held by the code page (1252 here) and
    // the system's ANSI reader on the ANSI file is the reference; without, the UTF-16 file is.
    void Check(const std::string& name, const std::string& content,
               const std::vector<Lookup>& lookups, bool ansi) {
        const std::string stem = std::to_string(files_++);
        struct Saved {
            const char* form;
            std::string path;
        };
        std::vector<Saved> saved = {
            {"UTF-8", Write(stem + "-utf8.ini", content)},
            {"UTF-8 with BOM", Write(stem + "-bom.ini", "\xEF\xBB\xBF" + content)},
            {"UTF-16", Write(stem + "-utf16.ini", test::Utf16File(content))},
        };
        std::string reference;
        if (ansi) {
            const std::string bytes = win32::Utf8ToAnsi(content);
            ASSERT_EQ(win32::AnsiToUtf8(bytes), content) << name << ": not held by the code page";
            // ReadIniString hands an ANSI file to that same reader: it needs no second look.
            reference = Write(stem + "-ansi.ini", bytes);
        }
        for (const Lookup& lookup : lookups) {
            const std::string expected =
                ansi ? SystemAnsiValue(lookup, reference)
                     : ReadIniString(lookup.section, lookup.key, saved[2].path, "");
            for (const Saved& file : saved) {
                const std::string got = ReadIniString(lookup.section, lookup.key, file.path, "");
                if (got != expected && ++mismatches_ <= 40) {
                    ADD_FAILURE() << name << " as " << file.form << ", [" << Shown(lookup.section)
                                  << "] " << Shown(lookup.key) << ": expected \"" << Shown(expected)
                                  << "\", got \"" << Shown(got) << "\"\n  file: " << Shown(content);
                }
            }
        }
    }

private:
    std::string Write(const std::string& name, const std::string& bytes) const {
        return win32::Narrow(folder_.Write(name, bytes).wstring());
    }

    test::TempFolder folder_{"vorn_ini_diff_"};
    std::size_t files_ = 0;  // each file a new name: the system reader caches what it read
    std::size_t mismatches_ = 0;
};

std::vector<Lookup> Everywhere(const std::vector<std::string>& sections,
                               const std::vector<std::string>& keys) {
    std::vector<Lookup> lookups;
    for (const std::string& section : sections) {
        for (const std::string& key : keys) {
            lookups.push_back({section, key});
        }
    }
    return lookups;
}

struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

// "\xC3\xA9" is é: it makes the UTF-8 file without byte-order mark count as UTF-8.
const std::string kE = "\xC3\xA9";

TEST(SettingsReaderDifferential, TableOfReaderRules) {
    const std::vector<std::string> general = {"GENERAL"};
    const std::string longValue(1500, 'v');
    const std::vector<Case> cases = {
        {"letter case",
         "[general]\r\nhOST=h" + kE + "\r\n",
         {"GENERAL", "General"},
         {"Host", "HOST"}},
        {"accented names",
         "[G" + kE + "N]\r\nCL" + kE + "=1\r\ncl\xC3\x89=2\r\n",
         {"G" + kE + "N", "G\xC3\x89N"},
         {"CL" + kE, "CL\xC3\x89", "cl\xC3\x89"}},
        {"blanks",
         "  [GENERAL]  \r\n \t Host \t =  a " + kE + " b \t \r\nPort=\t\r\n",
         general,
         {"Host", " Host ", "Port"}},
        {"quotes",
         "[GENERAL]\nA=\"a" + kE +
             "\"\nB='b'\nC=\"c'\nD=\"\nE=\"\"\nF='\"f\"'\nG= \" g \" \n"
             "H=\"h\"x\nI=x\"i\"\nJ='\nK=''\n",
         general,
         {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}},
        {"comments",
         "[GENERAL]\r\n; Host=c" + kE + "\r\n;Port=1\r\n#Module=2\r\nHost=h\r\n",
         general,
         {"Host", "#Module", "Module", "Port"}},
        {"lines without =",
         "[GENERAL]\r\nHost\r\nHost=h" + kE + "\r\nPort\r\n\r\n\r\nUser=u\r\n",
         general,
         {"Port", "User"}},
        {"keys before any section",
         "Host=a" + kE + "\r\n[GENERAL]\r\nHost=b\r\n",
         {"GENERAL"},
         {"Host"}},
        {"a section twice",
         "[GENERAL]\nA=1" + kE + "\n[OTHER]\nA=o\n[general]\nB=2\nA=3\n",
         {"GENERAL", "OTHER"},
         {"A", "B"}},
        {"a key twice", "[GENERAL]\nHost=first" + kE + "\nhost=second\n", general, {"Host"}},
        {"CR LF, LF and CR",
         "[GENERAL]\r\nA=1" + kE + "\nB=2\rC=3\r\r\nD=4\n\rE=5",
         general,
         {"A", "B", "C", "D", "E"}},
        {"NUL bytes",
         std::string("[GENERAL]\r\nHo\0st=1\r\nPort=a\0b\r\nUser=\"q\0\"\r\n", 37) + kE,
         {"GENERAL"},
         {"Ho", "Host", "Port", "User"}},
        {"NUL in a section name",
         std::string("[GEN\0X]\r\nHost=1", 15) + kE,
         {"GEN", "GENX"},
         {"Host"}},
        {"overlong line",
         "[GENERAL]\r\nA=" + kE + longValue + "\r\nB=\"" + longValue + "\"\r\nC=\"" +
             std::string(1022, 'c') + "\"\r\nD=\"" + std::string(1023, 'd') + "\"\r\nE=\"" +
             std::string(1021, 'e') + "\"\r\nF=" + std::string(1023, 'f') +
             "\r\nG=" + std::string(1022, 'g') + kE + "\r\n",
         general,
         {"A", "B", "C", "D", "E", "F", "G"}},
        {"section lines",
         "[ GENERAL ]\nA=1" + kE +
             "\n[GENERAL\nB=2\n[GENERAL]junk\nC=3\n[GEN]ERAL]\nD=4\n[]\nE=5\n",
         {"GENERAL", " GENERAL ", "[GENERAL"},
         {"A", "C", "[GENERAL", "[GENERAL\nB"}},
        {"equals signs", "[GENERAL]\n=x" + kE + "\nA=b=c\nB==\n = y\n", general, {"A", "B", ""}},
        {"control blanks",
         "[GENERAL]\n\x0B\x0C"
         "A\x1A=\x1A"
         "a" +
             kE +
             "\x1A\nB\x1C=\x1D"
             "b\x1E\nC\x1F=\x1F"
             "c\n"
             "D=\xC2\xA0"
             "d\xC2\xA0\n\xC2\xA0"
             "E=e\nF=\x01"
             "f\x7F\n",
         general,
         {"B", "B\x1C", "C", "C\x1F", "D", "E", std::string("\xC2\xA0") + "E", "F"}},
    };
    Differential differential;
    for (const Case& c : cases) {
        differential.Check(c.name, c.content, Everywhere(c.sections, c.keys), true);
    }
}

// Where Wine's reader parts from Windows' (Wine's answer is that of its ANSI and its wide reader
// alike): our reader gives Windows' answer, so keep these out of the tables above and never
// "fix" our reader back towards Wine. Wine's answer, when it is no longer the one noted, is
// reported and the row may move to the tables above.
TEST(SettingsReaderDifferential, WhereWineDiffersOurReaderGivesWindowsAnswer) {
    struct Row {
        const char* name;
        std::string content;
        const char* section;
        const char* key;
        const char* windows;
        const char* wine;
    };
    const std::string general = "Host=h" + kE + "\r\nPort=21\r\n";
    const std::vector<Row> rows = {
        {"text after ]", "[GENERAL] ; was [MAIN]\r\n" + general, "GENERAL", "Port", "21", ""},
        {"a second ]", "[GENERAL]]\r\n" + general, "GENERAL", "Port", "21", ""},
        {"the name to the first ]", "[GEN]ERAL]\r\n" + general, "GEN", "Port", "21", ""},
        {"no ]", "[GENERAL\r\n" + general, "GENERAL", "Port", "21", ""},
        {"no ], a second section of the name", "[GENERAL]\r\nA=1" + kE + "\r\n[GENERAL\r\nB=2\r\n",
         "GENERAL", "B", "", "2"},
        {"a comment", "[GENERAL]\r\n;Port=1" + kE + "\r\n", "GENERAL", ";Port", "", "1\xC3\xA9"},
        {"a comment after blanks", "[GENERAL]\r\n \t; Port=1" + kE + "\r\n", "GENERAL", "; Port",
         "", "1\xC3\xA9"},
        {"a line without =", "[GENERAL]\r\nHost\r\n" + general, "GENERAL", "Host", "h\xC3\xA9", ""},
        {"lines before the first section", "Host=a" + kE + "\r\n[GENERAL]\r\n", "", "Host", "",
         "a\xC3\xA9"},
        {"[]", "Host=a" + kE + "\r\n[]\r\nPort=5\r\n", "", "Port", "5", ""},
        {"a form feed around a key", "[GENERAL]\r\n\fPort=1" + kE + "\r\n", "GENERAL", "Port", "",
         "1\xC3\xA9"},
        {"Ctrl-Z around a value", "[GENERAL]\r\nPort=1" + kE + "\x1A\r\n", "GENERAL", "Port",
         "1\xC3\xA9\x1A", "1\xC3\xA9"},
        {"a tab around a key asked for", "[GENERAL]\r\n" + general, "GENERAL", "\tPort", "", "21"},
    };
    test::TempFolder folder("vorn_ini_wine_");
    std::size_t files = 0;
    for (const Row& row : rows) {
        const std::string stem = std::to_string(files++);
        const auto write = [&](const char* form, const std::string& bytes) {
            return win32::Narrow(folder.Write(stem + form, bytes).wstring());
        };
        for (const std::string& file :
             {write("-utf8.ini", row.content), write("-bom.ini", "\xEF\xBB\xBF" + row.content)}) {
            EXPECT_EQ(ReadIniString(row.section, row.key, file, ""), row.windows)
                << row.name << ": " << Shown(row.content);
        }
        const std::string wine = SystemAnsiValue(
            {row.section, row.key}, write("-ansi.ini", win32::Utf8ToAnsi(row.content)));
        if (wine != row.wine) {
            std::cout << "note: " << row.name << ": Wine's ANSI reader now gives \"" << Shown(wine)
                      << "\", not \"" << Shown(row.wine) << "\"\n";
        }
    }
}

// Names and values beyond the code page: the UTF-16 file, which the system's wide reader
// reads, is the reference.
TEST(SettingsReaderDifferential, CharactersBeyondTheCodePage) {
    const std::vector<Case> cases = {
        {"Cyrillic and Polish names",
         "[\xD0\x9E\xD0\x91\xD0\xA9\xD0\x98\xD0\x95]\r\n\xC5\x81"
         "ukasz=\xD0\x96\r\n",
         {"\xD0\x9E\xD0\x91\xD0\xA9\xD0\x98\xD0\x95", "\xD0\xBE\xD0\xB1\xD1\x89\xD0\xB8\xD0\xB5"},
         {"\xC5\x81"
          "ukasz",
          "\xC5\x82UKASZ"}},
        {"Unicode blanks",
         "[GENERAL]\n\xE3\x80\x80"
         "A\xE2\x80\x83=\xE2\x80\xAF"
         "a\xE2\x80\xA8\n"
         "B\xE2\x80\x8B=\xE1\x9A\x80"
         "b\xE2\x81\x9F\nC=\xC2\x85"
         "c\xEF\xBB\xBF\n",
         {"GENERAL"},
         {"A", "B", "B\xE2\x80\x8B", "C"}},
        {"special case letters",
         "[GENERAL]\nK=kelvin\n\xC4\xB0=dotted\n\xC5\xBF=long s\n",
         {"GENERAL"},
         {"\xE2\x84\xAA", "k", "i", "\xC4\xB1", "s", "S"}},
        {"cut between characters",
         "[GENERAL]\nA=" + std::string(1020, 'a') +
             "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\n"
             "B=" +
             std::string(1022, 'b') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\n",
         {"GENERAL"},
         {"A", "B"}},
    };
    Differential differential;
    for (const Case& c : cases) {
        differential.Check(c.name, c.content, Everywhere(c.sections, c.keys), false);
    }
}

// Files made of the pieces the rules are about, at random but the same every run.
class Generator {
public:
    std::string File() {
        // A section first: Wine's reader puts the lines before it in one named "".
        std::string file = "[" + Pick(kSections) + "]\r\n";
        const std::size_t lines = Pick(12) + 1;
        for (std::size_t i = 0; i < lines; ++i) {
            file += Line();
            file += Pick({"\r\n", "\n", "\r", "\r\n", "\r\n"});
        }
        return file + kE;  // makes the UTF-8 file count as UTF-8
    }
    static const std::vector<std::string>& Sections() { return kSections; }
    static const std::vector<std::string>& Keys() { return kKeys; }

private:
    std::string Line() {
        switch (Pick(8)) {
            case 0:
                return Blanks() + "[" + Pick(kSections) + "]" + Blanks();
            case 1:
                return Blanks();
            case 2:
                return "; " + Pick(kKeys) + "=" + Value();
            case 3:
                // No "=": Wine's reader takes a key without value, which hides the same key
                // below it; no name looked up, so that the two readers agree.
                return Blanks() + "stray" + Blanks();
            default:
                return Blanks() + Pick(kKeys) + Blanks() + "=" + Blanks() + Value() + Blanks();
        }
    }
    std::string Blanks() {
        std::string blanks;
        for (std::size_t n = Pick(4) == 0 ? Pick(3) + 1 : 0; n > 0; --n) {
            // Wine drops form feeds and Ctrl-Z as blanks, Windows does not: left out.
            blanks += Pick({" ", " ", "\t", "\x0B", "\x1F", "\xC2\xA0"});
        }
        return blanks;
    }
    std::string Value() {
        std::string value;
        const std::size_t length = Pick(40) == 0 ? 1015 + Pick(15) : Pick(8);
        const bool quoted = Pick(4) == 0;
        const std::string quote = Pick({"\"", "'"});
        if (quoted) {
            value += quote;
        }
        for (std::size_t i = 0; i < length; ++i) {
            value += Pick({"a", "B", "1", " ", "=", "[", "]", ";", "\"", "'", "\t", kE, "\xC3\x9F",
                           "\xE2\x82\xAC", "a", "b"});
        }
        if (quoted && Pick(3) != 0) {
            value += quote;
        }
        if (Pick(30) == 0) {
            value += std::string(1, '\0') + "x";
        }
        return value;
    }
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    std::string Pick(const std::vector<std::string>& from) { return from[Pick(from.size())]; }

    static inline const std::vector<std::string> kSections = {
        "GENERAL", "general", "G", "", " GENERAL", "\xC3\x89T\xC3\x89"};
    static inline const std::vector<std::string> kKeys = {
        "Host", "host", "PORT", "Port", "a", "\xC3\xA9t\xC3\xA9", "", "b c"};
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): the same files every run, so a finding repeats
    std::mt19937 random_{20261224};
};

TEST(SettingsReaderDifferential, GeneratedFiles) {
    Generator generator;
    // Every name the files may hold, and one that differs from such a name only in the case of
    // its accented letters; not the section "", which Wine's reader never finds in "[]".
    const std::vector<Lookup> lookups =
        Everywhere({"GENERAL", "G", "\xC3\x89T\xC3\x89"},
                   {"Host", "Port", "a", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "", "b c"});
    Differential differential;
    for (int i = 0; i < 3000; ++i) {
        const std::string content = generator.File();
        if (settings::DetectEncoding(win32::Utf8ToAnsi(content)) != settings::FileEncoding::Ansi) {
            continue;  // its ANSI bytes happen to be UTF-8: not the ANSI file this is about
        }
        differential.Check("generated #" + std::to_string(i), content, lookups, true);
    }
}

}  // namespace
}  // namespace vorn::mdlRegistry
