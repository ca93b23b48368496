// The library's calls over a small archive in a scratch folder: log-on, search, listings, files.
#include "localarchive/LocalArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "fetch/SearchStatement.h"
#include "localarchive/TextFiles.h"
#include "tests/support/TempFolder.h"

namespace vorn::local {
namespace {

// Calls the library's class directly, without a DLL, over a small archive written anew for each
// test. A test first builds a library from the common settings plus its own extra lines, then goes
// through connecting, logging on, opening and searching with the fixture's helpers, which share
// one reply buffer. Search and ListDocData leave a listing in the library that Lines then reads to
// its end. The window reader and the sleep function are replaced through the environment, so
// status texts and delays can be checked without a window or a real wait.
constexpr const char* kDocuments =
    "docid\tnid\tversion\trevision\tcreation_date\tflags\tc1001\tc25\n"
    "D1\t10\t1\t1\t2024-01-02\t0\tA12\tl'hiver\n"
    "D2\t9\t2\t1\t2024-01-03\t0\tA12\t\xC3\xA9t\xC3\xA9\n"
    "# a comment line, and a blank line after it\n"
    "\n"
    "D3\t10\t1\t2\t2024-01-04\t0\tA12\tx\n"
    "D4\t100\t1\t1\t2024-01-05\t0\tB\tx\n"
    "D5\t10\t2\t0\t2024-01-06\t0\tA12\n";

// The D3 items cover two edge cases: item 30 has an empty file, and item 31 names a file that
// SetUp never writes. Their pages fields are empty, which the reader accepts.
constexpr const char* kData =
    "docid\tdataid\tpages\tname\tkind\tfile\n"
    "D1\t17\t3\tp.tif\t2000\tD1/17.tif\n"
    "D1\t18\t1\tnote.txt\t1000\tD1/18.txt\n"
    "D3\t30\t\tempty.tif\t2000\tD3/30.tif\n"
    "D3\t31\t\tlost.tif\t2000\tD3/missing.tif\n";

constexpr const char* kIni =
    "[OTHER]\nHost=elsewhere\n"
    "[LocalArchive]\n"
    "; the archives lie in a folder beside this file\n"
    "ArchiveRoot=archives\n"
    "Host=archive.example\n"
    "Port=4000\n"
    "UserName=scan\n"
    "Password=s3cret\n"
    "Module=VIEW\n";

// Joins the fields with tabs. The first field must not be empty, as a tab is added only once the
// line holds text.
std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields) {
        line += (line.empty() ? "" : "\t") + field;
    }
    return line;
}

// Library() or Adopt() must come before any helper that makes a call, since Lib() dereferences the
// pointer they fill. The helpers copy their arguments into local strings because the library takes
// writable char pointers. Each of them reuses the one reply buffer, so a reply must be checked
// before the next call.
class LocalArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        Folder().Write("archives/FACT/documents.tsv", kDocuments);
        Folder().Write("archives/FACT/data.tsv", kData);
        Folder().Write("archives/FACT/D1/17.tif", "TIFF-17");
        Folder().Write("archives/FACT/D1/18.txt", "note");
        Folder().Write("archives/FACT/D3/30.tif", "");
        // This archive has a header without documents and no data.tsv; it still opens, which shows
        // that data.tsv may be absent.
        Folder().Write("archives/EMPTY/documents.tsv",
                       "docid\tnid\tversion\trevision\tcreation_date\tflags\n");
    }

    // A library reading the test's settings; extra lines go to the end of its section.
    LocalArchiveLibrary& Library(const std::string& extra = {}) {
        // Each call rewrites the settings file and replaces the library, so connection, log-on,
        // handles and call counts start again. The recorded sleeps belong to the fixture and stay.
        Folder().Write("vorndmsclntlib.ini", std::string(kIni) + extra);
        Environment env;
        env.iniFile = Folder().Path() / "vorndmsclntlib.ini";
        // The reader is copied here, so SetWindowReader has an effect only if it is called before
        // Library.
        env.readWindow = readWindow_;
        // Records the wait instead of making it, so a planned delay costs the test no time.
        env.sleepMs = [this](std::uint32_t ms) { sleeps_.push_back(ms); };
        library_ = std::make_unique<LocalArchiveLibrary>(env);
        return *library_;
    }

    // Returns the first negative result: if the server can't be set, Start isn't called. A
    // positive result from SetConnectInfo would not stop it.
    std::int32_t Connect(const std::string& host = "archive.example", std::int32_t port = 4000) {
        std::string h = host;
        const std::int32_t set = Lib().SetConnectInfo(h.data(), port);
        return set < 0 ? set : Lib().Start();
    }

    // The defaults are the log-on the common settings allow, so a test names only the part it
    // wants refused. The length passed is one less than the buffer's size.
    std::int32_t Login(const std::string& user = "scan", const std::string& password = "s3cret",
                       const std::string& module = "VIEW") {
        std::string u = user;
        std::string p = password;
        std::string m = module;
        return Lib().Login2(u.data(), p.data(), m.data(), Reply().data(), kReplyLength);
    }

    std::int32_t Open(const std::string& archive = "FACT") {
        std::string a = archive;
        return Lib().OpenArchiv(a.data(), 9, Reply().data(), kReplyLength);
    }

    // Uses EXPECT throughout because ASSERT can't be used in a function that returns a value;
    // after a failure the caller still gets the negative handle.
    std::int32_t OpenFact() {
        EXPECT_EQ(Connect(), 0);
        EXPECT_EQ(Login(), 0);
        const std::int32_t handle = Open();
        EXPECT_GE(handle, 0) << LastError();
        return handle;
    }

    // maxDocs is a limit of its own, next to the "top" in the statement; the smaller of the two
    // decides how many documents come.
    std::int32_t Search(std::int32_t archive, const std::string& statement,
                        std::int32_t maxDocs = 20) {
        std::string s = statement;
        std::string fields = kSearchFields;
        return Lib().SearchDocs4(archive, s.data(), fields.data(), 4, maxDocs, Reply().data(),
                                 kReplyLength);
    }

    std::int32_t OpenDoc(std::int32_t archive, const std::string& id) {
        std::string d = id;
        return Lib().OpenDoc(archive, d.data(), 1, Reply().data(), kReplyLength);
    }

    std::int32_t GetDataFile(std::int32_t document, const std::string& dataId,
                             const std::string& fileName) {
        std::string d = dataId;
        std::string f = fileName;
        return Lib().GetDataFile(document, d.data(), f.data(), Reply().data(), kReplyLength);
    }

    // The remaining lines of the current listing, as the fetcher reads them.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        // The cap of 100 lines keeps a listing that never ends from hanging the test. Each line
        // read is used up, so a second call to Lines gives only what is left.
        while (lines.size() < 100) {
            // Filling with spaces makes sure that a NUL in the first place was written by this
            // call and isn't left from the one before.
            Reply().fill(' ');
            if (Lib().GetNextLine2(Reply().data(), kReplyLength) < 0 || Reply()[0] == '\0') {
                break;
            }
            lines.emplace_back(Reply().data());
        }
        return lines;
    }

    // This is a library call like the others: it overwrites the reply buffer, adds a line to the
    // call log and meets any fault planned for vorndmsGetLastErrorMsg.
    std::string LastError() {
        Reply().fill(' ');
        EXPECT_GE(Lib().GetLastErrorMsg(Reply().data(), kReplyLength), 0);
        return Reply().data();
    }

    // The marker text tells a missing file from an empty one, which reads as "".
    [[nodiscard]] std::string ReadFile(const std::filesystem::path& path) const {
        return ReadWholeFile(path).value_or("<missing>");
    }

    [[nodiscard]] const test::TempFolder& Folder() const { return folder_; }
    LocalArchiveLibrary& Lib() { return *library_; }
    std::array<char, kReplyLength + 1>& Reply() { return reply_; }
    void SetWindowReader(std::function<WindowState()> reader) { readWindow_ = std::move(reader); }
    void Adopt(std::unique_ptr<LocalArchiveLibrary> library) { library_ = std::move(library); }
    // The waits of planned slow calls, in milliseconds, in the order they came.
    [[nodiscard]] const std::vector<std::uint32_t>& Sleeps() const { return sleeps_; }

private:
    test::TempFolder folder_{"localarchive-"};
    std::function<WindowState()> readWindow_;
    std::vector<std::uint32_t> sleeps_;
    std::unique_ptr<LocalArchiveLibrary> library_;
    std::array<char, kReplyLength + 1> reply_{};
};

TEST_F(LocalArchiveTest, ConnectsOnlyToTheConfiguredServer) {
    Library();
    // A wrong host and a wrong port give the same result, -2; only the message tells them apart.
    EXPECT_EQ(Connect("elsewhere"), -2);
    EXPECT_EQ(LastError(), "The archive server could not be reached: host not found (11001).");
    EXPECT_EQ(Connect("archive.example", 4001), -2);
    EXPECT_EQ(LastError(), "The archive server could not be reached: connection refused (10061).");
    EXPECT_LT(Login(), 0);
    EXPECT_EQ(LastError(), "Not connected to the archive server.");

    // Ports outside 1 to 65535 are refused by SetConnectInfo itself, before Start is reached, so
    // the call is made directly here and not through Connect.
    for (const std::int32_t port : {0, -1, 65536}) {
        std::string host = "archive.example";
        EXPECT_EQ(Lib().SetConnectInfo(host.data(), port), -2) << port;
    }
    // Host names compare without case, and the failed attempts before leave nothing that blocks a
    // good connection.
    EXPECT_EQ(Connect("ARCHIVE.example"), 0);
}

TEST_F(LocalArchiveTest, StartWithoutAServerFails) {
    Library();
    EXPECT_EQ(Lib().Start(), -1);
    EXPECT_EQ(LastError(), "No archive server has been set.");
}

TEST_F(LocalArchiveTest, RefusesAnyOtherLogon) {
    Library();
    ASSERT_EQ(Connect(), 0);
    struct Case {
        const char* user;
        const char* password;
        const char* module;
        const char* message;
    };
    // Each case differs from the valid log-on in one place. The password and the module compare
    // with case, so "S3CRET" and "view" fail. A wrong user and a wrong password give the same
    // message, while the module has its own.
    for (const Case& c : {
             Case{"other", "s3cret", "VIEW", "the user name or the password is not valid."},
             Case{"scan", "S3CRET", "VIEW", "the user name or the password is not valid."},
             Case{"scan", "", "VIEW", "the user name or the password is not valid."},
             Case{"scan", "s3cret", "view", "the module is not licensed for this user."},
         }) {
        EXPECT_EQ(Login(c.user, c.password, c.module), -3) << c.user << c.password << c.module;
        // The message is read before Open is tried, because the failing Open sets a message of its
        // own.
        EXPECT_EQ(LastError(), std::string("Logon failed: ") + c.message);
        EXPECT_LT(Open(), 0) << "a refused log-on leaves nothing open to";
    }
    EXPECT_EQ(Login("SCAN"), 0) << "user names compare without case";
    EXPECT_GE(Open(), 0);
}

TEST_F(LocalArchiveTest, WithoutSettingsEverythingIsAccepted) {
    Environment env;
    // No file exists at this path, so there are no settings to compare with. FACT still opens
    // since, without an ArchiveRoot, archives are looked for in the folder where the settings file
    // would lie.
    env.iniFile = Folder().Path() / "archives" / "vorndmsclntlib.ini";
    Adopt(std::make_unique<LocalArchiveLibrary>(env));
    EXPECT_EQ(Connect("any", 1), 0);
    EXPECT_EQ(Login("anyone", "any", "ANY"), 0);
    EXPECT_GE(Open("FACT"), 0) << LastError();
}

TEST_F(LocalArchiveTest, OpensOnlyArchivesThatExist) {
    Library();
    EXPECT_LT(Open(), 0);
    EXPECT_EQ(LastError(), "Not logged on to the archive server.");
    ASSERT_EQ(Connect(), 0);
    ASSERT_EQ(Login(), 0);
    // A name must be one plain folder name. "../archives/FACT" and "D1\..\FACT" would lead to a
    // real archive if they were followed as paths, yet they get the same answer as a name that
    // doesn't exist.
    for (const char* name : {"NONE", "", "..", "../archives/FACT", "FACT/D1", "D1\\..\\FACT"}) {
        EXPECT_EQ(Open(name), -4) << name;
        EXPECT_EQ(LastError(), "The archive does not exist.");
    }
    const std::int32_t first = Open();
    // Handles start at 1 unless the settings say otherwise, and count up by one.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Open("EMPTY"), 2) << "archives open side by side, each with its own handle";
}

TEST_F(LocalArchiveTest, FirstHandleCanBeZero) {
    Library("FirstHandle=0\n");
    // Zero is a valid handle here, so only a negative result means failure. The document's handle
    // is 0 as well: archives and documents are numbered separately.
    EXPECT_EQ(OpenFact(), 0);
    EXPECT_EQ(OpenDoc(0, "D1"), 0);
}

TEST_F(LocalArchiveTest, SearchOrdersByNidVersionRevisionDescendingAsNumbers) {
    Library();
    const std::int32_t archive = OpenFact();
    // The order is by nid, then version, then revision, highest first: D5 (10,2,0), D3 (10,1,2),
    // D1 (10,1,1), D2 (9,2,1). Compared as text, "9" would come before "10" and put D2 first. The
    // result counts the four documents, while the listing has five lines with the header.
    EXPECT_EQ(Search(archive, SearchStatement("A12", "FACT")), 4);
    EXPECT_THAT(Lines(),
                testing::ElementsAre("docid\tnid\tversion\trevision\tcreation_date\tflags",
                                     "D5\t10\t2\t0\t2024-01-06\t0", "D3\t10\t1\t2\t2024-01-04\t0",
                                     "D1\t10\t1\t1\t2024-01-02\t0", "D2\t9\t2\t1\t2024-01-03\t0"));

    EXPECT_EQ(Search(archive, SearchStatement("1001=B", "fact")), 1) << "table names ignore case";
    EXPECT_THAT(Lines(), testing::ElementsAre(testing::_, "D4\t100\t1\t1\t2024-01-05\t0"));

    EXPECT_EQ(Search(archive, SearchStatement("1001=C", "FACT")), 0);
    EXPECT_THAT(Lines(), testing::ElementsAre(testing::StartsWith("docid\t")))
        << "no match still gives the header line";
}

TEST_F(LocalArchiveTest, SearchDeliversAtMostTopAndMostDocuments) {
    Library();
    const std::int32_t archive = OpenFact();
    const std::string top2 =
        "select top 2 docid from VORNDOCS_FACT where c1001='A12' order by nid desc, version "
        "desc, revision desc";
    // Four documents match. "top 2" keeps the first two after sorting, not the first two in the
    // file, which would be D1 and D2.
    EXPECT_EQ(Search(archive, top2), 2);
    EXPECT_THAT(Lines(), testing::ElementsAre("docid", "D5", "D3"));
    // The statement allows 20 here and the call allows 1, so one document comes; the two lines are
    // the header and that document.
    EXPECT_EQ(Search(archive, SearchStatement("A12", "FACT"), 1), 1);
    EXPECT_EQ(Lines().size(), 2U);
    // A limit of 0 is no error: no documents come, but the header line does.
    EXPECT_EQ(Search(archive, top2, 0), 0);
    EXPECT_EQ(Lines().size(), 1U);
}

TEST_F(LocalArchiveTest, ConditionsAllHoldAndValuesArriveInTheAnsiCodePage) {
    Library();
    const std::int32_t archive = OpenFact();
    // The apostrophe inside the value must pass through the quoted SQL text and come back as one
    // character, or D1 would not match.
    EXPECT_EQ(Search(archive, SearchStatement("1001=A12,25=l'hiver", "FACT")), 1);
    EXPECT_THAT(Lines(), testing::ElementsAre(testing::_, testing::StartsWith("D1\t")));
    // The fetcher passes "été" as Windows-1252 bytes; the catalogue holds it as UTF-8.
    EXPECT_EQ(Search(archive, SearchStatement("25=\xE9t\xE9", "FACT")), 1);
    EXPECT_THAT(Lines(), testing::ElementsAre(testing::_, testing::StartsWith("D2\t")));
    // D5's row stops before c25, so that column counts as empty for it. The other A12 documents
    // have a value there and drop out.
    EXPECT_EQ(Search(archive, SearchStatement("25=,1001=A12", "FACT")), 1)
        << "a missing trailing field is an empty value";
    EXPECT_THAT(Lines(), testing::ElementsAre(testing::_, testing::StartsWith("D5\t")));
}

TEST_F(LocalArchiveTest, SearchFailuresLeaveNoListing) {
    Library();
    const std::int32_t archive = OpenFact();
    struct Case {
        std::int32_t archive;
        std::string statement;
        std::int32_t result;
        const char* message;
    };
    // In order: a malformed list, which leaves no condition before "order"; a column the catalogue
    // lacks; a table that isn't the opened archive's, though an archive of that name exists; and
    // an unknown handle. The first three fail as SQL errors with -5, the last with -1.
    for (const Case& c : {
             Case{archive, SearchStatement("1001=A,17", "FACT"), -5,
                  "Incorrect syntax near 'order'."},
             Case{archive, SearchStatement("99=A", "FACT"), -5, "Invalid column name 'c99'."},
             Case{archive, SearchStatement("A", "EMPTY"), -5,
                  "Invalid object name 'VORNDOCS_EMPTY'."},
             Case{archive + 1, SearchStatement("A12", "FACT"), -1, "Invalid archive handle."},
         }) {
        // A good search runs before each bad one, so there is a listing of four documents that the
        // failure must discard. Without it the check for no lines would prove nothing.
        ASSERT_EQ(Search(archive, SearchStatement("A12", "FACT")), 4);
        EXPECT_EQ(Search(c.archive, c.statement), c.result) << c.statement;
        EXPECT_EQ(LastError(), c.message);
        EXPECT_THAT(Lines(), testing::IsEmpty());
    }
}

TEST_F(LocalArchiveTest, ListsDataItemsWithIdNameAndKindWhereTheFetcherReadsThem) {
    Library();
    const std::int32_t archive = OpenFact();
    const std::int32_t doc = OpenDoc(archive, "D1");
    ASSERT_GE(doc, 0);
    // The fields are data id, document id, size in bytes, name, kind and pages. The size comes
    // from the stored file: 7 for "TIFF-17", 4 for "note". Unlike a search, this listing has no
    // header line.
    EXPECT_EQ(Lib().ListDocData(doc, Reply().data(), kReplyLength), 2);
    EXPECT_THAT(Lines(), testing::ElementsAre(Line({"17", "D1", "7", "p.tif", "2000", "3"}),
                                              Line({"18", "D1", "4", "note.txt", "1000", "1"})));

    const std::int32_t empty = OpenDoc(archive, "D2");
    // A document without data items is a success with the count 0, not an error.
    EXPECT_EQ(Lib().ListDocData(empty, Reply().data(), kReplyLength), 0);
    EXPECT_THAT(Lines(), testing::IsEmpty());

    // An unknown document gives -4, while an unknown handle gives -1, whether it is for an archive
    // or a document.
    EXPECT_EQ(OpenDoc(archive, "D9"), -4);
    EXPECT_EQ(LastError(), "The document does not exist in this archive.");
    EXPECT_EQ(OpenDoc(archive + 5, "D1"), -1);
    EXPECT_EQ(Lib().ListDocData(doc + 5, Reply().data(), kReplyLength), -1);
    EXPECT_EQ(LastError(), "Invalid document handle.");
}

TEST_F(LocalArchiveTest, ListingEndsWithAnEmptyLineOrANegativeResult) {
    Library();
    const std::int32_t archive = OpenFact();
    ASSERT_EQ(Search(archive, SearchStatement("1001=B", "FACT")), 1);
    EXPECT_GT(Lib().GetNextLine2(Reply().data(), kReplyLength), 0);
    // The result is the length without the closing NUL: "D4", "100", "1", "1", the 10-character
    // date and "0" make 18 characters, and five tabs make 23.
    EXPECT_EQ(Lib().GetNextLine2(Reply().data(), kReplyLength), 23) << "the line's length";
    for (int i = 0; i < 2; ++i) {
        Reply().fill('x');
        EXPECT_EQ(Lib().GetNextLine2(Reply().data(), kReplyLength), 0);
        EXPECT_EQ(Reply()[0], '\0') << "and it stays at the end";
    }

    // The new library was never connected, so this also shows that reading a line needs no
    // session, only a listing.
    Library("EndOfListing=Negative\n");
    Reply().fill('x');
    EXPECT_EQ(Lib().GetNextLine2(Reply().data(), kReplyLength), -1) << "nothing listed yet";
    EXPECT_STREQ(Reply().data(), "There are no more lines.") << "text a caller must not take";
    EXPECT_EQ(LastError(), "There are no more lines.");
}

TEST_F(LocalArchiveTest, CrLfEndsEveryLineWhenAsked) {
    Library("CrLf=1\n");
    const std::int32_t archive = OpenFact();
    ASSERT_EQ(Search(archive, SearchStatement("1001=B", "FACT")), 1);
    // The header line gets the ending as well as the document line.
    EXPECT_THAT(Lines(), testing::Each(testing::EndsWith("\r\n")));
}

TEST_F(LocalArchiveTest, GetDataFileWritesTheContentToTheGivenAnsiPath) {
    Library();
    const std::int32_t doc = OpenDoc(OpenFact(), "D1");
    ASSERT_GE(doc, 0);
    const std::filesystem::path target = Folder().Path() / "VORN_17.tif";
    // The result is the number of bytes written. The second write below is shorter than the first,
    // so a file that wasn't cut to its new size would end in old content.
    EXPECT_EQ(GetDataFile(doc, "17", PathUtf8(target)), 7);
    EXPECT_EQ(ReadFile(target), "TIFF-17");
    EXPECT_EQ(GetDataFile(doc, "18", PathUtf8(target)), 4) << "an existing file is replaced";
    EXPECT_EQ(ReadFile(target), "note");

    // "é" comes as one Windows-1252 byte and names the file in UTF-8.
    EXPECT_EQ(GetDataFile(doc, "17", PathUtf8(Folder().Path()) + "/\xE9t\xE9.tif"), 7);
    EXPECT_EQ(ReadFile(Folder().Path() / Utf8Path("\xC3\xA9t\xC3\xA9.tif")), "TIFF-17");
}

TEST_F(LocalArchiveTest, GetDataFileFailures) {
    Library();
    const std::int32_t archive = OpenFact();
    const std::int32_t d1 = OpenDoc(archive, "D1");
    const std::int32_t d3 = OpenDoc(archive, "D3");
    const std::string target = PathUtf8(Folder().Path() / "out.tif");
    struct Case {
        std::int32_t doc;
        const char* dataId;
        std::string path;
        std::int32_t result;
        const char* message;
    };
    // Item 30 exists, but belongs to D3, so asking for it through D1 fails. A source that can't be
    // read and a target that can't be written share the result -6 and differ in their message. The
    // sum of both handles is one that was never given out.
    for (const Case& c : {
             Case{d1, "30", target, -4, "The data item does not exist in this document."},
             Case{d3, "31", target, -6,
                  "The content of the data item can't be read from the archive."},
             Case{d1, "17", PathUtf8(Folder().Path() / "no" / "such" / "x.tif"), -6,
                  "The data file could not be written."},
             Case{d1, "17", "", -6, "The data file could not be written."},
             Case{d1 + d3, "17", target, -1, "Invalid document handle."},
         }) {
        EXPECT_EQ(GetDataFile(c.doc, c.dataId, c.path), c.result) << c.dataId << " " << c.path;
        EXPECT_EQ(LastError(), c.message);
    }
    // None of the failures may leave a file behind, not even an empty one; the case with item 31
    // had a target that could be written.
    EXPECT_FALSE(std::filesystem::exists(target));
    // Zero bytes are written, yet the result is 1, so the result can't be read as a byte count for
    // empty items.
    EXPECT_EQ(GetDataFile(d3, "30", target), 1) << "an empty item still counts as written";
    EXPECT_EQ(ReadFile(target), "");
}

TEST_F(LocalArchiveTest, ClosingForgetsHandles) {
    Library();
    const std::int32_t archive = OpenFact();
    const std::int32_t doc = OpenDoc(archive, "D1");
    // Closing a document needs the archive it was opened from. The refused call leaves it open, as
    // the next call closes it with success.
    EXPECT_EQ(Lib().CloseDoc(archive + 1, doc, Reply().data(), kReplyLength), -1)
        << "the document belongs to another archive";
    EXPECT_EQ(Lib().CloseDoc(archive, doc, Reply().data(), kReplyLength), 0);
    EXPECT_EQ(Lib().CloseDoc(archive, doc, Reply().data(), kReplyLength), -1);

    const std::int32_t again = OpenDoc(archive, "D1");
    EXPECT_NE(again, doc) << "handles are not reused";
    EXPECT_EQ(Lib().CloseArchiv(archive, Reply().data(), kReplyLength), 0);
    EXPECT_EQ(Lib().ListDocData(again, Reply().data(), kReplyLength), -1)
        << "closing the archive closed its documents";
    EXPECT_EQ(Lib().CloseArchiv(archive, Reply().data(), kReplyLength), -1);

    // Stop closes the archives along with the session: the handle just opened becomes invalid, and
    // opening another needs a new log-on.
    const std::int32_t reopened = Open();
    EXPECT_EQ(Lib().Stop(), 0);
    EXPECT_EQ(Search(reopened, SearchStatement("A12", "FACT")), -1);
    EXPECT_LT(Open(), 0) << "stopping ended the log-on";
}

TEST_F(LocalArchiveTest, RepliesAreCutToTheGivenLengthAndStayTerminated) {
    Library();
    EXPECT_EQ(Lib().Start(), -1);  // "No archive server has been set."
    struct Case {
        std::int32_t length;
        const char* expected;
    };
    // The length includes the closing NUL: 5 leaves room for the four characters "No a", and 1
    // leaves room for the NUL alone. The byte at index length must stay as it was.
    for (const Case& c : {Case{5, "No a"}, Case{1, ""}}) {
        Reply().fill('x');
        EXPECT_GE(Lib().GetLastErrorMsg(Reply().data(), c.length), 0);
        EXPECT_STREQ(Reply().data(), c.expected);
        EXPECT_EQ(Reply()[static_cast<std::size_t>(c.length)], 'x') << "nothing past the length";
    }
    Reply().fill('x');
    // A length of 0 and a null buffer are both accepted, and nothing is written, not even a NUL.
    EXPECT_GE(Lib().GetLastErrorMsg(Reply().data(), 0), 0);
    EXPECT_GE(Lib().GetLastErrorMsg(nullptr, 10), 0);
    EXPECT_EQ(Reply()[0], 'x');

    const std::int32_t archive = OpenFact();
    ASSERT_EQ(Search(archive, SearchStatement("1001=B", "FACT")), 1);
    Reply().fill('x');
    // A line that is too long is cut like any other reply: 3 bytes hold "do" of "docid" and the
    // NUL.
    EXPECT_GE(Lib().GetNextLine2(Reply().data(), 3), 0);
    EXPECT_STREQ(Reply().data(), "do");
    EXPECT_EQ(Reply()[3], 'x');
}

TEST_F(LocalArchiveTest, RepliesGoBackInTheAnsiCodePage) {
    Library();
    const std::int32_t archive = OpenFact();
    ASSERT_EQ(Search(archive,
                     "select top 20 c25,docid from VORNDOCS_FACT where c1001='A12' order by nid "
                     "desc, version desc, revision desc"),
              4);
    // The columns come in the order the statement names them. D5 has an empty c25, so its line
    // begins with a tab; it isn't an empty line and doesn't end the listing.
    EXPECT_THAT(Lines(), testing::ElementsAre("c25\tdocid", "\tD5", "x\tD3", "l'hiver\tD1",
                                              "\xE9t\xE9\tD2"));
}

TEST_F(LocalArchiveTest, FaultsReturnTheChosenResultAndMessage) {
    // The function name in a fault setting compares without case, as VORNDMSSTART shows.
    Library(
        "vorndmsOpenDoc.Result=-7\n"
        "vorndmsOpenDoc.Message=Document locked\\tby \\\\scan\n"
        "vorndmsOpenDoc.FromCall=2\n"
        "vorndmsOpenDoc.Count=1\n"
        "VORNDMSSTART.Result=1\n");
    EXPECT_EQ(Connect(), 1) << "a positive result is a fault too";
    ASSERT_EQ(Login(), -1) << "and the fault skipped the real connection";

    // FromCall and Count choose the calls of that one function: with 2 and 1, the first OpenDoc
    // works, the second returns -7 and the third works again. In the message, "\t" stands for a
    // tab and "\\" for one backslash.
    Library(
        "vorndmsOpenDoc.Result=-7\n"
        "vorndmsOpenDoc.Message=Document locked\\tby \\\\scan\n"
        "vorndmsOpenDoc.FromCall=2\n"
        "vorndmsOpenDoc.Count=1\n"
        "vorndmsGetDataFile.Result=0\n");
    const std::int32_t archive = OpenFact();
    EXPECT_GE(OpenDoc(archive, "D1"), 0);
    EXPECT_EQ(OpenDoc(archive, "D1"), -7);
    EXPECT_EQ(LastError(), "Document locked\tby \\scan");
    const std::int32_t doc = OpenDoc(archive, "D1");
    EXPECT_GE(doc, 0) << "the fault fired for one call only";

    const std::filesystem::path target = Folder().Path() / "out.tif";
    EXPECT_EQ(GetDataFile(doc, "17", PathUtf8(target)), 0);
    EXPECT_FALSE(std::filesystem::exists(target)) << "a fault does none of the real work";
    // The successful OpenDoc in between didn't clear the message either, so a last error says
    // nothing about whether the latest call failed.
    EXPECT_EQ(LastError(), "Document locked\tby \\scan") << "no message given: the last stays";
}

TEST_F(LocalArchiveTest, FaultsCanReplaceAReplyOrLeaveItWithoutNul) {
    Library(
        "vorndmsGetNextLine2.Reply=17\\tshort\n"
        "vorndmsGetNextLine2.FromCall=2\n"
        "vorndmsGetNextLine2.Count=1\n"
        "vorndmsGetLastErrorMsg.NoNul=1\n");
    // The first GetNextLine2 gives the real line for item 17. The second gives the injected text
    // and uses up the line for item 18, so the third finds the end of the listing.
    const std::int32_t doc = OpenDoc(OpenFact(), "D1");
    ASSERT_EQ(Lib().ListDocData(doc, Reply().data(), kReplyLength), 2);
    EXPECT_THAT(Lines(), testing::ElementsAre(testing::StartsWith("17\tD1\t"), "17\tshort"))
        << "the injected reply stands in for the second line, which it used up";

    Reply().fill('x');
    // LastError can't be used here: it reads up to a NUL, which NoNul leaves out. The buffer gets
    // '#' over the whole given length of 10, and the eleventh character keeps its 'x'.
    EXPECT_GE(Lib().GetLastErrorMsg(Reply().data(), 10), 0);
    EXPECT_EQ(std::string(Reply().data(), 11), "##########x") << "no NUL, nothing past the length";
}

// A slow call waits as it comes in, then does its work as usual.
TEST_F(LocalArchiveTest, DelayedCallsWaitFirstAndStillWork) {
    Library(
        "vorndmsGetDataFile.DelayMs=1500\n"
        "vorndmsGetDataFile.FromCall=2\n"
        "vorndmsGetDataFile.Count=1\n");
    const std::int32_t doc = OpenDoc(OpenFact(), "D1");
    std::vector<std::vector<std::uint32_t>> waited;
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
        const std::filesystem::path target = Folder().Path() / name;
        EXPECT_EQ(GetDataFile(doc, "17", PathUtf8(target)), 7) << name;
        EXPECT_EQ(ReadFile(target), "TIFF-17");
        // Takes a copy of all waits so far after each call. The one wait appears after the second
        // call, and the third adds none.
        waited.push_back(Sleeps());
    }
    EXPECT_EQ(waited, (std::vector<std::vector<std::uint32_t>>{{}, {1500}, {1500}}));
}

// Death tests run first and in a fork of their own.
using LocalArchiveDeathTest = LocalArchiveTest;

TEST_F(LocalArchiveDeathTest, PlannedCrashFaultsOnItsCallAfterLoggingIt) {
#ifdef _WIN32
    // A Windows death test reruns the test in a process of its own, so its log is not this
    // one's, and the fault goes to the system's crash handling; the end-to-end sweep meets
    // the real fault there.
    GTEST_SKIP() << "the fault is tested end to end on Windows";
#endif
    // Crash=0 plans no crash, so Start works as usual. Only the second OpenDoc is meant to fault.
    Library(
        "CallLog=calls.log\n"
        "vorndmsStart.Crash=0\n"
        "vorndmsOpenDoc.Crash=1\n"
        "vorndmsOpenDoc.FromCall=2\n");
    const std::int32_t archive = OpenFact();
    ASSERT_GE(OpenDoc(archive, "D1"), 0) << "not before its call";
    // The call dies in a child process, while the log it writes is a file both processes see. The
    // empty pattern accepts any error output.
    EXPECT_DEATH(OpenDoc(archive, "D1"), "");
    const std::string log = ReadFile(Folder().Path() / "calls.log");
    // The number 6 follows from four calls in OpenFact and two of OpenDoc. The word "crash" stands
    // where the result would be, and the message field is empty because the call never finished.
    const std::string crash = "6\tvorndmsOpenDoc\tcrash\t\t\t1\tD1\t1\t20000\t\n";
    // The size is checked first, since the subtraction below would wrap around for a log shorter
    // than the expected line.
    ASSERT_GE(log.size(), crash.size());
    EXPECT_EQ(log.substr(log.size() - crash.size()), crash);
}

TEST_F(LocalArchiveTest, BadSettingsMakeConnectingFail) {
    struct Case {
        const char* line;
        const char* message;
    };
    for (const Case& c : {
             Case{"Hots=x", "line 11: unknown key \"Hots\"."},
             Case{"Host", "line 11: the line has no \"=\"."},
             Case{"Port=abc", "line 11: \"abc\" is not a number from 0 to 65535."},
             Case{"vorndmsOpen.Result=-1",
                  "line 11: no library function is named \"vorndmsOpen\"."},
             Case{"vorndmsStop.Fail=1", "line 11: unknown fault setting \"Fail\"."},
             Case{"CrLf=maybe", "line 11: \"maybe\" is neither 1 nor 0."},
             Case{"vorndmsGetDataFile.DelayMs=-1",
                  "line 11: \"-1\" is not a number from 0 to 600000."},
         }) {
        // Building the library doesn't report a bad setting; connecting does, with -1 and the line
        // at fault. "vorndmsOpen" is refused although longer function names begin with it, so
        // names must match in full.
        Library(std::string(c.line) + "\n");
        EXPECT_EQ(Connect(), -1) << c.line;
        EXPECT_EQ(LastError(), std::string("vorndmsclntlib.ini ") + c.message);
    }
}

TEST_F(LocalArchiveTest, UnreadableCataloguesFailToOpenWithTheReason) {
    struct Case {
        const char* documents;
        const char* data;
        const char* reason;
    };
    for (const Case& c : {
             Case{nullptr, nullptr, "The archive has no readable documents.tsv."},
             Case{"docid\tnid\tversion\trevision\tflags\n", nullptr,
                  "documents.tsv: the header has no column \"creation_date\"."},
             Case{"\xEF\xBB\xBF"
                  "docid\tnid\tversion\trevision\tcreation_date\tflags\r\nA\t1\t1\t1\t\t\tx\r\n",
                  nullptr, "documents.tsv line 2: 7 fields, but the header has 6."},
             Case{"docid\tnid\tversion\trevision\tcreation_date\tflags\tDOCID\n", nullptr,
                  "documents.tsv: the column \"DOCID\" appears twice in the header."},
             Case{"docid\tnid\tversion\trevision\tcreation_date\tflags\nA\n",
                  "docid\tdataid\tname\tkind\tfile\n#\nB\t1\tx\t2000\tf\n",
                  "data.tsv line 3: no document with this docid in documents.tsv."},
             Case{"docid\tnid\tversion\trevision\tcreation_date\tflags\nA\n",
                  "docid\tdataid\tname\tfile\n", "data.tsv: the header has no column \"kind\"."},
         }) {
        // Clears what the case before left, so that its catalogue files can't stand in for ones
        // this case leaves out.
        std::filesystem::remove_all(Folder().Path() / "archives" / "BAD");
        std::filesystem::create_directories(Folder().Path() / "archives" / "BAD");
        if (c.documents != nullptr) {
            Folder().Write("archives/BAD/documents.tsv", c.documents);
        }
        if (c.data != nullptr) {
            Folder().Write("archives/BAD/data.tsv", c.data);
        }
        Library();
        ASSERT_EQ(Connect(), 0);
        ASSERT_EQ(Login(), 0);
        // The folder exists, so the result is -6 for an unreadable catalogue and not the -4 of an
        // archive that doesn't exist.
        EXPECT_EQ(Open("BAD"), -6);
        EXPECT_EQ(LastError(), std::string("The archive's catalogue can't be read: ") + c.reason);
    }
}

TEST_F(LocalArchiveTest, CallLogHasOneLinePerCallAndHidesThePassword) {
    int probes = 0;
    // The reader returns a new number each time, so the progress column shows that the window is
    // read exactly once per call, from 1 to 6.
    SetWindowReader([&probes] {
        ++probes;
        return WindowState{"Opening\tarchive...", std::to_string(probes)};
    });
    Library("CallLog=logs/calls.log\nCallLogWindow=1\n");
    // The folder is made after the library is built, so it need only exist by the first logged
    // call. The path in the settings is relative to the settings file.
    std::filesystem::create_directories(Folder().Path() / "logs");
    const std::int32_t archive = OpenFact();
    // The tab in this statement, like the one in the status text, must appear as "\t" in the log;
    // written as it is, it would shift the columns.
    std::string statement = "select\ttop 1 x";
    std::string fields = kSearchFields;
    Lib().SearchDocs4(archive, statement.data(), fields.data(), 4, 20, Reply().data(), 300);
    Lib().Stop();
    // The library still exists here, so each line must already be in the file when its call
    // returns. The password shows as one asterisk per character, and calls with a reply buffer end
    // with the given length and the reply text.
    EXPECT_EQ(ReadFile(Folder().Path() / "logs" / "calls.log"),
              "1\tvorndmsSetConnectInfo\t0\tOpening\\tarchive...\t1\tarchive.example\t4000\n"
              "2\tvorndmsStart\t0\tOpening\\tarchive...\t2\n"
              "3\tvorndmsLogin2\t0\tOpening\\tarchive...\t3\tscan\t******\tVIEW\t20000\t\n"
              "4\tvorndmsOpenArchiv\t1\tOpening\\tarchive...\t4\tFACT\t9\t20000\t\n"
              "5\tvorndmsSearchDocs4\t-5\tOpening\\tarchive...\t5\t1\tselect\\ttop 1 x\t"
              "nid,version,revision,cdate\t4\t20\t300\tIncorrect syntax near 'x'.\n"
              "6\tvorndmsStop\t0\tOpening\\tarchive...\t6\n");
}

TEST_F(LocalArchiveTest, CallLogLeavesTheWindowFieldsEmptyUnlessAsked) {
    // A reader is set but CallLogWindow isn't, so its values must not show up in the log.
    SetWindowReader([] { return WindowState{"status", "3"}; });
    Library("CallLog=calls.log\n");
    EXPECT_EQ(Connect(), 0);
    std::string user = "\xE9mile";  // Windows-1252 "émile"
    std::string password = "p\xE4ss";
    std::string module = "VIEW";
    // With a length of 20 the reply has room for 19 characters, and the log shows the text cut the
    // same way, ending in "the u". The user name is logged in UTF-8, though it came as
    // Windows-1252.
    EXPECT_EQ(Lib().Login2(user.data(), password.data(), module.data(), Reply().data(), 20), -3);
    EXPECT_EQ(ReadFile(Folder().Path() / "calls.log"),
              "1\tvorndmsSetConnectInfo\t0\t\t\tarchive.example\t4000\n"
              "2\tvorndmsStart\t0\t\t\n"
              "3\tvorndmsLogin2\t-3\t\t\t\xC3\xA9mile\t****\tVIEW\t20\t"
              "Logon failed: the u\n");
}

}  // namespace
}  // namespace vorn::local
