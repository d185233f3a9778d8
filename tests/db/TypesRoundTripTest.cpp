// Values of every supported type travel to the server as parameters and come back unchanged.

#include <gtest/gtest.h>

#include <limits>

#include "platform/db/Dataset.h"
#include "tests/db/DbTestSupport.h"

namespace {

using namespace platform::db;
using namespace std::chrono;

// Each test gets its own connection and a fresh table with one column per supported type. Ids
// therefore need to be unique only within a test.
class TypesRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = dbtest::Connect();
        table = dbtest::UniqueName("TYPES");
        connection->ExecuteImmediate(
            "CREATE TABLE " + table +
            " (ID INTEGER NOT NULL PRIMARY KEY, SMALL SMALLINT, INT32 INTEGER,"
            " BIG BIGINT, DBL DOUBLE PRECISION, FLT FLOAT, MONEY NUMERIC(18,4),"
            " PRICE NUMERIC(9,2), FINE NUMERIC(18,6), FLAG BOOLEAN, BDATE DATE,"
            " CLOCK TIME, STAMP TIMESTAMP, CODE CHAR(6), NAME VARCHAR(40),"
            " MEMO BLOB SUB_TYPE TEXT, DATA BLOB SUB_TYPE BINARY)");
    }

    // Takes one value for each column after ID, in the order of the column list below: sixteen in
    // all. A shorter vector would be read past its end.
    void InsertRow(int id, const std::vector<Value>& values) {
        Query q(*connection);
        q.SetSQL("INSERT INTO " + table +
                 " (ID, SMALL, INT32, BIG, DBL, FLT, MONEY, PRICE, FINE, FLAG, BDATE, CLOCK, "
                 "STAMP, CODE, NAME, MEMO,"
                 " DATA) VALUES (:ID, :SMALL, :INT32, :BIG, :DBL, :FLT, :MONEY, :PRICE, :FINE, "
                 ":FLAG, :BDATE,"
                 " :CLOCK, :STAMP, :CODE, :NAME, :MEMO, :DATA)");
        q.ParamByName("ID").SetInteger(id);
        // ID is the first name in the statement and is already bound, so the loop starts at 1 and
        // values[i - 1] lines up with names[i]: SMALL at index 1 takes values[0].
        const auto names = q.ParamNames();
        for (size_t i = 1; i < names.size(); ++i) q.ParamByName(names[i]).SetValue(values[i - 1]);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
    }

    // Returns the query still open on its row. It works on the fixture's connection, so it must
    // not be used after that connection is gone.
    std::unique_ptr<Query> ReadRow(int id) {
        auto q = std::make_unique<Query>(*connection);
        q->SetSQL("SELECT * FROM " + table + " WHERE ID = :ID");
        q->ParamByName("ID").SetInteger(id);
        q->Open();
        EXPECT_EQ(q->RecordCount(), 1);
        return q;
    }

    std::unique_ptr<Connection> connection;
    std::string table;
};

// Builds a little over 200000 bytes of text with characters of two and three bytes. Each line
// carries the byte offset at which it starts, so a lost, repeated or swapped piece changes the
// text. The size is counted in bytes, not characters.
std::string LongUtf8Text() {
    std::string text;
    while (text.size() < 200000) text += "Grüße, 東京 — line " + std::to_string(text.size()) + "\n";
    return text;
}

TEST_F(TypesRoundTripTest, EveryTypeComesBackAsItWasWritten) {
    const Date day = year(2024) / 2 / 29;
    // TimeOfDay counts ten-thousandths of a second, so this is 23:59:58.1234.
    const TimeOfDay clock = hours(23) + minutes(59) + seconds(58) + TimeOfDay(1234);
    // A day before 1970 with a time one tick past six o'clock checks negative day counts and the
    // finest time step together.
    const DateTime stamp{year(1899) / 12 / 30, hours(6) + TimeOfDay(1)};
    // 70000 bytes is more than a 16-bit length can hold, so the blob can't pass as one piece of
    // that size. The multiplied index wraps at 256 and, 7 being odd, runs through every byte
    // value, zero included.
    Bytes data(70000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    const std::string memo = LongUtf8Text();

    // Most values sit at an edge of their type: the lowest SMALLINT and INTEGER, the highest
    // BIGINT and the highest money amount. The order must follow the column list in InsertRow.
    InsertRow(1, {int32_t{-32768}, int32_t{std::numeric_limits<int32_t>::min()},
                  int64_t{std::numeric_limits<int64_t>::max()}, 1.0 / 3, 0.5,
                  Currency::Parse("922337203685477.5807"), Currency::Parse("-1234567.89"),
                  std::string("123456789012.345678"), true, day, clock, stamp, std::string("ab"),
                  std::string("  Größe  "), memo, data});

    const auto q = ReadRow(1);
    EXPECT_EQ(q->FieldByName("SMALL").AsInteger(), -32768);
    EXPECT_EQ(q->FieldByName("INT32").AsInteger(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(q->FieldByName("BIG").AsLargeInt(), std::numeric_limits<int64_t>::max());
    // Exact comparison is right here because the column is as wide as the double that was sent.
    EXPECT_EQ(q->FieldByName("DBL").AsFloat(), 1.0 / 3);
    // 0.5 has an exact single-precision form, so it survives the FLOAT column; a value such as 1.0
    // / 3 would come back rounded.
    EXPECT_EQ(q->FieldByName("FLT").AsFloat(), 0.5);
    // The amount written is the largest 64-bit count of ten-thousandths, so it equals the highest
    // Currency.
    EXPECT_EQ(q->FieldByName("MONEY").AsCurrency(),
              Currency::FromUnits(std::numeric_limits<int64_t>::max()));
    EXPECT_EQ(q->FieldByName("PRICE").AsCurrency(), Currency::Parse("-1234567.89"));
    // The column holds six decimals but Currency keeps four, so .345678 reads as .3457.
    EXPECT_EQ(q->FieldByName("FINE").AsCurrency(), Currency::Parse("123456789012.3457"));
    EXPECT_TRUE(q->FieldByName("FLAG").AsBoolean());
    EXPECT_EQ(q->FieldByName("BDATE").AsDate(), day);
    EXPECT_EQ(q->FieldByName("CLOCK").AsTime(), clock);
    EXPECT_EQ(q->FieldByName("STAMP").AsDateTime(), stamp);
    EXPECT_EQ(q->FieldByName("CODE").AsString(), "ab") << "CHAR padding is trimmed";
    EXPECT_EQ(q->FieldByName("NAME").AsString(), "  Größe  ") << "VARCHAR comes as stored";
    EXPECT_EQ(q->FieldByName("MEMO").AsString(), memo);
    EXPECT_EQ(q->FieldByName("DATA").AsBytes(), data);

    // Each column reports its kind, so the value types above are the native ones.
    const std::pair<const char*, FieldType> types[] = {
        {"SMALL", FieldType::Integer},  {"BIG", FieldType::BigInt},
        {"DBL", FieldType::Double},     {"MONEY", FieldType::Currency},
        {"PRICE", FieldType::Numeric},  {"FLAG", FieldType::Boolean},
        {"BDATE", FieldType::Date},     {"CLOCK", FieldType::Time},
        {"STAMP", FieldType::DateTime}, {"NAME", FieldType::Text},
        {"MEMO", FieldType::Text},      {"DATA", FieldType::Blob},
    };
    for (const auto& [name, type] : types) EXPECT_EQ(q->FieldByName(name).Type(), type) << name;
    // SMALLINT has no alternative of its own in Value; it arrives as a 32-bit integer.
    EXPECT_TRUE(std::holds_alternative<int32_t>(q->FieldByName("SMALL").AsValue()));
    // PRICE reports the kind Numeric, yet its value is still held as Currency.
    EXPECT_TRUE(std::holds_alternative<Currency>(q->FieldByName("PRICE").AsValue()));
}

TEST_F(TypesRoundTripTest, NullsTravelEverywhereAndReadAsEmptyValues) {
    // One null for each of the sixteen columns after ID.
    InsertRow(2, std::vector<Value>(16, std::monostate{}));
    const auto q = ReadRow(2);
    // Starts at 1 because ID comes first in the table and is never null. The typed getters must
    // give an empty or zero value for null whatever the column's own type is.
    for (int i = 1; i < q->FieldCount(); ++i) {
        const Field f = q->FieldAt(i);
        EXPECT_TRUE(f.IsNull()) << f.Name();
        EXPECT_EQ(f.AsString(), "") << f.Name();
        EXPECT_EQ(f.AsInteger(), 0) << f.Name();
        EXPECT_FALSE(f.AsBoolean()) << f.Name();
        EXPECT_EQ(f.AsCurrency(), Currency()) << f.Name();
        EXPECT_EQ(f.AsDate(), Date{}) << f.Name();
    }
}

TEST_F(TypesRoundTripTest, NumericColumnsKeepMoneyExact) {
    const char* const amounts[] = {
        "922337203685477.5807", "-922337203685477.5808", "-0.0001", "0.0001", "0", "12345.6789"};
    // Ids rise in the order of the amounts, so ORDER BY ID below returns the rows in step with the
    // array.
    int id = 10;
    for (const char* amount : amounts) {
        Query q(*connection);
        q.SetSQL("INSERT INTO " + table + " (ID, MONEY) VALUES (:ID, :MONEY)");
        q.ParamByName("ID").SetInteger(id++);
        q.ParamByName("MONEY").SetCurrency(Currency::Parse(amount));
        q.ExecSQL();
    }
    Query q(*connection);
    q.SetSQL("SELECT MONEY FROM " + table + " WHERE ID >= 10 ORDER BY ID");
    q.Open();
    for (const char* amount : amounts) {
        // Stops the test if a row is missing, since reading on past the end would only bury the
        // real failure.
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldByName("MONEY").AsCurrency(), Currency::Parse(amount)) << amount;
        EXPECT_EQ(q.FieldByName("MONEY").AsCurrency().ToString(),
                  Currency::Parse(amount).ToString());
        q.Next();
    }

    // Ten rows of 0.1, summed by the server and by the client, are exactly one.
    for (int i = 0; i < 10; ++i) {
        Query insert(*connection);
        insert.SetSQL("INSERT INTO " + table + " (ID, MONEY) VALUES (:ID, :MONEY)");
        insert.ParamByName("ID").SetInteger(100 + i);
        // The double 0.1 is not exact, but it becomes 1000 ten-thousandths on its way into the
        // column. Ten of them make 10000, exactly 1.0000, where adding ten doubles would fall just
        // short of one.
        insert.ParamByName("MONEY").SetFloat(0.1);
        insert.ExecSQL();
    }
    Query sum(*connection);
    sum.SetSQL("SELECT SUM(MONEY) AS TOTAL FROM " + table + " WHERE ID >= 100");
    sum.Open();
    EXPECT_EQ(sum.FieldByName("TOTAL").AsCurrency().ToString(), "1.0000");

    Query rows(*connection);
    rows.SetSQL("SELECT MONEY FROM " + table + " WHERE ID >= 100");
    rows.Open();
    Currency clientSum;
    for (rows.First(); !rows.Eof(); rows.Next())
        clientSum += rows.FieldByName("MONEY").AsCurrency();
    EXPECT_EQ(clientSum, Currency::FromInteger(1));
}

// One conversion: the value bound to the column's parameter and the value expected from reading
// that column back.
struct ParamConversionCase {
    const char* column;
    Value written;
    Value expectedRead;
};

TEST_F(TypesRoundTripTest, ParametersConvertToTheTypeTheServerDescribes) {
    // The column decides the conversion, not the type of the bound value. A tie goes to the even
    // neighbour: 0.125 becomes 0.12 and 0.135 becomes 0.14 in the two-decimal PRICE, and 2.5
    // becomes 2 in SMALL. Text, numbers, booleans and dates cross over where they have a clear
    // meaning, and a timestamp bound to a date column loses its time.
    const ParamConversionCase cases[] = {
        {"MONEY", std::string("12.5"), Currency::Parse("12.5")},
        {"MONEY", int32_t{7}, Currency::FromInteger(7)},
        {"PRICE", Currency::Parse("0.125"),
         Currency::Parse("0.12")},  // half to even at the column's scale
        {"PRICE", Currency::Parse("0.135"), Currency::Parse("0.14")},
        {"PRICE", std::string("-0.125"), Currency::Parse("-0.12")},
        {"FINE", std::string("0.1234565"),
         Currency::Parse("0.1235")},  // read back at four decimals
        {"INT32", std::string("42"), int32_t{42}},
        {"INT32", true, int32_t{1}},
        {"BIG", std::string("-9223372036854775808"), std::numeric_limits<int64_t>::min()},
        {"SMALL", Currency::Parse("2.5"), int32_t{2}},
        {"DBL", std::string("2.25"), 2.25},
        {"FLAG", int32_t{5}, true},
        {"FLAG", std::string("false"), false},
        {"NAME", int32_t{-12}, std::string("-12")},
        {"NAME", Currency::Parse("3.10"), std::string("3.1")},
        {"NAME", Value(Date(year(2024) / 3 / 1)), std::string("2024-03-01")},
        {"BDATE", std::string("2024-03-01"), Value(Date(year(2024) / 3 / 1))},
        {"BDATE", DateTime{year(2024) / 3 / 1, hours(12)}, Value(Date(year(2024) / 3 / 1))},
        {"STAMP", Value(Date(year(2024) / 3 / 1)), DateTime{year(2024) / 3 / 1, {}}},
        {"MEMO", int32_t{99}, std::string("99")},
        {"DATA", std::string("raw"), Bytes{'r', 'a', 'w'}},
    };
    int id = 200;
    for (const auto& c : cases) {
        Query insert(*connection);
        insert.SetSQL("INSERT INTO " + table + " (ID, " + c.column + ") VALUES (:ID, :V)");
        insert.ParamByName("ID").SetInteger(id);
        insert.ParamByName("V").SetValue(c.written);
        insert.ExecSQL();

        Query read(*connection);
        read.SetSQL("SELECT " + std::string(c.column) + " FROM " + table + " WHERE ID = :ID");
        // The id moves on only here, after both the insert and the read have used it.
        read.ParamByName("ID").SetInteger(id++);
        read.Open();
        // Comparing whole Values checks the held type as well as the content: a 64-bit 42 would
        // not equal the expected 32-bit 42.
        EXPECT_EQ(read.FieldAt(0).AsValue(), c.expectedRead)
            << c.column << " <- " << read.FieldAt(0).AsString();
    }
}

TEST_F(TypesRoundTripTest, ValueThatDoesNotFitIsAClearError) {
    // One query is used for all three failures, so each later step also shows that a failed
    // ExecSQL leaves the query ready for a new value.
    Query q(*connection);
    q.SetSQL("INSERT INTO " + table + " (ID, INT32) VALUES (1000, :V)");
    q.ParamByName("V").SetString("twelve");
    EXPECT_THROW(q.ExecSQL(), DbError);
    q.ParamByName("V").SetDate(year(2024) / 1 / 1);
    try {
        q.ExecSQL();
        FAIL() << "a date went into an integer";
    } catch (const DbError& e) {
        // The message must name the parameter, so that a user of a long statement can tell which
        // value was refused.
        EXPECT_NE(std::string(e.what()).find("Parameter 'V'"), std::string::npos) << e.what();
    }
    // 2 to the power 40 fits the 64-bit value but is far above the INTEGER limit of 2147483647.
    q.ParamByName("V").SetLargeInt(int64_t{1} << 40);
    EXPECT_THROW(q.ExecSQL(), DbError) << "the server checks the narrower range";
    EXPECT_EQ(dbtest::ScalarInt(*connection, "SELECT COUNT(*) FROM " + table + " WHERE ID = 1000"),
              0);
}

TEST_F(TypesRoundTripTest, RepeatedNameIsBoundAtEveryPlace) {
    // Only the first two columns matter: SMALL is 5 and INT32 is 6, so SMALL + 1 and INT32 both
    // equal 6.
    InsertRow(300, {int32_t{5}, int32_t{6}, std::monostate{}, std::monostate{}, std::monostate{},
                    std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
                    std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{},
                    std::monostate{}, std::monostate{}, std::monostate{}});
    Query q(*connection);
    q.SetSQL("SELECT COUNT(*) FROM " + table + " WHERE ID = :id AND SMALL + 1 = :n AND INT32 = :N");
    q.ParamByName("ID").SetInteger(300);
    // Parameter names ignore case, so :n and :N are one parameter and this single call fills both
    // places. If either stayed unset, the count would not be 1.
    q.ParamByName("n").SetInteger(6);
    q.Open();
    EXPECT_EQ(q.FieldAt(0).AsInteger(), 1);
}

}  // namespace
