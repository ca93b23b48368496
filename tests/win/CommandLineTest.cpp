// The argument text: the command line after the program name and the blanks that follow it.
#include "app/win32/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::win32 {
namespace {

// Runs a table of whole command lines through ArgumentText and compares each result exactly, so
// blanks inside and after the arguments must survive.
TEST(CommandLineArgumentText, SkipsTheProgramNameAndItsBlanksOnly) {
    struct Case {
        const wchar_t* commandLine;
        const wchar_t* arguments;
    };
    // A quoted name ends at its closing quote, even with no blank after it:
    // "C:\Vorn\Fetcher.exe"/HST srv1 gives /HST srv1. Without that closing quote the name takes
    // the whole line and nothing is left.
    const std::vector<Case> cases = {
        {LR"("C:\Program Files\Vorn\VornDocumentFetcher.exe" /HST srv1/QRY a b)",
         L"/HST srv1/QRY a b"},
        {L"C:\\Vorn\\VornDocumentFetcher.exe \t  /HST srv1  ", L"/HST srv1  "},
        {LR"("C:\Vorn\Fetcher.exe"/HST srv1)", L"/HST srv1"},
        {LR"(Fetcher.exe  "/PRG C:\View Er\v.exe" /QRY x)", LR"("/PRG C:\View Er\v.exe" /QRY x)"},
        {L"Fetcher.exe /QRY a   b  /ARC x", L"/QRY a   b  /ARC x"},
        {L"Fetcher.exe", L""},
        {L"\"C:\\Vorn\\Fetcher.exe\"   ", L""},
        {LR"("C:\no closing quote /HST srv1)", L""},
        {L"\"\" /HST srv1", L"/HST srv1"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT, so one failing row does not hide the later ones.
        EXPECT_EQ(ArgumentText(c.commandLine), c.arguments) << c.commandLine;
    }
}

}  // namespace
}  // namespace vorn::win32
