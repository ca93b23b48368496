// The built vorndmsclntlib.dll, loaded from a scratch folder holding its settings and an archive.
#include <windows.h>
//
#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "archive/VornLibrary.h"
#include "core/win32/ModuleFile.h"
#include "core/win32/Win32Text.h"
#include "fetch/SearchStatement.h"
#include "tests/support/TempFolder.h"

namespace vorn {
namespace {

// Drives the built DLL as a calling program would: each test gets a fresh scratch tree, with a
// copy of the DLL and these settings in lib and one archive in archives beside it. The fixture
// loads that copy, looks up exports by name and hands them writable ANSI buffers. A session runs
// in a fixed order: set the server, start, log on, open an archive, search or open a document,
// read the listing line by line, close, stop. The tests then compare the replies, the delivered
// file and the call log the library leaves in lib.
constexpr const char* kIni =
    "[LOCALARCHIVE]\r\n"
    "ArchiveRoot=..\\archives\r\n"
    "Host=archive.example\r\n"
    "Port=4000\r\n"
    "UserName=scan\r\n"
    "Password=s3cret\r\n"
    "Module=VIEW\r\n"
    "CallLog=calls.log\r\n"
    "CallLogWindow=1\r\n";

// Calls FreeLibrary when the handle goes, so a test that stops at a failed assertion still unloads
// the DLL.
struct FreeModule {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule>;

// Destroying the top-level window also destroys its child windows, so the status text and the
// progress bar need no owners of their own.
struct DestroyWindowDeleter {
    void operator()(HWND hwnd) const { DestroyWindow(hwnd); }
};
using WindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, DestroyWindowDeleter>;

// A null module means the running executable, so this is the folder of the test program; the built
// DLL is expected to lie there too.
std::filesystem::path OwnFolder() {
    return std::filesystem::path(vorn::win32::ModuleFileName(nullptr)).parent_path();
}

// Binary mode keeps line ends as they are on disk, which the exact comparisons of the log need.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// The scratch folder is declared before the module handle, so it is destroyed after it: Windows
// won't delete a DLL file that is still loaded. Keep the members in this order.
class LocalArchiveDll : public testing::Test {
protected:
    void SetUp() override {
        folder_.Write("lib/vorndmsclntlib.ini", kIni);
        folder_.Write("archives/FACT/documents.tsv",
                      "docid\tnid\tversion\trevision\tcreation_date\tflags\tc1001\tc25\r\n"
                      "D1\t10\t1\t1\t2024-01-02\t0\tA12\t\xC3\xA9t\xC3\xA9\r\n"
                      "D2\t11\t1\t1\t2024-01-03\t0\tA12\thiver\r\n");
        folder_.Write("archives/FACT/data.tsv",
                      "docid\tdataid\tname\tkind\tfile\r\nD1\t17\tp.tif\t2000\tD1\\17.tif\r\n");
        folder_.Write("archives/FACT/D1/17.tif", "TIFF-17");
        // The DLL is copied next to the settings before loading, so that "..\archives" leads from
        // lib to the scratch archive and calls.log lands in lib.
        std::filesystem::copy_file(OwnFolder() / "vorndmsclntlib.dll",
                                   folder_.Path() / "lib" / "vorndmsclntlib.dll");
        module_.reset(LoadLibraryW((folder_.Path() / "lib" / "vorndmsclntlib.dll").c_str()));
        ASSERT_TRUE(module_) << win32::TakeLastError().text;
    }

    // The enum value doubles as the index into kVornFnNames, so both must keep the same order. A
    // missing export is only recorded as a failure here, as a function that returns a value can't
    // use ASSERT; the caller still gets the null pointer.
    template <VornFn F>
    typename VornFnType<F>::type Fn() {
        FARPROC found = GetProcAddress(module_.get(), kVornFnNames.at(static_cast<std::size_t>(F)));
        EXPECT_NE(found, nullptr) << kVornFnNames.at(static_cast<std::size_t>(F));
        // Through the generic function type, as the loader does: the export's own type.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        return reinterpret_cast<typename VornFnType<F>::type>(reinterpret_cast<VornAnyFn>(found));
    }

    // A writable ANSI copy of a UTF-8 text, as the fetcher passes it.
    static std::vector<char> Ansi(std::string_view sUtf8) {
        const std::string ansi = win32::Utf8ToAnsi(sUtf8);
        std::vector<char> bytes(ansi.begin(), ansi.end());
        bytes.push_back('\0');
        return bytes;
    }

    // The buffer is filled with spaces first, so text from an earlier call can't pass for this
    // line. A negative result and an empty line both come back as "", the end of a listing.
    std::string NextLine() {
        reply_.fill(' ');
        const std::int32_t result = Fn<VornFn::GetNextLine2>()(reply_.data(), kReplyLength);
        return result < 0 ? std::string() : win32::AnsiToUtf8(reply_.data());
    }

    [[nodiscard]] const test::TempFolder& Folder() const { return folder_; }
    std::array<char, kReplyLength + 1>& Reply() { return reply_; }
    void Unload() { module_.reset(); }

private:
    test::TempFolder folder_{"localarchive-"};
    ModuleHandle module_;
    std::array<char, kReplyLength + 1> reply_{};
};

TEST_F(LocalArchiveDll, RunsAWholeFetchOverItsArchiveFolder) {
    auto& reply = Reply();
    std::vector<char> host = Ansi("archive.example");
    ASSERT_EQ(Fn<VornFn::SetConnectInfo>()(host.data(), 4000), 0);
    ASSERT_EQ(Fn<VornFn::Start>()(), 0);
    std::vector<char> user = Ansi("scan");
    std::vector<char> password = Ansi("s3cret");
    std::vector<char> module = Ansi("VIEW");
    ASSERT_EQ(Fn<VornFn::Login2>()(user.data(), password.data(), module.data(), reply.data(),
                                   kReplyLength),
              0);
    std::vector<char> name = Ansi("FACT");
    const std::int32_t archive =
        Fn<VornFn::OpenArchiv>()(name.data(), 9, reply.data(), kReplyLength);
    ASSERT_GE(archive, 0);

    // "été" crosses in the ANSI code page and matches the UTF-8 catalogue.
    std::vector<char> statement = Ansi(SearchStatement("1001=A12,25=\xC3\xA9t\xC3\xA9", "FACT"));
    std::vector<char> fields = Ansi(kSearchFields);
    // Both documents have A12 in c1001, but only D1 has the second value, so one document is
    // found. The header line is not in that count.
    ASSERT_EQ(Fn<VornFn::SearchDocs4>()(archive, statement.data(), fields.data(), 4, 20,
                                        reply.data(), kReplyLength),
              1);
    EXPECT_EQ(NextLine(), "docid\tnid\tversion\trevision\tcreation_date\tflags");
    EXPECT_EQ(NextLine(), "D1\t10\t1\t1\t2024-01-02\t0");
    EXPECT_EQ(NextLine(), "");

    std::vector<char> id = Ansi("D1");
    const std::int32_t doc =
        Fn<VornFn::OpenDoc>()(archive, id.data(), 1, reply.data(), kReplyLength);
    ASSERT_GE(doc, 0);
    ASSERT_EQ(Fn<VornFn::ListDocData>()(doc, reply.data(), kReplyLength), 1);
    // The third field is the size of the content: "TIFF-17" has 7 bytes. This data.tsv has no
    // pages column, so the line ends after the kind.
    EXPECT_EQ(NextLine(), "17\tD1\t7\tp.tif\t2000");
    EXPECT_EQ(NextLine(), "");

    const std::filesystem::path target = Folder().Path() / L"VORN_17\u00e9.tif";
    std::vector<char> dataId = Ansi("17");
    std::vector<char> fileName = Ansi(win32::Narrow(target.wstring()));
    EXPECT_EQ(
        Fn<VornFn::GetDataFile>()(doc, dataId.data(), fileName.data(), reply.data(), kReplyLength),
        7);
    EXPECT_EQ(ReadFile(target), "TIFF-17");

    EXPECT_EQ(Fn<VornFn::CloseDoc>()(archive, doc, reply.data(), kReplyLength), 0);
    EXPECT_EQ(Fn<VornFn::CloseArchiv>()(archive, reply.data(), kReplyLength), 0);
    EXPECT_EQ(Fn<VornFn::Stop>()(), 0);
    // With the buffer full of 'x', an empty text can only come from a NUL the library wrote.
    reply.fill('x');
    EXPECT_GE(Fn<VornFn::GetLastErrorMsg>()(reply.data(), kReplyLength), 0);
    EXPECT_STREQ(reply.data(), "") << "nothing failed";

    Unload();
    const std::string log = ReadFile(Folder().Path() / "lib" / "calls.log");
    // The fields are the function, its result, the window's status and progress, the arguments and
    // the reply text. Status and progress are empty because no fetcher window exists in this test.
    EXPECT_THAT(log, testing::HasSubstr("\tvorndmsLogin2\t0\t\t\tscan\t******\tVIEW\t20000\t\n"));
    EXPECT_THAT(log, testing::Not(testing::HasSubstr("s3cret")));
    // The 17 calls are 11 direct ones up to Stop, five reads through NextLine and the final
    // GetLastErrorMsg. A call added to this test changes the number.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 17) << "one line per call";
}

TEST_F(LocalArchiveDll, RefusesAnotherServerLikeANetworkError) {
    std::vector<char> host = Ansi("elsewhere");
    // Naming an unknown host is accepted; the refusal comes only from Start.
    ASSERT_EQ(Fn<VornFn::SetConnectInfo>()(host.data(), 4000), 0);
    EXPECT_EQ(Fn<VornFn::Start>()(), -2);
    auto& reply = Reply();
    EXPECT_GT(Fn<VornFn::GetLastErrorMsg>()(reply.data(), kReplyLength), 0);
    EXPECT_STREQ(reply.data(), "The archive server could not be reached: host not found (11001).");
}

// The call log reads the calling process's fetcher window at each call.
TEST_F(LocalArchiveDll, CallLogCarriesTheFetcherStatusAndProgress) {
    // The progress bar's window class must be registered before a bar can be created.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LocalArchiveDllTestWindow";
    ASSERT_NE(RegisterClassW(&windowClass), 0) << win32::TakeLastError().text;
    const WindowHandle window(CreateWindowExW(
        0, windowClass.lpszClassName, L"VornArchive Document Fetcher", WS_OVERLAPPED, 0, 0, 300,
        100, nullptr, nullptr, windowClass.hInstance, nullptr));
    // The error is taken straight after the creation, before another call can overwrite it.
    const win32::LastError error = win32::TakeLastError();
    ASSERT_TRUE(window) << error.text << " (Wine needs its display from its first process on)";
    CreateWindowExW(0, L"Static", L"Querying documents...", WS_CHILD, 0, 0, 200, 20, window.get(),
                    nullptr, nullptr, nullptr);
    HWND bar = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD, 0, 30, 200, 20, window.get(),
                               nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    SendMessageW(bar, PBM_SETRANGE32, 1, 7);
    // Position 4 lies inside the range 1 to 7, and the log shows it as the plain number 4.
    SendMessageW(bar, PBM_SETPOS, 4, 0);

    // Stop succeeds without a connection, so it can be logged with no session set up.
    EXPECT_EQ(Fn<VornFn::Stop>()(), 0);
    // With another title the window no longer counts as the fetcher's, so the second log line has
    // both fields empty.
    SetWindowTextW(window.get(), L"Another window");
    EXPECT_EQ(Fn<VornFn::Stop>()(), 0);

    Unload();
    EXPECT_EQ(ReadFile(Folder().Path() / "lib" / "calls.log"),
              "1\tvorndmsStop\t0\tQuerying documents...\t4\n"
              "2\tvorndmsStop\t0\t\t\n");
}

}  // namespace
}  // namespace vorn
