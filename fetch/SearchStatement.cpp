// The query in its simple or key=value list form, as a condition and as the search statement.
#include "fetch/SearchStatement.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/Text.h"

namespace vorn {
namespace {

// The value as the body of an SQL string literal.
std::string Quoted(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out;
}

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool PassesNameTest(std::string_view sText) {
    return std::all_of(sText.begin(), sText.end(), IsNameCharacter);
}

std::string BuildCondition(std::string_view sQuery) {
    std::string condition;
    for (const std::string_view item : Split(sQuery, ',')) {
        if (item.empty()) {
            continue;
        }
        const std::vector<std::string_view> pair = Split(item, '=');
        // Keys go into the statement unquoted, so anything but a plain name drops the condition.
        if (pair.size() != 2 || !PassesNameTest(pair[0])) {
            return {};
        }
        if (!condition.empty()) {
            condition += " AND ";
        }
        condition += 'c';
        condition += pair[0];
        condition += "='";
        condition += Quoted(pair[1]);
        condition += "' ";
    }
    return condition;
}

std::string SearchCondition(std::string_view sQuery) {
    if (sQuery.find('=') != std::string_view::npos) {
        return BuildCondition(sQuery);
    }
    return "C1001 = '" + Quoted(sQuery) + "' ";
}

std::string SearchStatement(std::string_view sQuery, std::string_view sArchive) {
    // The archive name becomes part of a table name, so it too must be a plain name.
    if (!PassesNameTest(sArchive)) {
        return {};
    }
    std::string statement = "select top " + std::to_string(kMaxDocuments) +
                            " do.docid,nid,version,revision,creation_date,flags from VORNDOCS_";
    statement += sArchive;
    statement += " do where   ";
    statement += SearchCondition(sQuery);
    statement += "  order by nid desc, version desc, revision desc";
    return statement;
}

}  // namespace vorn
