// The search condition in both query forms, the name test and the exact statement text.
#include "fetch/SearchStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

// Checks how a query and an archive name become the text of a select statement. A query without
// "=" is one value compared with a fixed column; with "=" anywhere it is a comma-separated list of
// name=value items joined by AND. One malformed item empties the whole condition, whereas an
// archive name that fails the name test empties the whole statement.
struct ConditionCase {
    const char* query;
    const char* condition;
};

TEST(SearchStatementCondition, BothFormsGiveTheirExactText) {
    // Quotes in a value are doubled: two quotes become four, and the enclosing pair makes six. In
    // ",1001=A12,,17=B" the empty items are skipped. Each item ends in a space and the joiner
    // starts with one, hence two spaces before AND. Spaces are not trimmed, so " 17" fails as a
    // name.
    const std::vector<ConditionCase> cases = {
        // Simple form: no "=" anywhere.
        {"A12", "C1001 = 'A12' "},
        {"it's", "C1001 = 'it''s' "},
        {"a,b c", "C1001 = 'a,b c' "},
        {"''", "C1001 = '''''' "},
        // List form.
        {"1001=A12", "c1001='A12' "},
        {"1001=A12,", "c1001='A12' "},
        {",1001=A12,,17=B", "c1001='A12'  AND c17='B' "},
        {"1001=", "c1001='' "},
        {"=A12", "c='A12' "},
        {"1001= A12 ", "c1001=' A12 ' "},
        {"x_1=l'hiver", "cx_1='l''hiver' "},
        {"1001=A12, ", ""},  // an item of one space is not empty and has no "="
        {"1001=A12,17", ""},
        {"A12,1001=B", ""},
        {"1001=A=B", ""},
        {"1001 =A12", ""},
        {"1001=A, 17=B", ""},
        {"10-01=A", ""},
        {"c\xC3\xA9=A", ""},
    };
    for (const ConditionCase& c : cases) {
        EXPECT_EQ(SearchCondition(c.query), c.condition) << "query: " << c.query;
    }
}

TEST(SearchStatementCondition, BuildConditionIsTheListFormAlone) {
    EXPECT_EQ(BuildCondition("1001=A12,25=B"), "c1001='A12'  AND c25='B' ");
    // Without any "=" every item is malformed; the simple form belongs to SearchCondition.
    EXPECT_EQ(BuildCondition("A12"), "");
    EXPECT_EQ(BuildCondition(""), "");
    EXPECT_EQ(BuildCondition(",,"), "");
}

TEST(SearchStatementNameTest, AcceptsOnlyAsciiLettersDigitsAndUnderscore) {
    // The empty name passes, which is why "=A12" gives the bare column "c" and an empty archive
    // name gives "VORNDOCS_".
    EXPECT_TRUE(PassesNameTest(""));
    EXPECT_TRUE(PassesNameTest("FACT_2024_az_AZ_09"));
    for (const char* bad : {"FA-CT", "FA CT", "F\xC3\xA9T", "FACT;", "FACT'", "F.A"}) {
        EXPECT_FALSE(PassesNameTest(bad)) << bad;
    }
}

TEST(SearchStatement, WorkedExampleByteForByte) {
    EXPECT_EQ(SearchStatement("1001=A12,25=l'hiver", "FACT"),
              "select top 20 do.docid,nid,version,revision,creation_date,flags from VORNDOCS_FACT"
              " do where   c1001='A12'  AND c25='l''hiver'   order by nid desc, version desc,"
              " revision desc");
}

TEST(SearchStatement, EmptyConditionLeavesFiveSpacesBetweenWhereAndOrder) {
    // The item "17" has no "=", so the condition is empty. Three spaces after "where" and two
    // before "order" remain, making five; a condition's own trailing space would add one more
    // before "order".
    EXPECT_EQ(SearchStatement("1001=A12,17", "FACT"),
              "select top 20 do.docid,nid,version,revision,creation_date,flags from VORNDOCS_FACT"
              " do where     order by nid desc, version desc, revision desc");
}

TEST(SearchStatement, ArchiveNameMustPassTheNameTest) {
    EXPECT_EQ(SearchStatement("A12", ""),
              "select top 20 do.docid,nid,version,revision,creation_date,flags from VORNDOCS_"
              " do where   C1001 = 'A12'   order by nid desc, version desc, revision desc");
    // "FACT " is refused because of its trailing space; the name is not trimmed first.
    for (const char* bad : {"FA-CT", "FA CT", "FACT ", "F\xC3\xA9T", "FACT;drop"}) {
        EXPECT_EQ(SearchStatement("A12", bad), "") << bad;
    }
    EXPECT_STREQ(kSearchFields, "nid,version,revision,cdate");
}

}  // namespace
}  // namespace vorn
