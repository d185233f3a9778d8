/*
 * Checks how :name parameters become the ? marks the server understands. The parser returns the
 * rewritten text and the names in upper case, in the order of the marks. Query then offers one
 * parameter object per distinct name, looked up without regard to case. Both tests run without a
 * server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/db/Dataset.h"

using platform::db::ParseNamedParams;
using ::testing::ElementsAreArray;

namespace {

// names holds one entry per ? in text, repeats included, so that a value can be matched to its
// position.
struct ParseCase {
    const char* sql;
    const char* text;
    std::vector<std::string> names;
};

TEST(NamedParamsTest, TranslatesNamesAndLeavesLiteralsAndCommentsAlone) {
    // A colon counts only outside literals, quoted names and comments, and only before a name: a:1
    // stays. A doubled quote does not end a literal, and q'{...}' runs to }' so the quote in it's
    // is plain text. In freq'x' the q belongs to a longer word, so an ordinary literal follows. An
    // unclosed literal or comment runs to the end of the text.
    const ParseCase cases[] = {
        {"SELECT * FROM T WHERE A = :A", "SELECT * FROM T WHERE A = ?", {"A"}},
        {"WHERE CustID = :custId", "WHERE CustID = ?", {"CUSTID"}},
        {"WHERE A = :v OR B = :V", "WHERE A = ? OR B = ?", {"V", "V"}},
        {"VALUES (:a,:b)", "VALUES (?,?)", {"A", "B"}},
        {"WHERE S = ':notParam' AND X = :x", "WHERE S = ':notParam' AND X = ?", {"X"}},
        {"WHERE S = 'it''s :no' AND X = :x", "WHERE S = 'it''s :no' AND X = ?", {"X"}},
        {"SELECT \"Col:x\" FROM T WHERE Y = :y", "SELECT \"Col:x\" FROM T WHERE Y = ?", {"Y"}},
        {"SELECT 1 -- :skip\nFROM T WHERE Y = :y", "SELECT 1 -- :skip\nFROM T WHERE Y = ?", {"Y"}},
        {"SELECT /* :skip\n */ 1 FROM T WHERE Z = :z",
         "SELECT /* :skip\n */ 1 FROM T WHERE Z = ?",
         {"Z"}},
        {"SELECT q'{it's :skip}' FROM T WHERE Z = :z",
         "SELECT q'{it's :skip}' FROM T WHERE Z = ?",
         {"Z"}},
        {"WHERE P = :p_1$x", "WHERE P = ?", {"P_1$X"}},
        {"SELECT a:1 FROM T", "SELECT a:1 FROM T", {}},
        {"SELECT 'open :x", "SELECT 'open :x", {}},
        {"SELECT 1 /* open :x", "SELECT 1 /* open :x", {}},
        {"SELECT freq'x' FROM T WHERE A = :a", "SELECT freq'x' FROM T WHERE A = ?", {"A"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseNamedParams(c.sql);
        EXPECT_EQ(parsed.text, c.text) << c.sql;
        EXPECT_THAT(parsed.names, ElementsAreArray(c.names)) << c.sql;
    }
}

TEST(NamedParamsTest, DatasetOffersOneParamPerDistinctNameAndRejectsUnknownNames) {
    platform::db::Connection connection;  // never opened: parameters need no server
    platform::db::Query q(connection);
    q.SetSQL("SELECT * FROM T WHERE A = :Id OR B = :id OR C = :Other");
    EXPECT_THAT(q.ParamNames(), ElementsAreArray({"ID", "OTHER"}));
    // Comparing addresses proves that both spellings reach one object, so a value set through
    // either serves both marks.
    EXPECT_EQ(&q.ParamByName("iD"), &q.ParamByName("ID"));
    try {
        q.ParamByName("Missing");
        FAIL() << "unknown parameter accepted";
    } catch (const platform::db::DbError& e) {
        // The message keeps the caller's spelling, not the upper-case form used for the lookup.
        EXPECT_STREQ(e.what(), "Parameter 'Missing' not found");
    }

    q.ParamByName("ID").SetInteger(5);
    // The name stays the same on purpose: the 5 set before must not carry over into the new text.
    q.SetSQL("SELECT * FROM T WHERE A = :Id");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(q.ParamByName("ID").AsValue()))
        << "new SQL text starts with fresh parameters";
}

}  // namespace
