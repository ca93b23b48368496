// Formats error reports; the only place that maps exceptions to numbers.
#include "core/ErrorReport.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>

namespace vorn {

// Uses the same labels in the same order as WriteErrorReport, so a change of layout belongs in
// both. This one builds a std::string and may allocate.
std::string ErrorReport(std::string_view sFunction, std::int32_t lNumber,
                        std::string_view sDescription) {
    std::string report(kReportFunctionLabel);
    report += sFunction;
    report += kReportNumberLabel;
    report += std::to_string(lNumber);
    report += kReportDescriptionLabel;
    report += sDescription;
    return report;
}

std::string ErrorReportForCurrentException(std::string_view sFunction) {
    try {
        // Rethrows the exception being handled so that its type can pick the number; with none in
        // flight this would call std::terminate.
        throw;
    } catch (const RunError& e) {
        // RunError and std::bad_alloc both derive from std::exception, so their handlers must
        // stand before that one or their own numbers would be lost.
        return ErrorReport(sFunction, e.Number(), e.what());
    } catch (const std::bad_alloc&) {
        return ErrorReport(sFunction, kErrOutOfMemory, "Out of memory");
    } catch (const std::exception& e) {
        return ErrorReport(sFunction, kErrInternal, e.what());
    } catch (...) {
        return ErrorReport(sFunction, kErrInternal, "Internal error");
    }
}

FixedTextWriter::FixedTextWriter(std::span<char> buffer) noexcept : buffer_(buffer) {
    if (!buffer_.empty()) {
        buffer_.front() = '\0';
    }
}

void FixedTextWriter::Append(std::string_view sText) noexcept {
    if (buffer_.empty()) {
        return;
    }
    // One byte stays reserved for the NUL, and length_ never passes size - 1, so the subtraction
    // cannot wrap. With 8 bytes and length_ 5, room is 2.
    const std::size_t room = buffer_.size() - 1 - length_;
    const std::size_t count = std::min(room, sText.size());
    std::copy_n(sText.begin(), count, buffer_.begin() + static_cast<std::ptrdiff_t>(length_));
    length_ += count;
    buffer_[length_] = '\0';
}

void FixedTextWriter::AppendNumber(std::int32_t lNumber) noexcept {
    // Digits from the lowest up, in 64 bits so that the most negative value has a magnitude.
    std::array<char, 12> digits{};
    std::size_t start = digits.size();
    const bool negative = lNumber < 0;
    std::int64_t magnitude = negative ? -std::int64_t{lNumber} : std::int64_t{lNumber};
    // Tests after the first digit, so 0 still gives "0". For -45, '5' lands at index 11, '4' at 10
    // and '-' at 9.
    do {
        digits.at(--start) = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits.at(--start) = '-';
    }
    Append(std::string_view(digits.data() + start, digits.size() - start));
}

std::string_view FixedTextWriter::Text() const noexcept { return {buffer_.data(), length_}; }

void WriteErrorReport(FixedTextWriter& out, std::string_view sFunction, std::int32_t lNumber,
                      std::initializer_list<std::string_view> description) noexcept {
    out.Append(kReportFunctionLabel);
    out.Append(sFunction);
    out.Append(kReportNumberLabel);
    out.AppendNumber(lNumber);
    out.Append(kReportDescriptionLabel);
    // Once the buffer is full, later pieces add nothing, so the labels and number survive first.
    for (const std::string_view piece : description) {
        out.Append(piece);
    }
}

}  // namespace vorn
