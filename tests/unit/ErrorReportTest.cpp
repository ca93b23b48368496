// The error report's exact form, shared by both procedures that return one.
#include "core/ErrorReport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vorn {
namespace {

// Pins the text of an error report and checks the ways of producing it: from given values, from
// the exception being handled, and into a caller's fixed buffer. The literal strings here fix the
// form; the buffer writer is then compared with the string version, so the two cannot drift apart.
// The last test leaves the form aside and looks at the buffer's bounds.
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
            // The call stands inside the handler because an exception is current only while it is
            // being handled.
            return ErrorReportForCurrentException("F");
        }
        // Reached only when the thrower returns normally; the empty string then fails the
        // comparison.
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

TEST(ErrorReportFixedTextWriter, WritesTheSameReportWithoutAllocating) {
    struct NumberCase {
        std::int32_t number;
        const char* digits;
    };
    // The smallest value has no positive counterpart in 32 bits, so a writer that negated it first
    // would overflow.
    const std::vector<NumberCase> cases = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {-1073741819, "-1073741819"},
        {std::numeric_limits<std::int32_t>::max(), "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const NumberCase& c : cases) {
        std::array<char, 128> buffer{};
        FixedTextWriter out(buffer);
        WriteErrorReport(out, "F", c.number, {"two ", "pieces"});
        EXPECT_EQ(out.Text(), ErrorReport("F", c.number, "two pieces")) << c.digits;
        // A view made from the bare pointer ends at the first NUL, so equality proves where the
        // terminator stands.
        EXPECT_EQ(std::string_view(buffer.data()), out.Text()) << "NUL-terminated";
    }
}

TEST(ErrorReportFixedTextWriter, CutsOffWhatDoesNotFitAndStaysTerminated) {
    std::array<char, 9> buffer{};
    buffer.fill('#');
    const std::span<char> all(buffer);
    FixedTextWriter out(all.first(8));
    // Eight characters meet eight bytes, one of them kept for the terminator: seven remain, and
    // the number adds nothing.
    out.Append("Function");
    out.AppendNumber(-123);
    EXPECT_EQ(out.Text(), "Functio");
    EXPECT_EQ(buffer.at(7), '\0');
    EXPECT_EQ(buffer.at(8), '#') << "nothing written past the span";

    FixedTextWriter single(all.first(1));
    single.Append("x");
    EXPECT_EQ(single.Text(), "");
    FixedTextWriter none(std::span<char>{});
    none.AppendNumber(5);
    EXPECT_EQ(none.Text(), "");
}

}  // namespace
}  // namespace vorn
