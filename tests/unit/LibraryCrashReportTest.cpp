// The report of a fault inside the library: exact text, signed code, room for every export.
#include "fetch/LibraryCrashReport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "archive/VornLibrary.h"
#include "tests/support/Texts.h"

namespace vorn {
namespace {

std::string ReportOf(std::uint32_t code, const char* sFunction) {
    std::array<char, kCrashReportCapacity> buffer{};
    FixedTextWriter out(buffer);
    WriteLibraryCrashReport(out, code, sFunction);
    return std::string(out.Text());
}

TEST(LibraryCrashReport, NamesTheFetchProcedureTheSignedCodeAndTheExport) {
    EXPECT_EQ(ReportOf(0xC0000005U, "vorndmsOpenDoc"),
              "Function: GetVornArchiveImage\r\nNumber: -1073741819\r\nDescription: " +
                  test::kLibrary + test::kCrashedIn + "vorndmsOpenDoc.");
    // A stack overflow, and a code that is positive as a signed number.
    EXPECT_EQ(ReportOf(0xC00000FDU, "vorndmsStop"),
              "Function: GetVornArchiveImage\r\nNumber: -1073741571\r\nDescription: " +
                  test::kLibrary + test::kCrashedIn + "vorndmsStop.");
    EXPECT_NE(ReportOf(0x40010005U, "vorndmsStop").find("\r\nNumber: 1073807365\r\n"),
              std::string::npos);
}

TEST(LibraryCrashReport, EveryExportFitsWhole) {
    for (const char* name : kVornFnNames) {
        const std::string report = ReportOf(0x80000000U, name);
        const std::string tail = test::kCrashedIn + name + ".";
        ASSERT_GE(report.size(), tail.size()) << name;
        EXPECT_EQ(report.substr(report.size() - tail.size()), tail) << name;
        EXPECT_NE(report.find("Number: -2147483648\r\n"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace vorn
