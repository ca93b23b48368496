// Formats error reports; the only place that maps exceptions to numbers.
#include "core/ErrorReport.h"

#include <exception>
#include <new>

namespace vorn {

std::string ErrorReport(std::string_view sFunction, std::int32_t lNumber,
                        std::string_view sDescription) {
    std::string report = "Function: ";
    report += sFunction;
    report += "\r\nNumber: ";
    report += std::to_string(lNumber);
    report += "\r\nDescription: ";
    report += sDescription;
    return report;
}

std::string ErrorReportForCurrentException(std::string_view sFunction) {
    try {
        throw;
    } catch (const RunError& e) {
        return ErrorReport(sFunction, e.Number(), e.what());
    } catch (const std::bad_alloc&) {
        return ErrorReport(sFunction, kErrOutOfMemory, "Out of memory");
    } catch (const std::exception& e) {
        return ErrorReport(sFunction, kErrInternal, e.what());
    } catch (...) {
        return ErrorReport(sFunction, kErrInternal, "Internal error");
    }
}

}  // namespace vorn
