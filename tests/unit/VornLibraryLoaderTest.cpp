// The archive library's loader with no module source installed: nothing loads, texts use 1252.
#include "archive/VornLibrary.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(VornLibraryLoader, WithoutAModuleNothingLoadsAndTextsUseCp1252) {
    VornLibraryLoader& loader = VornLibraryLoader::Instance();
    loader.Install(nullptr);
    EXPECT_EQ(loader.Get<VornFn::Start>(), nullptr);
    ASSERT_TRUE(loader.LocalFailure().has_value());
    EXPECT_EQ(*loader.LocalFailure(),
              "The archive client library vorndmsclntlib.dll could not be loaded.");
    EXPECT_EQ(loader.ToAnsi("\xC3\xA9"), "\xE9");
    EXPECT_EQ(loader.FromAnsi("\xE9"), "\xC3\xA9");
    loader.Install(nullptr);
    EXPECT_FALSE(loader.LocalFailure().has_value());
}

}  // namespace
}  // namespace vorn
