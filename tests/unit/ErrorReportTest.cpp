// The error report's exact form, shared by both procedures that return one.
#include "core/ErrorReport.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace vorn {
namespace {

TEST(ErrorReport, FormIsThreeLinesWithNothingAfterTheDescription) {
    EXPECT_EQ(ErrorReport("FillSettings", 9, "Subscript out of range"),
              "Function: FillSettings\r\nNumber: 9\r\nDescription: Subscript out of range");
    EXPECT_EQ(ErrorReport("GetVornArchiveImage", -2147024894, "x"),
              "Function: GetVornArchiveImage\r\nNumber: -2147024894\r\nDescription: x");
}

TEST(ErrorReport, CurrentExceptionKeepsNumberAndDescription) {
    auto reportOf = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return ErrorReportForCurrentException("F");
        }
        return std::string{};
    };
    EXPECT_EQ(reportOf([] { throw RunError(6, "Overflow"); }),
              "Function: F\r\nNumber: 6\r\nDescription: Overflow");
    EXPECT_EQ(reportOf([] { throw std::bad_alloc(); }),
              "Function: F\r\nNumber: 7\r\nDescription: Out of memory");
    // Any other exception keeps its own description; a thrown non-exception has none to keep.
    EXPECT_EQ(reportOf([] { throw std::runtime_error("Disk read failed"); }),
              "Function: F\r\nNumber: 51\r\nDescription: Disk read failed");
    EXPECT_EQ(reportOf([] { throw 42; }),
              "Function: F\r\nNumber: 51\r\nDescription: Internal error");
}

}  // namespace
}  // namespace vorn
