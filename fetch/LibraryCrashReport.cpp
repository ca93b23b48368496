// Composes the crash report from the error report's form and the library's own names.
#include "fetch/LibraryCrashReport.h"

#include "archive/VornLibrary.h"
#include "core/VornTexts.h"
#include "fetch/FetchRun.h"

namespace vorn {

void WriteLibraryCrashReport(FixedTextWriter& out, std::uint32_t code,
                             const char* sFunction) noexcept {
    WriteErrorReport(out, kFetchProcedureName, static_cast<std::int32_t>(code),
                     {texts::kLibraryFailurePrefix, kLibraryFileName, texts::kCrashedTail,
                      sFunction != nullptr ? sFunction : texts::kUnknownFunction, "."});
}

}  // namespace vorn
