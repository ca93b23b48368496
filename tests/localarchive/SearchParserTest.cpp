// The statement reader: the fetcher's statements read back exactly, everything else refused.
#include "localarchive/SearchParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fetch/SearchStatement.h"

namespace vorn::local {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The query goes to SearchStatement as typed. The pairs hold column and value in the order the
// parser must return them, so a swapped or repeated condition fails the comparison.
struct RoundTrip {
    const char* query;
    Pairs pairs;
};

// Test listings show the query rather than the bytes of the case.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << '"' << c.query << '"'; }

class SearchParserFetcherStatement : public testing::TestWithParam<RoundTrip> {};

// What the fetcher composes must come back as the pairs its query meant.
TEST_P(SearchParserFetcherStatement, ReadsBackIntoTheQueriedPairs) {
    const std::string statement = SearchStatement(GetParam().query, "FACT");
    const SearchParse parse = ParseSearchStatement(statement);
    // This has to be an assertion that stops the test, because the lines after it dereference the
    // query. On failure the composed statement is printed next to the parser's error.
    ASSERT_TRUE(parse.query) << statement << "\n" << parse.error;
    EXPECT_EQ(parse.query->archive, "FACT");
    // The table keeps its full name while the archive is the part after the prefix, so
    // VORNDOCS_FACT yields FACT.
    EXPECT_EQ(parse.query->table, "VORNDOCS_FACT");
    EXPECT_EQ(parse.query->top, 20U);
    EXPECT_THAT(parse.query->columns, testing::ElementsAre("docid", "nid", "version", "revision",
                                                           "creation_date", "flags"));
    EXPECT_EQ(parse.query->conditions, GetParam().pairs);
}

// A query without an equals sign becomes one condition on C1001, with a capital C. With one, the
// column is a small c plus the text before the sign, so "1001=A12,25=l'hiver" gives c1001 and c25.
// Empty pieces between commas disappear, an empty value stays as an empty text, and "=A12" leaves
// the bare column c. Blanks at the end of a value survive, as in "A 12 ". Comment marks,
// semicolons and keywords inside a value are plain text.
INSTANTIATE_TEST_SUITE_P(
    Queries, SearchParserFetcherStatement,
    testing::Values(RoundTrip{"A12", {{"C1001", "A12"}}}, RoundTrip{"it's", {{"C1001", "it's"}}},
                    RoundTrip{"''", {{"C1001", "''"}}},
                    RoundTrip{"A12 -- x; select 1 OR", {{"C1001", "A12 -- x; select 1 OR"}}},
                    RoundTrip{"\xC3\xA9t\xC3\xA9", {{"C1001", "\xC3\xA9t\xC3\xA9"}}},
                    RoundTrip{"1001=A12", {{"c1001", "A12"}}},
                    RoundTrip{"1001=A12,25=l'hiver", {{"c1001", "A12"}, {"c25", "l'hiver"}}},
                    RoundTrip{",1001=A12,,17=B", {{"c1001", "A12"}, {"c17", "B"}}},
                    RoundTrip{"1001=", {{"c1001", ""}}}, RoundTrip{"=A12", {{"c", "A12"}}},
                    RoundTrip{"ref_no=A 12 ", {{"cref_no", "A 12 "}}}));

TEST(SearchParser, KeywordCaseAndBlanksAreFree) {
    // Tabs, line breaks and blanks around commas all separate tokens, and the closing quote of 'x'
    // ends its token, so the "and" right after it needs no blank.
    const SearchParse parse = ParseSearchStatement(
        "SELECT\tTOP 5 DO.DocId , Nid FROM vorndocs_Fact Do\r\nWHERE c1001='x'and C25 = ''''\n"
        "ORDER   BY NID DESC,VERSION desc ,revision DESC  ");
    ASSERT_TRUE(parse.query) << parse.error;
    // Keywords and the table prefix match in any case, but names come back in the spelling of the
    // statement: Fact, DocId, C25.
    EXPECT_EQ(parse.query->archive, "Fact");
    EXPECT_EQ(parse.query->top, 5U);
    // The qualifier DO is matched to the alias Do without regard to case and then dropped from the
    // column name.
    EXPECT_THAT(parse.query->columns, testing::ElementsAre("DocId", "Nid"));
    EXPECT_EQ(parse.query->conditions, (Pairs{{"c1001", "x"}, {"C25", "'"}}));
}

TEST(SearchParser, DoubledQuotesReadAsOneEach) {
    // The outer quotes delimit a literal and each pair inside stands for one quote. 'a''''b''' is
    // therefore a, two quotes, b, one quote; '''' is a single quote and '' is empty. The table has
    // no alias here, which the parser accepts too.
    const SearchParse parse = ParseSearchStatement(
        "select top 1 docid from VORNDOCS_A where c1='a''''b''' and c2='''' and c3='' "
        "order by nid desc, version desc, revision desc");
    ASSERT_TRUE(parse.query) << parse.error;
    EXPECT_EQ(parse.query->conditions, (Pairs{{"c1", "a''b'"}, {"c2", "'"}, {"c3", ""}}));
}

// The name becomes part of the test's name, so it must be unique in the list and hold only
// letters, digits and underscores. The statement is a std::string because some cases are composed
// at run time and a bare pointer to them would dangle.
struct Rejection {
    const char* name;
    std::string statement;
    const char* error;
};

void PrintTo(const Rejection& c, std::ostream* os) { *os << c.name; }

// The condition is pasted in without any quoting, so what follows it takes part in the case: after
// a dangling AND the parser meets "order", and an open quote swallows the text up to the end of
// the statement.
std::string Statement(const std::string& condition) {
    return "select top 20 do.docid,nid,version,revision,creation_date,flags from VORNDOCS_FACT "
           "do where " +
           condition + " order by nid desc, version desc, revision desc";
}

class SearchParserRefused : public testing::TestWithParam<Rejection> {};

TEST_P(SearchParserRefused, WithADatabaseStyleMessage) {
    const SearchParse parse = ParseSearchStatement(GetParam().statement);
    EXPECT_FALSE(parse.query);
    // The whole message is compared, so the token it names must be exactly the one where reading
    // stopped, in the statement's own spelling.
    EXPECT_EQ(parse.error, GetParam().error);
}

// Two dashes are reported as a single '-', while a two-byte UTF-8 character is reported whole. The
// number 4294967296 is 2 to the power of 32, one more than 32 unsigned bits can hold. An order
// clause that ends too early is reported at its last word, 'desc', since no token follows it.
INSTANTIATE_TEST_SUITE_P(
    Statements, SearchParserRefused,
    testing::Values(
        Rejection{"EmptyCondition", SearchStatement("1001=A,17", "FACT"),
                  "Incorrect syntax near 'order'."},
        Rejection{"EmptyText", "", "The statement is empty."},
        Rejection{"BlanksOnly", " \r\n\t", "The statement is empty."},
        Rejection{"OtherTable",
                  "select top 20 docid from DOCS_FACT where c1='a' order by nid desc, version "
                  "desc, revision desc",
                  "Invalid object name 'DOCS_FACT'."},
        Rejection{"StrayToken", Statement("c1='a' x"), "Incorrect syntax near 'x'."},
        Rejection{"UnterminatedLiteral", Statement("c1='abc"),
                  "Unclosed quotation mark after the character string 'abc order by nid desc, "
                  "version desc, revision desc'."},
        Rejection{"Or", Statement("c1='a' OR c2='b'"), "Incorrect syntax near 'OR'."},
        Rejection{"AndAtTheEnd", Statement("c1='a' AND"), "Incorrect syntax near 'order'."},
        Rejection{"LineComment", Statement("c1='a' -- x\n"), "Incorrect syntax near '-'."},
        Rejection{"BlockComment", Statement("/* x */ c1='a'"), "Incorrect syntax near '/'."},
        Rejection{"SecondStatement", Statement("c1='a'") + "; select top 1 docid from x",
                  "Incorrect syntax near ';'."},
        Rejection{"TrailingWord", Statement("c1='a'") + " select",
                  "Incorrect syntax near 'select'."},
        Rejection{"UnquotedValue", Statement("c1=A12"), "Incorrect syntax near 'A12'."},
        Rejection{"NumberAsColumn", Statement("1001='A12'"), "Incorrect syntax near '1001'."},
        Rejection{"KeywordAsColumn", Statement("where='A12'"), "Incorrect syntax near 'where'."},
        Rejection{"OtherOperator", Statement("c1<>'a'"), "Incorrect syntax near '<'."},
        Rejection{"CharacterOutsideLiteral", Statement("c1='a' \xC3\xA9"),
                  "Incorrect syntax near '\xC3\xA9'."},
        Rejection{"AscendingOrder",
                  "select top 20 docid from VORNDOCS_FACT where c1='a' order by nid asc, version "
                  "desc, revision desc",
                  "Incorrect syntax near 'asc'."},
        Rejection{"ShortOrder",
                  "select top 20 docid from VORNDOCS_FACT where c1='a' order by nid desc",
                  "Incorrect syntax near 'desc'."},
        Rejection{"TopNotANumber",
                  "select top 2x docid from VORNDOCS_FACT where c1='a' order by nid desc, "
                  "version desc, revision desc",
                  "Incorrect syntax near '2x'."},
        Rejection{"TopTooLarge",
                  "select top 4294967296 docid from VORNDOCS_FACT where c1='a' order by nid "
                  "desc, version desc, revision desc",
                  "Incorrect syntax near '4294967296'."},
        Rejection{"UnboundQualifier",
                  "select top 20 dx.docid from VORNDOCS_FACT do where c1='a' order by nid desc, "
                  "version desc, revision desc",
                  "The multi-part identifier \"dx.\" could not be bound."}),
    [](const testing::TestParamInfo<Rejection>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vorn::local
