// Reads the one search statement form the fetcher sends, as a small SQL subset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::local {

inline constexpr std::string_view kTablePrefix = "VORNDOCS_";

// select top <top> <columns> from VORNDOCS_<archive> [alias] where <col>='<value>' [AND ...]
// order by nid desc, version desc, revision desc
struct SearchQuery {
    std::string table;    // as written, prefix included
    std::string archive;  // the table name after the prefix
    std::uint32_t top = 0;
    std::vector<std::string> columns;  // the select list, qualifiers removed, as written
    std::vector<std::pair<std::string, std::string>> conditions;  // column as written, value
};

// Either the query or, when the text is not that form, a database-style error message.
struct SearchParse {
    std::optional<SearchQuery> query;
    std::string error;
};

// Texts are UTF-8; keywords and qualifiers compare without regard to ASCII case.
SearchParse ParseSearchStatement(std::string_view sText);

}  // namespace vorn::local
