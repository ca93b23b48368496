// The archive library's loader: no module source, and the box text of a library that did not load.
#include "archive/VornLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Cp1252.h"
#include "tests/support/Texts.h"

namespace vorn {
namespace {

TEST(VornLibraryLoader, WithoutAModuleNothingLoadsAndTextsUseCp1252) {
    VornLibraryLoader& loader = VornLibraryLoader::Instance();
    loader.Install(nullptr);
    EXPECT_EQ(loader.Get<VornFn::Start>(), nullptr);
    ASSERT_TRUE(loader.LocalFailure().has_value());
    EXPECT_EQ(*loader.LocalFailure(), test::kNotLoaded);
    EXPECT_EQ(loader.ToAnsi("\xC3\xA9"), "\xE9");
    EXPECT_EQ(loader.FromAnsi("\xE9"), "\xC3\xA9");
    loader.Install(nullptr);
    EXPECT_FALSE(loader.LocalFailure().has_value());
}

// A library that never loads, for the reason given.
class FailingModule final : public VornModule {
public:
    explicit FailingModule(VornLoadFailure why) : why_(std::move(why)) {}
    bool Load(VornLoadFailure& why) override {
        why = why_;
        return false;
    }
    VornAnyFn Find(const char* /*sName*/) override { return nullptr; }
    [[nodiscard]] std::string ToAnsi(std::string_view sUtf8) const override {
        return Utf8ToCp1252(sUtf8);
    }
    [[nodiscard]] std::string FromAnsi(std::string_view sAnsi) const override {
        return Cp1252ToUtf8(sAnsi);
    }

private:
    VornLoadFailure why_;
};

struct NotLoadedCase {
    VornLoadFailure why;
    std::string expected;  // after the text's common beginning
};

TEST(VornLibraryLoader, NotLoadedNamesTheLibraryForTheInsertAndAnotherArchitectureAsSuch) {
    const std::string& mustMatch =
        sizeof(void*) == 4 ? test::kArchitecture32 : test::kArchitecture64;
    const std::vector<NotLoadedCase> cases = {
        // Wine's text and Windows' for a library of the other architecture.
        {{193, "Bad EXE format for %1."}, "Bad EXE format for vorndmsclntlib.dll." + mustMatch},
        {{193, "%1 is not a valid Win32 application."},
         "vorndmsclntlib.dll is not a valid Win32 application." + mustMatch},
        {{216, "This version of %1 is not compatible with the version of Windows you're running."},
         "This version of vorndmsclntlib.dll is not compatible with the version of Windows "
         "you're running." +
             mustMatch},
        // No insert and no architecture to blame: the system's text as it is.
        {{126, "The specified module could not be found."},
         "The specified module could not be found."},
        // Another code with an insert: filled, but nothing said about the architecture.
        {{1114, "A dynamic link library (DLL) initialization routine failed for %1."},
         "A dynamic link library (DLL) initialization routine failed for vorndmsclntlib.dll."},
    };
    VornLibraryLoader& loader = VornLibraryLoader::Instance();
    for (const NotLoadedCase& c : cases) {
        SCOPED_TRACE(c.why.text);
        loader.Install(std::make_unique<FailingModule>(c.why));
        EXPECT_EQ(loader.Get<VornFn::OpenDoc>(), nullptr);
        ASSERT_TRUE(loader.LocalFailure().has_value());
        EXPECT_EQ(*loader.LocalFailure(), test::kNotLoaded + " " + c.expected);
    }
    loader.Install(nullptr);
}

}  // namespace
}  // namespace vorn
