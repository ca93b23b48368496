// Fuzzes the search statement: read back by the local archive's reader, it must ask exactly
// the (column, value) pairs the query means, so no query can add a condition or a statement.
//
// Input: the archive name, a NUL, then the query (up to a further NUL). Without a NUL the whole
// input is the query and the archive is FACT.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fetch/SearchStatement.h"
#include "localarchive/SearchParser.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using vorn::fuzz::PassesNameTest;
using vorn::fuzz::Require;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// What the query asks for, worked out from the query rules alone; empty for a malformed list.
Pairs MeantPairs(std::string_view query) {
    if (query.find('=') == std::string_view::npos) {
        return {{"C1001", std::string(query)}};
    }
    Pairs pairs;
    for (const std::string_view item : vorn::fuzz::SplitAll(query, ',')) {
        if (item.empty()) {
            continue;
        }
        const auto parts = vorn::fuzz::SplitAll(item, '=');
        if (parts.size() != 2 || !PassesNameTest(parts[0])) {
            return {};
        }
        pairs.emplace_back("c" + std::string(parts[0]), std::string(parts[1]));
    }
    return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = vorn::fuzz::AsText(data, size);
    std::string_view archive = "FACT";
    std::string_view query = input;
    if (const std::size_t nul = input.find('\0'); nul != std::string_view::npos) {
        archive = input.substr(0, nul);
        query = input.substr(nul + 1);
        query = query.substr(0, query.find('\0'));
    }

    const std::string statement = vorn::SearchStatement(query, archive);
    if (!PassesNameTest(archive)) {
        Require(statement.empty(), "a statement for an archive name that fails the name test",
                statement);
        return 0;
    }
    Require(!statement.empty(), "no statement for a valid archive name", archive);

    const vorn::local::SearchParse parsed = vorn::local::ParseSearchStatement(statement);
    const Pairs meant = MeantPairs(query);
    if (meant.empty()) {
        // A malformed list leaves nothing between where and order: the reader must refuse it.
        Require(!parsed.query.has_value(), "an empty condition was accepted", statement);
        return 0;
    }
    Require(parsed.query.has_value(), "the statement does not read back", statement);
    const vorn::local::SearchQuery& q = *parsed.query;
    Require(q.archive == archive && q.top == 20, "table or row limit changed", statement);
    Require(q.columns == std::vector<std::string>{"docid", "nid", "version", "revision",
                                                  "creation_date", "flags"},
            "the select list changed", statement);
    Require(q.conditions == meant, "the conditions differ from what the query means", statement);
    return 0;
}
