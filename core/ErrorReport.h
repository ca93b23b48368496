// Unexpected failures inside a procedure, and the error report a procedure returns for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn {

// Numbers follow the classic runtime's codes so that reports read familiarly to support staff.
inline constexpr std::int32_t kErrOverflow = 6;
inline constexpr std::int32_t kErrOutOfMemory = 7;
inline constexpr std::int32_t kErrSubscriptOutOfRange = 9;
inline constexpr std::int32_t kErrInvalidPropertyValue = 380;
inline constexpr std::int32_t kErrInternal = 51;

// Thrown inside a procedure; never crosses a procedure boundary (each catches and reports).
class RunError : public std::runtime_error {
public:
    RunError(std::int32_t lNumber, const std::string& sDescription)
        : std::runtime_error(sDescription), number_(lNumber) {}
    [[nodiscard]] std::int32_t Number() const noexcept { return number_; }

private:
    std::int32_t number_;
};

// The report's three labels, each after the line break that precedes it.
inline constexpr std::string_view kReportFunctionLabel = "Function: ";
inline constexpr std::string_view kReportNumberLabel = "\r\nNumber: ";
inline constexpr std::string_view kReportDescriptionLabel = "\r\nDescription: ";

// "Function: <name>" CR LF "Number: <n>" CR LF "Description: <text>", nothing after it.
std::string ErrorReport(std::string_view sFunction, std::int32_t lNumber,
                        std::string_view sDescription);

// Turns whatever is in flight inside a catch (...) block into the procedure's error report.
std::string ErrorReportForCurrentException(std::string_view sFunction);

// Builds a NUL-terminated text in a caller's buffer without allocating, for where the heap may
// no longer be usable (a fault inside the archive library). What does not fit is cut off.
class FixedTextWriter {
public:
    explicit FixedTextWriter(std::span<char> buffer) noexcept;
    void Append(std::string_view sText) noexcept;
    void AppendNumber(std::int32_t lNumber) noexcept;
    [[nodiscard]] std::string_view Text() const noexcept;

private:
    std::span<char> buffer_;
    std::size_t length_ = 0;
};

// The same report as ErrorReport, written into `out`; the description is its pieces joined.
void WriteErrorReport(FixedTextWriter& out, std::string_view sFunction, std::int32_t lNumber,
                      std::initializer_list<std::string_view> description) noexcept;

}  // namespace vorn
