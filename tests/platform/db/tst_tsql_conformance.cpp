// What the embedded backend answers for T-SQL constructs, against what the server answers
// (from the vendor's T-SQL reference). Each row runs through the public connection API.
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/Connection.h"
#include "platform/db/connection_sqlite.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace platform::db;

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without the suffix, and that slot runs once per row after reading the row's
// columns with QFETCH. Every test opens its own in-memory embedded connection, so no state passes
// between tests or rows except the fixed clock.
class TestTsqlConformance : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after each test function, and for data-driven tests after each row.
    // Resetting here keeps a fixed time set by one test, such as 2026-01-10 00:00 or 08:00:00.005,
    // from reaching a later test that reads GETDATE().
    void cleanup() { Clock::reset(); }
    void answers_as_the_server_data();
    void answers_as_the_server();
    void writes_as_the_server_data();
    void writes_as_the_server();
    void update_and_delete_from_a_join_data();
    void update_and_delete_from_a_join();
    void batch_with_variables_reports_the_insert();
    void sequence_draws_increasing_values();
    void sequence_never_created_is_named();
    void sequences_on_the_migrated_schema();
    void product_short_code_on_the_migrated_schema();
    void empty_text_inserted_into_a_date_column_is_day_zero();
    void getdate_keeps_its_milliseconds();
};

namespace {

// Each table every row may use.
const QString kSetup = uR"(
CREATE TABLE T (
  t_key INT PRIMARY KEY,
  t_code VARCHAR(10),
  t_num INT,
  t_date DATETIME,
  t_flag VARCHAR(1),
  t_text VARCHAR(20),
  t_price DECIMAL(18,4),
  t_cost MONEY,
  t_guid UNIQUEIDENTIFIER
);
INSERT INTO T VALUES (1, 'ab', 10, '2024-03-05 14:07:00', NULL, '01', 1.5, 10.1, '{6F9619FF-8B86-D011-B42D-00C04FC964FF}');
INSERT INTO T VALUES (2, 'AB ', 20, '2024-12-31 23:59:59', 'S', 'x', 2.25, 20.2, NULL);
INSERT INTO T VALUES (3, 'cd', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
CREATE TABLE U (u_key INT PRIMARY KEY, u_t_key INT, u_val VARCHAR(10));
INSERT INTO U VALUES (1, 1, 'x');
INSERT INTO U VALUES (2, 2, 'y');
)"_s;

} // namespace

// Each row is a batch, the value the server would put in the first column of its first row, and a
// fragment of the server's error text. An expected error is marked by an invalid QVariant together
// with a non-empty error column.
void TestTsqlConformance::answers_as_the_server_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariant>("result"); // first column of the first row; an invalid QVariant for an error
    QTest::addColumn<QString>("error"); // part of the server's message

    // Missing functions and statements
    QTest::newRow("YEAR") << u"SELECT YEAR(t_date) FROM T WHERE t_key = 1"_s << QVariant(2024) << QString();
    // Row 2's date is 2024-12-31, so the expression is 12 * 100 + 31 = 1231.
    QTest::newRow("MONTH, DAY") << u"SELECT MONTH(t_date) * 100 + DAY(t_date) FROM T WHERE t_key = 2"_s
                                << QVariant(1231) << QString();
    // GETDATE() reads the clock fixed at 2026-01-10 by answers_as_the_server. YEAR gives 2026,
    // RIGHT turns it into the text '2026' and keeps '26', so the answer is a text, not the number
    // 26.
    QTest::newRow("RIGHT(YEAR(GETDATE()), 2)")
        << u"SELECT RIGHT(YEAR(GETDATE()), 2)"_s << QVariant(u"26"_s) << QString();
    // 2024-03-03 is a Sunday, and with Sunday as the first day of the week its weekday number is
    // 1.
    QTest::newRow("DATEPART weekday, Sunday first")
        << u"SELECT DATEPART(dw, '2024-03-03')"_s << QVariant(1) << QString();
    // Row 2's December date falls in quarter 4.
    QTest::newRow("DATEPART quarter") << u"SELECT DATEPART(qq, t_date) FROM T WHERE t_key = 2"_s << QVariant(4)
                                      << QString();
    // 2024 is a leap year, so adding one month to January 31 stops at February 29 rather than
    // running into March.
    QTest::newRow("DATEADD month keeps the last day")
        << u"SELECT DATEADD(month, 1, '2024-01-31')"_s << QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0)))
        << QString();
    // Only the day changes: 2024-03-05 14:07 becomes 2024-03-04 14:07.
    QTest::newRow("DATEADD day, negative") << u"SELECT DATEADD(dd, -1, t_date) FROM T WHERE t_key = 1"_s
                                           << QVariant(QDateTime(QDate(2024, 3, 4), QTime(14, 7))) << QString();
    // Row 2 stores 'AB ' with a trailing blank, and DATALENGTH counts it, giving 3 rather than 2.
    QTest::newRow("DATALENGTH keeps trailing blanks")
        << u"SELECT DATALENGTH(t_code) FROM T WHERE t_key = 2"_s << QVariant(3) << QString();
    // An INT occupies 4 bytes whatever its value, here 10.
    QTest::newRow("DATALENGTH of int") << u"SELECT DATALENGTH(t_num) FROM T WHERE t_key = 1"_s << QVariant(4)
                                       << QString();
    // Style 103 writes day/month/year, so 2024-03-05 becomes '05/03/2024'.
    QTest::newRow("CONVERT style 103") << u"SELECT CONVERT(VARCHAR(10), t_date, 103) FROM T WHERE t_key = 1"_s
                                       << QVariant(u"05/03/2024"_s) << QString();
    // Style 112 writes yyyymmdd with no separators.
    QTest::newRow("CONVERT style 112") << u"SELECT CONVERT(VARCHAR(8), t_date, 112) FROM T WHERE t_key = 1"_s
                                       << QVariant(u"20240305"_s) << QString();
    // The reverse of style 103: '05/03/2024' is read as day 5 of March, not May 3.
    QTest::newRow("CONVERT text style 103 to datetime")
        << u"SELECT CONVERT(DATETIME, '05/03/2024', 103)"_s << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))
        << QString();
    // The temporary table lives only inside this batch. The DROP after the SELECT does not replace
    // the SELECT's rows as the batch's answer, so the count of T's three keys is what is read.
    QTest::newRow("#temp table created, used, dropped")
        << u"CREATE TABLE #A (k INT); INSERT INTO #A SELECT t_key FROM T; SELECT COUNT(*) FROM #A; DROP TABLE #A"_s
        << QVariant(3) << QString();

    // Conversions
    QTest::newRow("CAST text to INT") << u"SELECT CAST(' 42 ' AS INT)"_s << QVariant(42) << QString();
    // A text with a decimal point is refused for INT, unlike a numeric -2.7, which the row further
    // down truncates.
    QTest::newRow("CAST '1.5' AS INT fails")
        << u"SELECT CAST('1.5' AS INT)"_s << QVariant() << u"converting the varchar value '1.5' to data type int"_s;
    // Exponent notation in text is refused for INT as well.
    QTest::newRow("CAST '1E003' AS INT fails")
        << u"SELECT CAST('1E003' AS INT)"_s << QVariant() << u"converting the varchar value '1E003' to data type int"_s;
    // 2147483648 is one more than the largest INT, 2147483647, so the conversion overflows.
    QTest::newRow("CAST out of int range fails")
        << u"SELECT CAST('2147483648' AS INT)"_s << QVariant() << u"overflow"_s;
    // A numeric value truncates toward zero: -2.7 becomes -2, not -3.
    QTest::newRow("CAST real to INT truncates") << u"SELECT CAST(-2.7 AS INT)"_s << QVariant(-2) << QString();
    // TRY_CAST gives NULL where CAST would raise, and ISNULL then turns that NULL into -1.
    QTest::newRow("TRY_CAST gives NULL") << u"SELECT ISNULL(TRY_CAST('1.5' AS INT), -1)"_s << QVariant(-1) << QString();
    // Leading zeros are accepted: '0012' becomes 12.
    QTest::newRow("TRY_CAST of a number") << u"SELECT TRY_CAST('0012' AS INT)"_s << QVariant(12) << QString();
    QTest::newRow("CAST text to DECIMAL rounds")
        << u"SELECT CAST('2.345' AS DECIMAL(5,2))"_s << QVariant(2.35) << QString();
    // A text that is no number is refused for DECIMAL, with the server's varchar-to-numeric
    // wording.
    QTest::newRow("CAST 'abc' AS DECIMAL fails")
        << u"SELECT CAST('abc' AS DECIMAL(5,2))"_s << QVariant() << u"converting data type varchar to numeric"_s;

    // Dates as text
    QTest::newRow("datetime to varchar, default form") << u"SELECT CAST(t_date AS VARCHAR(30)) FROM T WHERE t_key = 1"_s
                                                       << QVariant(u"Mar  5 2024  2:07PM"_s) << QString();
    // The fixed clock reads 2026-01-10 00:00. The default form writes the month abbreviation, the
    // day, the year and a 12-hour time, so midnight appears as 12:00AM. In the row above, the day
    // 5 and the hour 2 are each padded with a blank, as in 'Mar  5 2024  2:07PM'.
    QTest::newRow("GETDATE to varchar(max)")
        << u"SELECT cast(getdate() as varchar(max))"_s << QVariant(u"Jan 10 2026 12:00AM"_s) << QString();

    // A text that looks like a date stays text; a datetime expression is a date
    QTest::newRow("date-like literal stays text")
        << u"SELECT '2024-03-05 14:07:00' AS quando, t_key FROM T WHERE t_key = 1"_s
        << QVariant(u"2024-03-05 14:07:00"_s) << QString();
    // Style 120 writes yyyy-mm-dd hh:mi:ss. The CONVERT result is VARCHAR, and the QString type
    // check in answers_as_the_server makes sure it is not turned back into a date.
    QTest::newRow("date-like text through a function stays text")
        << u"SELECT CONVERT(VARCHAR(19), t_date, 120) FROM T WHERE t_key = 1"_s << QVariant(u"2024-03-05 14:07:00"_s)
        << QString();
    // DECLARE, SET and SELECT are separated only by blanks, with no semicolons. The VARCHAR
    // variable keeps the trimmed text as text.
    QTest::newRow("date-like text in a variable stays text")
        << u"DECLARE @d VARCHAR(30) SET @d = LTRIM(' 2024-03-05 14:07:00') SELECT @d"_s
        << QVariant(u"2024-03-05 14:07:00"_s) << QString();
    // ORDER BY t_key makes TOP 1 choose row 1. RTRIM drops the two trailing blanks, and the result
    // must still be a text.
    QTest::newRow("date-like text after TOP stays text")
        << u"SELECT TOP 1 RTRIM('2024-03-05 14:07:00  ') FROM T ORDER BY t_key"_s << QVariant(u"2024-03-05 14:07:00"_s)
        << QString();
    // The literal '20' is compared with the INT column, so it is converted to 20 and picks row 2.
    QTest::newRow("TOP whose SELECT ends in a literal compared with a number")
        << u"SELECT TOP 1 t_key FROM T WHERE t_num = '20'"_s << QVariant(2) << QString();
    // A CASE whose only branch is a date-like text yields that text and not a date.
    QTest::newRow("date-like text of a CASE stays text")
        << u"SELECT CASE WHEN t_key = 1 THEN '2024-03-05 14:07:00' END AS c, t_key FROM T WHERE t_key = 1"_s
        << QVariant(u"2024-03-05 14:07:00"_s) << QString();
    // Unlike the literals above, an explicit CAST to DATETIME yields a QDateTime.
    QTest::newRow("CAST AS DATETIME is a date") << u"SELECT CAST('2024-03-05 14:07:00' AS DATETIME)"_s
                                                << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7))) << QString();
    // MAX skips row 3's NULL and returns row 2's 2024-12-31 23:59:59 as a date.
    QTest::newRow("MAX of a date column is a date")
        << u"SELECT MAX(t_date) AS d FROM T"_s << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)))
        << QString();
    // The derived table's column comes from DATEADD, and it stays a date through the outer SELECT:
    // 2024-03-05 14:07 plus one day.
    QTest::newRow("date of a derived table is a date")
        << u"SELECT q.d FROM (SELECT DATEADD(day, 1, t_date) AS d FROM T WHERE t_key = 1) AS q"_s
        << QVariant(QDateTime(QDate(2024, 3, 6), QTime(14, 7))) << QString();

    // GUIDs and dates from text
    QTest::newRow("CAST(uniqueidentifier AS VARCHAR(36))")
        << u"SELECT CAST(t_guid AS VARCHAR(36)) FROM T WHERE t_key = 1"_s
        << QVariant(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s) << QString();
    // 32 hex digits and 4 hyphens make 36 characters.
    QTest::newRow("LEN of a GUID as text is 36")
        << u"SELECT LEN(CONVERT(VARCHAR(36), t_guid)) FROM T WHERE t_key = 1"_s << QVariant(36) << QString();
    // The lowercase text without braces matches row 1's uppercase GUID with braces. Rows 2 and 3
    // hold NULL, so the count is 1.
    QTest::newRow("GUID = text compares as GUIDs")
        << u"SELECT COUNT(*) FROM T WHERE t_guid = '6f9619ff-8b86-d011-b42d-00c04fc964ff'"_s << QVariant(1)
        << QString();
    // The braced text on the left-hand side compares the same way.
    QTest::newRow("text = GUID compares as GUIDs")
        << u"SELECT COUNT(*) FROM T WHERE '{6f9619ff-8b86-d011-b42d-00c04fc964ff}' = t_guid"_s << QVariant(1)
        << QString();
    // 'abc' cannot become a GUID, so the comparison raises an error instead of simply being false.
    QTest::newRow("GUID = malformed text fails")
        << u"SELECT COUNT(*) FROM T WHERE t_guid = 'abc'"_s << QVariant() << u"character string to uniqueidentifier"_s;
    // An empty text written into a DATETIME column becomes 1900-01-01 00:00, not NULL and not an
    // error.
    QTest::newRow("'' set into a date column is day zero")
        << u"UPDATE T SET t_date = '' WHERE t_key = 3; SELECT t_date FROM T WHERE t_key = 3"_s
        << QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0))) << QString();
    // An explicit CAST of '' gives the same day zero.
    QTest::newRow("CAST('' AS DATETIME) is day zero")
        << u"SELECT CAST('' AS DATETIME)"_s << QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0))) << QString();

    // Collation
    QTest::newRow("function result compares case-blind")
        << u"SELECT COUNT(*) FROM T WHERE LEFT(t_code, 1) = 'A'"_s << QVariant(2) << QString();
    // Both sides are literals, and they still compare case-blind with trailing blanks ignored, so
    // 'abc' equals 'ABC  '.
    QTest::newRow("literal compared with literal")
        << u"SELECT CASE WHEN 'abc' = 'ABC  ' THEN 1 ELSE 0 END"_s << QVariant(1) << QString();
    // UPPER gives 'AB', 'AB ' and 'CD', and each equals its own row's code case-blind, so all 3
    // rows match.
    QTest::newRow("UPPER result against a column")
        << u"SELECT COUNT(*) FROM T WHERE UPPER(t_code) = t_code"_s << QVariant(3) << QString();
    // 'a' and 'A ' collapse into one value and 'b' is another, so the UNION has 2 rows.
    QTest::newRow("UNION removes duplicates case-blind")
        << u"SELECT COUNT(*) FROM (SELECT 'a' AS v UNION SELECT 'A ' UNION SELECT 'b') AS q"_s << QVariant(2)
        << QString();
    // Row 1's 'ab' and row 2's 'AB ' are one value for UNION, so 1 row remains.
    QTest::newRow("UNION of columns removes duplicates")
        << u"SELECT COUNT(*) FROM (SELECT t_code FROM T WHERE t_key = 1 UNION SELECT t_code FROM T WHERE t_key = 2) AS q"_s
        << QVariant(1) << QString();
    // UNION ALL keeps all three rows, and the first row after ORDER BY v is 'A'.
    QTest::newRow("ORDER BY over UNION sorts case-blind")
        << u"SELECT v FROM (SELECT 'b' AS v UNION ALL SELECT 'A' UNION ALL SELECT 'c') AS q ORDER BY v"_s
        << QVariant(u"A"_s) << QString();
    // The per-key maxima are 'AB', 'AB ' and 'CD'. Sorted descending, 'CD' comes first, so the
    // answer is key 3.
    QTest::newRow("ORDER BY an aggregate sorts case-blind")
        << u"SELECT t_key FROM T GROUP BY t_key ORDER BY MAX(UPPER(t_code)) DESC, t_key"_s << QVariant(3) << QString();
    // LOWER gives 'ab', 'ab ' and 'cd'. The descending order puts 'cd' first, which is row 3.
    QTest::newRow("ORDER BY a function result")
        << u"SELECT t_key FROM T ORDER BY LOWER(t_code) DESC, t_key DESC"_s << QVariant(3) << QString();
    // RTRIM gives 'ab', 'AB' and 'cd', and DISTINCT folds the first two case-blind, leaving 2.
    QTest::newRow("DISTINCT of function results")
        << u"SELECT COUNT(*) FROM (SELECT DISTINCT RTRIM(t_code) AS c FROM T) AS q"_s << QVariant(2) << QString();
    // LEFT gives 'a', 'A' and 'c', which form 2 groups.
    QTest::newRow("GROUP BY a function result")
        << u"SELECT COUNT(*) FROM (SELECT LEFT(t_code, 1) AS c FROM T GROUP BY LEFT(t_code, 1)) AS q"_s << QVariant(2)
        << QString();
    // A table created inside the batch compares like the setup's tables: 'Ab ' equals 'aB'.
    QTest::newRow("CREATE TABLE at run time compares as the schema")
        << u"CREATE TABLE R (r VARCHAR(MAX)); INSERT INTO R VALUES ('Ab '); SELECT COUNT(*) FROM R WHERE r = 'aB'; DROP TABLE R"_s
        << QVariant(1) << QString();
    // UPPER('a') + 'B' is 'AB', which matches row 1's 'ab' and row 2's 'AB ', giving 2. NEWID
    // fills the UNIQUEIDENTIFIER column of the temporary table.
    QTest::newRow("#temp table compares as the schema")
        << u"CREATE TABLE #R (r VARCHAR(10), g UNIQUEIDENTIFIER); INSERT INTO #R VALUES ('a', NEWID()); "
           "SELECT COUNT(*) FROM #R a INNER JOIN T ON T.t_code = UPPER(a.r) + 'B'; DROP TABLE #R"_s
        << QVariant(2) << QString();
    // 'ab' and 'AB ' both match 'AB', since the value's trailing blank is ignored. 'cd' does not
    // match.
    QTest::newRow("LIKE ignores the value's trailing blanks")
        << u"SELECT COUNT(*) FROM T WHERE t_code LIKE 'AB'"_s << QVariant(2) << QString();
    // The pattern's own trailing blank must be matched, so only row 2's 'AB ' counts.
    QTest::newRow("LIKE keeps the pattern's trailing blanks")
        << u"SELECT COUNT(*) FROM T WHERE t_code LIKE 'ab '"_s << QVariant(1) << QString();
    // The values are 'AB ', 'AB  ' and 'CD '. The first two match 'ab', because their trailing
    // blanks are ignored.
    QTest::newRow("LIKE on a function result")
        << u"SELECT COUNT(*) FROM T WHERE UPPER(t_code) + ' ' LIKE 'ab'"_s << QVariant(2) << QString();
    QTest::newRow("UPPER of accented letters") << u"SELECT UPPER('ação')"_s << QVariant(u"AÇÃO"_s) << QString();
    // 'ab' and 'AB ' start with AB case-blind, and 'cd' does not.
    QTest::newRow("LIKE prefix, case and trailing blanks")
        << u"SELECT COUNT(*) FROM T WHERE t_code LIKE 'AB%'"_s << QVariant(2) << QString();

    // UPDATE ... FROM and DELETE ... FROM
    QTest::newRow("UPDATE alias FROM a join")
        << u"UPDATE a SET a.t_num = ISNULL(a.t_num, 0) + LEN(b.u_val) FROM T a INNER JOIN U b ON b.u_t_key = a.t_key "
           "WHERE b.u_val = 'y'; SELECT SUM(t_num) FROM T"_s
        << QVariant(31) << QString();
    // The join sets row 1 to 'x' and row 2 to 'y'. Row 3 has no U row, so it keeps 'cd'.
    QTest::newRow("UPDATE table FROM a join on the table name")
        << u"UPDATE T SET t_code = U.u_val FROM T INNER JOIN U ON U.u_t_key = T.t_key; "
           "SELECT COUNT(*) FROM T WHERE t_code IN ('x', 'y')"_s
        << QVariant(2) << QString();
    // T is not in the FROM list, so it is joined to U through the WHERE. Row 1 gets 100 and row 2
    // gets 200. Row 3 stays NULL, and SUM skips it, giving 300.
    QTest::newRow("UPDATE FROM another table joins the target")
        << u"UPDATE T SET T.t_num = u_key * 100 FROM U WHERE u_t_key = t_key; SELECT SUM(t_num) FROM T"_s
        << QVariant(300) << QString();
    // Row 3 has no U match, so ISNULL gives it 0, while rows 1 and 2 get 1 and 2. That leaves one
    // row at 0.
    QTest::newRow("UPDATE alias FROM a LEFT JOIN keeps unmatched rows")
        << u"UPDATE t SET t_num = ISNULL(u.u_key, 0) FROM T t LEFT JOIN U u ON u.u_t_key = t.t_key; "
           "SELECT COUNT(*) FROM T WHERE t_num = 0"_s
        << QVariant(1) << QString();
    // The UPDATE sets keys 1 and 2 to 'x' and 'y'. Key 9 has no U row, so the DELETE removes it.
    // 'x' and 'y' then match 'X' and 'Y' case-blind.
    QTest::newRow("UPDATE #temp FROM a join, DELETE #temp FROM a join")
        << u"CREATE TABLE #A (k INT, v VARCHAR(10)); INSERT INTO #A VALUES (1, NULL), (2, NULL), (9, NULL); "
           "UPDATE a SET v = u.u_val FROM #A a INNER JOIN U u ON u.u_t_key = a.k; "
           "DELETE #A FROM #A LEFT JOIN U ON U.u_t_key = #A.k WHERE U.u_key IS NULL; "
           "SELECT COUNT(*) FROM #A WHERE v IN ('X', 'Y'); DROP TABLE #A"_s
        << QVariant(2) << QString();
    // 'AB' matches rows 1 and 2, which are both U rows' targets, so U ends up empty.
    QTest::newRow("DELETE alias FROM a join")
        << u"DELETE u FROM U u INNER JOIN T t ON t.t_key = u.u_t_key WHERE t.t_code = 'AB'; SELECT COUNT(*) FROM U"_s
        << QVariant(0) << QString();
    // U row 1 joins T row 1, but row 1's 10 fails t_num > 10, so the LEFT JOIN finds nothing and
    // the row is deleted. U row 2 meets row 2's 20 and stays, so MAX(u_key) is 2.
    QTest::newRow("DELETE FROM table FROM a LEFT JOIN")
        << u"DELETE FROM U FROM U LEFT JOIN T ON T.t_key = U.u_t_key AND T.t_num > 10 WHERE T.t_key IS NULL; "
           "SELECT MAX(u_key) FROM U"_s
        << QVariant(2) << QString();

    // Types of expressions
    QTest::newRow("ISNULL has the type of its first argument (varchar(1))")
        << u"SELECT ISNULL(t_flag, 'STRING') FROM T WHERE t_key = 1"_s << QVariant(u"S"_s) << QString();
    // Row 3's t_num is NULL. The INT type of ISNULL's first argument turns '' into 0.
    QTest::newRow("ISNULL of an int column with ''")
        << u"SELECT ISNULL(t_num, '') FROM T WHERE t_key = 3"_s << QVariant(0) << QString();
    // The INT wins the type contest, so '1' is converted and the sum is 3, not the text '12'.
    QTest::newRow("'1' + 2 adds") << u"SELECT '1' + 2"_s << QVariant(3) << QString();
    // Row 1's '01' converts to 1, and adding 1 gives 2.
    QTest::newRow("text column + int adds")
        << u"SELECT t_text + 1 FROM T WHERE t_key = 1"_s << QVariant(2) << QString();
    // The text has a letter, so its conversion to int fails.
    QTest::newRow("'A000000001' + 1 fails") << u"SELECT 'A000000001' + 1"_s << QVariant()
                                            << u"converting the varchar value 'A000000001' to data type int"_s;
    // Both arguments are texts, so + concatenates: '' + 'ab' gives 'ab'.
    QTest::newRow("ISNULL(a, '') + b concatenates")
        << u"SELECT ISNULL(t_flag, '') + t_code FROM T WHERE t_key = 1"_s << QVariant(u"ab"_s) << QString();
    // Row 2 gives 'AB ' + 'x', and the blank inside is kept.
    QTest::newRow("UPPER(a) + LOWER(b) concatenates")
        << u"SELECT UPPER(t_code) + LOWER(t_text) FROM T WHERE t_key = 2"_s << QVariant(u"AB x"_s) << QString();
    // LEFT and RIGHT return texts, so 'A' + 'D' gives 'AD'.
    QTest::newRow("LEFT + RIGHT concatenates")
        << u"SELECT LEFT('AB', 1) + RIGHT('CD', 1)"_s << QVariant(u"AD"_s) << QString();
    // Row 1's '01' is a text column, so nothing is converted and the result is 'ab01', not a sum.
    QTest::newRow("two text columns concatenate")
        << u"SELECT t_code + t_text FROM T WHERE t_key = 1"_s << QVariant(u"ab01"_s) << QString();
    // The CASE yields the INT 1, so '1' converts and the sum is 2.
    QTest::newRow("CASE of numbers + text adds")
        << u"SELECT CASE WHEN t_key = 1 THEN 1 ELSE 0 END + '1' FROM T WHERE t_key = 1"_s << QVariant(2) << QString();
    // The CASE yields the text 'a', so the result is the concatenation 'a1'.
    QTest::newRow("CASE of texts + text concatenates")
        << u"SELECT CASE WHEN t_key = 1 THEN 'a' ELSE 'b' END + '1' FROM T WHERE t_key = 1"_s << QVariant(u"a1"_s)
        << QString();
    // The sub-query gives the INT 3, so '1' converts and the result is 4.
    QTest::newRow("sub-query of a number + text adds")
        << u"SELECT (SELECT MAX(t_key) FROM T) + '1'"_s << QVariant(4) << QString();
    // Subtracting a number from a datetime counts days: 2026-01-10 minus 1 is 2026-01-09.
    QTest::newRow("GETDATE() - 1 is yesterday")
        << u"SELECT GETDATE() - 1"_s << QVariant(QDateTime(QDate(2026, 1, 9), QTime(0, 0))) << QString();
    // 1.5 days is 36 hours: 2024-03-05 14:07 becomes 2024-03-07 02:07.
    QTest::newRow("datetime column + 1.5 days") << u"SELECT t_date + 1.5 FROM T WHERE t_key = 1"_s
                                                << QVariant(QDateTime(QDate(2024, 3, 7), QTime(2, 7))) << QString();
    // The difference is 1 day, 2 hours and 7 minutes. Counted from day zero, 1900-01-01, that
    // reads as 1900-01-02 02:07.
    QTest::newRow("date - date is a datetime from day zero")
        << u"SELECT t_date - '2024-03-04 12:00:00' FROM T WHERE t_key = 1"_s
        << QVariant(QDateTime(QDate(1900, 1, 2), QTime(2, 7))) << QString();
    // From 2024-03-05 14:07:00 to 2024-12-31 23:59:59 is 301 days and 9:52:59. Day zero plus 301
    // days is 1900-10-29, the expected value.
    QTest::newRow("date - date of two columns")
        << u"SELECT b.t_date - a.t_date FROM T a, T b WHERE a.t_key = 1 AND b.t_key = 2"_s
        << QVariant(QDateTime(QDate(1900, 10, 29), QTime(9, 52, 59))) << QString();
    // GETDATE() - GETDATE() is day zero, and one more day back is 1899-12-31.
    QTest::newRow("date - date, then - 1 day")
        << u"SELECT GETDATE() - GETDATE() - 1"_s << QVariant(QDateTime(QDate(1899, 12, 31), QTime(0, 0))) << QString();
    // 'AB' equals both 'ab' and 'AB ' under the collation, so the sum is 2.
    QTest::newRow("simple CASE over a text column, case and trailing blanks")
        << u"SELECT SUM(CASE t_code WHEN 'AB' THEN 1 ELSE 0 END) FROM T"_s << QVariant(2) << QString();
    // The values 'AB ' and 'AB  ' match 'ab' for 10 each, and 'CD ' matches 'CD' for 1, giving 21.
    QTest::newRow("simple CASE over a function result")
        << u"SELECT SUM(CASE UPPER(t_code) + ' ' WHEN 'ab' THEN 10 WHEN 'CD' THEN 1 ELSE 0 END) FROM T"_s
        << QVariant(21) << QString();
    // 'x ' equals 'X' once case and trailing blanks are ignored.
    QTest::newRow("simple CASE of a literal")
        << u"SELECT CASE 'x ' WHEN 'X' THEN 'sim' ELSE 'não' END"_s << QVariant(u"sim"_s) << QString();
    // The WHEN values are numbers, so row 1's '01' is converted to 1 and picks 'um'.
    QTest::newRow("simple CASE of a text column against numbers")
        << u"SELECT CASE t_text WHEN 2 THEN 'dois' WHEN 1 THEN 'um' END FROM T WHERE t_key = 1"_s << QVariant(u"um"_s)
        << QString();
    // The INT 10 is compared with '010', which converts to 10, so 'dez' is chosen.
    QTest::newRow("simple CASE of a number against texts")
        << u"SELECT CASE t_num WHEN '010' THEN 'dez' ELSE 'outro' END FROM T WHERE t_key = 1"_s << QVariant(u"dez"_s)
        << QString();
    // The WHEN values are numbers, so 'ab' must be converted to int, and that fails.
    QTest::newRow("simple CASE of a non-numeric text against numbers fails")
        << u"SELECT CASE t_code WHEN 1 THEN 'um' END FROM T WHERE t_key = 1"_s << QVariant()
        << u"converting the varchar value 'ab' to data type int"_s;
    QTest::newRow("'01' = 1 is true") << u"SELECT CASE WHEN '01' = 1 THEN 1 ELSE 0 END"_s << QVariant(1) << QString();
    // Row 2's 'x' cannot become an int, and the message quotes it.
    QTest::newRow("a text column = number fails on a row that is no number")
        << u"SELECT COUNT(*) FROM T WHERE t_text = 1"_s << QVariant() << u"'x'"_s;
    // With row 1 alone, '01' converts to 1 and the count is 1, whereas the row above fails on row
    // 2's 'x'.
    QTest::newRow("text = number converts the text")
        << u"SELECT COUNT(*) FROM T WHERE t_key = 1 AND t_text = 1"_s << QVariant(1) << QString();
    // Row 1's 'ab' cannot be converted.
    QTest::newRow("non-numeric text = number fails")
        << u"SELECT COUNT(*) FROM T WHERE t_code = 1"_s << QVariant() << u"converting the varchar value"_s;
    // '01' becomes 1, which is in the list.
    QTest::newRow("text column IN numbers converts the text")
        << u"SELECT COUNT(*) FROM T WHERE t_key = 1 AND t_text IN (1, 2)"_s << QVariant(1) << QString();
    // '01' becomes 1, which lies between 0 and 5.
    QTest::newRow("text column BETWEEN numbers converts the text")
        << u"SELECT COUNT(*) FROM T WHERE t_key = 1 AND t_text BETWEEN 0 AND 5"_s << QVariant(1) << QString();
    // '10' and '020' convert to 10 and 20, matching rows 1 and 2.
    QTest::newRow("int column IN texts converts the texts")
        << u"SELECT COUNT(*) FROM T WHERE t_num IN ('10', '020')"_s << QVariant(2) << QString();
    // A text expression (no bare column) compares under the server's collation: case-blind,
    // trailing blanks ignored, in a list as against one value. Row 3's '   ' is ''.
    const QString texts = u"UPDATE T SET t_text = '   ' WHERE t_key = 3; SELECT COUNT(*) FROM T WHERE %1"_s;
    // The values are '01', 'x' and row 3's '   '. The blanks equal '' and 'x' equals 'X', so all 3
    // rows match.
    QTest::newRow("text expression IN texts, blanks and case")
        << texts.arg(u"ISNULL(t_text, '') IN ('', '01', 'X')"_s) << QVariant(3) << QString();
    // Only row 2's 'x' is in neither '' nor '01'.
    QTest::newRow("text expression NOT IN texts, blanks and case")
        << texts.arg(u"ISNULL(t_text, '') NOT IN ('', '01')"_s) << QVariant(1) << QString();
    // LOWER('0') + '1' is '01', which matches row 1, and '' matches row 3, giving 2.
    QTest::newRow("text expression IN a text and a function result")
        << texts.arg(u"ISNULL(t_text, '') IN ('', LOWER('0') + '1')"_s) << QVariant(2) << QString();
    // Row 3 matches through ISNULL = ''. Row 2 matches because 'X' equals 'x  '. Row 1 matches
    // neither.
    QTest::newRow("text expression = text, blanks and case")
        << texts.arg(u"ISNULL(t_text, '') = '' OR UPPER(t_text) = 'x  '"_s) << QVariant(2) << QString();
    // Row 3 fails <> '', and row 2's 'x' equals 'X' case-blind, so only row 1 is left.
    QTest::newRow("text expression <> text, blanks and case")
        << texts.arg(u"ISNULL(t_text, '') <> '' AND LOWER(t_text) <> 'X'"_s) << QVariant(1) << QString();
    // LTRIM gives '01', which the numeric list converts to 1.
    QTest::newRow("text expression IN numbers converts the text")
        << u"SELECT CASE WHEN LTRIM(' 01') IN (1, 2) THEN 1 ELSE 0 END"_s << QVariant(1) << QString();
    // AVG skips row 3's NULL: (10 + 20) / 2 = 15, as an INT.
    QTest::newRow("AVG of an int column is an int")
        << u"SELECT AVG(t_num) FROM T WHERE t_key < 3 OR t_key = 3"_s << QVariant(15) << QString();
    // (1 + 2) / 2 = 1.5, which truncates to 1 because the column is INT.
    QTest::newRow("AVG of int truncates") << u"SELECT AVG(t_key) FROM T WHERE t_key < 3"_s << QVariant(1) << QString();
    // An empty text converts to 0, not to an error.
    QTest::newRow("CAST('' AS INT) is 0") << u"SELECT CAST('' AS INT)"_s << QVariant(0) << QString();
    // The DECIMAL(5,2) value prints at its scale as '1.50', not as '1.5'.
    QTest::newRow("CAST(decimal AS VARCHAR) keeps the scale")
        << u"SELECT CAST(CAST(1.50 AS DECIMAL(5,2)) AS VARCHAR(10))"_s << QVariant(u"1.50"_s) << QString();
    // The column's scale is 4, so 1.5 prints as '1.5000'.
    QTest::newRow("CAST(decimal column AS VARCHAR)")
        << u"SELECT CAST(t_price AS VARCHAR(20)) FROM T WHERE t_key = 1"_s << QVariant(u"1.5000"_s) << QString();
    // The literal 2.50 has scale 2, and that scale carries into its text.
    QTest::newRow("decimal literal to text")
        << u"SELECT CONVERT(VARCHAR(10), 2.50)"_s << QVariant(u"2.50"_s) << QString();
    // Row 2's 2.25 at scale 4 is '2.2500', which is then concatenated after 'V: '.
    QTest::newRow("text + decimal literal concatenates after conversion")
        << u"SELECT 'V: ' + CAST(t_price AS VARCHAR(20)) FROM T WHERE t_key = 2"_s << QVariant(u"V: 2.2500"_s)
        << QString();

    // Exact decimals
    QTest::newRow("10.10 + 20.20 = 30.30 in a WHERE")
        << u"SELECT COUNT(*) FROM T WHERE 10.10 + 20.20 = 30.30"_s << QVariant(3) << QString();
    // The decimals multiply exactly to 1.21, with no binary rounding.
    QTest::newRow("1.1 * 1.1 = 1.21") << u"SELECT CASE WHEN 1.1 * 1.1 = 1.21 THEN 1 ELSE 0 END"_s << QVariant(1)
                                      << QString();
    // Row 1 gives 10.1 + 1.5, exactly 11.6.
    QTest::newRow("decimal columns add exactly")
        << u"SELECT COUNT(*) FROM T WHERE t_cost + t_price = 11.6 AND t_key = 1"_s << QVariant(1) << QString();
    // 10.1 + 20.2 is exactly 30.3, and row 3's NULL is skipped.
    QTest::newRow("SUM over money without binary noise")
        << u"SELECT CASE WHEN SUM(t_cost) = 30.3 THEN 1 ELSE 0 END FROM T"_s << QVariant(1) << QString();
    // MONEY prints with two decimals, so the sum prints as '30.30'.
    QTest::newRow("SUM over money as text")
        << u"SELECT CAST(SUM(t_cost) AS VARCHAR(20)) FROM T"_s << QVariant(u"30.30"_s) << QString();
    // Row 1's 10.1 prints as '10.10', and 2.5 cast to MONEY prints as '2.50'.
    QTest::newRow("money to text has two decimals")
        << u"SELECT CAST(t_cost AS VARCHAR(20)) + '|' + CONVERT(VARCHAR(20), CAST(2.5 AS MONEY)) FROM T WHERE t_key = 1"_s
        << QVariant(u"10.10|2.50"_s) << QString();
    // ROUND keeps the input's scale of 3, so 123.456 rounded to tens prints as '120.000'.
    QTest::newRow("ROUND to tens") << u"SELECT CAST(ROUND(123.456, -1) AS VARCHAR(10))"_s << QVariant(u"120.000"_s)
                                   << QString();
    QTest::newRow("ROUND to tens, value") << u"SELECT ROUND(123.456, -1)"_s << QVariant(120.0) << QString();
    // Rounding to ten-thousands brings 748.58 down to 0.
    QTest::newRow("ROUND(748.58, -4) is 0") << u"SELECT ROUND(748.58, -4)"_s << QVariant(0.0) << QString();
    // 748.58 rounded to tens is 750, printed at the input's scale 2.
    QTest::newRow("ROUND(748.58, -1) is 750.00")
        << u"SELECT CAST(ROUND(748.58, -1) AS VARCHAR(10))"_s << QVariant(u"750.00"_s) << QString();
    // 123.9995 rounded at the third decimal carries up to 124.000, and it prints at the input's
    // scale 4.
    QTest::newRow("ROUND(123.9995, 3) is 124.0000")
        << u"SELECT CAST(ROUND(123.9995, 3) AS VARCHAR(10))"_s << QVariant(u"124.0000"_s) << QString();
    // The digit after the second decimal is 4, so 123.4545 rounds down to 123.45, printed at scale
    // 4.
    QTest::newRow("ROUND(123.4545, 2) is 123.4500")
        << u"SELECT CAST(ROUND(123.4545, 2) AS VARCHAR(10))"_s << QVariant(u"123.4500"_s) << QString();
    // A non-zero third argument cuts instead of rounding, so 150.75 gives 150.00.
    QTest::newRow("ROUND(150.75, 0, 1) cuts")
        << u"SELECT CAST(ROUND(150.75, 0, 1) AS VARCHAR(10))"_s << QVariant(u"150.00"_s) << QString();
    // The decimal 1.005 is an exact half at scale 2, so it rounds up to 1.01.
    QTest::newRow("CAST 1.005 AS DECIMAL(5,2) rounds up")
        << u"SELECT CAST(CAST(1.005 AS DECIMAL(5,2)) AS VARCHAR(10))"_s << QVariant(u"1.01"_s) << QString();
    // Halves round away from zero: -2.5 becomes -3.
    QTest::newRow("ROUND half away from zero") << u"SELECT ROUND(-2.5, 0)"_s << QVariant(-3.0) << QString();
    // An INT rounds to hundreds and stays an INT: 1250 becomes 1300.
    QTest::newRow("ROUND of an int to hundreds") << u"SELECT ROUND(1250, -2)"_s << QVariant(1300) << QString();
    // With truncation, 123.456 at one decimal is cut to 123.4.
    QTest::newRow("ROUND with truncation") << u"SELECT ROUND(123.456, 1, 1)"_s << QVariant(123.4) << QString();
    // Rounding at the edges: halves either side of zero, a sum of values each rounded to the
    // column's scale first, scales past the exact powers of ten of a double.
    QTest::newRow("SUM of decimals rounds each value half away from zero")
        << u"SELECT CAST(SUM(CAST(t_price * -1.005 AS DECIMAL(18,2))) AS VARCHAR(20)) FROM T"_s << QVariant(u"-3.77"_s)
        << QString();
    // 1.5e9 + 2.25e9 = 3.75e9, and row 3's NULL is skipped. The value prints with all four
    // decimals of the column's scale.
    QTest::newRow("SUM of decimals cut at the scale of a huge value")
        << u"SELECT CAST(SUM(CAST(t_price * 1000000000 AS DECIMAL(18,4))) AS VARCHAR(30)) FROM T"_s
        << QVariant(u"3750000000.0000"_s) << QString();
    // 5e-18 is half of the 17th decimal, so it rounds away from zero to 1e-17.
    QTest::newRow("ROUND to 17 places of a half")
        << u"SELECT ROUND(CAST(0.000000000000000005 AS DECIMAL(38,18)), 17)"_s << QVariant(1e-17) << QString();
    // A FLOAT rounded to 10^18 is 0.
    QTest::newRow("ROUND to -18 places") << u"SELECT ROUND(CAST(123.456 AS FLOAT), -18)"_s << QVariant(0.0)
                                         << QString();
    // 0.5 % 0.3 is 0.2 at a scale of 25.
    QTest::newRow("decimal % decimal at a scale past 22")
        << u"SELECT CAST(0.5 AS DECIMAL(38,25)) % CAST(0.3 AS DECIMAL(38,25))"_s << QVariant(0.2) << QString();
    // The column's scale is 4, so 1.23456 is stored as 1.2346.
    QTest::newRow("a decimal column keeps its scale when set")
        << u"UPDATE T SET t_price = 1.23456 WHERE t_key = 3; SELECT CAST(t_price AS VARCHAR(20)) FROM T WHERE t_key = 3"_s
        << QVariant(u"1.2346"_s) << QString();

    // Modulo keeps the decimals; int % int stays an integer
    QTest::newRow("decimal % int") << u"SELECT 5.5 % 2"_s << QVariant(1.5) << QString();
    // The result keeps the dividend's scale of 1 and prints as '1.5'.
    QTest::newRow("decimal % int at the decimal's scale")
        << u"SELECT CAST(5.5 % 2 AS VARCHAR(10))"_s << QVariant(u"1.5"_s) << QString();
    // The sign follows the dividend: -5.5 % 2 is -1.5.
    QTest::newRow("modulo has the dividend's sign") << u"SELECT -5.5 % 2"_s << QVariant(-1.5) << QString();
    // The divisor's sign is ignored: 5.5 % -2 is 1.5.
    QTest::newRow("negative divisor") << u"SELECT 5.5 % -2"_s << QVariant(1.5) << QString();
    // In exact decimals 0.6 is three times 0.2, so the remainder is 0.
    QTest::newRow("decimal % decimal is exact") << u"SELECT 0.6 % 0.2"_s << QVariant(0.0) << QString();
    // Row 2's 2.25 % 0.5 is 0.25, printed at the column's scale 4 as '0.2500'.
    QTest::newRow("decimal column % decimal, at the larger scale")
        << u"SELECT CAST(t_price % 0.5 AS VARCHAR(20)) FROM T WHERE t_key = 2"_s << QVariant(u"0.2500"_s) << QString();
    // Row 2's 20.2 % 3 is 2.2, still MONEY, so it prints as '2.20'.
    QTest::newRow("money % int stays money")
        << u"SELECT CAST(t_cost % 3 AS VARCHAR(20)) FROM T WHERE t_key = 2"_s << QVariant(u"2.20"_s) << QString();
    // The remainders are 0.5 for row 1 and 0.25 for row 2, and row 3 is NULL, so 1 row matches.
    QTest::newRow("decimal modulo in WHERE")
        << u"SELECT COUNT(*) FROM T WHERE t_price % 1 = 0.5"_s << QVariant(1) << QString();
    // Row 3's price is NULL, so the remainder is NULL and ISNULL gives -1.
    QTest::newRow("decimal modulo of NULL is NULL")
        << u"SELECT ISNULL(t_price % 2, -1) FROM T WHERE t_key = 3"_s << QVariant(-1.0) << QString();
    // Two INTs give an INT remainder of 1.
    QTest::newRow("int % int stays an integer") << u"SELECT 7 % 3"_s << QVariant(1) << QString();
    // Row 2's 20 % 3 is 2.
    QTest::newRow("int column % int") << u"SELECT t_num % 3 FROM T WHERE t_key = 2"_s << QVariant(2) << QString();
    // The server has no modulo for FLOAT, and the embedded backend refuses it with the same
    // message.
    QTest::newRow("float modulo is refused")
        << u"SELECT CAST(1 AS FLOAT) % 2"_s << QVariant() << u"Operand data type float is invalid for modulo"_s;

    // Errors where the server raises them
    QTest::newRow("division by zero") << u"SELECT t_num / 0 FROM T WHERE t_key = 1"_s << QVariant()
                                      << u"Divide by zero error encountered"_s;
    // Row 1 has t_num 10, so the divisor 10 - 10 is 0.
    QTest::newRow("division by a zero expression")
        << u"SELECT 10 / (t_num - 10) FROM T WHERE t_key = 1"_s << QVariant() << u"Divide by zero"_s;
    // Modulo by zero raises the same error as division.
    QTest::newRow("modulo by zero") << u"SELECT 5 % 0"_s << QVariant() << u"Divide by zero"_s;
    // A decimal modulo by zero raises the same error as well.
    QTest::newRow("decimal modulo by zero") << u"SELECT 5.5 % 0"_s << QVariant() << u"Divide by zero"_s;
    // Row 1's t_num - 10 is 0, which makes this a decimal modulo by zero.
    QTest::newRow("decimal column modulo by a zero expression")
        << u"SELECT t_price % (t_num - 10) FROM T WHERE t_key = 1"_s << QVariant() << u"Divide by zero"_s;
    // Row 3's NULL divisor yields NULL and no error, and ISNULL turns it into -1.
    QTest::newRow("division by NULL is NULL")
        << u"SELECT ISNULL(10 / t_num, -1) FROM T WHERE t_key = 3"_s << QVariant(-1) << QString();
    // Two INTs give an INT quotient, so 3.5 is cut to 3.
    QTest::newRow("integer division truncates") << u"SELECT 7 / 2"_s << QVariant(3) << QString();
    // Row 1's 10 divided by row 2's 20 is 0 in integer division.
    QTest::newRow("int column / int column truncates")
        << u"SELECT b.t_num / a.t_num FROM T a, T b WHERE a.t_key = 2 AND b.t_key = 1"_s << QVariant(0) << QString();

    // Division at the server's result scale
    QTest::newRow("10.0 / 3 has scale 6")
        << u"SELECT CAST(10.0 / 3 AS VARCHAR(20))"_s << QVariant(u"3.333333"_s) << QString();
    // An INT divided by a decimal also has 6 decimals.
    QTest::newRow("1 / 3.0 has scale 6") << u"SELECT CAST(1 / 3.0 AS VARCHAR(20))"_s << QVariant(u"0.333333"_s)
                                         << QString();
    // 0.6666… rounds at the sixth decimal to 0.666667, compared as a double.
    QTest::newRow("2.0 / 3 rounds at the scale") << u"SELECT 2.0 / 3"_s << QVariant(0.666667) << QString();
    // Row 2's 2.25 / 3 is 0.75, written with six decimals.
    QTest::newRow("decimal(18,4) / a constant")
        << u"SELECT CAST(t_price / 3 AS VARCHAR(40)) FROM T WHERE t_key = 2"_s << QVariant(u"0.750000"_s) << QString();
    // Dividing DECIMAL(18,4) by INT gives scale 4 + 10 + 1 = 15, so 2.25 / 20 prints as 0.1125
    // padded to fifteen decimals.
    QTest::newRow("decimal(18,4) / int column")
        << u"SELECT CAST(t_price / t_num AS VARCHAR(40)) FROM T WHERE t_key = 2"_s << QVariant(u"0.112500000000000"_s)
        << QString();
    // The division's exact type would have precision 41 and scale 23. Cut to 38 digits, it keeps
    // the 18 integer digits and reduces the scale to 20, which gives the twenty zeros here.
    QTest::newRow("decimal(18,4) / decimal(18,4) gives up scale at 38 digits")
        << u"SELECT CAST(t_price / t_price AS VARCHAR(40)) FROM T WHERE t_key = 2"_s
        << QVariant(u"1.00000000000000000000"_s) << QString();
    // 10 is stored in a DECIMAL(18,4) column, so dividing by 4 is decimal division and gives 2.5,
    // not 2.
    QTest::newRow("a whole decimal value divides as a decimal")
        << u"UPDATE T SET t_price = 10 WHERE t_key = 3; SELECT t_price / 4 FROM T WHERE t_key = 3"_s << QVariant(2.5)
        << QString();
    // The quotient of MONEY by INT stays MONEY and prints with two decimals as '3.37'. Multiplying
    // it back by 3 prints as '10.10'.
    QTest::newRow("money / int stays money")
        << u"SELECT CAST(t_cost / 3 AS VARCHAR(20)) + '|' + CAST(t_cost / 3 * 3 AS VARCHAR(20)) FROM T WHERE t_key = 1"_s
        << QVariant(u"3.37|10.10"_s) << QString();
    // 1.0 / 3 has scale 6, and adding 1 keeps that scale.
    QTest::newRow("quotient then sum") << u"SELECT CAST(1.0 / 3 + 1 AS VARCHAR(20))"_s << QVariant(u"1.333333"_s)
                                       << QString();
    // 'ab' matches rows 1 and 2 case-blind, so the scalar sub-query returns two values.
    QTest::newRow("sub-query of two rows as a value") << u"SELECT (SELECT t_key FROM T WHERE t_code = 'ab')"_s
                                                      << QVariant() << u"Subquery returned more than 1 value"_s;
    // t_key < 3 gives two codes, and the UPDATE raises instead of writing.
    QTest::newRow("sub-query of two rows in UPDATE writes nothing")
        << u"UPDATE U SET u_val = (SELECT t_code FROM T WHERE t_key < 3)"_s << QVariant()
        << u"Subquery returned more than 1 value"_s;
    // Only row 3 has 'cd', so the sub-query gives one value.
    QTest::newRow("sub-query of one row")
        << u"SELECT (SELECT t_key FROM T WHERE t_code = 'cd')"_s << QVariant(3) << QString();
    // No row matches 'zz', so the sub-query gives NULL, which ISNULL turns into -1.
    QTest::newRow("sub-query of no row is NULL")
        << u"SELECT ISNULL((SELECT t_key FROM T WHERE t_code = 'zz'), -1)"_s << QVariant(-1) << QString();
    // The sub-query is evaluated against the outer row, key 2, whose U row holds 'y'.
    QTest::newRow("correlated sub-query")
        << u"SELECT (SELECT u_val FROM U WHERE u_t_key = T.t_key) FROM T WHERE t_key = 2"_s << QVariant(u"y"_s)
        << QString();
    // Order 2 keeps 20 - (2 + 3), its U rows under MAX(t_num) / 5 of its own group; order 1
    // keeps 10 - 1, under the HAVING.
    QTest::newRow("sub-query using an aggregate of the outer group, with its own GROUP BY")
        << u"INSERT INTO U VALUES (3, 2, 'z'); SELECT MAX(t_num) - ISNULL((SELECT SUM(u_key) FROM U WHERE u_t_key = "
           "T.t_key AND u_key < MAX(t_num) / 5 GROUP BY u_t_key), 0) FROM T GROUP BY t_key HAVING MAX(t_num) - "
           "ISNULL((SELECT SUM(u_key) FROM U WHERE u_t_key = T.t_key AND u_key < MAX(t_num) / 5 GROUP BY u_t_key), 0) "
           "> 10"_s
        << QVariant(15) << QString();
    // The same figures as the row above: the GROUP BY inside the sub-query changes nothing when it
    // forms one group. Key 3's MAX is NULL, so the HAVING drops it too.
    QTest::newRow("sub-query using an aggregate of the outer group, without GROUP BY")
        << u"INSERT INTO U VALUES (3, 2, 'z'); SELECT MAX(t_num) - ISNULL((SELECT SUM(u_key) FROM U WHERE u_t_key = "
           "T.t_key AND u_key < MAX(t_num) / 5), 0) FROM T GROUP BY t_key HAVING MAX(t_num) - ISNULL((SELECT "
           "SUM(u_key) FROM U WHERE u_t_key = T.t_key AND u_key < MAX(t_num) / 5), 0) > 10"_s
        << QVariant(15) << QString();
    // No U row has u_key above 20, so the sub-query has no row and ISNULL gives -1.
    QTest::newRow("sub-query using an aggregate of the outer group, of no row")
        << u"SELECT ISNULL((SELECT SUM(u_key) AS s FROM U WHERE u_t_key = T.t_key AND u_key > MAX(t_num) GROUP BY "
           "u_t_key), -1) FROM T WHERE t_key = 2 GROUP BY t_key"_s
        << QVariant(-1) << QString();
    // With the extra U row, key 2 has u_key 2 and 3, both under 20, and grouping by u_key makes
    // two rows.
    QTest::newRow("sub-query using an aggregate of the outer group, of two groups")
        << u"INSERT INTO U VALUES (3, 2, 'z'); SELECT ISNULL((SELECT SUM(u_key) AS s FROM U WHERE u_t_key = T.t_key "
           "AND u_key < MAX(t_num) GROUP BY u_key), 0) FROM T WHERE t_key = 2 GROUP BY t_key"_s
        << QVariant() << u"Subquery returned more than 1 value"_s;
    // U holds one row for t_key 1 and one for t_key 2, so grouping makes two counts. The alias n
    // without AS must not hide that.
    QTest::newRow("grouped sub-query of two rows, alias without AS")
        << u"SELECT (SELECT COUNT(*) n FROM U GROUP BY u_t_key)"_s << QVariant()
        << u"Subquery returned more than 1 value"_s;
    // Only u_t_key 2 is kept, and it has two U rows after the INSERT, so the single count is 2.
    QTest::newRow("grouped sub-query of one row, alias without AS")
        << u"INSERT INTO U VALUES (3, 2, 'z'); SELECT (SELECT COUNT(*) n FROM U WHERE u_t_key = 2 GROUP BY u_t_key)"_s
        << QVariant(2) << QString();
    // The two rows with u_t_key 2 collapse under DISTINCT into one value.
    QTest::newRow("DISTINCT sub-query counts its distinct rows")
        << u"INSERT INTO U VALUES (3, 2, 'z'); SELECT (SELECT DISTINCT u_t_key FROM U WHERE u_t_key = 2)"_s
        << QVariant(2) << QString();
    // DISTINCT leaves 1 and 2, which are still two values.
    QTest::newRow("DISTINCT sub-query of two rows")
        << u"SELECT (SELECT DISTINCT u_t_key FROM U)"_s << QVariant() << u"Subquery returned more than 1 value"_s;
    // t_key > 2 leaves only key 3, so the * of the one-column table is one value.
    QTest::newRow("sub-query of * over one column")
        << u"SELECT (SELECT * FROM (SELECT t_key FROM T WHERE t_key > 2) AS q)"_s << QVariant(3) << QString();
    // After IN, two rows are a set and not an error, so keys 1 and 2 count.
    QTest::newRow("sub-query after IN is a set")
        << u"SELECT COUNT(*) FROM T WHERE t_key IN (SELECT u_t_key FROM U)"_s << QVariant(2) << QString();
    // A sub-query in FROM is a table, so its 3 rows are counted.
    QTest::newRow("sub-query in FROM is a set")
        << u"SELECT COUNT(*) FROM (SELECT t_key FROM T) AS q"_s << QVariant(3) << QString();

    // The dbo. prefix is accepted both on the table and on a qualified column. Keys 2 and 3 match.
    QTest::newRow("dbo. schema") << u"SELECT COUNT(*) FROM dbo.T WHERE dbo.T.t_key > 1"_s << QVariant(2) << QString();
    // The error names the unknown function without the dbo. prefix.
    QTest::newRow("unknown function refused by name")
        << u"SELECT dbo.Fc_Unknown(t_key) FROM T"_s << QVariant() << u"função Fc_Unknown"_s;

    // Statements of the kinds the business code sends
    QTest::newRow("memo gains the server's date text")
        << u"CREATE TABLE #K (memo VARCHAR(200)); INSERT INTO #K VALUES ('m'); UPDATE #K SET memo = memo + "
           "' [EXCLUÍDA EM: ' + cast(getdate() as varchar(max)) + ' USUÁRIO: ' + 'SISTEMA'; SELECT memo FROM #K; "
           "DROP TABLE #K"_s
        << QVariant(u"m [EXCLUÍDA EM: Jan 10 2026 12:00AM USUÁRIO: SISTEMA"_s) << QString();
    // The inner set is keys with t_num > 10 and a U row, which is {2}. The outer set is U targets
    // with a value or with u_key 1, which is {1, 2}. Removing 2 leaves {1}, so row 1 becomes 0 and
    // the sum is 0 + 20.
    QTest::newRow("UPDATE with nested IN sub-queries and a join")
        << u"UPDATE T SET t_num = 0 WHERE t_key IN (SELECT DISTINCT u_t_key FROM U WHERE (NOT u_val IS NULL OR "
           "u_key = 1) AND u_t_key NOT IN (SELECT DISTINCT t_key FROM T INNER JOIN U ON u_t_key = t_key WHERE Not "
           "t_num Is Null AND t_num > 10)); SELECT SUM(t_num) FROM T"_s
        << QVariant(20) << QString();
    // Row 3's NULL reads as 0.
    QTest::newRow("ISNULL read of a level")
        << u"SELECT ISNULL(t_num, 0) AS Nivel FROM T WHERE t_key = 3"_s << QVariant(0) << QString();

    // Refused before anything runs
    QTest::newRow("the server's WITH is accepted")
        << u"WITH q AS (SELECT t_key FROM T WHERE t_key > 1) SELECT COUNT(*) FROM q"_s << QVariant(2) << QString();
    // The DELETE comes before EXPLAIN in the batch. The final count of 3 in answers_as_the_server
    // shows that the refusal ran none of the batch.
    QTest::newRow("SQLite's EXPLAIN is refused") << u"DELETE FROM T; EXPLAIN SELECT t_key FROM T"_s << QVariant()
                                                 << u"não suportada no banco embutido: EXPLAIN"_s;
    // RECURSIVE is SQLite syntax and is refused by name, while a plain WITH is accepted.
    QTest::newRow("SQLite's WITH RECURSIVE is refused")
        << u"WITH RECURSIVE q(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM q WHERE i < 3) SELECT COUNT(*) FROM q"_s
        << QVariant() << u"não suportada no banco embutido: WITH RECURSIVE"_s;
    // The unclosed bracket is found before anything runs, so the DELETE in front of it leaves all
    // of T.
    QTest::newRow("unterminated [ runs nothing")
        << u"DELETE FROM T; SELECT [t_code FROM T"_s << QVariant() << u"[ sem fechamento"_s;
    // A bracketed name reaches the backend, and the error it gives names the column.
    QTest::newRow("misspelt [column] is an error")
        << u"SELECT [no_such_col] FROM T"_s << QVariant() << u"no_such_col"_s;

    // Text literals joined by "+" are one text (string concatenation), a LIKE pattern too
    QTest::newRow("LIKE 'a' + '%'") << u"SELECT COUNT(*) FROM T WHERE t_code LIKE 'a' + '%'"_s << QVariant(2)
                                    << QString();
    // 'ab' and 'AB ' match 'a%', so NOT leaves only 'cd'.
    QTest::newRow("NOT column LIKE 'a' + '%'")
        << u"SELECT COUNT(*) FROM T WHERE NOT t_code LIKE 'a' + '%'"_s << QVariant(1) << QString();
    // The pattern is 'ab%', which matches rows 1 and 2, leaving row 3.
    QTest::newRow("column NOT LIKE 'a' + 'b' + '%'")
        << u"SELECT COUNT(*) FROM T WHERE t_code NOT LIKE 'a' + 'b' + '%'"_s << QVariant(1) << QString();
    // N-prefixed literals join into 'AB%' as well. With t_key > 1, only row 2 matches.
    QTest::newRow("LIKE 'a' + '%' on a qualified column")
        << u"SELECT COUNT(*) FROM T x WHERE x.t_code LIKE N'A' + N'B%' AND x.t_key > 1"_s << QVariant(1) << QString();

    // ISNULL has the type of its first argument, also when that is a text of no row
    QTest::newRow("ISNULL(text of an aggregate of no row, 0) is a text")
        << u"SELECT ISNULL(LEFT(MAX(t_code), 2), 0) FROM T WHERE t_key = 9"_s << QVariant(u"0"_s) << QString();
    // No row has key 9, so MAX is NULL. ISNULL takes the text type of UPPER, so 1.50 comes back as
    // the text '1.50'.
    QTest::newRow("ISNULL(text of an aggregate of no row, 1.50) keeps the decimals")
        << u"SELECT ISNULL(UPPER(MAX(t_code)), 1.50) FROM T WHERE t_key = 9"_s << QVariant(u"1.50"_s) << QString();
    // GETDATE() is turned into text in the default form of the fixed clock.
    QTest::newRow("ISNULL(text of an aggregate of no row, GETDATE()) is the date's text")
        << u"SELECT ISNULL(RTRIM(MAX(t_text)), GETDATE()) FROM T WHERE t_key = 9"_s
        << QVariant(u"Jan 10 2026 12:00AM"_s) << QString();

    // datetime keeps milliseconds in steps of 1/300 s: .000, .003 or .007 endings
    QTest::newRow("datetime literal .999 is the next day")
        << u"UPDATE T SET t_date = '2025-01-01 00:00:00' WHERE t_key = 3; "
           "SELECT COUNT(*) FROM T WHERE t_date BETWEEN '2024-12-31' AND '2024-12-31 23:59:59.999'"_s
        << QVariant(2) << QString();
    // .998 is not a step of 1/300 s. The nearest step is .9967, which style 121 prints as .997.
    QTest::newRow("datetime literal .998 stored as .997")
        << u"UPDATE T SET t_date = '2024-12-31 23:59:59.998' WHERE t_key = 3; "
           "SELECT CONVERT(VARCHAR(23), t_date, 121) FROM T WHERE t_key = 3"_s
        << QVariant(u"2024-12-31 23:59:59.997"_s) << QString();
    // 500 ms is a step of its own (150/300 s), so it is kept as it is.
    QTest::newRow("CAST to DATETIME keeps milliseconds")
        << u"SELECT CAST('2024-03-05 14:07:00.5' AS DATETIME)"_s
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 0, 500))) << QString();
    // 0 ms + 2 ms falls between steps, and the nearest is 3.33 ms, printed as .003.
    QTest::newRow("DATEADD of milliseconds rounds to the step")
        << u"SELECT DATEADD(ms, 2, t_date) FROM T WHERE t_key = 1"_s
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 0, 3))) << QString();
    // From 14:07:00 to 14:07:01.5 is 1500 ms.
    QTest::newRow("DATEDIFF of milliseconds")
        << u"SELECT DATEDIFF(millisecond, t_date, '2024-03-05 14:07:01.5') FROM T WHERE t_key = 1"_s << QVariant(1500)
        << QString();
    // 31 days is 2,678,400,000 ms, which is above the INT maximum of 2,147,483,647.
    QTest::newRow("DATEDIFF of milliseconds over 25 days overflows")
        << u"SELECT DATEDIFF(ms, '2024-01-01', '2024-02-01')"_s << QVariant()
        << u"datediff function resulted in an overflow"_s;

    // Block comments nest
    QTest::newRow("block comment inside a block comment")
        << u"SELECT COUNT(*) /* contar /* todas */ as linhas */ FROM T"_s << QVariant(3) << QString();
}

// Runs one row of answers_as_the_server_data on a fresh connection. The row passes when either the
// first field matches the expected value or the raised error contains the expected fragment. In
// both cases T must still hold its 3 rows at the end.
void TestTsqlConformance::answers_as_the_server()
{
    QFETCH(QString, statement);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    // Rows that call GETDATE() expect 2026-01-10 00:00; cleanup clears this afterwards.
    Clock::set_fixed(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    // A new in-memory database for each row keeps one row's writes from reaching another.
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    // Every row starts from the same T and U contents, with the sum of t_num at 30.
    c->execute(database::with_collations(kSetup));
    try {
        // The batch may hold several statements. Only the rows that the Recordset returns are
        // read.
        Recordset rs = c->execute(statement);
        // An expected error that does not happen fails the row here.
        QVERIFY2(error.isEmpty(), qPrintable(u"no error; expected "_s + error));
        QVERIFY(!rs.eof());
        // Only the first column of the first row is checked.
        const QVariant value = rs.fields(0);
        // A double expectation is compared by value, so a decimal that comes back with another
        // numeric type still matches.
        if (result.typeId() == QMetaType::Double)
            QCOMPARE(value.toDouble(), result.toDouble());
        else
            QCOMPARE(value, result);
        // A text the server gives is a text, whatever it looks like.
        if (result.typeId() == QMetaType::QString)
            QCOMPARE(value.typeId(), int(QMetaType::QString));
    } catch (const platform::Error& e) {
        // An error with no expected fragment fails, and the real message is shown.
        QVERIFY2(!error.isEmpty(), qPrintable(e.description()));
        // The fragment only has to appear somewhere in the message, in any case.
        QVERIFY2(e.description().contains(error, Qt::CaseInsensitive), qPrintable(e.description()));
    }
    // Nothing half-run: the rows of the setup are all there.
    QCOMPARE(c->execute(u"SELECT COUNT(*) FROM T"_s).fields(0).toInt(), 3);
}

// Statements that write, some with bound values: the first column of the last statement's
// first row, or the server's error, after which nothing of the statement is written.
void TestTsqlConformance::writes_as_the_server_data()
{
    // Like answers_as_the_server_data, with an added list of values bound to the statement's ?
    // markers in order.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QString>("error");

    // The server's day zero, expected wherever '' is written into a date.
    const QVariant day_zero(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // The server's message for a text that does not fit its column.
    const QString truncated = u"String or binary data would be truncated"_s;

    // An empty text bound into a date column is the server's day zero
    QTest::newRow("'' bound into a date column by INSERT")
        << u"INSERT INTO T (t_key, t_date) VALUES (4, ?); SELECT t_date FROM T WHERE t_key = 4"_s
        << QVariantList { QString() } << day_zero << QString();
    // The two values fill the markers in order: '' for t_date and 1 for t_key.
    QTest::newRow("'' bound into a date column by UPDATE")
        << u"UPDATE T SET t_num = 0, t_date = ? WHERE t_key = ?; SELECT t_date FROM T WHERE t_key = 1"_s
        << QVariantList { u""_s, 1 } << day_zero << QString();
    // A QDateTime bound to the marker is stored and read back unchanged.
    QTest::newRow("a date bound into a date column")
        << u"UPDATE T SET t_date = ? WHERE t_key = 3; SELECT t_date FROM T WHERE t_key = 3"_s
        << QVariantList { QDateTime(QDate(2025, 6, 1), QTime(8, 30)) }
        << QVariant(QDateTime(QDate(2025, 6, 1), QTime(8, 30))) << QString();
    // A date-only text is read as midnight of that day.
    QTest::newRow("a date text bound into a date column")
        << u"UPDATE T SET t_date = ? WHERE t_key = 3; SELECT t_date FROM T WHERE t_key = 3"_s
        << QVariantList { u"2025-06-01"_s } << QVariant(QDateTime(QDate(2025, 6, 1), QTime(0, 0))) << QString();
    // A number bound to a date counts days from day zero, so 2 gives 1900-01-03.
    QTest::newRow("a whole number bound into a date column counts days")
        << u"UPDATE T SET t_date = ? WHERE t_key = 3; SELECT t_date FROM T WHERE t_key = 3"_s << QVariantList { 2 }
        << QVariant(QDateTime(QDate(1900, 1, 3), QTime(0, 0))) << QString();
    // A date bound with milliseconds keeps them in the server's 1/300 s steps
    const QString set_and_read = u"UPDATE T SET t_date = ? WHERE t_key = 3; SELECT t_date FROM T WHERE t_key = 3"_s;
    // 500 ms is an exact step of 1/300 s.
    QTest::newRow("a date bound with .500 keeps it")
        << set_and_read << QVariantList { QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 500)) }
        << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 500))) << QString();
    // .999 rounds to the next step, 1.000 s, which carries into the next day.
    QTest::newRow("a date bound with .999 is the next day")
        << set_and_read << QVariantList { QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)) }
        << QVariant(QDateTime(QDate(2025, 1, 1), QTime(0, 0))) << QString();
    // The nearest steps are .9933 and .9967, and .995 is closer to .9967, which shows as .997.
    QTest::newRow("a date bound with .995 is .997")
        << set_and_read << QVariantList { QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 995)) }
        << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 997))) << QString();
    // .992 is closer to .9933 than to .990, so it shows as .993.
    QTest::newRow("a date bound with .992 is .993")
        << set_and_read << QVariantList { QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 992)) }
        << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 993))) << QString();
    // .991 is 1 ms from .990 and about 2.3 ms from .9933, so it goes down to .990.
    QTest::newRow("a date bound with .991 is .990")
        << set_and_read << QVariantList { QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 991)) }
        << QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 990))) << QString();
    // Row 2 at exactly 23:59:59 is inside the range. Row 3 at 23:59:59.500 is past the upper
    // bound, so the count is 1.
    QTest::newRow("23:59:59.500 is not between the day's 00:00:00 and 23:59:59")
        << u"UPDATE T SET t_date = ? WHERE t_key = 3; "
           "SELECT COUNT(*) FROM T WHERE t_date BETWEEN '2024-12-31 00:00:00' AND '2024-12-31 23:59:59'"_s
        << QVariantList { QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 500)) } << QVariant(1) << QString();
    // Row 1 (March) and row 2 (23:59:59.000) are before 23:59:59.003, and row 3 is NULL, so the
    // count is 2.
    QTest::newRow("a date bound with milliseconds compares with them")
        << u"SELECT COUNT(*) FROM T WHERE t_date < ?"_s
        << QVariantList { QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 3)) } << QVariant(2) << QString();
    // The price-list criteria's form: a text expression in a list with a bound value.
    QTest::newRow("text expression IN ('', ?) with blanks and case")
        << u"UPDATE T SET t_flag = ' ' WHERE t_key = 3; "
           "SELECT COUNT(*) FROM T WHERE ISNULL(t_flag, '') IN ('', ?)"_s
        << QVariantList { u"s"_s } << QVariant(3) << QString();
    // The values are '' (row 1's NULL), 'S' and ' '. Each matches '' or 's' under the collation,
    // so NOT IN keeps none.
    QTest::newRow("text expression NOT IN ('', ?) with blanks and case")
        << u"UPDATE T SET t_flag = ' ' WHERE t_key = 3; "
           "SELECT COUNT(*) FROM T WHERE ISNULL(t_flag, '') NOT IN ('', ?)"_s
        << QVariantList { u"s"_s } << QVariant(0) << QString();
    // Row 1 becomes NULL and row 3 was already NULL, so the count is 2.
    QTest::newRow("NULL bound into a date column")
        << u"UPDATE T SET t_date = ? WHERE t_key = 1; SELECT COUNT(*) FROM T WHERE t_date IS NULL"_s
        << QVariantList { QVariant() } << QVariant(2) << QString();

    // A text longer than its column is refused
    QTest::newRow("literal longer than VARCHAR(10)")
        << u"INSERT INTO T (t_key, t_code) VALUES (4, 'abcdefghijk')"_s << QVariantList {} << QVariant() << truncated;
    // Eleven characters bound into a VARCHAR(10) column are refused just like a literal.
    QTest::newRow("bound text longer than VARCHAR(10)") << u"INSERT INTO T (t_key, t_code) VALUES (4, ?)"_s
                                                        << QVariantList { u"abcdefghijk"_s } << QVariant() << truncated;
    // Every result is longer than 10 characters ('ab' + 9 is 11), so the statement fails and
    // writes no row.
    QTest::newRow("UPDATE to an expression too long writes no row")
        << u"UPDATE T SET t_code = t_code + ?"_s << QVariantList { u"123456789"_s } << QVariant() << truncated;
    // The UPDATE runs first in the batch. Its 'zz' must not remain after the INSERT fails, which
    // writes_as_the_server checks.
    QTest::newRow("batch with a text too long writes nothing")
        << u"UPDATE T SET t_code = 'zz'; INSERT INTO T (t_key, t_code) VALUES (9, ?)"_s
        << QVariantList { u"abcdefghijk"_s } << QVariant() << truncated;
    // t_flag is VARCHAR(1), and 'x' + 'x' or 'y' + 'x' has two characters.
    QTest::newRow("UPDATE ... FROM with a text too long")
        << u"UPDATE a SET a.t_flag = b.u_val + 'x' FROM T a INNER JOIN U b ON b.u_t_key = a.t_key"_s << QVariantList {}
        << QVariant() << truncated;
    // Ten characters fit VARCHAR(10) exactly.
    QTest::newRow("exactly the length fits")
        << u"INSERT INTO T (t_key, t_code) VALUES (4, ?); SELECT t_code FROM T WHERE t_key = 4"_s
        << QVariantList { u"abcdefghij"_s } << QVariant(u"abcdefghij"_s) << QString();
    // Ten accented characters fit VARCHAR(10), because the limit counts characters, not encoded
    // bytes.
    QTest::newRow("accented letters count as characters")
        << u"INSERT INTO T (t_key, t_code) VALUES (4, ?); SELECT t_code FROM T WHERE t_key = 4"_s
        << QVariantList { u"çãçãçãçãçã"_s } << QVariant(u"çãçãçãçãçã"_s) << QString();
    // Thirteen characters are accepted because the three past the tenth are blanks. They are
    // dropped, so DATALENGTH gives 10.
    QTest::newRow("trailing blanks past the length are dropped")
        << u"UPDATE T SET t_code = 'abcdefghij   ' WHERE t_key = 1; SELECT DATALENGTH(t_code) FROM T WHERE t_key = 1"_s
        << QVariantList {} << QVariant(10) << QString();
    // The number 1 written to a text column reads back as the text '1'.
    QTest::newRow("a number into a text column is no text")
        << u"UPDATE T SET t_flag = 1 WHERE t_key = 1; SELECT t_flag FROM T WHERE t_key = 1"_s << QVariantList {}
        << QVariant(u"1"_s) << QString();
}

// Runs one row of writes_as_the_server_data with its bound values. After an error, it checks that
// nothing of the batch was written.
void TestTsqlConformance::writes_as_the_server()
{
    QFETCH(QString, statement);
    QFETCH(QVariantList, values);
    QFETCH(QVariant, result);
    QFETCH(QString, error);
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    c->execute(database::with_collations(kSetup));
    try {
        // The values list fills the ? markers. The null pointer means no affected-row count is
        // asked for.
        Recordset rs = c->execute(statement, nullptr, values);
        QVERIFY2(error.isEmpty(), qPrintable(u"no error; expected "_s + error));
        QVERIFY(!rs.eof());
        // The comparison is between whole QVariants, so a date must come back as a QDateTime and a
        // text as a QString.
        QCOMPARE(rs.fields(0), result);
    } catch (const platform::Error& e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.description()));
        QVERIFY2(e.description().contains(error, Qt::CaseInsensitive), qPrintable(e.description()));
        // Under the collation, 'ab' and 'cd' match all three codes, and t_flag is NULL in rows 1
        // and 3. A count of 2 shows that no code and no flag was overwritten.
        Recordset rs = c->execute(u"SELECT COUNT(*) FROM T WHERE t_code IN ('ab', 'cd') AND t_flag IS NULL"_s);
        QCOMPARE(rs.fields(0).toInt(), 2);
        // No inserted row remained either.
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM T"_s).fields(0).toInt(), 3);
    }
}

// UPDATE and DELETE naming their target by alias or by table within a FROM list: the rows
// the server changes, each target row counted once however many rows of the join it meets.
void TestTsqlConformance::update_and_delete_from_a_join_data()
{
    // Each row is checked by the affected-row count and then by one query over the tables
    // afterwards. Without the change, SUM(t_num) is 30, T has 3 rows and U has 2.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<qint64>("rows"); // rows affected, as the server reports them
    QTest::addColumn<QString>("check"); // a query over the result
    QTest::addColumn<QVariant>("value"); // its first column; an invalid QVariant for an error
    QTest::addColumn<QString>("error"); // part of the message when the statement is refused

    // The baseline is 10 + 20 + NULL = 30.
    const QString sum = u"SELECT SUM(t_num) FROM T"_s;
    const QString t_rows = u"SELECT COUNT(*) FROM T"_s;
    const QString u_rows = u"SELECT COUNT(*) FROM U"_s;

    // UPDATE
    QTest::newRow("UPDATE alias FROM table alias JOIN, WHERE")
        << u"UPDATE t SET t_num = x.u_key FROM T t JOIN U x ON x.u_t_key = t.t_key WHERE x.u_val = 'y'"_s << 1LL << sum
        << QVariant(12) << QString();
    // Rows 1 and 2 get u_key 1 and 2, and row 3 stays NULL, so the sum is 3.
    QTest::newRow("UPDATE alias SET alias.column")
        << u"UPDATE t SET t.t_num = x.u_key FROM T t INNER JOIN U x ON x.u_t_key = t.t_key"_s << 2LL << sum
        << QVariant(3) << QString();
    // The same join written with the table's name instead of an alias.
    QTest::newRow("UPDATE table FROM table JOIN")
        << u"UPDATE T SET t_num = U.u_key FROM T JOIN U ON U.u_t_key = T.t_key"_s << 2LL << sum << QVariant(3)
        << QString();
    // T appears once in FROM, under alias a, so UPDATE T names that reference.
    QTest::newRow("UPDATE table FROM its one aliased reference")
        << u"UPDATE T SET t_num = x.u_key FROM T AS a JOIN U x ON x.u_t_key = a.t_key"_s << 2LL << sum << QVariant(3)
        << QString();
    // The unaliased T is the target, and p reads the values from before the change. Row 2 becomes
    // 10 + 1 and row 3 becomes 20 + 1, while row 1 keeps 10: 11 + 21 + 10 = 42.
    QTest::newRow("UPDATE table FROM itself twice: the reference without alias")
        << u"UPDATE T SET t_num = p.t_num + 1 FROM T INNER JOIN T p ON p.t_key = T.t_key - 1"_s << 2LL << sum
        << QVariant(42) << QString();
    // The join meets row 1 once, row 2 twice and row 3 twice, which is 5 join rows. Yet 3 T rows
    // are counted, and the sum is 7 × 3 = 21.
    QTest::newRow("UPDATE counts each target row once")
        << u"UPDATE t SET t_num = 7 FROM T t INNER JOIN U x ON x.u_t_key <= t.t_key"_s << 3LL << sum << QVariant(21)
        << QString();
    // A table-qualified SET column without FROM: 5 + 20 + NULL = 25.
    QTest::newRow("UPDATE table SET table.column, no FROM")
        << u"UPDATE T SET T.t_num = 5 WHERE T.t_key = 1"_s << 1LL << sum << QVariant(25) << QString();
    // 'z' is found by the query for 'Z' because the comparison is case-blind.
    QTest::newRow("UPDATE table SET table.column, several, no WHERE")
        << u"UPDATE T SET T.t_num = 5, T.t_code = 'z'"_s << 3LL << u"SELECT COUNT(*) FROM T WHERE t_code = 'Z'"_s
        << QVariant(3) << QString();
    // Rows 1 and 2 get 100 and 200, and row 3 stays NULL.
    QTest::newRow("UPDATE alias FROM a #temp source")
        << u"CREATE TABLE #S (k INT, v INT); INSERT INTO #S VALUES (1, 100), (2, 200); "
           "UPDATE t SET t_num = s.v FROM T t INNER JOIN #S s ON s.k = t.t_key"_s
        << 2LL << sum << QVariant(300) << QString();
    // Unqualified k, v and t_key resolve to their tables, so only row 3 is set to 'w'.
    QTest::newRow("UPDATE table FROM table JOIN #temp, unqualified columns")
        << u"CREATE TABLE #S (k INT, v VARCHAR(10)); INSERT INTO #S VALUES (3, 'w'); "
           "UPDATE T SET t_code = v FROM T INNER JOIN #S ON k = t_key"_s
        << 1LL << u"SELECT t_code FROM T WHERE t_key = 3"_s << QVariant(u"w"_s) << QString();
    // Keys 1 and 2 of #S get 10 and 20, and key 9 has no T row, so the sum is 30 over 2 changed
    // rows.
    QTest::newRow("UPDATE #temp alias FROM a join")
        << u"CREATE TABLE #S (k INT, v INT); INSERT INTO #S VALUES (1, 0), (2, 0), (9, 0); "
           "UPDATE s SET s.v = t.t_num FROM #S s JOIN T t ON t.t_key = s.k"_s
        << 2LL << u"SELECT SUM(v) FROM #S"_s << QVariant(30) << QString();
    // The NOLOCK hints are accepted. Only row 2 has t_num > 10, so it gets 'y'.
    QTest::newRow("UPDATE alias FROM hinted tables, unqualified target column in WHERE")
        << u"UPDATE t SET t_code = x.u_val FROM T t WITH (NOLOCK) INNER JOIN U x WITH (NOLOCK) ON x.u_t_key = "
           "t.t_key WHERE t_num > 10"_s
        << 1LL << u"SELECT t_code FROM T WHERE t_key = 2"_s << QVariant(u"y"_s) << QString();
    // The LEFT JOIN reaches all 3 rows of #S, and key 9 gets NULL, so 3 rows change while SUM(v)
    // is 30.
    QTest::newRow("UPDATE #temp by name FROM its aliased reference")
        << u"CREATE TABLE #S (k INT, v INT); INSERT INTO #S VALUES (1, 0), (2, 0), (9, 0); "
           "UPDATE #S SET v = t.t_num FROM #S s LEFT JOIN T t ON t.t_key = s.k"_s
        << 3LL << u"SELECT SUM(v) FROM #S"_s << QVariant(30) << QString();
    // T is named twice under two aliases, so the target cannot be chosen and the statement is
    // refused.
    QTest::newRow("UPDATE table named twice with aliases is refused")
        << u"UPDATE T SET t_num = 1 FROM T a INNER JOIN T b ON b.t_key = a.t_key"_s << 0LL << sum << QVariant()
        << u"alvo ambíguo T"_s;

    // DELETE
    QTest::newRow("DELETE alias FROM table alias JOIN, WHERE")
        << u"DELETE u FROM U u JOIN T t ON t.t_key = u.u_t_key WHERE t.t_num = 20"_s << 1LL << u_rows << QVariant(1)
        << QString();
    // Both U rows meet a T row, so both are deleted.
    QTest::newRow("DELETE FROM table FROM table JOIN")
        << u"DELETE FROM U FROM U JOIN T ON T.t_key = U.u_t_key"_s << 2LL << u_rows << QVariant(0) << QString();
    // T is named once, under alias d. Rows 1 and 2 have U rows and are deleted, which leaves 1.
    QTest::newRow("DELETE table FROM its one aliased reference")
        << u"DELETE T FROM T d JOIN U x ON x.u_t_key = d.t_key"_s << 2LL << t_rows << QVariant(1) << QString();
    // Each T row is deleted once, however many U rows it meets, so 3 are affected and T is left
    // empty.
    QTest::newRow("DELETE counts each target row once")
        << u"DELETE t FROM T t INNER JOIN U x ON x.u_t_key <= t.t_key"_s << 3LL << t_rows << QVariant(0) << QString();
    // Keys 2 and 3 are deleted, which leaves row 1's 10.
    QTest::newRow("DELETE alias FROM a #temp source") << u"CREATE TABLE #S (k INT); INSERT INTO #S VALUES (2), (3); "
                                                         "DELETE t FROM T AS t INNER JOIN #S s ON s.k = t.t_key"_s
                                                      << 2LL << sum << QVariant(10) << QString();
    // The target T is not in the FROM list, so the statement is refused.
    QTest::newRow("DELETE from a list without the target is refused")
        << u"DELETE T FROM U WHERE u_key = 1"_s << 0LL << t_rows << QVariant() << u"lista sem essa tabela"_s;
}

// Runs one row of update_and_delete_from_a_join_data and checks the affected count and the check
// query, or else the error and the unchanged baseline.
void TestTsqlConformance::update_and_delete_from_a_join()
{
    QFETCH(QString, statement);
    QFETCH(qint64, rows);
    QFETCH(QString, check);
    QFETCH(QVariant, value);
    QFETCH(QString, error);
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    c->execute(database::with_collations(kSetup));
    try {
        // -1 makes it visible if the count is never written.
        qint64 affected = -1;
        c->execute(statement, &affected);
        QVERIFY2(error.isEmpty(), qPrintable(u"no error; expected "_s + error));
        QCOMPARE(affected, rows);
        // The check query's first field must equal the expected value, type included.
        QCOMPARE(c->execute(check).fields(0), value);
    } catch (const platform::Error& e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.description()));
        QVERIFY2(e.description().contains(error, Qt::CaseInsensitive), qPrintable(e.description()));
        // Refused before anything ran.
        QCOMPARE(c->execute(u"SELECT SUM(t_num) FROM T"_s).fields(0), QVariant(30));
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM U"_s).fields(0), QVariant(2));
    }
}

// A batch with CR LF line breaks declares a variable, fills it and inserts with it. The affected
// count covers only the INSERT.
void TestTsqlConformance::batch_with_variables_reports_the_insert()
{
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    c->execute(database::with_collations(kSetup));
    qint64 rows = 0;
    // @codigo is a VARCHAR set from MAX(t_key) + 1 = 4. As a key it converts to 4, and 'N' +
    // @codigo concatenates to 'N4'.
    c->execute(u"DECLARE @codigo VARCHAR(MAX)\r\nSET @codigo = (SELECT ISNULL(MAX(t_key), 0)+1 FROM T)\r\n"
               "INSERT INTO T (t_key, t_code) VALUES (@codigo, 'N' + @codigo)"_s,
               &rows);
    // DECLARE and SET add nothing to the count, so only the one inserted row counts.
    QCOMPARE(rows, 1);
    Recordset rs = c->execute(u"SELECT t_code FROM T WHERE t_key = 4"_s);
    QCOMPARE(rs.fields(0), QVariant(u"N4"_s));
}

// Each NEXT VALUE FOR draws the next number, starting at the START WITH value.
void TestTsqlConformance::sequence_draws_increasing_values()
{
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    c->execute(u"CREATE SEQUENCE Seq_kard_selected_tag START WITH 1 INCREMENT BY 1"_s);
    QCOMPARE(c->execute(u"SELECT NEXT VALUE FOR Seq_kard_selected_tag"_s).fields(0).toLongLong(), 1);
    QCOMPARE(c->execute(u"SELECT NEXT VALUE FOR Seq_kard_selected_tag"_s).fields(0).toLongLong(), 2);
}

// An undefined sequence gives the server's exact message, both in a database with no sequence at
// all and in one that has another sequence.
void TestTsqlConformance::sequence_never_created_is_named()
{
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    // The first pass runs with no sequence. The second runs after Seq_other exists.
    for (int created = 0; created < 2; ++created) {
        // Without any sequence, then with another one only.
        try {
            c->execute(u"SELECT NEXT VALUE FOR Seq_missing"_s);
            QFAIL("no error");
        } catch (const platform::Error& e) {
            QCOMPARE(e.description(), u"Invalid object name 'Seq_missing'."_s);
        }
        if (created == 0)
            c->execute(u"CREATE SEQUENCE Seq_other START WITH 5"_s);
    }
    // The first value drawn from Seq_other is its START WITH, 5.
    QCOMPARE(c->execute(u"SELECT NEXT VALUE FOR Seq_other"_s).fields(0).toLongLong(), 5);
}

// The schema holds the sequences' table, as CREATE SEQUENCE makes it: a migration adds a
// sequence as a row, and CREATE SEQUENCE through the connection still adds one.
void TestTsqlConformance::sequences_on_the_migrated_schema()
{
    // create_database builds the migrated schema, which includes the KYX_Sequence table used
    // below.
    auto c = database::create_database(u":memory:"_s);
    // A row inserted directly holds 99, and the first draw gives 100, so the stored value is the
    // last one drawn.
    c->execute(u"INSERT INTO KYX_Sequence (seq_name, seq_value, seq_increment) VALUES ('Seq_migrated', 99, 1)"_s);
    c->execute(u"CREATE SEQUENCE Seq_created START WITH 10 INCREMENT BY 10"_s);
    // The name is matched case-blind: SEQ_MIGRATED finds Seq_migrated.
    QCOMPARE(c->execute(u"SELECT NEXT VALUE FOR SEQ_MIGRATED"_s).fields(0).toLongLong(), 100);
    // A sequence made by CREATE SEQUENCE starts at 10 and steps by 10.
    QCOMPARE(c->execute(u"SELECT NEXT VALUE FOR Seq_created"_s).fields(0).toLongLong(), 10);
    QCOMPARE(c->execute(u"SELECT NEXT VALUE FOR Seq_created"_s).fields(0).toLongLong(), 20);
    try {
        c->execute(u"SELECT NEXT VALUE FOR Seq_missing"_s);
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.description(), u"Invalid object name 'Seq_missing'."_s);
    }
}

// The suite's database function that gives a new product its short code: one more than the
// largest all-digit code, a distinct one for each row of one insert.
void TestTsqlConformance::product_short_code_on_the_migrated_schema()
{
    auto c = database::create_database(u":memory:"_s);
    // With no product, the first code is the text '1'.
    QCOMPARE(c->execute(u"SELECT dbo.Fc_KYX_GetProd_Codigo_Resumido()"_s).fields(0), QVariant(u"1"_s));
    c->execute(u"INSERT INTO Product (prod_pkey, prod_codigo_resumido) VALUES ('a', '9'), ('b', '10'), ('c', 'A7'), "
               u"('d', NULL), ('e', '')"_s);
    // Among the all-digit codes '9' and '10', the largest is 10, which gives '11'. 'A7', NULL and
    // '' are skipped, and the name is found in any case.
    QCOMPARE(c->execute(u"SELECT DBO.fc_kyx_getprod_codigo_resumido()"_s).fields(0), QVariant(u"11"_s));
    // One INSERT takes two rows, and each must get its own code.
    c->execute(u"INSERT INTO Product (prod_pkey, prod_codigo_resumido) SELECT prod_pkey + 'x', "
               u"dbo.Fc_KYX_GetProd_Codigo_Resumido() FROM Product WHERE prod_pkey IN ('a', 'b')"_s);
    Recordset rs = c->execute(u"SELECT prod_codigo_resumido FROM Product WHERE prod_pkey IN ('ax', 'bx') "
                              u"ORDER BY prod_codigo_resumido"_s);
    // Ordered as texts, '11' comes before '12', and the two codes differ.
    QCOMPARE(rs.record_count(), 2);
    QCOMPARE(rs.fields(0), QVariant(u"11"_s));
    rs.move_next();
    QCOMPARE(rs.fields(0), QVariant(u"12"_s));
    // Twenty nines are larger than a 64-bit integer can hold. Adding one carries through every
    // digit, and the answer is compared as the whole digit string.
    c->execute(u"INSERT INTO Product (prod_pkey, prod_codigo_resumido) VALUES ('f', '99999999999999999999')"_s);
    QCOMPARE(c->execute(u"SELECT dbo.Fc_KYX_GetProd_Codigo_Resumido()"_s).fields(0),
             QVariant(u"100000000000000000000"_s));
}

// A multi-row INSERT writes '' into both a date and a text column. The date reads as day zero,
// while the text stays an empty text.
void TestTsqlConformance::empty_text_inserted_into_a_date_column_is_day_zero()
{
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    c->execute(database::with_collations(kSetup));
    // Row 4 gets '' as its date, and row 5 gets '' as its code.
    c->execute(u"INSERT INTO T (t_key, t_date, t_code) VALUES (4, '', 'x'), (5, '2024-01-02', '')"_s);
    Recordset rs = c->execute(u"SELECT t_date, t_code FROM T WHERE t_key >= 4 ORDER BY t_key"_s);
    // ORDER BY t_key puts row 4 first, and its '' date is 1900-01-01.
    QCOMPARE(rs.fields(0), QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0))));
    rs.move_next();
    QCOMPARE(rs.fields(0), QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))));
    // Row 5's code reads back as an empty text, not as NULL.
    QCOMPARE(rs.fields(1), QVariant(QString()));
}

// GETDATE() is the server's datetime: its milliseconds in 1/300 s steps, stored as they are.
void TestTsqlConformance::getdate_keeps_its_milliseconds()
{
    // 5 ms is not a step of 1/300 s. The nearest step is 6.67 ms, which reads as 7 ms.
    Clock::set_fixed(QDateTime(QDate(2026, 1, 10), QTime(8, 0, 0, 5)));
    auto c = open_embedded(u":memory:"_s, EmbeddedOpen::CreateIfMissing);
    c->execute(database::with_collations(kSetup));
    const QVariant expected(QDateTime(QDate(2026, 1, 10), QTime(8, 0, 0, 7)));
    // GETDATE() itself comes back already on the step.
    QCOMPARE(c->execute(u"SELECT GETDATE()"_s).fields(0), expected);
    c->execute(u"UPDATE T SET t_date = GETDATE() WHERE t_key = 3"_s);
    // Storing the value and reading it back keeps the same milliseconds.
    QCOMPARE(c->execute(u"SELECT t_date FROM T WHERE t_key = 3"_s).fields(0), expected);
    // Because the 7 ms are stored, row 3 is later than 08:00:00 exactly, and it is the only row
    // that is.
    QCOMPARE(c->execute(u"SELECT COUNT(*) FROM T WHERE t_date > '2026-01-10 08:00:00'"_s).fields(0), QVariant(1));
}

// The main function runs the tests without a graphical application object.
QTEST_GUILESS_MAIN(TestTsqlConformance)
#include "tst_tsql_conformance.moc"
