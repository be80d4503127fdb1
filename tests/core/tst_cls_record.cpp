#include "core/Cls_Record.h"
#include "platform/Error.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

QVariant null_of(QMetaType type)
{
    return QVariant(type);
}

// Runs `call` and checks that it raised the record builder's error `number`.
void expect_error(const std::function<void()>& call, int number, const QString& description)
{
    try {
        call();
    } catch (const platform::Error& error) {
        QCOMPARE(error.number(), number);
        QCOMPARE(error.source(), u"Cls_Record - Marvik"_s);
        QCOMPARE(error.description(), description);
        return;
    }
    QFAIL("no error was raised");
}

const QString kNotStarted = u"AddNew ou Edit não especificados."_s;
const QString kReadOnly = u"Esta propriedade é somente leitura"_s;
const QString kNoDatabaseType = u"Nenhum tipo de objConn de Dados foi definido < Propriedade DatabaseType >"_s;
const QString kNull = u"Uso inválido de Nulo"_s;

} // namespace

class TestClsRecord : public QObject
{
    Q_OBJECT

private slots:
    // Terminals run with "," as decimal separator; the statements must not notice.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void insertStatement();
    void updateStatement();
    void valueText_data();
    void valueText();
    void columnNamesAreTrimmed();
    void fieldCountAndRestart();
    void clauseBelongsToUpdates();
    void notStartedRaises800();
    void sqlIsReadOnly();
    void dateWithoutDatabaseTypeRaises802_data();
    void dateWithoutDatabaseTypeRaises802();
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
    QCOMPARE(rec.SQL(), QString());
    rec.CreateSQL();

    QCOMPARE(rec.SQL(), u"INSERT INTO T (a, b, c) VALUES ('O''Neil', 2.000, NEWID())"_s);
}

void TestClsRecord::updateStatement()
{
    Cls_Record rec;
    rec.setDatabaseType(2);
    rec.Edit(u"T"_s, u"WHERE k = '1'"_s);
    rec.Fd(u"a"_s, true, Fd_Boolean);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=1 WHERE k = '1'"_s);

    rec.Edit(u"T"_s, u"WHERE k = '2'"_s);
    rec.Fd(u"a"_s, 1.5, Fd_Double);
    rec.Fd(u"b"_s, u"x"_s, Fd_Text);
    rec.Fd(u"c"_s, u"c + 1"_s, Fd_Raw);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=1.500, b='x', c=c + 1 WHERE k = '2'"_s);
}

// The value text of one column, through a one-column insert.
void TestClsRecord::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("databaseType");
    QTest::addColumn<QString>("expected");

    const QVariant nullText = null_of(QMetaType::fromType<QString>());
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9));

    QTest::newRow("text, apostrophe doubled") << QVariant(u"O'Neil"_s) << 8 << 0 << 2 << u"'O''Neil'"_s;
    QTest::newRow("text cut before doubling") << QVariant(u"O'Brien"_s) << 8 << 5 << 2 << u"'O''Bri'"_s;
    QTest::newRow("text within the size") << QVariant(u"ab'c"_s) << 8 << 4 << 2 << u"'ab''c'"_s;
    QTest::newRow("text, no size") << QVariant(u"abcdef"_s) << 8 << 0 << 2 << u"'abcdef'"_s;
    QTest::newRow("number as text") << QVariant(2.5) << 8 << 0 << 2 << u"'2.5'"_s;
    QTest::newRow("NULL text") << nullText << 8 << 0 << 2 << u"Null"_s;

    QTest::newRow("integer, kind 2") << QVariant(7) << 2 << 0 << 2 << u"7.000"_s;
    QTest::newRow("decimals cut, kind 5") << QVariant(2.34567) << 5 << 0 << 2 << u"2.345"_s;
    QTest::newRow("binary noise, kind 5") << QVariant(0.7 + 0.1) << 5 << 0 << 2 << u"0.800"_s;
    QTest::newRow("comma text trimmed, kind 6") << QVariant(u" 1.234,5 "_s) << 6 << 0 << 2 << u"1234.500"_s;
    QTest::newRow("not a number, kind 4") << QVariant(u"abc"_s) << 4 << 0 << 2 << u"abc"_s;
    QTest::newRow("NULL, kind 3") << nullText << 3 << 0 << 2 << u"0"_s;
    QTest::newRow("NULL number, kind 5") << null_of(QMetaType::fromType<double>()) << 5 << 0 << 2 << u"0"_s;

    QTest::newRow("true") << QVariant(true) << 11 << 0 << 2 << u"1"_s;
    QTest::newRow("false") << QVariant(false) << 11 << 0 << 2 << u"0"_s;
    QTest::newRow("NULL Boolean") << null_of(QMetaType::fromType<bool>()) << 11 << 0 << 2 << u"0"_s;

    QTest::newRow("date, apostrophes") << QVariant(moment) << 7 << 0 << 2 << u"'2024-03-05 14:07:09'"_s;
    QTest::newRow("date, hashes") << QVariant(moment) << 7 << 0 << 1 << u"#2024-03-05 14:07:09#"_s;
    QTest::newRow("date without time") << QVariant(QDate(2024, 3, 5)) << 7 << 0 << 2 << u"'2024-03-05 00:00:00'"_s;
    QTest::newRow("ISO text date") << QVariant(u"2024-03-05 14:07"_s) << 7 << 0 << 2 << u"'2024-03-05 14:07:00'"_s;
    QTest::newRow("day-first text date") << QVariant(u"05/03/2024 14:07:09"_s) << 7 << 0 << 2
                                         << u"'2024-03-05 14:07:09'"_s;
    QTest::newRow("day-first text day") << QVariant(u"05/03/2024"_s) << 7 << 0 << 2 << u"'2024-03-05 00:00:00'"_s;
    QTest::newRow("NULL date") << null_of(QMetaType::fromType<QDateTime>()) << 7 << 0 << 2 << u"Null"_s;
    QTest::newRow("Empty date") << QVariant() << 7 << 0 << 2 << u"Null"_s;

    QTest::newRow("raw NEWID()") << QVariant(u"NEWID()"_s) << -2 << 0 << 2 << u"NEWID()"_s;
    QTest::newRow("raw NULL") << QVariant(u"NULL"_s) << -2 << 0 << 2 << u"NULL"_s;
    QTest::newRow("unlisted kind is raw") << QVariant(u"GETDATE()"_s) << 99 << 0 << 2 << u"GETDATE()"_s;

    QTest::newRow("own type: text") << QVariant(u"x'y"_s) << -1 << 2 << 2 << u"'x'''"_s;
    QTest::newRow("own type: 32-bit") << QVariant(3) << -1 << 0 << 2 << u"3.000"_s;
    QTest::newRow("own type: 16-bit") << QVariant::fromValue<short>(4) << -1 << 0 << 2 << u"4.000"_s;
    QTest::newRow("own type: double") << QVariant(2.5) << -1 << 0 << 2 << u"2.500"_s;
    QTest::newRow("own type: single") << QVariant(0.7f) << -1 << 0 << 2 << u"0.700"_s;
    QTest::newRow("own type: Boolean") << QVariant(true) << -1 << 0 << 2 << u"1"_s;
    QTest::newRow("own type: date") << QVariant(moment) << -1 << 0 << 1 << u"#2024-03-05 14:07:09#"_s;
    QTest::newRow("own type: 64-bit written as is") << QVariant(qlonglong(12)) << -1 << 0 << 2 << u"12"_s;
}

void TestClsRecord::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, databaseType);
    QFETCH(QString, expected);

    Cls_Record rec;
    rec.setDatabaseType(databaseType);
    rec.AddNew(u"T"_s);
    rec.Fd(u"c"_s, value, kind, size);
    rec.CreateSQL();

    QCOMPARE(rec.SQL(), u"INSERT INTO T (c) VALUES ("_s + expected + u')');
}

void TestClsRecord::columnNamesAreTrimmed()
{
    Cls_Record rec;
    rec.AddNew(u"T"_s);
    rec.Fd(u"  a  "_s, 1, Fd_Long);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (1.000)"_s);

    rec.Edit(u"T"_s, u"WHERE k = 1"_s);
    rec.Fd(u" a "_s, 1, Fd_Long);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=1.000 WHERE k = 1"_s);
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
    QCOMPARE(rec.SQL(), u"INSERT INTO V (y) VALUES ('z')"_s);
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
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (1.000)"_s);

    // The clause may be changed while the update is built.
    rec.Edit(u"T"_s, u"WHERE k = 1"_s);
    rec.Fd(u"a"_s, 2, Fd_Long);
    rec.setClausula(u"WHERE k = 2"_s);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=2.000 WHERE k = 2"_s);
}

void TestClsRecord::notStartedRaises800()
{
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
    QCOMPARE(rec.SQL(), built);
    QCOMPARE(rec.FieldCount(), 1);
}

void TestClsRecord::sqlIsReadOnly()
{
    Cls_Record rec;
    rec.AddNew(u"T"_s);
    rec.Fd(u"a"_s, 1, Fd_Long);
    rec.CreateSQL();

    expect_error([&] { rec.setSQL(u"DELETE FROM T"_s); }, 801, kReadOnly);
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (1.000)"_s);
}

void TestClsRecord::dateWithoutDatabaseTypeRaises802_data()
{
    QTest::addColumn<int>("databaseType");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");

    const QVariant moment(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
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
    if (QTest::currentTestFailed())
        return;

    // The failing column left no trace.
    QCOMPARE(rec.FieldCount(), 1);
    rec.CreateSQL();
    QCOMPARE(rec.SQL(), u"INSERT INTO T (a) VALUES (1.000)"_s);
}

void TestClsRecord::nullWithoutKindRaises94_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("kind");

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
    QCOMPARE(rec.SQL(), u"UPDATE T SET a=1.000 WHERE k = 1"_s);
}

void TestClsRecord::arrumaAspas()
{
    Cls_Record rec;
    QCOMPARE(rec.Arruma_Aspas(u"O'Neil''s"_s), u"O''Neil''''s"_s);
    expect_error([&] { rec.Arruma_Aspas(null_of(QMetaType::fromType<QString>())); }, 94, kNull);
}

QTEST_GUILESS_MAIN(TestClsRecord)
#include "tst_cls_record.moc"
