// The fetch procedure's error report for a fault inside one of the library's exports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ErrorReport.h"

namespace vorn {

// Room for the report, whichever export it names.
inline constexpr std::size_t kCrashReportCapacity = 512;

// Writes the report for exception `code` raised inside export `sFunction` without allocating,
// since the process may be damaged by then. The number is the code read as signed 32 bits.
void WriteLibraryCrashReport(FixedTextWriter& out, std::uint32_t code,
                             const char* sFunction) noexcept;

}  // namespace vorn
