// Search condition and statement.
#include "fetch/SearchStatement.h"

namespace vorn {

bool PassesNameTest(std::string_view /*sText*/) { return false; }
std::string BuildCondition(std::string_view /*sQuery*/) { return {}; }
std::string SearchCondition(std::string_view /*sQuery*/) { return {}; }
std::string SearchStatement(std::string_view /*sQuery*/, std::string_view /*sArchive*/) {
    return {};
}

}  // namespace vorn
