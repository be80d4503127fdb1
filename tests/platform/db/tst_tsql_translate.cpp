/*
 * Checks translate_tsql, which rewrites T-SQL text into SQLite text, by comparing its whole output
 * string with an expected string for each data row. Without a schema it rewrites syntax only: TOP,
 * hints, casts, date units, variables, sequences and joined UPDATE/DELETE. With a SchemaTypes map
 * of declared column types it also converts mixed-type operands and collates text. With a
 * ResultTypes pointer it reports the types of the first result's columns. Constructs it cannot
 * express make it throw platform::Error, whose fields the refusal rows check.
 */
#include "platform/Error.h"
#include "platform/db/tsql_translate.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using platform::db::translate_tsql;

// Each test slot reads the rows of its matching _data slot, so every case is a data row and the
// slot itself only runs the call and compares.
class TestTsqlTranslate : public QObject
{
    Q_OBJECT

private slots:
    void translates_data();
    void translates();
    void like_prefix_becomes_a_range_data();
    void like_prefix_becomes_a_range();
    void typed_by_the_declared_columns_data();
    void typed_by_the_declared_columns();
    void result_columns_data();
    void result_columns();
    void refuses_data();
    void refuses();
};

// Rows here run without a schema, so only rewrites that need no column types show up; spacing and
// letter case outside the rewritten tokens must come back unchanged.
void TestTsqlTranslate::translates_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("sqlite");

    QTest::newRow("plain statement") << u"SELECT a FROM t WHERE b = ? AND c <> 'x'"_s
                                     << u"SELECT a FROM t WHERE b = ? AND c <> 'x'"_s;

    // ISNULL is matched in any letter case and with a blank before its parenthesis, and that blank
    // is kept; the IS NULL test has no parenthesis and is left alone.
    QTest::newRow("ISNULL call") << u"SELECT ISNULL(a, 0), isnull (b, '') FROM t"_s
                                 << u"SELECT IFNULL(a, 0), IFNULL (b, '') FROM t"_s;
    QTest::newRow("IS NULL untouched") << u"SELECT a FROM t WHERE b IS NULL"_s << u"SELECT a FROM t WHERE b IS NULL"_s;

    // TOP n is removed and LIMIT n is appended at the end of the SELECT that owns it, after its
    // ORDER BY, whether the count is bare or in parentheses.
    QTest::newRow("TOP n with ORDER BY") << u"SELECT TOP 1 a FROM t ORDER BY b DESC"_s
                                         << u"SELECT a FROM t ORDER BY b DESC LIMIT 1"_s;
    QTest::newRow("DISTINCT TOP (n)") << u"SELECT DISTINCT TOP (5) a FROM t"_s << u"SELECT DISTINCT a FROM t LIMIT 5"_s;
    // Each subquery is its own level: a TOP inside parentheses gets its LIMIT before that level's
    // closing parenthesis, not at the end of the outer statement.
    QTest::newRow("TOP in a subquery")
        << u"SELECT x FROM (SELECT TOP 1 a AS x FROM t ORDER BY a) AS s WHERE x IN (SELECT TOP 2 k FROM u)"_s
        << u"SELECT x FROM (SELECT a AS x FROM t ORDER BY a LIMIT 1) AS s WHERE x IN (SELECT k FROM u LIMIT 2)"_s;
    // The LIMIT goes before the statement's ; and before a trailing -- comment, and a closed
    // subquery in the WHERE does not end the SELECT early.
    QTest::newRow("TOP before ; and a trailing comment")
        << u"SELECT TOP 2 a FROM t WHERE b = (SELECT MAX(b) FROM t); -- last\nSELECT TOP 3 a FROM t -- end"_s
        << u"SELECT a FROM t WHERE b = (SELECT MAX(b) FROM t) LIMIT 2; -- last\nSELECT a FROM t LIMIT 3 -- end"_s;
    // In a compound SELECT a LIMIT would bind to the whole union, so the branch carrying TOP is
    // wrapped in SELECT * FROM (...) and keeps its LIMIT inside.
    QTest::newRow("TOP in the first branch of a UNION")
        << u"SELECT TOP 1 a FROM t UNION SELECT b FROM u"_s
        << u"SELECT * FROM (SELECT a FROM t LIMIT 1) UNION SELECT b FROM u"_s;
    // In the last branch, the trailing ORDER BY belongs to the union, so it stays outside the
    // wrapped branch.
    QTest::newRow("TOP in the last branch, ORDER BY of the union")
        << u"SELECT a FROM t UNION ALL SELECT TOP 3 b FROM u ORDER BY 1"_s
        << u"SELECT a FROM t UNION ALL SELECT * FROM (SELECT b FROM u LIMIT 3) ORDER BY 1"_s;
    // The table hint is dropped first, so LIMIT lands where the hint was rather than after it.
    QTest::newRow("TOP on a SELECT ending in a hint")
        << u"SELECT TOP 1 a FROM t WITH (NOLOCK)"_s << u"SELECT a FROM t LIMIT 1"_s;

    // Both hint forms go: WITH (...) with any spacing and the bare (nolock) after a table name,
    // together with the blank before them.
    QTest::newRow("table hints")
        << u"SELECT a FROM t WITH (NOLOCK) INNER JOIN u WITH(UpdLock,HoldLock) ON u.k = t.k, v (nolock) WHERE 1 = 1"_s
        << u"SELECT a FROM t INNER JOIN u ON u.k = t.k, v WHERE 1 = 1"_s;
    QTest::newRow("hints on UPDATE and DELETE")
        << u"UPDATE t WITH ( ROWLOCK ) SET a = 1; DELETE FROM t WITH (TABLOCKX, HOLDLOCK)"_s
        << u"UPDATE t SET a = 1; DELETE FROM t"_s;

    // Units are matched in any case and abbreviations map to full names, for example dd to 'day',
    // HH to 'hour', s to 'second' and mi to 'minute'; the unit becomes a quoted lowercase literal.
    QTest::newRow("DATEDIFF units")
        << u"SELECT DATEDIFF(Minute, MAX(f), GETDATE()), DATEDIFF(dd, a, b), DATEDIFF(HH, a, b), DATEDIFF(s, a, b), DATEDIFF(mi, a, b), DATEDIFF(Year, a, b)"_s
        << u"SELECT DATEDIFF('minute', MAX(f), GETDATE()), DATEDIFF('day', a, b), DATEDIFF('hour', a, b), DATEDIFF('second', a, b), DATEDIFF('minute', a, b), DATEDIFF('year', a, b)"_s;

    // VARCHAR and NVARCHAR map alike: MAX drops the length argument, an explicit length is passed,
    // and no length at all passes 30.
    QTest::newRow("CAST to varchar") << u"SELECT CAST(a AS VARCHAR(MAX)), CAST(a AS nvarchar(10)), CAST(a AS VARCHAR)"_s
                                     << u"SELECT TSQL_VARCHAR(a), TSQL_VARCHAR(a, 10), TSQL_VARCHAR(a, 30)"_s;
    QTest::newRow("CAST to char") << u"SELECT CAST(a AS CHAR(4))"_s << u"SELECT TSQL_CHAR(a, 4)"_s;
    // The integer width is the second argument, 32 for INT and 64 for BIGINT, and the SUBSTRING
    // inside the cast is rewritten too.
    QTest::newRow("CAST to integers") << u"SELECT CAST(SUBSTRING(c, 4, 5) AS INT), CAST(b AS BIGINT)"_s
                                      << u"SELECT TSQL_INT(TSQL_SUBSTRING(c, 4, 5), 32), TSQL_INT(b, 64)"_s;
    // For NUMERIC and DECIMAL only the scale is kept, so (20,4) passes 4 and (10, 2) passes 2;
    // FLOAT has no scale and passes -1.
    QTest::newRow("CAST to real numbers")
        << u"SELECT MAX(CAST(n AS NUMERIC(20,4))), CAST(n AS DECIMAL(10, 2)), CAST(n AS FLOAT)"_s
        << u"SELECT MAX(TSQL_NUMBER(n, 4)), TSQL_NUMBER(n, 2), TSQL_NUMBER(n, -1)"_s;
    // Casts nest from the inside out, and an unknown-looking call such as DECRYPTBYPASSPHRASE
    // passes through unchanged as an argument.
    QTest::newRow("nested CAST to uniqueidentifier")
        << u"SELECT CAST(CAST(DECRYPTBYPASSPHRASE(CAST(k AS VARCHAR(MAX)), g) AS VARCHAR(MAX)) AS UNIQUEIDENTIFIER)"_s
        << u"SELECT TSQL_GUID(TSQL_VARCHAR(DECRYPTBYPASSPHRASE(TSQL_VARCHAR(k), g)))"_s;
    QTest::newRow("CAST to datetime") << u"SELECT CAST('2026-01-05' AS DATETIME)"_s
                                      << u"SELECT TSQL_DATETIME('2026-01-05')"_s;
    // CONVERT(type, expr) without a style yields the same call as CAST(expr AS type).
    QTest::newRow("CONVERT without style")
        << u"SELECT CONVERT(VARCHAR(10), a), CONVERT(INT, b)"_s << u"SELECT TSQL_VARCHAR(a, 10), TSQL_INT(b, 32)"_s;
    // TRY_CAST produces the CAST call with one more trailing argument of 1.
    QTest::newRow("TRY_CAST") << u"SELECT TRY_CAST(SUBSTRING(c, 1, 2) AS INT), TRY_CAST(m AS DECIMAL(9,2))"_s
                              << u"SELECT TSQL_INT(TSQL_SUBSTRING(c, 1, 2), 32, 1), TSQL_NUMBER(m, 2, 1)"_s;
    // A style number goes to the date side: converting to text wraps the value in TSQL_DATE_TEXT
    // with the style before the length call, and converting to DATETIME uses TSQL_DATETIME_STYLE.
    QTest::newRow("CONVERT with date styles")
        << u"SELECT CONVERT(VARCHAR(10), d, 103), CONVERT(DATETIME, '05/03/2024', 103)"_s
        << u"SELECT TSQL_VARCHAR(TSQL_DATE_TEXT(d, 103), 10), TSQL_DATETIME_STYLE('05/03/2024', 103)"_s;
    // Even with no schema, GETDATE() and DATEADD(...) are known to give datetimes, so a cast of
    // them to text gets TSQL_DATE_TEXT with no style in between.
    QTest::newRow("a datetime cast to text takes the default form")
        << u"SELECT cast(getdate() as varchar(max)), CAST(DATEADD(dd, 1, x) AS VARCHAR(20))"_s
        << u"SELECT TSQL_VARCHAR(TSQL_DATE_TEXT(getdate())), TSQL_VARCHAR(TSQL_DATE_TEXT(DATEADD('day', 1, x)), 20)"_s;
    // DATEPART unit codes map as well, for example dw to 'weekday' and yyyy to 'year'; YEAR(...)
    // is a plain call and stays.
    QTest::newRow("DATEADD and DATEPART units")
        << u"SELECT DATEADD(Month, -1, a), DATEPART(dw, a), DATEPART(yyyy, a), YEAR(a)"_s
        << u"SELECT DATEADD('month', -1, a), DATEPART('weekday', a), DATEPART('year', a), YEAR(a)"_s;
    // One SELECT becomes two statements on the sequence table: the first calls TSQL_REQUIRE on a
    // row count for the name, with the error text as argument and its quotes doubled; the second
    // adds the increment and RETURNING gives the new value.
    QTest::newRow("NEXT VALUE FOR")
        << u"SELECT NEXT VALUE FOR Seq_kard_selected_tag"_s
        << u"DELETE FROM KYX_Sequence WHERE seq_name = TSQL_REQUIRE((SELECT COUNT(*) FROM KYX_Sequence WHERE seq_name "
           u"= "
           "'Seq_kard_selected_tag'), 'Invalid object name ''Seq_kard_selected_tag''.'); UPDATE KYX_Sequence SET "
           "seq_value = seq_value + seq_increment WHERE seq_name = 'Seq_kard_selected_tag' RETURNING seq_value"_s;
    // The stored value is the start minus the increment, 10 - 5 = 5, so the first NEXT VALUE FOR,
    // which adds the increment before returning, yields 10; the dbo. prefix and AS INT leave no
    // trace.
    QTest::newRow("CREATE SEQUENCE")
        << u"CREATE SEQUENCE dbo.Seq_x AS INT START WITH 10 INCREMENT BY 5"_s
        << u"CREATE TABLE IF NOT EXISTS KYX_Sequence (seq_name VARCHAR(128) PRIMARY KEY COLLATE TSQL_TEXT, seq_value BIGINT NOT NULL, seq_increment BIGINT NOT NULL); INSERT INTO KYX_Sequence (seq_name, seq_value, seq_increment) VALUES ('Seq_x', 5, 5)"_s;
    // DECLARE and SET vanish with their separators except the one before INSERT; each later use,
    // matched case-insensitively (@Codigo), becomes the SET expression wrapped in the declared
    // type's conversion, so + next to it concatenates.
    QTest::newRow("DECLARE and SET feed a later statement")
        << u"DECLARE @codigo VARCHAR(MAX)\r\nSET @codigo = (SELECT ISNULL(MAX(n), 0)+1 FROM t WHERE a = 1)\r\nINSERT INTO t (n, c) VALUES (@codigo, 'x' + @Codigo)"_s
        << u"\r\nINSERT INTO t (n, c) VALUES (TSQL_VARCHAR((SELECT IFNULL(MAX(n), 0)+1 FROM t WHERE a = 1)), 'x' || TSQL_VARCHAR((SELECT IFNULL(MAX(n), 0)+1 FROM t WHERE a = 1)))"_s;
    // SET NOCOUNT and DECLARE leave only their ; behind, a DECLARE value is inlined inside its
    // type's conversion and a variable without one inlines NULL; the UPDATE's SET is not taken for
    // a variable assignment.
    QTest::newRow("DECLARE with a value, SET NOCOUNT, UPDATE ... SET untouched")
        << u"SET NOCOUNT ON; DECLARE @n INT = 2, @m INT; UPDATE t SET a = @n WHERE b = @m"_s
        << u"; ; UPDATE t SET a = TSQL_INT(2, 32) WHERE b = TSQL_INT(NULL, 32)"_s;
    // A # table name becomes a quoted name in the temp schema wherever it appears.
    QTest::newRow("#temp tables")
        << u"CREATE TABLE #A (k INT); INSERT INTO #A SELECT k FROM t; DROP TABLE #A"_s
        << u"CREATE TABLE temp.\"#A\" (k INT); INSERT INTO temp.\"#A\" SELECT k FROM t; DROP TABLE temp.\"#A\""_s;

    // LEFT and RIGHT are renamed only as calls followed by a parenthesis; as join keywords they
    // stay.
    QTest::newRow("LEFT, RIGHT, LEN, SUBSTRING calls")
        << u"SELECT LEFT(a, 2), Right(a, 3), LEN(a), SUBSTRING(a, 1, 2) FROM t LEFT JOIN u ON u.k = t.k RIGHT OUTER JOIN v ON 1 = 1"_s
        << u"SELECT TSQL_LEFT(a, 2), TSQL_RIGHT(a, 3), TSQL_LEN(a), TSQL_SUBSTRING(a, 1, 2) FROM t LEFT JOIN u ON u.k = t.k RIGHT OUTER JOIN v ON 1 = 1"_s;
    // These function names pass through unchanged, with no refusal as an unknown function.
    QTest::newRow("registered functions kept") << u"SELECT FORMAT(n, '0000000000'), ISNUMERIC(x), GETDATE(), NEWID()"_s
                                               << u"SELECT FORMAT(n, '0000000000'), ISNUMERIC(x), GETDATE(), NEWID()"_s;

    // A string literal on either side turns + into ||, the N prefix is dropped, and the spacing
    // around each operator stays as written.
    QTest::newRow("+ with a literal concatenates") << u"SELECT 'Op: ' + a + ' - ' + t.b, N'x'+c FROM t"_s
                                                   << u"SELECT 'Op: ' || a || ' - ' || t.b, 'x'||c FROM t"_s;
    // A cast or CONVERT to text also marks its side as text, so ISNULL(d, 0) + CONVERT(...)
    // concatenates although its left side is not text.
    QTest::newRow("+ with a cast to text concatenates")
        << u"SELECT CAST(n AS VARCHAR(10)) + c, ISNULL(d, 0) + CONVERT(VARCHAR(5), e) FROM t"_s
        << u"SELECT TSQL_VARCHAR(n, 10) || c, IFNULL(d, 0) || TSQL_VARCHAR(e, 5) FROM t"_s;
    // Each parenthesised group and each call argument is decided on its own: a + 'x' inside
    // parentheses concatenates, ABS(c + d) stays a sum, but its + 'y' outside concatenates.
    QTest::newRow("+ through calls and groups")
        << u"SELECT (a + 'x') + b, ABS(c + d) + 'y', UPPER(a + 'z') FROM t"_s
        << u"SELECT (a || 'x') || b, ABS(c + d) || 'y', UPPER(a || 'z') FROM t"_s;
    // Without a schema plain columns are of unknown type, so + between them stays numeric.
    QTest::newRow("numeric + untouched") << u"SELECT a + b, kard_actu_qtde + kard_lock_qtde FROM t WHERE c = d + 1"_s
                                         << u"SELECT a + b, kard_actu_qtde + kard_lock_qtde FROM t WHERE c = d + 1"_s;
    // SQLite's || binds tighter than *, so a chain containing a product keeps + rather than
    // regroup 'x' || a * 2; the next chain without * is still rewritten.
    QTest::newRow("chain next to * keeps its grouping")
        << u"SELECT 'x' + a * 2, 'y' + b"_s << u"SELECT 'x' + a * 2, 'y' || b"_s;

    // The target is reached through alias a: the SET values, in order, become numbered columns of
    // a subquery that also returns the alias's rowid, and the outer UPDATE matches on rowid; the
    // a. qualifier on the SET column is dropped.
    QTest::newRow("UPDATE ... FROM a join, by alias")
        << u"UPDATE a SET a.x = ISNULL(b.y, 0), z = 1 FROM T a INNER JOIN U b ON b.k = a.k WHERE b.w = 2;"_s
        << u"UPDATE T SET x = kyx_q.kyx_v0, z = kyx_q.kyx_v1 FROM (SELECT \"a\".rowid AS kyx_rowid, IFNULL(b.y, 0) AS "
           "kyx_v0, 1 AS kyx_v1 FROM T a INNER JOIN U b ON b.k = a.k WHERE b.w = 2) AS kyx_q WHERE T.rowid = "
           "kyx_q.kyx_rowid;"_s;
    // When the FROM list does not name the target, SQLite's own UPDATE ... FROM is used and only
    // the SET qualifier is dropped.
    QTest::newRow("UPDATE ... FROM another table joins the target")
        << u"UPDATE t SET t.a = u.b FROM u WHERE t.k = u.k"_s << u"UPDATE t SET a = u.b FROM u WHERE t.k = u.k"_s;
    // DELETE of an alias becomes a DELETE on the underlying table, keeping rows whose rowid the
    // joined SELECT returns through the quoted alias.
    QTest::newRow("DELETE alias FROM a join")
        << u"DELETE a FROM T AS a LEFT JOIN U b ON b.k = a.k WHERE b.k IS NULL"_s
        << u"DELETE FROM T WHERE rowid IN (SELECT \"a\".rowid FROM T AS a LEFT JOIN U b ON b.k = a.k WHERE b.k IS NULL)"_s;
    // With an unaliased target the rowid is taken as T.rowid without quotes, and the following
    // statement is untouched.
    QTest::newRow("DELETE FROM table FROM a join")
        << u"DELETE FROM T FROM T INNER JOIN U ON U.k = T.k; SELECT 1"_s
        << u"DELETE FROM T WHERE rowid IN (SELECT T.rowid FROM T INNER JOIN U ON U.k = T.k); SELECT 1"_s;
    // Inside the rewritten subquery the variable is still inlined, and the divisor of / is wrapped
    // in TSQL_DIVISOR.
    QTest::newRow("UPDATE ... FROM a join with a variable")
        << u"DECLARE @n INT = 2; UPDATE a SET x = @n / a.y FROM T a, U b WHERE b.k = a.k"_s
        << u"; UPDATE T SET x = kyx_q.kyx_v0 FROM (SELECT \"a\".rowid AS kyx_rowid, TSQL_INT(2, 32) / "
           "TSQL_DIVISOR(a.y) AS kyx_v0 FROM T a, U b WHERE b.k = a.k) AS kyx_q WHERE T.rowid = kyx_q.kyx_rowid"_s;
    // With no FROM, only the qualifier on the assigned column is removed; qualifiers in the value
    // stay.
    QTest::newRow("UPDATE ... SET qualified columns, no FROM")
        << u"UPDATE t SET t.a = 1, b = t.c WHERE t.k = 2"_s << u"UPDATE t SET a = 1, b = t.c WHERE t.k = 2"_s;
    // The target is named by its table, but its only reference in FROM is aliased, so rowid is
    // read through "a".
    QTest::newRow("UPDATE ... FROM a join, by the table of an aliased reference")
        << u"UPDATE T SET x = 1 FROM T a INNER JOIN U b ON b.k = a.k"_s
        << u"UPDATE T SET x = kyx_q.kyx_v0 FROM (SELECT \"a\".rowid AS kyx_rowid, 1 AS kyx_v0 FROM T a INNER JOIN U b "
           "ON b.k = a.k) AS kyx_q WHERE T.rowid = kyx_q.kyx_rowid"_s;
    // A decimal literal on either side of % gives TSQL_MOD with a trailing 1, keeping the blank
    // before the comma; with integers % stays and only the divisor is wrapped.
    QTest::newRow("decimal modulo, integer modulo")
        << u"SELECT a % 2.5, 7 % b FROM t"_s << u"SELECT TSQL_MOD(a , 2.5, 1), 7 % TSQL_DIVISOR(b) FROM t"_s;
    QTest::newRow("DELETE without FROM") << u"DELETE T WHERE k = 1"_s << u"DELETE FROM T WHERE k = 1"_s;
    // A FROM naming only the target, here with a hint, adds nothing and is removed.
    QTest::newRow("UPDATE ... FROM the target")
        << u"UPDATE T SET a = (SELECT MAX(b) FROM U) FROM t WITH (NOLOCK) WHERE k = ?"_s
        << u"UPDATE T SET a = (SELECT MAX(b) FROM U) WHERE k = ?"_s;
    // [dbo].[Stock] and dbo.Stock are taken as the same table, so the FROM is removed and the
    // brackets become quotes.
    QTest::newRow("UPDATE ... FROM a bracketed target")
        << u"UPDATE [dbo].[Stock] SET a = 1 FROM dbo.Stock"_s << u"UPDATE \"dbo\".\"Stock\" SET a = 1"_s;

    // Inside a string literal nothing is rewritten, including doubled quotes; only the N prefix
    // outside it goes.
    QTest::newRow("literals untouched") << u"SELECT 'TOP 1 ISNULL( [x] WITH (NOLOCK) it''s', N'ação [y]' FROM t"_s
                                        << u"SELECT 'TOP 1 ISNULL( [x] WITH (NOLOCK) it''s', 'ação [y]' FROM t"_s;
    // A doubled ]] inside brackets becomes one ], and a " inside is doubled once the name is put
    // in double quotes.
    QTest::newRow("brackets become quotes") << u"SELECT [Order Id], [a]]b], [say \"hi\"] FROM [My Table]"_s
                                            << u"SELECT \"Order Id\", \"a]b\", \"say \"\"hi\"\"\" FROM \"My Table\""_s;
    // Text inside double-quoted names, block comments and line comments is never rewritten.
    QTest::newRow("quoted names and comments untouched")
        << u"SELECT \"ISNULL(\" /* TOP 1 LEFT(a) [b] */ FROM t -- ISNULL(a) + 'x'\n"_s
        << u"SELECT \"ISNULL(\" /* TOP 1 LEFT(a) [b] */ FROM t -- ISNULL(a) + 'x'\n"_s;
    // SQLite would end the outer comment at the inner one's end.
    QTest::newRow("nested block comment becomes a blank")
        << u"SELECT a/* TOP 1 /* LEFT(a) */ [b] */FROM t"_s << u"SELECT a FROM t"_s;
}

// No schema is passed, so only the syntax rewrites of the rows above apply.
void TestTsqlTranslate::translates()
{
    QFETCH(QString, tsql);
    QFETCH(QString, sqlite);
    QCOMPARE(translate_tsql(tsql), sqlite);
}

// A LIKE on a text column whose literal pattern starts with plain characters also gets a range on
// that column, kept in an AND with the original LIKE, so the range only narrows the match; the INT
// column n gets none.
void TestTsqlTranslate::like_prefix_becomes_a_range_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("sqlite");

    // The prefix 'AB' ends at %, the lower bound is the prefix as written, and the upper bound is
    // the lowercased prefix with its last character raised by one, so 'ab' gives 'ac'.
    QTest::newRow("text column")
        << u"SELECT a FROM t WHERE code LIKE 'AB%' AND n LIKE '1%'"_s
        << u"SELECT a FROM t WHERE (code >= 'AB' AND code < 'ac' AND code LIKE 'AB%') AND n LIKE '1%'"_s;
    // The prefix stops at _, so it is x'y with its quote doubled, and the upper bound 'x''z'
    // raises y to z; brackets and the qualifier are carried into each copy.
    QTest::newRow("qualified, bracketed, N literal")
        << u"SELECT 1 FROM t WHERE t.[code] LIKE N'x''y_'"_s
        << u"SELECT 1 FROM t WHERE (t.\"code\" >= 'x''y' AND t.\"code\" < 'x''z' AND t.\"code\" LIKE 'x''y_')"_s;
    // No range is added when the pattern starts with a wildcard, under NOT LIKE, with ESCAPE, for
    // a parameter, or when the left side is an expression rather than a column.
    QTest::newRow("no prefix, NOT LIKE, ESCAPE, parameter, expression untouched")
        << u"SELECT 1 WHERE code LIKE '%A' OR code NOT LIKE 'A%' OR code LIKE 'A!%%' ESCAPE '!' OR code LIKE ? OR x + code LIKE 'A%'"_s
        << u"SELECT 1 WHERE code LIKE '%A' OR code NOT LIKE 'A%' OR code LIKE 'A!%%' ESCAPE '!' OR code LIKE ? OR x || code LIKE 'A%'"_s;
    // The range is taken from the whole pattern and closes after its last literal.
    QTest::newRow("literals joined by +")
        << u"SELECT 1 WHERE NOT code LIKE 'A' + 'B' + '%'"_s
        << u"SELECT 1 WHERE NOT (code >= 'AB' AND code < 'ac' AND code LIKE 'A' || 'B' || '%')"_s;
    // A pattern joined with a parameter, or one followed by ESCAPE, has no fully known prefix, so
    // only + becomes ||.
    QTest::newRow("a pattern joined with a non-literal untouched")
        << u"SELECT 1 WHERE code LIKE 'A' + ? OR code LIKE 'A' + '%' ESCAPE '!'"_s
        << u"SELECT 1 WHERE code LIKE 'A' || ? OR code LIKE 'A' || '%' ESCAPE '!'"_s;
}

// Only code is declared as text here, so the INT column n gets no range.
void TestTsqlTranslate::like_prefix_becomes_a_range()
{
    QFETCH(QString, tsql);
    QFETCH(QString, sqlite);
    platform::db::SchemaTypes schema;
    schema.insert(u"code"_s, { u"VARCHAR(20)"_s, true });
    schema.insert(u"n"_s, { u"INT"_s, false });
    QCOMPARE(translate_tsql(tsql, &schema), sqlite);
}

// Rows here depend on the declared types set up in typed_by_the_declared_columns: code text, n
// INT, d DATETIME, p DECIMAL(18,4), g GUID and b BIT.
void TestTsqlTranslate::typed_by_the_declared_columns_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("sqlite");
    // Text next to a number makes + an addition, so the text side is converted to a 32-bit
    // integer, both for a literal and for the text column.
    QTest::newRow("text + number adds") << u"SELECT '1' + 2, code + n FROM t"_s
                                        << u"SELECT TSQL_INT('1', 32) + 2, TSQL_INT(code, 32) + n FROM t"_s;
    QTest::newRow("text + text concatenates")
        << u"SELECT UPPER(code) + LOWER(code) FROM t"_s << u"SELECT UPPER(code) || LOWER(code) FROM t"_s;
    // The replacement value takes the first argument's declared type, so 'STRING' gets code's
    // length 20 and '' gets n's INT conversion.
    QTest::newRow("ISNULL typed by its first argument")
        << u"SELECT ISNULL(code, 'STRING'), ISNULL(n, '') FROM t"_s
        << u"SELECT IFNULL(code, TSQL_VARCHAR('STRING', 20)), IFNULL(n, TSQL_INT('', 32)) FROM t"_s;
    // A datetime plus or minus a number adds days; subtraction passes the amount negated as -( 1),
    // keeping the original spacing.
    QTest::newRow("datetime - days") << u"SELECT d - 1, GETDATE() + n FROM t"_s
                                     << u"SELECT TSQL_ADD_DAYS(d , -( 1)), TSQL_ADD_DAYS(GETDATE() ,  n) FROM t"_s;
    // When text is compared with a number the text side is converted to an integer, whichever side
    // it is on.
    QTest::newRow("text compared with a number")
        << u"SELECT 1 FROM t WHERE code = 1 AND 2 < code"_s
        << u"SELECT 1 FROM t WHERE TSQL_INT(code, 32) = 1 AND 2 < TSQL_INT(code, 32)"_s;
    // In SET, code = 1 is left alone, but a text value assigned to the DATETIME column d is still
    // converted.
    QTest::newRow("assignment is no comparison") << u"UPDATE t SET code = 1, d = '' WHERE n = 2"_s
                                                 << u"UPDATE t SET code = 1, d = TSQL_DATETIME('') WHERE n = 2"_s;
    // AVG of an INT column is cast back to INTEGER.
    QTest::newRow("AVG of an integer") << u"SELECT AVG(n) FROM t"_s << u"SELECT CAST(AVG(n) AS INTEGER) FROM t"_s;
    // Results are rounded to the server's scale: p + 1.5 keeps scale 4 from p, p * 1.25 adds the
    // scales, 4 + 2 = 6, and SUM of p keeps 4.
    QTest::newRow("decimals at the server's scale")
        << u"SELECT p + 1.5, p * 1.25, SUM(p) FROM t"_s
        << u"SELECT TSQL_NUMBER(p + 1.5, 4), TSQL_NUMBER(p * 1.25, 6), TSQL_SUM_DECIMAL(p, 4) FROM t"_s;
    // Comparing a GUID column with text converts the text to a GUID, and casting the GUID to text
    // goes through TSQL_GUID_TEXT first.
    QTest::newRow("GUID compared with text")
        << u"SELECT CAST(g AS VARCHAR(36)) FROM t WHERE g = 'x'"_s
        << u"SELECT TSQL_VARCHAR(TSQL_GUID_TEXT(g), 36) FROM t WHERE g = TSQL_GUID('x')"_s;
    // Text expressions in comparisons and ORDER BY are put in parentheses and given COLLATE
    // TSQL_TEXT.
    QTest::newRow("text expressions collate") << u"SELECT 1 FROM t WHERE LEFT(code, 1) = 'a' ORDER BY UPPER(code)"_s
                                              << u"SELECT 1 FROM t WHERE (TSQL_LEFT(code, 1)) COLLATE TSQL_TEXT = 'a' "
                                                 "ORDER BY (UPPER(code)) COLLATE TSQL_TEXT"_s;
    // b is declared BIT, and its literal gets a 32-bit integer conversion; the LIMIT still goes
    // after that wrapping, at the very end.
    QTest::newRow("TOP ending in a literal typed by its column")
        << u"SELECT TOP 1 a FROM t WHERE b = '1'"_s << u"SELECT a FROM t WHERE b = TSQL_INT('1', 32) LIMIT 1"_s;
    // The LIMIT is placed after the closing parenthesis that typing adds around code, not inside
    // it.
    QTest::newRow("TOP ending in a column the typing wraps")
        << u"SELECT TOP 2 a FROM t WHERE 2 < code"_s << u"SELECT a FROM t WHERE 2 < TSQL_INT(code, 32) LIMIT 2"_s;
    // In a union branch, the typing of the last literal happens inside the wrapped branch and
    // before its LIMIT.
    QTest::newRow("TOP of a branch ending in a typed literal")
        << u"SELECT TOP 1 a FROM t WHERE b = '1' UNION SELECT n FROM t"_s
        << u"SELECT * FROM (SELECT a FROM t WHERE b = TSQL_INT('1', 32) LIMIT 1) UNION SELECT n FROM t"_s;
    // In a subquery the LIMIT follows the typed comparison and precedes the subquery's closing
    // parenthesis.
    QTest::newRow("TOP in a subquery ending in a typed literal")
        << u"SELECT a FROM t WHERE n = (SELECT TOP 1 n FROM t WHERE code = 1)"_s
        << u"SELECT a FROM t WHERE n = (SELECT n FROM t WHERE TSQL_INT(code, 32) = 1 LIMIT 1)"_s;
    // A bare text column compared with a literal or used in ORDER BY is neither wrapped nor
    // collated, unlike the expressions of the collation row, so the column itself stays in the
    // condition.
    QTest::newRow("a bare column keeps its index")
        << u"SELECT 1 FROM t WHERE code = 'a' ORDER BY code"_s << u"SELECT 1 FROM t WHERE code = 'a' ORDER BY code"_s;
}

// The second field of each entry is given as shown; only the declared type strings are traced in
// the rows.
void TestTsqlTranslate::typed_by_the_declared_columns()
{
    QFETCH(QString, tsql);
    QFETCH(QString, sqlite);
    platform::db::SchemaTypes schema;
    schema.insert(u"code"_s, { u"VARCHAR(20)"_s, true });
    schema.insert(u"n"_s, { u"INT"_s, false });
    schema.insert(u"d"_s, { u"DATETIME"_s, false });
    schema.insert(u"p"_s, { u"DECIMAL(18,4)"_s, false });
    schema.insert(u"g"_s, { u"UNIQUEIDENTIFIER"_s, false });
    schema.insert(u"b"_s, { u"BIT"_s, false });
    QCOMPARE(translate_tsql(tsql, &schema), sqlite);
}

// The types of the first result's columns, as the reader needs them for expressions.
void TestTsqlTranslate::result_columns_data()
{
    using platform::db::ResultType;
    using Types = platform::db::ResultTypes;
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<Types>("types");

    const ResultType text = ResultType::Text;
    const ResultType date = ResultType::DateTime;
    const ResultType unknown = ResultType::Unknown;
    // The literal looks like a date but counts as text; GETDATE and DATEADD give datetime, the
    // aliased column takes its declared text type, and n * 2 is unknown.
    QTest::newRow("literal, call, column, alias")
        << u"SELECT '2024-01-01 00:00:00', GETDATE() AS agora, code c, n * 2, DATEADD(day, 1, d) FROM t"_s
        << Types { text, date, text, unknown, date };
    // DISTINCT TOP is skipped before the first column; CASE takes its text branch, the cast gives
    // datetime, and d - d counts as datetime.
    QTest::newRow("DISTINCT TOP, CASE, CAST")
        << u"SELECT DISTINCT TOP 3 CASE WHEN n = 1 THEN 'a' END, CAST(code AS DATETIME), d - d FROM t"_s
        << Types { text, date, date };
    // Only a column alone, or followed by an alias, takes its declared type; more than one token
    // after it gives unknown.
    QTest::newRow("a column then more than one token") << u"SELECT code COLLATE x FROM t"_s << Types { unknown };
    // A * anywhere in the list leaves the number of columns unknown, so the result is an empty
    // list.
    QTest::newRow("SELECT *") << u"SELECT * FROM t"_s << Types {};
    QTest::newRow("t.* among others") << u"SELECT code, t.* FROM t"_s << Types {};
    // An INSERT ... SELECT yields no result, so the types come from the later SELECT.
    QTest::newRow("after an INSERT ... SELECT")
        << u"INSERT INTO t (code) SELECT code FROM t; SELECT d, LTRIM(code) FROM t"_s << Types { date, text };
    // The statement boundary is found without a ;, so the SELECT after VALUES is the first result.
    QTest::newRow("after INSERT ... VALUES without ;")
        << u"INSERT INTO t (code) VALUES ('a') SELECT UPPER(code) FROM t"_s << Types { text };
    // The variable takes its declared VARCHAR type, even though its SET value is a MAX of a
    // datetime.
    QTest::newRow("after DECLARE and SET")
        << u"DECLARE @x VARCHAR(20) SET @x = (SELECT MAX(d) FROM t) SELECT @x, d FROM t"_s << Types { text, date };
    // Only the first branch of a union sets the types.
    QTest::newRow("UNION: the first branch")
        << u"SELECT code FROM t UNION SELECT CAST(n AS VARCHAR(10)) FROM t"_s << Types { text };
    QTest::newRow("no result") << u"UPDATE t SET code = 'x'"_s << Types {};
    // A statement rewritten into the sequence statements has no result columns reported.
    QTest::newRow("rewritten into another statement") << u"SELECT NEXT VALUE FOR s"_s << Types {};
}

// found starts with one entry, so rows expecting an empty list require the call to replace the
// earlier contents rather than append.
void TestTsqlTranslate::result_columns()
{
    QFETCH(QString, tsql);
    QFETCH(platform::db::ResultTypes, types);
    platform::db::SchemaTypes schema;
    schema.insert(u"code"_s, { u"VARCHAR(20)"_s, true });
    schema.insert(u"n"_s, { u"INT"_s, false });
    schema.insert(u"d"_s, { u"DATETIME"_s, false });
    schema.insert(u"seq_increment"_s, { u"BIGINT"_s, false });
    platform::db::ResultTypes found { platform::db::ResultType::Unknown };
    translate_tsql(tsql, &schema, &found);
    QCOMPARE(found, types);
}

// Each row gives the text that must follow the fixed message prefix checked in refuses.
void TestTsqlTranslate::refuses_data()
{
    QTest::addColumn<QString>("tsql");
    QTest::addColumn<QString>("construct");

    QTest::newRow("TOP PERCENT") << u"SELECT TOP 10 PERCENT a FROM t"_s << u"TOP ... PERCENT"_s;
    QTest::newRow("TOP WITH TIES") << u"SELECT TOP (5) WITH TIES a FROM t ORDER BY a"_s << u"TOP ... WITH TIES"_s;
    // TOP is accepted only with a constant count; a parameter in parentheses is refused.
    QTest::newRow("TOP of a parameter") << u"SELECT TOP (?) a FROM t"_s << u"TOP (expressão)"_s;
    QTest::newRow("TOP outside SELECT") << u"DELETE TOP (1) FROM t"_s << u"TOP fora de SELECT"_s;
    QTest::newRow("SELECT INTO") << u"SELECT a INTO t2 FROM t"_s << u"SELECT ... INTO"_s;
    QTest::newRow("IDENTITY") << u"CREATE TABLE t (k INT IDENTITY(1,1))"_s << u"IDENTITY"_s;
    QTest::newRow("@@IDENTITY") << u"SELECT @@IDENTITY"_s << u"@@IDENTITY"_s;
    QTest::newRow("SCOPE_IDENTITY") << u"SELECT SCOPE_IDENTITY()"_s << u"SCOPE_IDENTITY()"_s;
    QTest::newRow("MERGE") << u"MERGE INTO t USING u ON t.k = u.k WHEN MATCHED THEN DELETE;"_s << u"MERGE"_s;
    QTest::newRow("OUTPUT clause") << u"INSERT INTO t (a) OUTPUT INSERTED.k VALUES (1)"_s << u"OUTPUT"_s;
    QTest::newRow("DECLARE a table") << u"DECLARE @t TABLE (k INT)"_s << u"DECLARE ... TABLE"_s;
    QTest::newRow("undeclared variable") << u"SELECT @x"_s << u"variável não declarada @x"_s;
    QTest::newRow("EXEC") << u"EXEC sp_who"_s << u"EXEC"_s;
    QTest::newRow("unknown function") << u"SELECT CHARINDEX('a', b) FROM t"_s << u"função CHARINDEX"_s;
    // SQLite-only syntax written in the T-SQL input is refused rather than passed through.
    QTest::newRow("SQLite's IFNULL") << u"SELECT IFNULL(a, 0) FROM t"_s << u"função IFNULL"_s;
    QTest::newRow("SQLite's strftime") << u"SELECT strftime('%Y', d) FROM t"_s << u"função strftime"_s;
    // A schema-qualified unknown function is reported by its bare name.
    QTest::newRow("qualified unknown function") << u"SELECT dbo.fn_x(a) FROM t"_s << u"função fn_x"_s;
    QTest::newRow("SQLite's ||") << u"SELECT a || b FROM t"_s << u"operador ||"_s;
    QTest::newRow("SQLite's LIMIT") << u"SELECT a FROM t LIMIT 1"_s << u"LIMIT"_s;
    QTest::newRow("SQLite's INSERT OR") << u"INSERT OR REPLACE INTO t VALUES (1)"_s << u"INSERT OR"_s;
    QTest::newRow("SQLite's REPLACE INTO") << u"REPLACE INTO t VALUES (1)"_s << u"REPLACE INTO"_s;
    QTest::newRow("SQLite's AUTOINCREMENT")
        << u"CREATE TABLE x (k INTEGER PRIMARY KEY AUTOINCREMENT)"_s << u"AUTOINCREMENT"_s;
    QTest::newRow("SQLite's PRAGMA") << u"PRAGMA table_info(t)"_s << u"PRAGMA"_s;
    QTest::newRow("SQLite's EXPLAIN") << u"EXPLAIN QUERY PLAN SELECT a FROM t"_s << u"EXPLAIN"_s;
    // A SQLite keyword is found in any letter case and after an earlier statement.
    QTest::newRow("SQLite's EXPLAIN after a statement") << u"SELECT 1; explain SELECT a FROM t"_s << u"EXPLAIN"_s;
    QTest::newRow("SQLite's WITH RECURSIVE")
        << u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n"_s << u"WITH RECURSIVE"_s;
    QTest::newRow("unknown statement") << u"SELECT 1; TRUNCATE TABLE t"_s << u"comando TRUNCATE"_s;
    // When the target appears twice in the FROM list, the rowid join cannot tell which reference
    // to use.
    QTest::newRow("UPDATE FROM with the target twice")
        << u"UPDATE t SET a = 1 FROM t x INNER JOIN t y ON y.k = x.k"_s << u"alvo ambíguo t"_s;
    QTest::newRow("DELETE FROM a list without the target")
        << u"DELETE t FROM u WHERE u.k = 1"_s << u"DELETE t FROM uma lista sem essa tabela"_s;
    // Style 131 is outside the styles the translator knows, so the CONVERT is refused.
    QTest::newRow("CONVERT with an unknown style")
        << u"SELECT CONVERT(VARCHAR(10), d, 131)"_s << u"CONVERT com estilo 131"_s;
    QTest::newRow("NEXT VALUE FOR in an INSERT") << u"INSERT INTO t VALUES (NEXT VALUE FOR s)"_s
                                                 << u"NEXT VALUE FOR fora de \"SELECT NEXT VALUE FOR sequência\""_s;
    QTest::newRow("global temp table") << u"SELECT * FROM ##G"_s << u"tabela temporária global ##G"_s;
    QTest::newRow("CAST to an unknown type") << u"SELECT CAST(x AS XML)"_s << u"CAST(... AS XML)"_s;
    QTest::newRow("DATEDIFF week") << u"SELECT DATEDIFF(week, a, b)"_s << u"DATEDIFF(week, ...)"_s;
    // An unterminated bracket is refused even though a later statement follows it.
    QTest::newRow("unterminated [") << u"SELECT [no_such_col FROM t; DELETE FROM t"_s << u"[ sem fechamento"_s;
    QTest::newRow("unterminated '") << u"UPDATE t SET a = 1; SELECT 'x"_s << u"' sem fechamento"_s;
    QTest::newRow("unterminated N'") << u"SELECT N'x"_s << u"' sem fechamento"_s;
    QTest::newRow("unterminated \"") << u"SELECT \"x FROM t"_s << u"\" sem fechamento"_s;
    QTest::newRow("unterminated /*") << u"SELECT 1 /* /* */"_s << u"comentário /* sem fechamento"_s;
    // Nesting deeper than 100 is refused, even in a statement that is nothing but parentheses; the
    // 101-level row shows the limit is exact.
    QTest::newRow("30,000 parentheses") << QString(30000, u'(') + u'1' + QString(30000, u')')
                                        << u"mais de 100 níveis de parênteses"_s;
    QTest::newRow("101 parentheses") << u"SELECT "_s + QString(101, u'(') + u'1' + QString(101, u')')
                                     << u"mais de 100 níveis de parênteses"_s;
}

// Any translation that returns counts as a failure and shows its output; a refusal must carry
// number -1, the translate source and the fixed prefix plus the row's construct.
void TestTsqlTranslate::refuses()
{
    QFETCH(QString, tsql);
    QFETCH(QString, construct);
    try {
        const QString out = translate_tsql(tsql);
        QFAIL(qPrintable(u"translated to: "_s + out));
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), -1);
        QCOMPARE(e.source(), u"platform.db.translate"_s);
        QCOMPARE(e.description(), u"Construção T-SQL não suportada no banco embutido: "_s + construct);
    }
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestTsqlTranslate)
#include "tst_tsql_translate.moc"
