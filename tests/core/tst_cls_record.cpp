/*
 * Exercises Cls_Record, which builds one INSERT or UPDATE statement at a time. AddNew or Edit
 * starts a statement, each Fd call adds a column with a value and a kind, and CreateSQL finishes
 * it. SQL and parameters then read back the text and the values bound to its "?" marks. The tests
 * check that most kinds bind the value instead of writing it into the text, and that only raw
 * kinds put text into the statement. They also check that a refused value leaves no column behind,
 * and that a finished statement needs a new start before more columns are added.
 */
#include "core/Cls_Record.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a null QVariant that still carries its type, unlike the invalid QVariant() of the "Empty
// date" row, so rows can tell a typed NULL from no value at all.
QVariant null_of(QMetaType type)
{
    return QVariant(type);
}

// Runs `call` and checks that it raised the record builder's error `number`.
void expect_error(const std::function<void()>& call, int number, const QString& description)
{
    // The return inside the catch is the only way out without a failure; an exception of any other
    // type is not caught here and leaves the test function.
    try {
        call();
    } catch (const platform::Error& error) {
        // A failing QCOMPARE returns only from this helper, not from the test, so callers that go
        // on afterwards must check QTest::currentTestFailed themselves.
        QCOMPARE(error.number(), number);
        QCOMPARE(error.source(), u"Cls_Record - Marvik"_s);
        QCOMPARE(error.description(), description);
        return;
    }
    // Reached only when call returned normally.
    QFAIL("no error was raised");
}

// These messages are compared exactly in expect_error, so any change of wording in Cls_Record
// makes these tests fail.
const QString kNotStarted = u"AddNew ou Edit não especificados."_s;
const QString kReadOnly = u"Esta propriedade é somente leitura"_s;
const QString kNoDatabaseType = u"Nenhum tipo de objConn de Dados foi definido < Propriedade DatabaseType >"_s;
const QString kNull = u"Uso inválido de Nulo"_s;

// The expected bound date is built in UTC, but valueText compares only its date and time fields,
// so the zone chosen here does not change the outcome.
QDateTime wall_clock(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

// Each private slot is a test, run in declaration order between initTestCase and cleanupTestCase;
// each *_data slot supplies rows to the slot with the same name minus the suffix.
class TestClsRecord : public QObject
{
    Q_OBJECT

private slots:
    // Terminals run with "," as decimal separator; the statements must not notice.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Restores the C locale so that code run later in the process does not inherit the Brazilian
    // default.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void insertStatement();
    void updateStatement();
    void valueText_data();
    void valueText();
    void notANumberOrDateRaises13_data();
    void notANumberOrDateRaises13();
    void columnNamesAreTrimmed();
    void fieldCountAndRestart();
    void clauseBelongsToUpdates();
    void notStartedRaises800();
    void sqlIsReadOnly();
    void dateWithoutDatabaseTypeRaises802_data();
    void dateWithoutDatabaseTypeRaises802();
    void rawExpressionOfOneValueOnly();
    void nullWithoutKindRaises94_data();
    void nullWithoutKindRaises94();
    void arrumaAspas();
};

void TestClsRecord::insertStatement()
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.AddNew(u"T"_s);
    rec.Fd(u"a"_s, u"O'Neil"_s, Fd_Text);
    rec.Fd(u"b"_s, 2, Fd_Double);
    rec.Fd(u"c"_s, u"NEWID()"_s, Fd_Raw);
    // Three columns are added, but the statement text stays empty until CreateSQL runs.
    QCOMPARE(rec.SQL(), QString());
    rec.CreateSQL();

    // The raw NEWID() is written into VALUES and takes no parameter. The text and the double are
    // bound in column order, and the integer 2 comes back as 2.0.
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a, b, c) VALUES (?, ?, NEWID())"_s);
    QCOMPARE(rec.parameters(), (QVariantList { u"O'Neil"_s, 2.0 }));
}

void TestClsRecord::updateStatement()
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    // The clause is appended after the SET list exactly as given.
    rec.Edit(u"T"_s, u"WHERE k = '1'"_s);
    rec.Fd(u"a"_s, true, Fd_Boolean);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=? WHERE k = '1'"_s);
    QCOMPARE(rec.parameters(), QVariantList { true });

    // A second Edit on the same object starts over, so the parameters of the first update do not
    // carry over. The raw column is written as c=c + 1, with no space around the equals sign.
    rec.Edit(u"T"_s, u"WHERE k = '2'"_s);
    rec.Fd(u"a"_s, 1.5, Fd_Double);
    rec.Fd(u"b"_s, u"x"_s, Fd_Text);
    rec.Fd(u"c"_s, u"c + 1"_s, Fd_Raw);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=?, b=?, c=c + 1 WHERE k = '2'"_s);
    QCOMPARE(rec.parameters(), (QVariantList { 1.5, u"x"_s }));
}

// The value of one column, through a one-column insert: bound to a "?", or written as a raw
// expression.
void TestClsRecord::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("databaseType");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QVariant>("bound"); // invalid: nothing bound

    const QVariant nullText = null_of(QMetaType::fromType<QString>());
    const QVariant nullDate = null_of(QMetaType::fromType<QDateTime>());
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QVariant bound_moment(wall_clock(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const QString mark = u"?"_s;

    // Kind 8 binds text, so the apostrophe passes as it is instead of being quoted. A size of 5
    // keeps five UTF-16 units ("O'Bri"), and a size of 0 keeps everything. A double 2.5 becomes
    // "2.5" with a dot, despite the Brazilian locale.
    QTest::newRow("text with apostrophe") << QVariant(u"O'Neil"_s) << 8 << 0 << 2 << mark << QVariant(u"O'Neil"_s);
    QTest::newRow("text cut to the size") << QVariant(u"O'Brien"_s) << 8 << 5 << 2 << mark << QVariant(u"O'Bri"_s);
    QTest::newRow("text, no size") << QVariant(u"abcdef"_s) << 8 << 0 << 2 << mark << QVariant(u"abcdef"_s);
    // With size 3 the cut would fall between the two halves of the surrogate pair after "ab", so
    // only "ab" is kept and no lone half is bound.
    QTest::newRow("text cut before a character of two units")
        << QVariant(u"ab\U0001F600cd"_s) << 8 << 3 << 2 << mark << QVariant(u"ab"_s);
    QTest::newRow("number as text") << QVariant(2.5) << 8 << 0 << 2 << mark << QVariant(u"2.5"_s);
    // A NULL under the text kind stays a typed null QString, not an empty string.
    QTest::newRow("NULL text") << nullText << 8 << 0 << 2 << mark << nullText;

    // Kinds 2, 3, 5 and 6 all bind a double. Under kind 5, 2.34567 is cut, not rounded, to 2.345,
    // yet 0.7 + 0.1, a hair below 0.8 in binary, still binds 0.8.
    QTest::newRow("integer, kind 2") << QVariant(7) << 2 << 0 << 2 << mark << QVariant(7.0);
    QTest::newRow("decimals cut, kind 5") << QVariant(2.34567) << 5 << 0 << 2 << mark << QVariant(2.345);
    QTest::newRow("binary noise, kind 5") << QVariant(0.7 + 0.1) << 5 << 0 << 2 << mark << QVariant(0.8);
    // Kind 6 trims the text and reads it with the locale's separators: "1.234,5", with a dot for
    // grouping and a comma for decimals, gives 1234.5.
    QTest::newRow("comma text trimmed, kind 6") << QVariant(u" 1.234,5 "_s) << 6 << 0 << 2 << mark << QVariant(1234.5);
    // A NULL under a number kind binds 0.0 rather than NULL, whether the null is a string or a
    // double.
    QTest::newRow("NULL, kind 3") << nullText << 3 << 0 << 2 << mark << QVariant(0.0);
    QTest::newRow("NULL number, kind 5") << null_of(QMetaType::fromType<double>()) << 5 << 0 << 2 << mark
                                         << QVariant(0.0);

    // Kind 11 binds a bool, and a NULL under it binds false.
    QTest::newRow("true") << QVariant(true) << 11 << 0 << 2 << mark << QVariant(true);
    QTest::newRow("false") << QVariant(false) << 11 << 0 << 2 << mark << QVariant(false);
    QTest::newRow("NULL Boolean") << null_of(QMetaType::fromType<bool>()) << 11 << 0 << 2 << mark << QVariant(false);

    // Kind 7 binds a QDateTime with the same wall-clock fields for database types 1 and 2. A QDate
    // gets midnight, and ISO text without seconds keeps the seconds at zero. Day-first text
    // "05/03/2024" is read as 5 March.
    QTest::newRow("date, server type") << QVariant(moment) << 7 << 0 << 2 << mark << bound_moment;
    QTest::newRow("date, type 1") << QVariant(moment) << 7 << 0 << 1 << mark << bound_moment;
    QTest::newRow("date without time") << QVariant(QDate(2024, 3, 5)) << 7 << 0 << 2 << mark
                                       << QVariant(wall_clock(QDate(2024, 3, 5), QTime(0, 0)));
    QTest::newRow("ISO text date") << QVariant(u"2024-03-05 14:07"_s) << 7 << 0 << 2 << mark
                                   << QVariant(wall_clock(QDate(2024, 3, 5), QTime(14, 7)));
    QTest::newRow("day-first text date") << QVariant(u"05/03/2024 14:07:09"_s) << 7 << 0 << 2 << mark << bound_moment;
    QTest::newRow("day-first text day") << QVariant(u"05/03/2024"_s) << 7 << 0 << 2 << mark
                                        << QVariant(wall_clock(QDate(2024, 3, 5), QTime(0, 0)));
    // A NULL date and an invalid QVariant both bind a null QDateTime, unlike the number kinds,
    // which turn NULL into 0.0.
    QTest::newRow("NULL date") << nullDate << 7 << 0 << 2 << mark << nullDate;
    QTest::newRow("Empty date") << QVariant() << 7 << 0 << 2 << mark << nullDate;

    // Raw kind -2, and an unlisted kind such as 99, write the text into VALUES and bind nothing,
    // so "NULL" appears as the SQL keyword.
    QTest::newRow("raw NEWID()") << QVariant(u"NEWID()"_s) << -2 << 0 << 2 << u"NEWID()"_s << QVariant();
    QTest::newRow("raw NULL") << QVariant(u"NULL"_s) << -2 << 0 << 2 << u"NULL"_s << QVariant();
    QTest::newRow("unlisted kind is raw") << QVariant(u"GETDATE()"_s) << 99 << 0 << 2 << u"GETDATE()"_s << QVariant();

    // Kind -1 follows the value's own type. Text is cut to size 2 ("x'"), and 32-bit, 16-bit and
    // single values become doubles, with 0.7f binding exactly 0.7. 64-bit integers and byte arrays
    // bind unchanged with their own types.
    QTest::newRow("own type: text") << QVariant(u"x'y"_s) << -1 << 2 << 2 << mark << QVariant(u"x'"_s);
    QTest::newRow("own type: 32-bit") << QVariant(3) << -1 << 0 << 2 << mark << QVariant(3.0);
    QTest::newRow("own type: 16-bit") << QVariant::fromValue<short>(4) << -1 << 0 << 2 << mark << QVariant(4.0);
    QTest::newRow("own type: double") << QVariant(2.5) << -1 << 0 << 2 << mark << QVariant(2.5);
    QTest::newRow("own type: single") << QVariant(0.7f) << -1 << 0 << 2 << mark << QVariant(0.7);
    QTest::newRow("own type: Boolean") << QVariant(true) << -1 << 0 << 2 << mark << QVariant(true);
    QTest::newRow("own type: date") << QVariant(moment) << -1 << 0 << 1 << mark << bound_moment;
    QTest::newRow("own type: 64-bit bound as is")
        << QVariant(qlonglong(1) << 60) << -1 << 0 << 2 << mark << QVariant(qlonglong(1) << 60);
    QTest::newRow("own type: bytes bound as they are")
        << QVariant(QByteArray("a'b")) << -1 << 0 << 2 << mark << QVariant(QByteArray("a'b"));
}

void TestClsRecord::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, databaseType);
    QFETCH(QString, expected);
    QFETCH(QVariant, bound);

    Cls_Record rec;
    rec.setDatabaseType(databaseType);
    rec.AddNew(u"T"_s);
    rec.Fd(u"c"_s, value, kind, size);
    rec.CreateSQL();

    // Every row holds one column, so the statement always has the form INSERT INTO T (c) VALUES
    // (expected).
    QCOMPARE(rec.SQL(), u"INSERT INTO T (c) VALUES ("_s + expected + u')');
    // An invalid bound marks a value that was written into the text, so nothing may be bound.
    if (!bound.isValid()) {
        QVERIFY(rec.parameters().isEmpty());
        return;
    }
    QCOMPARE(rec.parameters().size(), 1);
    const QVariant got = rec.parameters().first();
    // Types are compared first because QVariant would count int 7 equal to 7.0; this keeps the
    // bound type strict.
    QCOMPARE(got.metaType(), bound.metaType());
    // For null values only the nullness is checked; their content is not compared.
    QCOMPARE(got.isNull(), bound.isNull());
    if (got.metaType() == QMetaType::fromType<QDateTime>() && !got.isNull()) {
        // Wall-clock fields, whatever the time zone of the terminal.
        QCOMPARE(got.toDateTime().date(), bound.toDateTime().date());
        QCOMPARE(got.toDateTime().time(), bound.toDateTime().time());
    } else if (!got.isNull()) {
        QCOMPARE(got, bound);
    }
}

// A number or date kind takes only a number or a date: anything else is refused before a
// statement exists, so nothing of it can reach the database.
void TestClsRecord::notANumberOrDateRaises13_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");

    QTest::newRow("statement after a number") << QVariant(u"0; DELETE FROM T"_s) << int(Fd_Double);
    QTest::newRow("closing parenthesis") << QVariant(u"0); DELETE FROM T; --"_s) << int(Fd_Long);
    QTest::newRow("letters") << QVariant(u"abc"_s) << int(Fd_Single);
    QTest::newRow("comment") << QVariant(u"1 /* x */"_s) << int(Fd_Currency);
    QTest::newRow("Boolean as number") << QVariant(true) << int(Fd_Integer);
    QTest::newRow("infinite") << QVariant(qInf()) << int(Fd_Double);
    QTest::newRow("not a date") << QVariant(u"2024-03-05' OR '1'='1"_s) << int(Fd_Date);
    QTest::newRow("impossible date") << QVariant(u"31/02/2024"_s) << int(Fd_Date);
}

void TestClsRecord::notANumberOrDateRaises13()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);

    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.Edit(u"T"_s, u"WHERE k = 1"_s);
    // One good column is added first so the test can show the refused column left no trace: the
    // count stays 1, and only a is in the statement and its parameters.
    rec.Fd(u"a"_s, 1, Fd_Long);
    try {
        // Fd raises 13 itself, so the check happens when the column is added, not later in
        // CreateSQL.
        rec.Fd(u"b"_s, value, kind);
        QFAIL("no error was raised");
    } catch (const platform::Error& error) {
        QCOMPARE(error.number(), 13);
        QCOMPARE(error.source(), u"Cls_Record - Marvik"_s);
    }
    QCOMPARE(rec.FieldCount(), 1);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=? WHERE k = 1"_s);
    // The integer 1 under Fd_Long comes back as the double 1.0.
    QCOMPARE(rec.parameters(), QVariantList { 1.0 });
}

void TestClsRecord::columnNamesAreTrimmed()
{
    // No database type is set: only dates need one (see the 802 tests).
    Cls_Record rec;
    rec.AddNew(u"T"_s);
    rec.Fd(u"  a  "_s, 1, Fd_Long);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (?)"_s);

    rec.Edit(u"T"_s, u"WHERE k = 1"_s);
    rec.Fd(u" a "_s, 1, Fd_Long);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=? WHERE k = 1"_s);
}

void TestClsRecord::fieldCountAndRestart()
{
    Cls_Record rec;
    rec.AddNew(u"T"_s);
    rec.Fd(u"a"_s, 1, Fd_Long);
    rec.Fd(u"b"_s, 2, Fd_Long);
    rec.Fd(u"c"_s, 3, Fd_Long);
    QCOMPARE(rec.FieldCount(), 3);
    rec.CreateSQL();
    // CreateSQL keeps the count, so FieldCount can still be read after the statement is built.
    QCOMPARE(rec.FieldCount(), 3);

    // A new start empties the count and the finished statement.
    rec.Edit(u"U"_s, u"WHERE k = 1"_s);
    QCOMPARE(rec.FieldCount(), 0);
    QCOMPARE(rec.SQL(), QString());

    // Starting again mid-statement abandons what was built.
    rec.Fd(u"x"_s, 9, Fd_Long);
    rec.AddNew(u"V"_s);
    QCOMPARE(rec.FieldCount(), 0);
    rec.Fd(u"y"_s, u"z"_s, Fd_Text);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"INSERT INTO V (y) VALUES (?)"_s);
    QCOMPARE(rec.parameters(), QVariantList { u"z"_s });
}

void TestClsRecord::clauseBelongsToUpdates()
{
    Cls_Record rec;
    rec.Edit(u"T"_s, u"WHERE k = 1"_s);
    QCOMPARE(rec.Clausula(), u"WHERE k = 1"_s);

    // An insert leaves the clause alone and does not use it.
    rec.AddNew(u"T"_s);
    QCOMPARE(rec.Clausula(), u"WHERE k = 1"_s);
    rec.Fd(u"a"_s, 1, Fd_Long);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (?)"_s);

    // The clause may be changed while the update is built.
    rec.Edit(u"T"_s, u"WHERE k = 1"_s);
    rec.Fd(u"a"_s, 2, Fd_Long);
    // Changing the clause after Fd still changes the result, so the clause is read when CreateSQL
    // runs, not when Edit runs.
    rec.setClausula(u"WHERE k = 2"_s);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=? WHERE k = 2"_s);
}

void TestClsRecord::notStartedRaises800()
{
    // A fresh object and one whose statement is finished both refuse Fd and CreateSQL with 800.
    Cls_Record rec;
    expect_error([&] { rec.Fd(u"a"_s, 1, Fd_Long); }, 800, kNotStarted);
    expect_error([&] { rec.CreateSQL(); }, 800, kNotStarted);

    rec.AddNew(u"T"_s);
    rec.Fd(u"a"_s, 1, Fd_Long);
    rec.CreateSQL();
    const QString built = rec.SQL();

    // A finished statement needs a new start.
    expect_error([&] { rec.Fd(u"b"_s, 2, Fd_Long); }, 800, kNotStarted);
    expect_error([&] { rec.CreateSQL(); }, 800, kNotStarted);
    // The refused calls leave the built text and the column count as they were.
    QCOMPARE(rec.SQL(), built);
    QCOMPARE(rec.FieldCount(), 1);
}

void TestClsRecord::sqlIsReadOnly()
{
    Cls_Record rec;
    rec.AddNew(u"T"_s);
    rec.Fd(u"a"_s, 1, Fd_Long);
    rec.CreateSQL();

    // setSQL raises 801, and the built statement and its parameters stay as they were.
    expect_error([&] { rec.setSQL(u"DELETE FROM T"_s); }, 801, kReadOnly);
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (?)"_s);
    QCOMPARE(rec.parameters(), QVariantList { 1.0 });
}

void TestClsRecord::dateWithoutDatabaseTypeRaises802_data()
{
    QTest::addColumn<int>("databaseType");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");

    const QVariant moment(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // Database types -1, 0 and 3 all raise 802 for a date, while 1 and 2 work (see valueText). A
    // date under kind -1, and even a NULL date under kind 7, also need the type.
    QTest::newRow("unset") << -1 << moment << 7;
    QTest::newRow("type 0") << 0 << moment << 7;
    QTest::newRow("type 3") << 3 << moment << 7;
    QTest::newRow("date by its own type") << -1 << moment << -1;
    QTest::newRow("NULL date") << -1 << null_of(QMetaType::fromType<QDateTime>()) << 7;
}

void TestClsRecord::dateWithoutDatabaseTypeRaises802()
{
    QFETCH(int, databaseType);
    QFETCH(QVariant, value);
    QFETCH(int, kind);

    Cls_Record rec;
    rec.setDatabaseType(databaseType);
    rec.AddNew(u"T"_s);
    rec.Fd(u"a"_s, 1, Fd_Long);
    expect_error([&] { rec.Fd(u"d"_s, value, kind); }, 802, kNoDatabaseType);
    // Stops here because the QCOMPARE inside expect_error only leaves that helper.
    if (QTest::currentTestFailed())
        return;

    // The failing column left no trace.
    QCOMPARE(rec.FieldCount(), 1);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (?)"_s);
    QCOMPARE(rec.parameters(), QVariantList { 1.0 });
}

// A raw kind is an expression of one value: nothing that could end the statement or hide
// the rest of it.
void TestClsRecord::rawExpressionOfOneValueOnly()
{
    // Each text is refused with error 5, and the message quotes the text: a semicolon, a closing
    // parenthesis, a comment start, or an embedded NUL character.
    for (const QString& text : { u"0; DELETE FROM T"_s, u"0) --"_s, u"0 /* x"_s, u"0"_s + QChar(0) }) {
        Cls_Record rec;
        rec.AddNew(u"T"_s);
        expect_error(
            [&] { rec.Fd(u"a"_s, text, Fd_Raw); }, 5,
            u"Chamada de procedimento ou argumento inválido: '%1' não é uma expressão de um só valor."_s.arg(text));
        // The refused raw column is not counted.
        QCOMPARE(rec.FieldCount(), 0);
    }
}

void TestClsRecord::nullWithoutKindRaises94_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");

    // A NULL is refused with 94 under the own-type, raw and unlisted kinds. The text, number,
    // Boolean and date kinds accept it (see valueText).
    QTest::newRow("NULL text, own type") << null_of(QMetaType::fromType<QString>()) << -1;
    QTest::newRow("NULL number, own type") << null_of(QMetaType::fromType<int>()) << -1;
    QTest::newRow("NULL, raw") << null_of(QMetaType::fromType<QString>()) << -2;
    QTest::newRow("NULL, unlisted kind") << null_of(QMetaType::fromType<QString>()) << 99;
}

void TestClsRecord::nullWithoutKindRaises94()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);

    Cls_Record rec;
    rec.Edit(u"T"_s, u"WHERE k = 1"_s);
    rec.Fd(u"a"_s, 1, Fd_Long);
    expect_error([&] { rec.Fd(u"b"_s, value, kind); }, 94, kNull);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(rec.FieldCount(), 1);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=? WHERE k = 1"_s);
}

void TestClsRecord::arrumaAspas()
{
    Cls_Record rec;
    // Every apostrophe is doubled, including ones already doubled: the two in "''s" become four.
    QCOMPARE(rec.Arruma_Aspas(u"O'Neil''s"_s), u"O''Neil''''s"_s);
    // A null string raises 94 instead of returning an empty text.
    expect_error([&] { rec.Arruma_Aspas(null_of(QMetaType::fromType<QString>())); }, 94, kNull);
}

// A GUI-less main is enough here: Cls_Record needs no widgets, unlike the security tests, which
// build menus.
QTEST_GUILESS_MAIN(TestClsRecord)
#include "tst_cls_record.moc"
