// Turns the query setting into the search condition, statement and field list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr const char* kSearchFields = "nid,version,revision,cdate";
// The most documents one search finds: the statement's "top" and the search call's maximum.
inline constexpr std::int32_t kMaxDocuments = 20;

// True when every character is an ASCII letter, digit or underscore; "" passes.
bool PassesNameTest(std::string_view sText);

// The list form ("key=value,..."): the condition, or "" when the list is malformed.
std::string BuildCondition(std::string_view sQuery);

// The condition for either form: list form when the query holds "=", simple form otherwise.
std::string SearchCondition(std::string_view sQuery);

// The complete statement, or "" when the archive name fails the name test.
std::string SearchStatement(std::string_view sQuery, std::string_view sArchive);

}  // namespace vorn
