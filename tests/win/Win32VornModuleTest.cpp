// The lazy loader over LoadLibraryW, driven through clsVornArchive against fixture DLLs.
#include "archive/win32/Win32VornModule.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/VornLibrary.h"
#include "archive/clsVornArchive.h"
#include "core/win32/Win32Text.h"
#include "tests/support/Texts.h"
#include "tests/win/TestFiles.h"

namespace vorn::win32 {
namespace {

VornLibraryLoader& Loader() { return VornLibraryLoader::Instance(); }

// The DLL search looks in a temporary folder of the test's own, where the library appears only
// when the test copies a fixture in under the library's name.
class Win32VornModuleLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(SetDllDirectoryW(folder_.Path().c_str()), 0) << TakeLastError().text;
        Loader().Install(MakeWin32VornModule());
    }
    void TearDown() override {
        // Frees the library before its folder goes, and leaves the next test the program's
        // own setting.
        Loader().Install(MakeWin32VornModule());
        SetDllDirectoryW(nullptr);
    }

    void Provide(const wchar_t* fixture) {
        std::filesystem::copy_file(test::TestProgramFolder() / fixture,
                                   folder_.Path() / kLibraryFileName,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    clsVornArchive& Archive() { return archive_; }

private:
    test::TempFolder folder_;
    clsVornArchive archive_;
};

struct Operation {
    const char* name;
    std::function<std::int32_t(clsVornArchive&)> call;
    std::int32_t fixtureResult;
};

// Every integer operation, with what the full fixture answers to it.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"Connect", [](clsVornArchive& a) { return a.Connect("srv1", "80"); }, 102},
        {"Login", [](clsVornArchive& a) { return a.Login("user", "secret", "mod"); }, 103},
        {"OpenArchive", [](clsVornArchive& a) { return a.OpenArchive("ARC", 9); }, 104},
        {"QueryDocuments",
         [](clsVornArchive& a) { return a.QueryDocuments(1, "select", "nid", 1, 20); }, 105},
        {"OpenDocument", [](clsVornArchive& a) { return a.OpenDocument(1, "42", 4); }, 107},
        {"ListDocumentDatas", [](clsVornArchive& a) { return a.ListDocumentDatas(2); }, 108},
        {"GetDataFile", [](clsVornArchive& a) { return a.GetDataFile(2, "7", "C:\\x.tif"); }, 109},
        {"CloseDocument", [](clsVornArchive& a) { return a.CloseDocument(1, 2); }, 110},
        {"CloseArchive", [](clsVornArchive& a) { return a.CloseArchive(1); }, 111},
        {"Disconnect", [](clsVornArchive& a) { return a.Disconnect(); }, 112},
    };
    return operations;
}

TEST_F(Win32VornModuleLoading, MissingLibraryFailsEveryCallAndTellsWhyWithoutLaunchValues) {
    const std::string expected = test::kNotLoaded + " " + SystemErrorText(ERROR_MOD_NOT_FOUND);
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.name);
        EXPECT_EQ(operation.call(Archive()), -1);
        const std::string message = Archive().GetLastErrorMessage();
        EXPECT_EQ(message, expected);
        for (const char* value : {"srv1", "user", "secret", "mod", "ARC", "42", "C:\\x.tif"}) {
            EXPECT_EQ(message.find(value), std::string::npos) << value;
        }
    }
    EXPECT_EQ(Archive().GetNextLine(), "");
}

// Windows refuses a library of the other architecture with ERROR_BAD_EXE_FORMAT, whose text
// names the file by the insert %1; the box fills it with the library's name and says what to do.
TEST_F(Win32VornModuleLoading, LibraryOfTheOtherArchitectureIsNamedAndExplained) {
    const std::string system = SystemErrorText(ERROR_BAD_EXE_FORMAT);
    const std::size_t insert = system.find("%1");
    ASSERT_NE(insert, std::string::npos) << system;
    Provide(L"fixture_vornlib_other_arch.dll");
#ifdef _WIN64
    const std::string& mustMatch = test::kArchitecture64;
#else
    const std::string& mustMatch = test::kArchitecture32;
#endif
    EXPECT_EQ(Archive().OpenArchive("ARC", 9), -1);
    EXPECT_EQ(Archive().GetLastErrorMessage(), test::kNotLoaded + " " + system.substr(0, insert) +
                                                   kLibraryFileName + system.substr(insert + 2) +
                                                   mustMatch);
}

TEST_F(Win32VornModuleLoading, LibraryThatAppearsLaterIsLoadedAtTheNextCall) {
    EXPECT_EQ(Archive().Connect("srv1", "80"), -1);
    Provide(L"fixture_vornlib_full.dll");
    EXPECT_EQ(Archive().Connect("srv1", "80"), 102);
    // The failure is over: the message is the library's own again.
    EXPECT_EQ(Archive().GetLastErrorMessage(),
              "Erreur simul\xC3\xA9"
              "e");
}

TEST_F(Win32VornModuleLoading, EveryFunctionIsFoundByItsPlainNameAndCalledWithItsArguments) {
    Provide(L"fixture_vornlib_full.dll");
    for (const Operation& operation : Operations()) {
        EXPECT_EQ(operation.call(Archive()), operation.fixtureResult) << operation.name;
    }
    EXPECT_EQ(Archive().Connect("h\xC3\xA9te", " 8080 "), 102);
    // The fixture echoes host, port and the host's bytes: é crossed as the single byte 0xE9.
    EXPECT_EQ(Archive().GetNextLine(), "h\xC3\xA9te\t8080\t68E97465");
}

TEST_F(Win32VornModuleLoading, MissingExportFailsThatCallOnlyAndNamesTheFunction) {
    Provide(L"fixture_vornlib_noopendoc.dll");
    EXPECT_EQ(Archive().OpenArchive("ARC", 9), 104);
    EXPECT_EQ(Archive().OpenDocument(104, "42", 4), -1);
    const std::string message = Archive().GetLastErrorMessage();
    EXPECT_NE(message.find("vorndmsOpenDoc"), std::string::npos) << message;
    EXPECT_EQ(message.find("42"), std::string::npos) << message;
    EXPECT_EQ(Archive().CloseArchive(104), 111);

    // A fresh load of a library that has the function finds it.
    Loader().Install(MakeWin32VornModule());
    Provide(L"fixture_vornlib_full.dll");
    EXPECT_EQ(Archive().OpenDocument(104, "42", 4), 107);
}

TEST_F(Win32VornModuleLoading, LibraryIsLoadedOnceAndFreedWithItsModule) {
    Provide(L"fixture_vornlib_full.dll");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Archive().Connect("srv1", "80"), 102);
        ASSERT_EQ(Archive().Disconnect(), 112);
    }
    ASSERT_NE(GetModuleHandleW(Widen(kLibraryFileName).c_str()), nullptr);
    // One load, one free: nothing keeps the library in the process after its module goes.
    Loader().Install(MakeWin32VornModule());
    EXPECT_EQ(GetModuleHandleW(Widen(kLibraryFileName).c_str()), nullptr);
}

TEST(Win32VornModule, LoadFailureLeavesTheSystemsDescriptionAndConvertsInTheAnsiCodePage) {
    const test::TempFolder empty;
    ASSERT_NE(SetDllDirectoryW(empty.Path().c_str()), 0);
    const std::unique_ptr<VornModule> module = MakeWin32VornModule();
    VornLoadFailure why;
    EXPECT_FALSE(module->Load(why));
    EXPECT_EQ(why.code, ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(why.text, SystemErrorText(ERROR_MOD_NOT_FOUND));
    SetDllDirectoryW(nullptr);

    EXPECT_EQ(module->ToAnsi("\xC3\xA9t\xC3\xA9"), "\xE9t\xE9");
    EXPECT_EQ(module->FromAnsi("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
}

}  // namespace
}  // namespace vorn::win32
