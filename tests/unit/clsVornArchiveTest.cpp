// The connection object over a recording fake of the archive client library.
#include "archive/clsVornArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/VornLibrary.h"
#include "core/Cp1252.h"
#include "tests/support/FakeExportTable.h"
#include "tests/support/Texts.h"

namespace vorn {
namespace {

// One call as the library saw it: texts as their bytes, integers as "#n", and the state of the
// reply buffer on entry ("" for calls without one).
struct LibraryCall {
    std::string function;
    // CloseDocument(3, 5) is recorded as "#3" and "#5"; the prefix keeps the integer 5 from
    // passing for the text "5".
    std::vector<std::string> args;
    // Otherwise kFresh, or a text beginning "stale" that carries the length passed, so that a
    // failed comparison shows what was wrong.
    std::string reply;
    // Compares member by member, so an expected call must match in name, arguments and buffer
    // state at once.
    bool operator==(const LibraryCall&) const = default;
};

// GoogleTest finds this operator when it prints a mismatch; without it a call would be shown as
// raw bytes. The brackets make empty texts and blanks at the ends visible.
std::ostream& operator<<(std::ostream& out, const LibraryCall& call) {
    out << call.function << "(";
    for (const std::string& arg : call.args) {
        out << '[' << arg << ']';
    }
    return out << ") reply=" << call.reply;
}

constexpr const char* kFresh = "fresh";

// What the library may touch during one call: the text copies and the reply buffer.
struct CallContext {
    // Point into the caller's memory, not into the record, so a behaviour can write through them
    // as a real library could. They are good only while the call lasts.
    std::vector<char*> texts;
    // Null for the exports without a reply area, so behaviours that write a reply suit only the
    // exports that have one.
    char* reply = nullptr;
};
using Behaviour = std::function<std::int32_t(CallContext&)>;

// The state behind the fake exports.
struct FakeLibrary {
    std::vector<LibraryCall> calls;
    std::map<std::string, std::int32_t> results;  // by export name; 0 when absent
    std::map<std::string, Behaviour> behaviours;  // replaces the plain result when present

    // Common body of the fake exports: it judges the reply buffer, records the call, then answers
    // with the behaviour if there is one, else with the stored result, else with 0.
    std::int32_t Enter(const std::string& function, std::vector<std::string> args,
                       std::vector<char*> texts, char* reply, std::int32_t length) {
        // Stays empty when no buffer is passed, which is what the expected calls of vorndmsStart,
        // vorndmsStop and vorndmsSetConnectInfo hold.
        std::string state;
        if (reply != nullptr) {
            // Reading one byte past the area is safe: the area is followed by its NUL.
            const bool spaces =
                std::all_of(reply, reply + kReplyLength, [](char c) { return c == ' '; });
            // Fresh needs all three: the right length, nothing but spaces in the area, and a NUL
            // right after it. A buffer still full of 'x' from an earlier call fails on the spaces
            // and is recorded as stale.
            state = (length == kReplyLength && spaces && reply[kReplyLength] == '\0')
                        ? kFresh
                        : "stale, length " + std::to_string(length);
        }
        // Recorded before a behaviour runs, so the entry keeps the texts as they arrived even if
        // the behaviour then overwrites them.
        calls.push_back({function, std::move(args), state});
        if (const auto it = behaviours.find(function); it != behaviours.end()) {
            CallContext context{std::move(texts), reply};
            return it->second(context);
        }
        const auto it = results.find(function);
        return it == results.end() ? 0 : it->second;
    }

    // For tests that check which exports ran and in what order, but not their arguments.
    [[nodiscard]] std::vector<std::string> Functions() const {
        std::vector<std::string> names;
        names.reserve(calls.size());
        for (const LibraryCall& call : calls) {
            names.push_back(call.function);
        }
        return names;
    }
};

// Plain functions cannot carry state, so the exports reach the test's library through this.
FakeLibrary* g_library = nullptr;

// The out-of-memory test also depends on this prefix: it takes an argument without it for a text.
std::string Int(std::int32_t value) { return "#" + std::to_string(value); }

// The signatures are the library's own: its text arguments are writable copies.
// NOLINTBEGIN(readability-non-const-parameter)
struct FakeExports {
    // This signature has no reply area, hence the null and the 0. sHost is passed twice: first
    // copied into the record, then as the pointer a behaviour may write through.
    static std::int32_t VORN_CALL SetConnectInfo(char* sHost, std::int32_t lPort) {
        return g_library->Enter("vorndmsSetConnectInfo", {sHost, Int(lPort)}, {sHost}, nullptr, 0);
    }
    static std::int32_t VORN_CALL Start() {
        return g_library->Enter("vorndmsStart", {}, {}, nullptr, 0);
    }
    static std::int32_t VORN_CALL Login2(char* sUser, char* sPassword, char* sModule, char* pReply,
                                         std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsLogin2", {sUser, sPassword, sModule},
                                {sUser, sPassword, sModule}, pReply, lReplyLength);
    }
    static std::int32_t VORN_CALL OpenArchiv(char* sArchive, std::int32_t lFlags, char* pReply,
                                             std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsOpenArchiv", {sArchive, Int(lFlags)}, {sArchive}, pReply,
                                lReplyLength);
    }
    // The integers are recorded at their own positions, so swapping the flags and the maximum
    // would show as a difference.
    static std::int32_t VORN_CALL SearchDocs4(std::int32_t lArchive, char* sSearch, char* sFields,
                                              std::int32_t lFlags, std::int32_t lMaxDocs,
                                              char* pReply, std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsSearchDocs4",
                                {Int(lArchive), sSearch, sFields, Int(lFlags), Int(lMaxDocs)},
                                {sSearch, sFields}, pReply, lReplyLength);
    }
    static std::int32_t VORN_CALL GetNextLine2(char* pReply, std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsGetNextLine2", {}, {}, pReply, lReplyLength);
    }
    static std::int32_t VORN_CALL OpenDoc(std::int32_t lArchive, char* sDocumentId,
                                          std::int32_t lFlags, char* pReply,
                                          std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsOpenDoc", {Int(lArchive), sDocumentId, Int(lFlags)},
                                {sDocumentId}, pReply, lReplyLength);
    }
    static std::int32_t VORN_CALL ListDocData(std::int32_t lDocument, char* pReply,
                                              std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsListDocData", {Int(lDocument)}, {}, pReply, lReplyLength);
    }
    static std::int32_t VORN_CALL GetDataFile(std::int32_t lDocument, char* sDataId,
                                              char* sFileName, char* pReply,
                                              std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsGetDataFile", {Int(lDocument), sDataId, sFileName},
                                {sDataId, sFileName}, pReply, lReplyLength);
    }
    // Two handles of the same type are easy to swap; recording the archive first and the document
    // second catches that.
    static std::int32_t VORN_CALL CloseDoc(std::int32_t lArchive, std::int32_t lDocument,
                                           char* pReply, std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsCloseDoc", {Int(lArchive), Int(lDocument)}, {}, pReply,
                                lReplyLength);
    }
    static std::int32_t VORN_CALL CloseArchiv(std::int32_t lArchive, char* pReply,
                                              std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsCloseArchiv", {Int(lArchive)}, {}, pReply, lReplyLength);
    }
    static std::int32_t VORN_CALL Stop() {
        return g_library->Enter("vorndmsStop", {}, {}, nullptr, 0);
    }
    // Recorded like the other exports, so a test that finds no calls after asking for a message
    // knows that the text was made without the library.
    static std::int32_t VORN_CALL GetLastErrorMsg(char* pReply, std::int32_t lReplyLength) {
        return g_library->Enter("vorndmsGetLastErrorMsg", {}, {}, pReply, lReplyLength);
    }
};
// NOLINTEND(readability-non-const-parameter)

// The module source: loads unless told not to, exports all but the names in `missing`, and
// converts with the portable Windows-1252 tables on every platform.
struct FakeModule : VornModule {
    // Tests change this after the module is installed, so they depend on the loader calling Load
    // at the first operation and not during Install.
    bool loadable = true;
    std::set<std::string> missing;
    // Holds each name asked for, found or not, with repeats. Empty means that no operation got as
    // far as looking for an export.
    std::vector<std::string> lookups;

    bool Load(VornLoadFailure& why) override {
        if (!loadable) {
            // Filled in only on failure. GetLastErrorMessage is expected to end with this text.
            why = {126, "The specified module could not be found."};
        }
        return loadable;
    }
    // The name is noted before the answer is decided, so failed lookups count as well. missing is
    // consulted at each lookup, which lets a test clear it halfway and have the next lookup
    // succeed.
    VornAnyFn Find(const char* sName) override {
        lookups.emplace_back(sName);
        // Built once, at the first lookup, and shared by the modules of later tests, since the
        // exports do not change.
        static const test::ExportTable kExports = test::MakeExportTable<FakeExports>();
        return missing.contains(sName) ? nullptr : test::FindExport(kExports, sName);
    }
    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        return Utf8ToCp1252(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        return Cp1252ToUtf8(sAnsi);
    }
    [[nodiscard]] std::ptrdiff_t LookupsOf(const std::string& name) const {
        return std::count(lookups.begin(), lookups.end(), name);
    }
};

// Writes the bytes and a closing NUL into the reply, then returns `result`.
Behaviour Replies(std::string bytes, std::int32_t result = 0) {
    return [bytes = std::move(bytes), result](CallContext& context) {
        // Copied by size, not as a C string, so bytes after an inner NUL arrive too: "ab\0cd"
        // writes six bytes with the closing NUL. There is no bounds check; the longest text used
        // here has kReplyLength - 1 characters and fills the area exactly.
        std::memcpy(context.reply, bytes.c_str(), bytes.size() + 1);
        return result;
    };
}

// Fills all 20000 bytes of the reply without a NUL.
std::int32_t FillsWithoutNul(CallContext& context) {
    // The NUL that follows the area stays in place. Code that looked for the end beyond
    // kReplyLength would therefore find one and return 20000 characters, where the tests expect an
    // empty text.
    std::memset(context.reply, 'x', kReplyLength);
    return 0;
}

// Reinstall replaces the module and the library state but not archive_, so a test that loops over
// cases runs them on a connection object that has already been used.
class clsVornArchiveTest : public ::testing::Test {
protected:
    void SetUp() override { Reinstall(); }
    // Runs before the members are destroyed. The loader is shared by the whole process and
    // outlives the fixture, and g_library would point at freed memory once library_ is gone.
    void TearDown() override {
        VornLibraryLoader::Instance().Install(nullptr);
        g_library = nullptr;
    }

    // A fresh module and library state, as a new process would find them.
    void Reinstall() {
        auto module = std::make_unique<FakeModule>();
        // Taken before the move, because from Install on the loader owns the module.
        module_ = module.get();
        VornLibraryLoader::Instance().Install(std::move(module));
        library_ = std::make_unique<FakeLibrary>();
        // The assignment above destroyed the previous state, so the exports have to be pointed at
        // the new one before the next call.
        g_library = library_.get();
    }

    FakeLibrary& Library() { return *library_; }
    // Valid only while that module stays installed. After a test installs another one itself, this
    // is not to be used until the next Reinstall.
    FakeModule& Module() { return *module_; }
    clsVornArchive& Archive() { return archive_; }

private:
    std::unique_ptr<FakeLibrary> library_;
    FakeModule* module_ = nullptr;  // owned by the loader
    clsVornArchive archive_;
};

using Operation = std::function<std::int32_t(clsVornArchive&)>;

// One row: an operation with fixed arguments and the single library call it must cause. The
// function name in expected also serves as the key under which a test stores the result to return.
struct OperationCase {
    const char* name;
    Operation operation;
    LibraryCall expected;
};

// The ten integer operations other than Connect, with UTF-8 texts that must arrive as 1252.
std::vector<OperationCase> IntegerOperations() {
    // A hex escape in a literal swallows the hex digits that follow it, so in a new row no digit
    // and no letter from a to f may come right after one. "us\xC3\xA9r" works because r is not a
    // hex digit.
    return {
        {"Login",
         [](clsVornArchive& a) { return a.Login("us\xC3\xA9r", "p\xC3\xA0ss", "M\xC3\xB6"); },
         {"vorndmsLogin2", {"us\xE9r", "p\xE0ss", "M\xF6"}, kFresh}},
        {"OpenArchive",
         [](clsVornArchive& a) { return a.OpenArchive("F\xC3\xA9", 9); },
         {"vorndmsOpenArchiv", {"F\xE9", "#9"}, kFresh}},
        {"OpenDocument",
         [](clsVornArchive& a) { return a.OpenDocument(3, "d\xC3\xA9", 1); },
         {"vorndmsOpenDoc", {"#3", "d\xE9", "#1"}, kFresh}},
        {"ListDocumentDatas",
         [](clsVornArchive& a) { return a.ListDocumentDatas(5); },
         {"vorndmsListDocData", {"#5"}, kFresh}},
        {"QueryDocuments",
         [](clsVornArchive& a) {
             // The three handles and limits differ, so a mix-up would show. The euro sign, E2 82
             // AC in UTF-8, must arrive as the single byte 80, and C3 A9 as E9.
             return a.QueryDocuments(3, "c1='\xC3\xA9 \xE2\x82\xAC'", "nid,cdate", 4, 20);
         },
         {"vorndmsSearchDocs4", {"#3", "c1='\xE9 \x80'", "nid,cdate", "#4", "#20"}, kFresh}},
        {"GetDataFile",
         [](clsVornArchive& a) { return a.GetDataFile(5, "17", "C:\\T\xC3\xA9mp\\VORN_17.tif"); },
         {"vorndmsGetDataFile", {"#5", "17", "C:\\T\xE9mp\\VORN_17.tif"}, kFresh}},
        {"CloseDocument",
         [](clsVornArchive& a) { return a.CloseDocument(3, 5); },
         {"vorndmsCloseDoc", {"#3", "#5"}, kFresh}},
        {"CloseArchive",
         [](clsVornArchive& a) { return a.CloseArchive(3); },
         {"vorndmsCloseArchiv", {"#3"}, kFresh}},
        {"Disconnect", [](clsVornArchive& a) { return a.Disconnect(); }, {"vorndmsStop", {}, ""}},
    };
}

TEST_F(clsVornArchiveTest, EachOperationMakesOneCallWithAnsiCopiesAndReturnsItsResult) {
    // Changes by 5 with each row: -7, -2, 3, 8 and so on. Negative and positive results must both
    // come back unchanged, and a result left over from an earlier row cannot match.
    std::int32_t result = -7;
    for (const OperationCase& c : IntegerOperations()) {
        // Empties the record, so comparing with a list of one element proves that the operation
        // made exactly one call.
        Reinstall();
        Library().results[c.expected.function] = result;
        EXPECT_EQ(c.operation(Archive()), result) << c.name;
        EXPECT_EQ(Library().calls, std::vector<LibraryCall>{c.expected}) << c.name;
        result += 5;
    }

    Reinstall();
    // The two text operations stand apart because they return the reply itself and not the
    // library's result.
    Library().behaviours["vorndmsGetNextLine2"] = Replies("line");
    Library().behaviours["vorndmsGetLastErrorMsg"] = Replies("message");
    EXPECT_EQ(Archive().GetNextLine(), "line");
    EXPECT_EQ(Archive().GetLastErrorMessage(), "message");
    EXPECT_EQ(Library().calls, (std::vector<LibraryCall>{{"vorndmsGetNextLine2", {}, kFresh},
                                                         {"vorndmsGetLastErrorMsg", {}, kFresh}}));
}

TEST_F(clsVornArchiveTest, EveryCallGetsAFreshReplyBufferEvenAfterOneWasWritten) {
    // Leaves the area full of 'x', so a buffer reused without being refilled would be recorded as
    // stale by the next call.
    Library().behaviours["vorndmsGetNextLine2"] = FillsWithoutNul;
    Library().behaviours["vorndmsLogin2"] = FillsWithoutNul;
    // Each operation runs twice: the first call dirties its buffer, the second would show what was
    // left. The first log-on also follows a text operation, which covers a buffer shared between
    // the two kinds.
    Archive().GetNextLine();
    Archive().GetNextLine();
    Archive().Login("u", "p", "m");
    Archive().Login("u", "p", "m");
    // Without this check an empty record would pass the loop below.
    ASSERT_EQ(Library().calls.size(), 4U);
    for (const LibraryCall& call : Library().calls) {
        EXPECT_EQ(call.reply, kFresh) << call;
    }
}

// Both text operations read the same reply; their expected texts differ only in the rows that
// contain a carriage return.
struct ReplyCase {
    const char* name;
    Behaviour library;
    std::string nextLine;
    std::string errorMessage;
};

TEST_F(clsVornArchiveTest, TextOperationsReadTheReplyUpToItsNul) {
    // GetNextLine drops each CR but keeps LF and tab, so "a\tb\r\n" becomes "a\tb\n", while the
    // error message keeps its CRs. A negative result gives an empty text even though the reply
    // holds one; a positive result does not. The last two rows lie on either side of the limit:
    // 19999 characters with the NUL in the last byte are read whole, a full area without a NUL
    // gives nothing.
    const std::vector<ReplyCase> cases = {
        {"CR LF at the end", Replies("a\tb\r\n"), "a\tb\n", "a\tb\r\n"},
        {"CR inside", Replies("a\rb\r\rc"), "abc", "a\rb\r\rc"},
        {"positive result", Replies("x\ty", 5), "x\ty", "x\ty"},
        {"negative result with text", Replies("text", -1), "", ""},
        {"NUL first", Replies(""), "", ""},
        {"NUL inside", Replies(std::string("ab\0cd", 5)), "ab", "ab"},
        {"ANSI bytes", Replies("\xE9t\xE9 \x80"), "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
         "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
        {"NUL in the last byte", Replies(std::string(kReplyLength - 1, 'x')),
         std::string(kReplyLength - 1, 'x'), std::string(kReplyLength - 1, 'x')},
        {"no NUL at all", FillsWithoutNul, "", ""},
    };
    for (const ReplyCase& c : cases) {
        Reinstall();
        Library().behaviours["vorndmsGetNextLine2"] = c.library;
        Library().behaviours["vorndmsGetLastErrorMsg"] = c.library;
        EXPECT_EQ(Archive().GetNextLine(), c.nextLine) << c.name;
        EXPECT_EQ(Archive().GetLastErrorMessage(), c.errorMessage) << c.name;
    }
}

// setConnectInfo and start are what the fake returns; expected is what Connect must answer, and
// calls what must have reached the library, in order.
struct ConnectCase {
    const char* port;
    std::int32_t setConnectInfo;
    std::int32_t start;
    std::int32_t expected;
    std::vector<LibraryCall> calls;
};

TEST_F(clsVornArchiveTest, ConnectConvertsThePortAndStartsOnlyAfterASuccessfulSetConnectInfo) {
    const std::string host = "s\xC3\xA9rv";
    // port is the recorded form, "#8080", not the text handed to Connect.
    auto set = [](const char* port) {
        return LibraryCall{"vorndmsSetConnectInfo", {"s\xE9rv", port}, ""};
    };
    const LibraryCall start{"vorndmsStart", {}, ""};
    // Blanks, tabs and a plus sign before the number are accepted, as are both ends of the 32-bit
    // range. The last four rows are about results: -3 from SetConnectInfo is returned and Start is
    // not called; 2 is dropped and Start's 0 is the answer; Start's own 5 and -4 are returned as
    // they are.
    const std::vector<ConnectCase> cases = {
        {"8080", 0, 0, 0, {set("#8080"), start}},
        {" 80 ", 0, 0, 0, {set("#80"), start}},
        {"\t80\t", 0, 0, 0, {set("#80"), start}},
        {"+8080", 0, 0, 0, {set("#8080"), start}},
        {" +2147483647", 0, 0, 0, {set("#2147483647"), start}},
        {"2147483647", 0, 0, 0, {set("#2147483647"), start}},
        {"-2147483648", 0, 0, 0, {set("#-2147483648"), start}},
        {"80", -3, 0, -3, {set("#80")}},
        {"80", 2, 0, 0, {set("#80"), start}},
        {"80", 0, 5, 5, {set("#80"), start}},
        {"80", 0, -4, -4, {set("#80"), start}},
    };
    for (const ConnectCase& c : cases) {
        Reinstall();
        Library().results["vorndmsSetConnectInfo"] = c.setConnectInfo;
        Library().results["vorndmsStart"] = c.start;
        EXPECT_EQ(Archive().Connect(host, c.port), c.expected) << "port [" << c.port << "]";
        EXPECT_EQ(Library().calls, c.calls) << "port [" << c.port << "]";
    }
}

TEST_F(clsVornArchiveTest, BadPortFailsBeforeAnyLibraryCallAndSaysSo) {
    // The last two lie one beyond the range accepted above and must fail, not wrap round. "8 0"
    // has its blank between the digits, unlike " 80 ", which is accepted.
    for (const char* port : {"", "   ", "abc", "8 0", "80x", "+", "2147483648", "-2147483649"}) {
        Reinstall();
        EXPECT_EQ(Archive().Connect("secret-host", port), -1) << "port [" << port << "]";
        // Asked for before the record is checked: had the message come from the library, calls
        // would not be empty.
        const std::string message = Archive().GetLastErrorMessage();
        EXPECT_EQ(message, test::kPortNotNumber);
        EXPECT_TRUE(Library().calls.empty()) << "port [" << port << "]";
        // The port is judged before the export is even looked up.
        EXPECT_TRUE(Module().lookups.empty()) << "port [" << port << "]";
    }
}

TEST_F(clsVornArchiveTest, LibraryWritingIntoATextArgumentLeavesTheCallersTextAlone) {
    // Overwrites each text up to its NUL, so the length stays the same and nothing beyond the copy
    // is touched.
    auto scribble = [](CallContext& context) {
        for (char* text : context.texts) {
            std::memset(text, 'X', std::strlen(text));
        }
        return 0;
    };
    Library().behaviours["vorndmsLogin2"] = scribble;
    Library().behaviours["vorndmsGetDataFile"] = scribble;
    const std::string user = "anna";
    const std::string password = "S3cret";
    const std::string file = "C:\\Temp\\VORN_17.tif";
    Archive().Login(user, password, "mod");
    Archive().Login(user, password, "mod");
    Archive().GetDataFile(1, "17", file);
    // Had the strings' own buffers gone to the library, user would now read "XXXX".
    EXPECT_EQ(user, "anna");
    EXPECT_EQ(password, "S3cret");
    EXPECT_EQ(file, "C:\\Temp\\VORN_17.tif");
    // Each call got a copy of its own, so the second log-on still saw the original texts.
    ASSERT_EQ(Library().calls.size(), 3U);
    EXPECT_EQ(Library().calls[1].args, (std::vector<std::string>{"anna", "S3cret", "mod"}));
}

TEST_F(clsVornArchiveTest, MissingLibraryFailsEveryCallAndDescribesItself) {
    Module().loadable = false;
    EXPECT_EQ(Archive().Connect("secret-host", "80"), -1);
    for (const OperationCase& c : IntegerOperations()) {
        EXPECT_EQ(c.operation(Archive()), -1) << c.name;
    }
    // Uses a recognisable password, so the searches below would find it, or the host given to
    // Connect, if the failure text quoted the arguments of a call.
    EXPECT_EQ(Archive().Login("anna", "S3cret-pw", "mod"), -1);
    EXPECT_EQ(Archive().GetNextLine(), "");
    const std::string message = Archive().GetLastErrorMessage();
    EXPECT_EQ(message, test::kNotLoaded + " The specified module could not be found.");
    EXPECT_EQ(message.find("secret-host"), std::string::npos);
    EXPECT_EQ(message.find("S3cret-pw"), std::string::npos);
    EXPECT_TRUE(Library().calls.empty());
}

TEST_F(clsVornArchiveTest, MissingExportNamesTheFunctionUntilACallReachesTheLibraryAgain) {
    Module().missing = {"vorndmsOpenArchiv"};
    EXPECT_EQ(Archive().OpenArchive("FACT", 9), -1);
    EXPECT_EQ(Archive().GetLastErrorMessage(),
              test::kLibrary + test::kNoFunction + "vorndmsOpenArchiv.");
    EXPECT_TRUE(Library().calls.empty());  // the library's own message was not asked for

    // Even a failing call ends the local description once it reaches the library: -5 is the
    // library's own result, so the next message is asked of the library and converted, E9 becoming
    // C3 A9.
    Library().results["vorndmsLogin2"] = -5;
    Library().behaviours["vorndmsGetLastErrorMsg"] = Replies("Mot de passe refus\xE9");
    EXPECT_EQ(Archive().Login("anna", "pw", "mod"), -5);
    EXPECT_EQ(Archive().GetLastErrorMessage(), "Mot de passe refus\xC3\xA9");
    // Neither OpenArchive nor the first request for a message is listed, as both were answered
    // without the library.
    EXPECT_EQ(Library().Functions(),
              (std::vector<std::string>{"vorndmsLogin2", "vorndmsGetLastErrorMsg"}));
}

TEST_F(clsVornArchiveTest, StartMissingAfterSetConnectInfoSucceededFailsConnect) {
    Module().missing = {"vorndmsStart"};
    // 2 is not negative, so Connect goes on to Start, whose absence then turns the answer into -1.
    Library().results["vorndmsSetConnectInfo"] = 2;
    EXPECT_EQ(Archive().Connect("secret-host", "80"), -1);
    const std::string message = Archive().GetLastErrorMessage();
    EXPECT_EQ(message, test::kLibrary + test::kNoFunction + "vorndmsStart.");
    EXPECT_EQ(Library().Functions(), std::vector<std::string>{"vorndmsSetConnectInfo"});
}

TEST_F(clsVornArchiveTest, MissingMessageFunctionIsDescribedInsteadOfTheLibrarysMessage) {
    Module().missing = {"vorndmsGetLastErrorMsg"};
    // The library's -3 is passed on unchanged. Only the request for the message fails, so the text
    // names the message function and not vorndmsOpenArchiv.
    Library().results["vorndmsOpenArchiv"] = -3;
    EXPECT_EQ(Archive().OpenArchive("FACT", 9), -3);
    EXPECT_EQ(Archive().GetLastErrorMessage(),
              test::kLibrary + test::kNoFunction + "vorndmsGetLastErrorMsg.");
}

TEST_F(clsVornArchiveTest, FoundExportIsKeptAndAMissingOneIsLookedUpAgain) {
    Module().missing = {"vorndmsCloseArchiv"};
    EXPECT_EQ(Archive().CloseArchive(1), -1);
    EXPECT_EQ(Archive().CloseArchive(1), -1);
    // A failed lookup is not remembered: two calls, two lookups.
    EXPECT_EQ(Module().LookupsOf("vorndmsCloseArchiv"), 2);

    // The export appears while the same module stays installed, and the next call must find it.
    Module().missing.clear();
    EXPECT_EQ(Archive().CloseArchive(1), 0);
    EXPECT_EQ(Archive().CloseArchive(1), 0);
    EXPECT_EQ(Archive().Disconnect(), 0);
    EXPECT_EQ(Archive().Disconnect(), 0);
    // Four calls but three lookups: two that failed, the one that succeeded, and none for the last
    // call, which used the pointer already found.
    EXPECT_EQ(Module().LookupsOf("vorndmsCloseArchiv"), 3);
    EXPECT_EQ(Module().LookupsOf("vorndmsStop"), 1);
    EXPECT_EQ(Library().Functions(),
              (std::vector<std::string>{"vorndmsCloseArchiv", "vorndmsCloseArchiv", "vorndmsStop",
                                        "vorndmsStop"}));

    // A new module source forgets what the old one gave.
    Reinstall();
    EXPECT_EQ(Archive().Disconnect(), 0);
    // Counted on the new module, which began with no lookups, so 1 shows that the loader asked
    // again and did not use the replaced module's pointer.
    EXPECT_EQ(Module().LookupsOf("vorndmsStop"), 1);
}

// A platform that runs out of memory while converting a text for the library.
struct OutOfMemoryModule : FakeModule {
    // The rest comes from FakeModule, so loading and lookups still work and the failure can only
    // come from converting a text.
    [[nodiscard]] std::string ToAnsi(std::string_view /*sUtf8*/) const override {
        throw std::bad_alloc();
    }
};

TEST_F(clsVornArchiveTest, RunningOutOfMemoryBeforeTheCallFailsItAndSaysSo) {
    // CloseArchive, with only "#3", and Disconnect, with no arguments, are passed over;
    // QueryDocuments has texts among its integers and is tested.
    const auto takesText = [](const LibraryCall& call) {
        return std::any_of(call.args.begin(), call.args.end(),
                           [](const std::string& arg) { return !arg.starts_with('#'); });
    };
    for (const OperationCase& c : IntegerOperations()) {
        if (!takesText(c.expected)) {
            continue;  // nothing to convert, so nothing runs out
        }
        Reinstall();
        // Replaces the module that Reinstall has just installed, while the fresh library state
        // stays in use.
        VornLibraryLoader::Instance().Install(std::make_unique<OutOfMemoryModule>());
        // The exception must not leave the operation; it has to come back as -1, with the reason
        // kept for the next line.
        EXPECT_EQ(c.operation(Archive()), -1) << c.name;
        EXPECT_EQ(Archive().GetLastErrorMessage(), test::kNoMemoryForCall) << c.name;
        EXPECT_TRUE(Library().calls.empty()) << c.name;
    }

    Reinstall();
    VornLibraryLoader::Instance().Install(std::make_unique<OutOfMemoryModule>());
    // Connect is not in the table because it can make two library calls. The port is valid here,
    // so the failure comes from converting the host, before either call.
    EXPECT_EQ(Archive().Connect("srv1", "80"), -1);
    EXPECT_EQ(Archive().GetLastErrorMessage(), test::kNoMemoryForCall);
    EXPECT_TRUE(Library().calls.empty());
}

}  // namespace
}  // namespace vorn
