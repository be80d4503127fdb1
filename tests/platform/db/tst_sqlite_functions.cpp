/*
 * Runs T-SQL text through translate_tsql against an in-memory SQLite database with the T-SQL
 * functions and collations installed, and checks results, raised errors and query plans. init
 * opens a fresh database for every test function and data row; cleanup closes it and resets the
 * Clock, so tables and a fixed time never carry over. run reads the current schema's column types
 * before translating, so tables have to exist before a statement that uses them is run, while exec
 * sends raw SQLite SQL with no translation. run_translated binds parameters by position and
 * collects every row or the first error into a Result, and scalar reduces that to the first column
 * of the first row.
 */
#include "platform/db/Clock.h"
#include "platform/db/sqlite_functions.h"
#include "platform/db/tsql_translate.h"
#include "platform/db/values.h"

#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using namespace Qt::Literals::StringLiterals;
using platform::db::Clock;
using platform::db::translate_tsql;

namespace {

// NULL reads back as an invalid QVariant.
QVariant column_value(sqlite3_stmt* stmt, int column)
{
    // The QVariant type follows the storage class of this row's value, not the declared column
    // type; integers always come back as qint64, which is why the expected values below are
    // written as qint64.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        // The byte count is passed so the text is not cut short at an embedded zero byte.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    default:
        return QVariant();
    }
}

// An empty error means success. When a step fails, rows still holds whatever was read before the
// failure.
struct Result
{
    QList<QVariantList> rows;
    QString error;
};

} // namespace

class TestSqliteFunctions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void top_one_follows_order_by();
    void datediff_counts_boundaries_data();
    void datediff_counts_boundaries();
    void format_numeric_patterns_data();
    void format_numeric_patterns();
    void format_keeps_sqlite_printf_for_other_arities();
    void text_key_is_case_and_trailing_blank_blind_data();
    void text_key_is_case_and_trailing_blank_blind();
    void guid_key_found_with_or_without_braces_data();
    void guid_key_found_with_or_without_braces();
    void date_only_text_equals_midnight();
    void stored_dates_with_and_without_milliseconds_compare();
    void datetime_written_in_the_stored_form_data();
    void datetime_written_in_the_stored_form();
    void datetime_texts_read_data();
    void datetime_texts_read();
    void datetime_texts_read_one_after_another();
    void concatenation_with_null_is_null();
    void getdate_follows_the_fixed_clock();
    void like_as_the_server_data();
    void like_as_the_server();
    void isnumeric_as_the_server_data();
    void isnumeric_as_the_server();
    void string_and_cast_functions_data();
    void string_and_cast_functions();
    void server_errors_data();
    void server_errors();
    void varchar_reads_bytes_as_latin1();
    void passphrase_round_trip();
    void known_ciphertexts_decrypt_data();
    void known_ciphertexts_decrypt();
    void update_from_target_runs();
    void text_collation_pairs_data();
    void text_collation_pairs();
    void text_collation_orders_accents_after_their_letter();
    void like_ignores_trailing_blanks_of_the_value();
    void double_quoted_text_is_never_a_string();
    void trailing_blank_join_survives_automatic_index();
    void like_prefix_uses_the_index_data();
    void like_prefix_uses_the_index();

private:
    // Opened by init and closed by cleanup around every test function and every data row.
    sqlite3* m_db = nullptr;

    // Translates using the column types of the tables that exist at the moment of the call, then
    // runs the result.
    Result run(const QString& tsql, const QVariantList& params = {});
    // SQLite's plan of a translated statement.
    Result plan(const QString& tsql, const QVariantList& params = {});
    // Takes SQL that is already translated, which lets plan put its prefix in front of the
    // translation.
    Result run_translated(const QByteArray& sql, const QVariantList& params);
    // Yields the text <no row> on an error or an empty result, so a comparison fails visibly
    // instead of matching the invalid QVariant that stands for NULL.
    QVariant scalar(const QString& tsql, const QVariantList& params = {});
    void exec(const char* sql);
};

Result TestSqliteFunctions::run(const QString& tsql, const QVariantList& params)
{
    // The schema is read again on every call, so tables created by exec just before are known to
    // the translation; it lives only for the length of this statement.
    const auto schema = platform::db::read_schema_types(m_db);
    return run_translated(translate_tsql(tsql, &schema).toUtf8(), params);
}

Result TestSqliteFunctions::plan(const QString& tsql, const QVariantList& params)
{
    const auto schema = platform::db::read_schema_types(m_db);
    // The prefix goes in front of the translated bytes, so the plan is exactly that of the
    // statement run would prepare; each plan row has four columns, and the fourth holds the detail
    // text the tests inspect.
    return run_translated("EXPLAIN QUERY PLAN " + translate_tsql(tsql, &schema).toUtf8(), params);
}

Result TestSqliteFunctions::run_translated(const QByteArray& sql, const QVariantList& params)
{
    Result result;
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in sql is prepared. If SQLite rejects the translation, the function
    // returns at once with no rows and the error set.
    if (sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return result;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& p = params[i];
        // Parameters are numbered from 1. An invalid QVariant and a typed null both bind as SQL
        // NULL.
        if (!p.isValid() || p.isNull()) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (p.typeId() == QMetaType::QByteArray) {
            const QByteArray b = p.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because b is
            // destroyed at the end of this branch, before the statement is stepped.
            sqlite3_bind_blob(stmt, i + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        } else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, i + 1, p.toLongLong());
        } else {
            const QByteArray t = p.toString().toUtf8();
            // Copied for the same reason as the blob: t goes out of scope before the statement is
            // stepped.
            sqlite3_bind_text(stmt, i + 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }
    int rc;
    // Each row is copied in full, reading every column of the statement.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row << column_value(stmt, c);
        result.rows << row;
    }
    // Any end other than SQLITE_DONE, for example an error raised by an installed function in the
    // middle of a step, is recorded next to the rows already read.
    if (rc != SQLITE_DONE)
        result.error = QString::fromUtf8(sqlite3_errmsg(m_db));
    // The statement is finalized whether the steps succeeded or failed.
    sqlite3_finalize(stmt);
    return result;
}

QVariant TestSqliteFunctions::scalar(const QString& tsql, const QVariantList& params)
{
    const Result r = run(tsql, params);
    // The warning puts the failing T-SQL and SQLite's message in the test log, where the <no row>
    // result alone would not explain the failure.
    if (!r.error.isEmpty())
        qWarning() << tsql << "failed:" << r.error;
    if (!r.error.isEmpty() || r.rows.isEmpty())
        return u"<no row>"_s;
    return r.rows.first().value(0);
}

void TestSqliteFunctions::exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied into a QString before sqlite3_free releases SQLite's buffer.
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        QFAIL(qPrintable(message));
    }
}

void TestSqliteFunctions::init()
{
    // install_tsql_functions has to run before any statement, because both the translated SQL and
    // the COLLATE TSQL_* column definitions below refer to what it registers.
    QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    platform::db::install_tsql_functions(m_db);
}

void TestSqliteFunctions::cleanup()
{
    sqlite3_close(m_db);
    m_db = nullptr;
    // Resetting undoes set_fixed and advance_minutes, so a fixed time never leaks into a later
    // test.
    Clock::reset();
}

void TestSqliteFunctions::top_one_follows_order_by()
{
    // Rows are inserted out of order, so TOP 1 has to follow ORDER BY kard_seq DESC and pick seq
    // 3; its REAL quantity 30 comes back as the double 30.0.
    exec("CREATE TABLE Kardex (kard_seq INTEGER, kard_qtde REAL);"
         "INSERT INTO Kardex VALUES (1, 10), (3, 30), (2, 20);");
    const Result r = run(u"SELECT TOP 1 kard_qtde FROM Kardex WITH (NOLOCK) ORDER BY kard_seq DESC"_s);
    QCOMPARE(r.error, QString());
    QCOMPARE(r.rows, (QList<QVariantList> { { 30.0 } }));
}

void TestSqliteFunctions::datediff_counts_boundaries_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qint64>("expected");

    // DATEDIFF counts unit boundaries crossed, not whole units elapsed: from 10:00:59 to 10:30:00
    // only 29 min 1 s pass, yet the 30 boundaries 10:01 through 10:30 are crossed, while 10:00:00
    // to 10:29:59 crosses 29.
    QTest::newRow("30 minute boundaries in 29 min 1 s")
        << u"Minute"_s << u"2026-01-01 10:00:59"_s << u"2026-01-01 10:30:00"_s << qint64(30);
    QTest::newRow("29 minute boundaries in 29 min 59 s")
        << u"Minute"_s << u"2026-01-01 10:00:00"_s << u"2026-01-01 10:29:59"_s << qint64(29);
    QTest::newRow("one second across a minute")
        << u"mi"_s << u"2026-01-01 10:00:59"_s << u"2026-01-01 10:01:00"_s << qint64(1);
    QTest::newRow("backwards is negative")
        << u"n"_s << u"2026-01-01 10:01:00"_s << u"2026-01-01 10:00:59"_s << qint64(-1);
    // 23:59 to 00:01 crosses one midnight, so the result is one day although only two minutes
    // pass.
    QTest::newRow("two minutes across midnight")
        << u"Day"_s << u"2026-01-01 23:59:00"_s << u"2026-01-02 00:01:00"_s << qint64(1);
    QTest::newRow("date-only texts") << u"dd"_s << u"2026-01-05"_s << u"2026-01-07"_s << qint64(2);
    QTest::newRow("hour boundary") << u"Hour"_s << u"2026-01-01 10:59:59"_s << u"2026-01-01 11:00:00"_s << qint64(1);
    // Milliseconds are dropped before counting: .900 to 1.100 crosses the single boundary at
    // second 1.
    QTest::newRow("seconds ignore milliseconds")
        << u"Second"_s << u"2026-01-01 10:00:00.900"_s << u"2026-01-01 10:00:01.100"_s << qint64(1);
    QTest::newRow("month boundary") << u"Month"_s << u"2026-01-31"_s << u"2026-02-01"_s << qint64(1);
    QTest::newRow("year boundary") << u"Year"_s << u"2025-12-31 23:59:59"_s << u"2026-01-01"_s << qint64(1);
}

void TestSqliteFunctions::datediff_counts_boundaries()
{
    QFETCH(QString, unit);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qint64, expected);
    // The unit goes into the SQL text because DATEDIFF takes it as a keyword, abbreviations
    // included; both dates are bound as text. The second check shows a NULL end gives NULL.
    QCOMPARE(scalar(u"SELECT DATEDIFF(%1, ?, ?)"_s.arg(unit), { from, to }), QVariant(expected));
    QVERIFY(!scalar(u"SELECT DATEDIFF(%1, ?, ?)"_s.arg(unit), { from, QVariant() }).isValid());
}

void TestSqliteFunctions::format_numeric_patterns_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // In a FORMAT pattern a 0 forces a digit and a # makes one optional; a value with more digits
    // than the pattern keeps them all, as 12345 with 000 shows.
    QTest::newRow("zero padding") << u"123"_s << u"0000000000"_s << u"0000000123"_s;
    QTest::newRow("longer than the pattern") << u"12345"_s << u"000"_s << u"12345"_s;
    QTest::newRow("grouping and decimals") << u"1234567.891"_s << u"#,##0.00"_s << u"1,234,567.89"_s;
    // 2.675 has no exact binary form, yet the expected 2.68 requires it to round as the decimal
    // written.
    QTest::newRow("half away from zero, decimal") << u"2.675"_s << u"0.00"_s << u"2.68"_s;
    QTest::newRow("half away from zero, negative") << u"-2.5"_s << u"0"_s << u"-3"_s;
    QTest::newRow("carry into a new digit") << u"9.999"_s << u"0.00"_s << u"10.00"_s;
    QTest::newRow("optional digits") << u"0.5"_s << u"#.##"_s << u".5"_s;
    QTest::newRow("optional decimals trimmed") << u"1.5"_s << u"0.0#"_s << u"1.5"_s;
    QTest::newRow("optional decimals rounded") << u"1.456"_s << u"0.0#"_s << u"1.46"_s;
    // -0.001 rounds to zero and its sign goes with it.
    QTest::newRow("negative rounding to zero has no sign") << u"-0.001"_s << u"0.00"_s << u"0.00"_s;
    // Each comma right before the point divides by 1000: 1234567 becomes 1234.567, rounded to 1235
    // and grouped as 1,235.
    QTest::newRow("comma before the point scales") << u"1234567"_s << u"#,##0,"_s << u"1,235"_s;
}

void TestSqliteFunctions::format_numeric_patterns()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // The value goes in as a bare numeric literal and the pattern as a quoted text.
    QCOMPARE(scalar(u"SELECT FORMAT(%1, '%2')"_s.arg(value, pattern)), QVariant(expected));
}

void TestSqliteFunctions::format_keeps_sqlite_printf_for_other_arities()
{
    // Only a numeric value with a pattern takes the T-SQL path; a three-argument call still
    // reaches SQLite's printf-style format, and an unsupported pattern such as C2 fails with
    // FORMAT in the message.
    QCOMPARE(scalar(u"SELECT FORMAT(7, '000')"_s), QVariant(u"007"_s));
    QCOMPARE(scalar(u"SELECT format('%s-%d', 'a', 5)"_s), QVariant(u"a-5"_s));
    QVERIFY(!scalar(u"SELECT FORMAT(NULL, '000')"_s).isValid());
    QVERIFY(run(u"SELECT FORMAT(7, 'C2')"_s).error.contains(u"FORMAT"_s));
}

void TestSqliteFunctions::text_key_is_case_and_trailing_blank_blind_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("found");

    // Row 2 is stored as xyz followed by blanks and is still found by XYZ: case and trailing
    // blanks are ignored on both sides, but a leading blank or a mere prefix never matches.
    QTest::newRow("other case, trailing blanks") << u"abc12  "_s << QVariant(qint64(1));
    QTest::newRow("stored with trailing blanks") << u"XYZ"_s << QVariant(qint64(2));
    QTest::newRow("accented letters fold") << u"AÇÃO"_s << QVariant(qint64(3));
    QTest::newRow("leading blank matters") << u" ABC12"_s << QVariant();
    QTest::newRow("prefix is not equal") << u"ABC1"_s << QVariant();
}

void TestSqliteFunctions::text_key_is_case_and_trailing_blank_blind()
{
    QFETCH(QString, key);
    QFETCH(QVariant, found);
    // The table is created again for every data row, since init gives each row a fresh database.
    exec("CREATE TABLE Product (prod_id INTEGER, prod_code TEXT COLLATE TSQL_TEXT);"
         "CREATE INDEX ix_product_code ON Product (prod_code);"
         "INSERT INTO Product VALUES (1, 'ABC12'), (2, 'xyz   '), (3, 'ação'), (4, 'ABD');");
    const QString query = u"SELECT prod_id FROM Product WHERE prod_code = ?"_s;
    const Result r = run(query, { key });
    QCOMPARE(r.error, QString());
    QCOMPARE(r.rows.isEmpty() ? QVariant() : r.rows.first().value(0), found);
    // At most one row comes back, so the collation never makes two different stored keys equal to
    // the same search key.
    QVERIFY(r.rows.size() <= 1);

    const Result query_plan = plan(query, { key });
    QCOMPARE(query_plan.error, QString());
    // The plan's detail column has to show a search through ix_product_code, so the equality is
    // decided in the index's collation order rather than by a scan.
    QVERIFY2(query_plan.rows.value(0).value(3).toString().contains(u"USING INDEX ix_product_code"_s),
             qPrintable(query_plan.rows.value(0).value(3).toString()));
}

void TestSqliteFunctions::guid_key_found_with_or_without_braces_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");

    QTest::newRow("as stored") << u"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}"_s << true;
    QTest::newRow("lower case in braces") << u"{0a1b2c3d-4e5f-6789-abcd-ef0123456789}"_s << true;
    QTest::newRow("lower case bare") << u"0a1b2c3d-4e5f-6789-abcd-ef0123456789"_s << true;
    QTest::newRow("upper case bare") << u"0A1B2C3D-4E5F-6789-ABCD-EF0123456789"_s << true;
    QTest::newRow("another key") << u"0A1B2C3D-4E5F-6789-ABCD-EF0123456788"_s << false;
}

void TestSqliteFunctions::guid_key_found_with_or_without_braces()
{
    QFETCH(QString, key);
    QFETCH(bool, found);
    // TSQL_GUID matches keys regardless of case and braces: Ana's key is stored upper case in
    // braces and found lower case without them. Rui's key differs from it only in the last digit,
    // and the last data row differs in yet another digit and finds nothing.
    exec("CREATE TABLE Users (cuse_pkey TEXT COLLATE TSQL_GUID PRIMARY KEY, cuse_name TEXT);"
         "INSERT INTO Users VALUES ('{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}', 'Ana');"
         "INSERT INTO Users VALUES ('0a1b2c3d-4e5f-6789-abcd-ef0123456780', 'Rui');");
    const Result r = run(u"SELECT cuse_name FROM Users WHERE cuse_pkey = ?"_s, { key });
    QCOMPARE(r.error, QString());
    QCOMPARE(r.rows, found ? QList<QVariantList> { { u"Ana"_s } } : QList<QVariantList> {});
}

void TestSqliteFunctions::date_only_text_equals_midnight()
{
    exec("CREATE TABLE Slices (pmdt_fim TEXT COLLATE TSQL_DATETIME);"
         "INSERT INTO Slices VALUES ('2026-01-05 00:00:00'), ('2026-01-05 08:00:00'), ('2026-01-04 23:59:59');");
    // TSQL_DATETIME reads a date-only text as midnight and accepts a T separator with
    // milliseconds, so each equality finds one row; the >= finds midnight and 08:00 but not
    // 23:59:59 of the day before.
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM Slices WHERE pmdt_fim = '2026-01-05'"_s), QVariant(qint64(1)));
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM Slices WHERE pmdt_fim = '2026-01-05T08:00:00.000'"_s), QVariant(qint64(1)));
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM Slices WHERE pmdt_fim >= '2026-01-05'"_s), QVariant(qint64(2)));
}

// Rows written before milliseconds were kept have none; they sort and compare among rows
// that have them, through an index as well, and a literal is rounded as the server rounds it.
void TestSqliteFunctions::stored_dates_with_and_without_milliseconds_compare()
{
    exec("CREATE TABLE Slices (k INTEGER, pmdt_inicio TEXT COLLATE TSQL_DATETIME);"
         "CREATE INDEX ix_inicio ON Slices (pmdt_inicio);"
         "INSERT INTO Slices VALUES (1, '2026-01-05 08:00:00.500'), (2, '2026-01-05 08:00:00'),"
         " (3, '2026-01-05 08:00:00.003'), (4, '2026-01-05 07:59:59.997'), (5, '2026-01-05 08:00:01');");
    // Expected order by time: 07:59:59.997, 08:00:00, 08:00:00.003, 08:00:00.500, 08:00:01.
    const QList<QVariantList> order { { qint64(4) }, { qint64(2) }, { qint64(3) }, { qint64(1) }, { qint64(5) } };
    QCOMPARE(run(u"SELECT k FROM Slices ORDER BY pmdt_inicio"_s, {}).rows, order);
    QCOMPARE(scalar(u"SELECT k FROM Slices WHERE pmdt_inicio = '2026-01-05 08:00:00.000'"_s), QVariant(qint64(2)));
    // The three later rows count, but not row 2: a stored value without milliseconds equals the
    // literal rather than being below or above it.
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM Slices WHERE pmdt_inicio > '2026-01-05 08:00:00'"_s), QVariant(qint64(3)));
    // The range from midnight to 08:00:00 takes rows 4 and 2; .003 already lies past the upper
    // bound.
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM Slices WHERE pmdt_inicio BETWEEN '2026-01-05' AND '2026-01-05 08:00:00'"_s),
             QVariant(qint64(2)));
    // .002 is the step .003; .9995 rounds up to the next second.
    QCOMPARE(scalar(u"SELECT k FROM Slices WHERE pmdt_inicio = '2026-01-05 08:00:00.002'"_s), QVariant(qint64(3)));
    QCOMPARE(scalar(u"SELECT k FROM Slices WHERE pmdt_inicio = '2026-01-05 08:00:00.9995'"_s), QVariant(qint64(5)));
    // MAX returns the stored text as written, milliseconds included.
    QCOMPARE(scalar(u"SELECT MAX(pmdt_inicio) FROM Slices WHERE k < 5"_s), QVariant(u"2026-01-05 08:00:00.500"_s));
}

void TestSqliteFunctions::datetime_written_in_the_stored_form_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");

    // Milliseconds go to the nearest 1/300 s step and are written with three digits: 4 ms lies
    // nearest 3.33 ms and is written .003, 5 ms lies nearest 6.67 ms and is written .007.
    QTest::newRow("local, with milliseconds")
        << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)) << u"2026-03-04 05:06:07.890"_s;
    QTest::newRow("milliseconds to the 1/300 s step below")
        << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 4)) << u"2026-03-04 05:06:07.003"_s;
    QTest::newRow("milliseconds to the 1/300 s step above")
        << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 5)) << u"2026-03-04 05:06:07.007"_s;
    // 1 ms lies nearest zero, so the fraction is left out altogether; 999 ms likewise rounds to
    // the next whole second and carries into the next year.
    QTest::newRow("a millisecond rounds to none")
        << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 1)) << u"2026-03-04 05:06:07"_s;
    QTest::newRow("last instant of a year is the next year")
        << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)) << u"2026-01-01 00:00:00"_s;
    // UTC and offset values are written as their own wall-clock time, with no conversion to local
    // time.
    QTest::newRow("wall clock of a UTC value")
        << QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::UTC) << u"2026-12-13 00:00:00"_s;
    QTest::newRow("wall clock of a value with an offset")
        << QDateTime(QDate(2026, 3, 4), QTime(1, 2, 3), Qt::OffsetFromUTC, -3 * 3600) << u"2026-03-04 01:02:03"_s;
    QTest::newRow("day zero") << QDateTime(QDate(1900, 1, 1), QTime(0, 0)) << u"1900-01-01 00:00:00"_s;
    QTest::newRow("no time is midnight") << QDateTime(QDate(2026, 3, 4), QTime()) << u"2026-03-04 00:00:00"_s;
    // Years are padded to four digits, while longer years and years before 1 keep all their digits
    // and their sign.
    QTest::newRow("short year padded") << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5)) << u"0999-01-02 03:04:05"_s;
    QTest::newRow("first year") << QDateTime(QDate(1, 1, 1), QTime(0, 0)) << u"0001-01-01 00:00:00"_s;
    QTest::newRow("last four-digit year")
        << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)) << u"9999-12-31 23:59:59"_s;
    QTest::newRow("five-digit year") << QDateTime(QDate(10000, 3, 4), QTime(1, 2, 3)) << u"10000-03-04 01:02:03"_s;
    QTest::newRow("year before the era") << QDateTime(QDate(-5, 3, 4), QTime(1, 2, 3)) << u"-0005-03-04 01:02:03"_s;
    // A value with no valid date gives an empty string.
    QTest::newRow("invalid") << QDateTime() << QString();
    QTest::newRow("no date") << QDateTime(QDate(), QTime(1, 2, 3)) << QString();
}

void TestSqliteFunctions::datetime_written_in_the_stored_form()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(platform::db::datetime_to_text(value), expected);
}

// Both the blank and the T separator are accepted, seconds are optional, and fraction digits past
// three are cut rather than rounded (.8909 gives 890 ms). Impossible dates or times, year 0, other
// separators, signs, non-ASCII digits and trailing text all give no value.
void TestSqliteFunctions::datetime_texts_read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: not a date

    const QDate day(2026, 3, 4);
    QTest::newRow("stored form") << u"2026-03-04 05:06:07"_s << QDateTime(day, QTime(5, 6, 7));
    QTest::newRow("stored form with milliseconds")
        << u"2026-03-04 05:06:07.890"_s << QDateTime(day, QTime(5, 6, 7, 890));
    QTest::newRow("zero milliseconds") << u"2026-03-04 05:06:07.000"_s << QDateTime(day, QTime(5, 6, 7));
    QTest::newRow("last millisecond of a day")
        << u"2026-03-04 23:59:59.999"_s << QDateTime(day, QTime(23, 59, 59, 999));
    QTest::newRow("day zero") << u"1900-01-01 00:00:00"_s << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    QTest::newRow("leap day") << u"2024-02-29 12:00:00"_s << QDateTime(QDate(2024, 2, 29), QTime(12, 0));
    QTest::newRow("tenths") << u"2026-03-04 05:06:07.8"_s << QDateTime(day, QTime(5, 6, 7, 800));
    QTest::newRow("hundredths") << u"2026-03-04 05:06:07.89"_s << QDateTime(day, QTime(5, 6, 7, 890));
    QTest::newRow("beyond milliseconds cut") << u"2026-03-04 05:06:07.8909"_s << QDateTime(day, QTime(5, 6, 7, 890));
    QTest::newRow("date only") << u"2026-03-04"_s << QDateTime(day, QTime(0, 0));
    QTest::newRow("minutes only") << u"2026-03-04 05:06"_s << QDateTime(day, QTime(5, 6));
    QTest::newRow("T separator") << u"2026-03-04T05:06:07"_s << QDateTime(day, QTime(5, 6, 7));
    QTest::newRow("blanks around") << u" 2026-03-04 05:06:07 "_s << QDateTime(day, QTime(5, 6, 7));
    QTest::newRow("no such day") << u"2026-02-29 05:06:07"_s << QDateTime();
    QTest::newRow("no such day, milliseconds") << u"2026-04-31 05:06:07.000"_s << QDateTime();
    QTest::newRow("no year zero") << u"0000-01-01 00:00:00"_s << QDateTime();
    QTest::newRow("hour 24") << u"2026-03-04 24:00:00"_s << QDateTime();
    QTest::newRow("minute 60") << u"2026-03-04 05:60:00.000"_s << QDateTime();
    QTest::newRow("second 60") << u"2026-03-04 05:06:60"_s << QDateTime();
    QTest::newRow("letters for milliseconds") << u"2026-03-04 05:06:07.abc"_s << QDateTime();
    QTest::newRow("comma before milliseconds") << u"2026-03-04 05:06:07,890"_s << QDateTime();
    QTest::newRow("slashes") << u"2026/03/04 05:06:07"_s << QDateTime();
    QTest::newRow("sign in a field") << u"2026-03-04 05:06:+7"_s << QDateTime();
    QTest::newRow("wide digits") << u"２０２６-03-04 05:06:07"_s << QDateTime();
    QTest::newRow("text after") << u"2026-03-04 05:06:07 x"_s << QDateTime();
    QTest::newRow("empty") << QString() << QDateTime();
}

void TestSqliteFunctions::datetime_texts_read()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const std::optional<QDateTime> read = platform::db::parse_datetime_text(text);
    QCOMPARE(read.has_value(), expected.isValid());
    if (read) {
        QCOMPARE(*read, expected);
        // Every value read is in local time, whatever the text.
        QCOMPARE(read->timeSpec(), Qt::LocalTime);
        QCOMPARE(read->time().msec(), expected.time().msec());
    }
}

// Each text its own value, whatever was read just before it, on this thread or another.
void TestSqliteFunctions::datetime_texts_read_one_after_another()
{
    const QStringList texts { u"2026-03-04 05:06:07"_s,     u"2026-03-04 05:06:07"_s, u"2026-03-04 05:06:07.001"_s,
                              u"2026-03-05 05:06:07"_s,     u"2026-03-04 05:06:07"_s, u"2026-03-04"_s,
                              u"2026-03-04 00:00:00.000"_s, u"2026-03-04 00:00:01"_s };
    // Builds each expected value separately from the parser: a 10-character text means midnight,
    // and a 23-character one adds its last three digits as milliseconds, so 2026-03-04
    // 05:06:07.001 gives 05:06:07 plus 1 ms.
    const auto expected = [](const QString& text) {
        const QDate date = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
        const QTime time = text.size() == 10 ? QTime(0, 0) : QTime::fromString(text.mid(11, 8), u"HH:mm:ss"_s);
        return QDateTime(date, time.addMSecs(text.size() == 23 ? text.right(3).toInt() : 0));
    };
    // Equal texts, near neighbours and one differing by a single millisecond follow one another in
    // sequence.
    for (const QString& text : texts) {
        const auto read = platform::db::parse_datetime_text(text);
        QVERIFY2(read, qPrintable(text));
        QCOMPARE(*read, expected(text));
        QCOMPARE(read->time().msec(), expected(text).time().msec());
    }

    // Both threads add to this counter at once, hence the atomic.
    std::atomic<int> wrong { 0 };
    const auto reader = [&](const QString& a, const QString& b) {
        const QDateTime va = expected(a);
        const QDateTime vb = expected(b);
        for (int i = 0; i < 500; ++i)
            if (platform::db::parse_datetime_text(a) != va || platform::db::parse_datetime_text(b) != vb)
                ++wrong;
    };
    // Each thread alternates its own two texts 500 times; the second pairs a date-only text with a
    // full one.
    std::thread one(reader, texts[0], texts[3]);
    std::thread two(reader, texts[5], texts[7]);
    one.join();
    two.join();
    QCOMPARE(wrong.load(), 0);
}

void TestSqliteFunctions::concatenation_with_null_is_null()
{
    exec("CREATE TABLE T (a TEXT, b TEXT); INSERT INTO T VALUES ('x', NULL);");
    // The + operator on texts concatenates, and a single NULL part makes the whole result NULL;
    // ISNULL turns that NULL into an empty text first.
    QCOMPARE(scalar(u"SELECT a + '-' + a FROM T"_s), QVariant(u"x-x"_s));
    QVERIFY(!scalar(u"SELECT a + '-' + b FROM T"_s).isValid());
    QCOMPARE(scalar(u"SELECT a + '-' + ISNULL(b, '') FROM T"_s), QVariant(u"x-"_s));
}

void TestSqliteFunctions::getdate_follows_the_fixed_clock()
{
    // set_fixed stops GETDATE at a chosen moment and advance_minutes moves it forward, so the
    // result is exact; from 05:00 to 05:36:07 DATEDIFF counts 36 minute boundaries.
    Clock::set_fixed(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    QCOMPARE(scalar(u"SELECT GETDATE()"_s), QVariant(u"2026-03-04 05:06:07.890"_s));
    Clock::advance_minutes(30);
    QCOMPARE(scalar(u"SELECT GETDATE()"_s), QVariant(u"2026-03-04 05:36:07.890"_s));
    QCOMPARE(scalar(u"SELECT DATEDIFF(Minute, '2026-03-04 05:00:00', GETDATE())"_s), QVariant(qint64(36)));

    // NEWID gives an upper-case GUID in braces, the same form as the UNIQUEIDENTIFIER cast further
    // down.
    const QString id = scalar(u"SELECT NEWID()"_s).toString();
    QVERIFY2(QRegularExpression(u"^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"_s).match(id).hasMatch(),
             qPrintable(id));
}

void TestSqliteFunctions::like_as_the_server_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("escape");
    QTest::addColumn<qint64>("expected");

    // LIKE folds case here, but accents count: _ takes exactly one character, [ ] a set or range
    // with ^ to negate it, and % backs off so a later literal can still match.
    QTest::newRow("prefix, any case") << u"ABCdef"_s << u"abc%"_s << QString() << qint64(1);
    QTest::newRow("accented, any case") << u"AÇÃO"_s << u"%ção"_s << QString() << qint64(1);
    QTest::newRow("one character") << u"abc"_s << u"a_c"_s << QString() << qint64(1);
    QTest::newRow("one character, none left") << u"ac"_s << u"a_c"_s << QString() << qint64(0);
    QTest::newRow("range") << u"Bx"_s << u"[a-c]x"_s << QString() << qint64(1);
    QTest::newRow("negated range") << u"bx"_s << u"[^a-c]x"_s << QString() << qint64(0);
    QTest::newRow("set") << u"Yes"_s << u"[xyz]%"_s << QString() << qint64(1);
    QTest::newRow("backtracking %") << u"xaxxb"_s << u"%a%b"_s << QString() << qint64(1);
    QTest::newRow("must match to the end") << u"ba"_s << u"a%"_s << QString() << qint64(0);
    QTest::newRow("escaped %") << u"100%"_s << u"100!%"_s << u"!"_s << qint64(1);
    QTest::newRow("escaped % is literal") << u"1000"_s << u"100!%"_s << u"!"_s << qint64(0);
    // acao does not match AÇ% because Ç is not C; case still folds between Ç and ç, as the next
    // row shows.
    QTest::newRow("plain value, accented pattern") << u"acao"_s << u"AÇ%"_s << QString() << qint64(0);
    QTest::newRow("accented value, plain pattern, any case") << u"ÇA"_s << u"%a"_s << QString() << qint64(1);
}

void TestSqliteFunctions::like_as_the_server()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, escape);
    QFETCH(qint64, expected);
    // ESCAPE is only added when the data row gives an escape character.
    const QVariant result = escape.isEmpty() ? scalar(u"SELECT ? LIKE ?"_s, { value, pattern })
                                             : scalar(u"SELECT ? LIKE ? ESCAPE ?"_s, { value, pattern, escape });
    QCOMPARE(result, QVariant(expected));
}

void TestSqliteFunctions::isnumeric_as_the_server_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("expected");

    // Empty and blank-only texts are not numbers, while the exponent form, a currency sign and
    // thousands commas are; NULL gives 0, not NULL.
    QTest::newRow("digits") << QVariant(u"123"_s) << qint64(1);
    QTest::newRow("sign, point, blanks around") << QVariant(u" -12.5 "_s) << qint64(1);
    QTest::newRow("empty") << QVariant(u""_s) << qint64(0);
    QTest::newRow("blanks only") << QVariant(u"   "_s) << qint64(0);
    QTest::newRow("letters after digits") << QVariant(u"12a"_s) << qint64(0);
    QTest::newRow("blank inside") << QVariant(u"1 2"_s) << qint64(0);
    QTest::newRow("two points") << QVariant(u"1.2.3"_s) << qint64(0);
    QTest::newRow("exponent form") << QVariant(u"1E003"_s) << qint64(1);
    QTest::newRow("currency form") << QVariant(u"$1234"_s) << qint64(1);
    QTest::newRow("thousands commas") << QVariant(u"1,000"_s) << qint64(1);
    QTest::newRow("NULL") << QVariant() << qint64(0);
    // The 42 is bound as an integer rather than text, and still counts as numeric.
    QTest::newRow("integer value") << QVariant(42) << qint64(1);
}

void TestSqliteFunctions::isnumeric_as_the_server()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, expected);
    QCOMPARE(scalar(u"SELECT ISNUMERIC(?)"_s, { value }), QVariant(expected));
}

void TestSqliteFunctions::string_and_cast_functions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");

    // LEFT, RIGHT, SUBSTRING and LEN count characters, not UTF-8 bytes, so ç and ã count one each;
    // a number is taken as its text.
    QTest::newRow("LEFT") << u"LEFT('ação', 2)"_s << QVariant(u"aç"_s);
    QTest::newRow("LEFT of a number") << u"LEFT(12345, 2)"_s << QVariant(u"12"_s);
    QTest::newRow("LEFT past the end") << u"LEFT('ab', 5)"_s << QVariant(u"ab"_s);
    QTest::newRow("RIGHT") << u"RIGHT('abcdef', 2)"_s << QVariant(u"ef"_s);
    QTest::newRow("LEN ignores trailing blanks") << u"LEN('ação  ')"_s << QVariant(qint64(4));
    QTest::newRow("LEN counts leading blanks") << u"LEN('  a')"_s << QVariant(qint64(3));
    // The start may be 0 or negative and the length counts from that start: start 0 with length 2
    // covers positions 0 and 1 and leaves only a, and start -1 with length 3 also ends at position
    // 1.
    QTest::newRow("SUBSTRING from 0") << u"SUBSTRING('abc', 0, 2)"_s << QVariant(u"a"_s);
    QTest::newRow("SUBSTRING from -1") << u"SUBSTRING('abc', -1, 3)"_s << QVariant(u"a"_s);
    QTest::newRow("SUBSTRING inside") << u"SUBSTRING('abcdef', 2, 3)"_s << QVariant(u"bcd"_s);
    QTest::newRow("SUBSTRING past the end") << u"SUBSTRING('abc', 3, 10)"_s << QVariant(u"c"_s);
    QTest::newRow("SUBSTRING of accented letters") << u"SUBSTRING('xação', 3, 3)"_s << QVariant(u"ção"_s);
    QTest::newRow("SUBSTRING of a number") << u"SUBSTRING(12345, 2, 3)"_s << QVariant(u"234"_s);
    // Start plus the largest int64 length must still give the rest of the text, bc.
    QTest::newRow("SUBSTRING with the largest length")
        << u"SUBSTRING('abc', 2, 9223372036854775807)"_s << QVariant(u"bc"_s);
    QTest::newRow("RIGHT of accented letters") << u"RIGHT('ação', 3)"_s << QVariant(u"ção"_s);
    // CAST to INT trims blanks, while TRY_CAST of 4,2 gives NULL, which ISNULL turns into -1.
    QTest::newRow("text with blanks into INT") << u"CAST(' 42 ' AS INT) + 1"_s << QVariant(qint64(43));
    QTest::newRow("TRY_CAST of a text that is no number")
        << u"ISNULL(TRY_CAST('4,2' AS INT), -1)"_s << QVariant(qint64(-1));
    QTest::newRow("VARCHAR(n) cuts") << u"CAST('abcdef' AS VARCHAR(3))"_s << QVariant(u"abc"_s);
    // CHAR(n) pads with blanks up to n, whereas VARCHAR(n) cuts down to n.
    QTest::newRow("CHAR(n) pads") << u"CAST('ab' AS CHAR(4)) + '|'"_s << QVariant(u"ab  |"_s);
    QTest::newRow("number into text") << u"'OP ' + CAST(12 AS VARCHAR(10))"_s << QVariant(u"OP 12"_s);
    QTest::newRow("text into INT") << u"CAST('42' AS INT) + 1"_s << QVariant(qint64(43));
    QTest::newRow("CONVERT to INT") << u"CONVERT(INT, '7')"_s << QVariant(qint64(7));
    QTest::newRow("NUMERIC") << u"CAST('12.50' AS NUMERIC(20,4))"_s << QVariant(12.5);
    QTest::newRow("UNIQUEIDENTIFIER canonical") << u"CAST('0a1b2c3d-4e5f-6789-abcd-ef0123456789' AS UNIQUEIDENTIFIER)"_s
                                                << QVariant(u"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}"_s);
    // A DATETIME cast yields text in the stored form, with a date-only input becoming midnight.
    QTest::newRow("DATETIME stored form") << u"CAST('2026-01-05' AS DATETIME)"_s << QVariant(u"2026-01-05 00:00:00"_s);
    // Every function and cast in these last rows passes NULL through unchanged.
    QTest::newRow("LEFT of NULL") << u"LEFT(NULL, 1)"_s << QVariant();
    QTest::newRow("SUBSTRING of NULL") << u"SUBSTRING(NULL, 1, 1)"_s << QVariant();
    QTest::newRow("LEN of NULL") << u"LEN(NULL)"_s << QVariant();
    QTest::newRow("VARCHAR of NULL") << u"CAST(NULL AS VARCHAR(MAX))"_s << QVariant();
    QTest::newRow("UNIQUEIDENTIFIER of NULL") << u"CAST(NULL AS UNIQUEIDENTIFIER)"_s << QVariant();
}

void TestSqliteFunctions::string_and_cast_functions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    QCOMPARE(scalar(u"SELECT "_s + expression), expected);
}

void TestSqliteFunctions::server_errors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");

    QTest::newRow("not a GUID") << u"CAST('abc' AS UNIQUEIDENTIFIER)"_s << u"uniqueidentifier"_s;
    QTest::newRow("not a date") << u"CAST('05/01/2026' AS DATETIME)"_s << u"date and/or time"_s;
    QTest::newRow("negative LEFT") << u"LEFT('abc', -1)"_s << u"left function"_s;
    QTest::newRow("negative SUBSTRING length") << u"SUBSTRING('abc', 1, -1)"_s << u"substring function"_s;
    // The cast failure names the text it could not convert, accented letter intact.
    QTest::newRow("accented text into INT names it") << u"CAST('4ã' AS INT)"_s << u"'4ã'"_s;
}

void TestSqliteFunctions::server_errors()
{
    QFETCH(QString, expression);
    QFETCH(QString, message);
    // Each failure surfaces as an SQLite error whose message holds the expected phrase.
    const Result r = run(u"SELECT "_s + expression);
    QVERIFY2(r.error.contains(message), qPrintable(r.error));
}

void TestSqliteFunctions::varchar_reads_bytes_as_latin1()
{
    const QByteArray bytes("A\xE7\xE3o", 4);
    // The four bytes bind as a blob, and the cast reads each byte as one Latin-1 character, giving
    // Ação.
    QCOMPARE(scalar(u"SELECT CAST(? AS VARCHAR(MAX))"_s, { bytes }), QVariant(u"Açã"_s + u"o"_s));
}

void TestSqliteFunctions::passphrase_round_trip()
{
    exec("CREATE TABLE KYX_User (cuse_pass_pin BLOB);");
    // The same clear text is encrypted twice with the same phrase; the two results must differ yet
    // both decrypt.
    QCOMPARE(run(u"INSERT INTO KYX_User VALUES (ENCRYPTBYPASSPHRASE('frase secreta', 'ação 1234'))"_s).error,
             QString());
    QCOMPARE(run(u"INSERT INTO KYX_User VALUES (ENCRYPTBYPASSPHRASE('frase secreta', 'ação 1234'))"_s).error,
             QString());

    const Result stored = run(u"SELECT cuse_pass_pin FROM KYX_User"_s);
    QCOMPARE(stored.rows.size(), 2);
    const QByteArray first = stored.rows[0][0].toByteArray();
    // Version header, 16-byte IV, then 8 + 9 bytes of payload padded to 32.
    QCOMPARE(first.left(4), QByteArray("\x02\x00\x00\x00", 4));
    // 4-byte header, 16-byte IV and 32 bytes of ciphertext: 52 bytes in all.
    QCOMPARE(first.size(), 4 + 16 + 32);
    QVERIFY(first != stored.rows[1][0].toByteArray()); // a fresh IV each time

    QCOMPARE(
        run(u"SELECT CAST(DECRYPTBYPASSPHRASE('frase secreta', cuse_pass_pin) AS VARCHAR(MAX)) FROM KYX_User"_s).rows,
        (QList<QVariantList> { { u"ação 1234"_s }, { u"ação 1234"_s } }));
    // A wrong phrase gives NULL for each row rather than an error.
    const Result wrong = run(u"SELECT DECRYPTBYPASSPHRASE('frase errada', cuse_pass_pin) FROM KYX_User"_s);
    QCOMPARE(wrong.rows, (QList<QVariantList> { { QVariant() }, { QVariant() } }));
    // A blob that is only a header is too short to decrypt and gives NULL.
    QVERIFY(
        !scalar(u"SELECT DECRYPTBYPASSPHRASE('frase secreta', ?)"_s, { QByteArray("\x02\x00\x00\x00", 4) }).isValid());
}

void TestSqliteFunctions::known_ciphertexts_decrypt_data()
{
    QTest::addColumn<QByteArray>("ciphertext");

    // Made with the OpenSSL command line, clear text "1234", pass phrase "Coletor#2026":
    //   K=$(printf 'Coletor#2026' | openssl dgst -sha256 -binary | xxd -p -c 64)
    //   printf '\x0d\xf0\xad\xba\x00\x00\x04\x001234' |
    //     openssl enc -aes-256-cbc -K $K -iv 000102030405060708090a0b0c0d0e0f | xxd -p
    // then the header 02000000 and the IV put in front.
    QTest::newRow("version 2, AES-256") << QByteArray::fromHex("02000000"
                                                               "000102030405060708090a0b0c0d0e0f"
                                                               "0c1374a9a760d746c39dfb126371b4b9");
    // The same with K = the first 16 bytes of the SHA-1 of the pass phrase,
    //   openssl enc -des-ede-cbc -K $K -iv 0001020304050607, behind the header 01000000.
    QTest::newRow("version 1, TripleDES") << QByteArray::fromHex("01000000"
                                                                 "0001020304050607"
                                                                 "16dace77dda67cab2bbd0a0fab52783c");
}

void TestSqliteFunctions::known_ciphertexts_decrypt()
{
    QFETCH(QByteArray, ciphertext);
    // The clear text comes back as bytes, not text, and the phrase is case-sensitive: a lower-case
    // first letter gives NULL.
    QCOMPARE(scalar(u"SELECT DECRYPTBYPASSPHRASE('Coletor#2026', ?)"_s, { ciphertext }), QVariant(QByteArray("1234")));
    QVERIFY(!scalar(u"SELECT DECRYPTBYPASSPHRASE('coletor#2026', ?)"_s, { ciphertext }).isValid());
}

void TestSqliteFunctions::update_from_target_runs()
{
    exec("CREATE TABLE Stock (k INTEGER, a TEXT); INSERT INTO Stock VALUES (1, 'x'), (2, 'y');");
    // The UPDATE names its own target in FROM with a NOLOCK hint; the integer 2 binds as an
    // integer, so only row 2 changes.
    QCOMPARE(run(u"UPDATE Stock SET a = a + '!' FROM Stock WITH (NOLOCK) WHERE k = ?"_s, { 2 }).error, QString());
    QCOMPARE(run(u"SELECT a FROM Stock ORDER BY k"_s).rows, (QList<QVariantList> { { u"x"_s }, { u"y!"_s } }));
}

void TestSqliteFunctions::text_collation_pairs_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    // Case folds letter to letter, including Latin Extended-A, and only trailing blanks are
    // ignored. Tabs, zero-width space and U+FEFF count as characters, and pairs that match only
    // under other folding rules (Kelvin sign, ß, dotted or dotless i, fullwidth letters) stay
    // unequal.
    QTest::newRow("case") << u"abc"_s << u"ABC"_s << true;
    QTest::newRow("trailing blanks") << u"abc   "_s << u"ABC"_s << true;
    QTest::newRow("leading blank counts") << u" abc"_s << u"abc"_s << false;
    QTest::newRow("trailing tab counts") << u"abc\t"_s << u"abc"_s << false;
    QTest::newRow("accented case") << u"ação"_s << u"AÇÃO"_s << true;
    QTest::newRow("accents count") << u"acao"_s << u"ação"_s << false;
    QTest::newRow("Latin Extended-A case") << u"\u0151"_s << u"\u0150"_s << true;
    QTest::newRow("leading U+FEFF counts") << u"X000000\uFEFF002"_s << u"X000000002"_s << false;
    QTest::newRow("U+FEFF first counts") << u"\uFEFF002"_s << u"002"_s << false;
    QTest::newRow("Kelvin sign is not K") << u"\u212A"_s << u"K"_s << false;
    QTest::newRow("Kelvin sign is not k") << u"\u212A"_s << u"k"_s << false;
    QTest::newRow("sharp s is not ss") << u"ß"_s << u"ss"_s << false;
    QTest::newRow("dotted I is not i") << u"İ"_s << u"i"_s << false;
    QTest::newRow("dotless i is not I") << u"ı"_s << u"I"_s << false;
    QTest::newRow("fullwidth A is not A") << u"\uFF21"_s << u"A"_s << false;
    QTest::newRow("zero-width space counts") << u"a\u200Bb"_s << u"ab"_s << false;
}

void TestSqliteFunctions::text_collation_pairs()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // Each pair is checked through an indexed column three ways: =, LIKE without wildcards, and =
    // with the operands swapped. All three must agree.
    exec("CREATE TABLE T (k INTEGER, c TEXT COLLATE TSQL_TEXT); CREATE INDEX ix_t ON T (c);");
    QCOMPARE(run(u"INSERT INTO T VALUES (1, ?)"_s, { a }).error, QString());
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM T WHERE c = ?"_s, { b }), QVariant(qint64(equal ? 1 : 0)));
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM T WHERE c LIKE ?"_s, { b }), QVariant(qint64(equal ? 1 : 0)));
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM T WHERE ? = c"_s, { b }), QVariant(qint64(equal ? 1 : 0)));
}

void TestSqliteFunctions::text_collation_orders_accents_after_their_letter()
{
    exec("CREATE TABLE T (c TEXT COLLATE TSQL_TEXT);"
         "INSERT INTO T VALUES ('b'), ('ab'), ('Á'), ('a'), ('áa'), ('B ');");
    // Accents weigh less than letters: áa sorts before ab, and Á follows a only because the rest
    // ties. Equal keys b and B  fall back on rowid, so they keep their insertion order.
    QCOMPARE(run(u"SELECT c FROM T ORDER BY c, rowid"_s).rows,
             (QList<QVariantList> { { u"a"_s }, { u"Á"_s }, { u"áa"_s }, { u"ab"_s }, { u"b"_s }, { u"B "_s } }));
}

void TestSqliteFunctions::like_ignores_trailing_blanks_of_the_value()
{
    // Trailing blanks of the value do not stop a match, but a blank at the end of the pattern is
    // still required; in the third case the blank the pattern asks for is found in the value.
    QCOMPARE(scalar(u"SELECT CASE WHEN 'abc  ' LIKE 'abc' THEN 1 ELSE 0 END"_s), QVariant(qint64(1)));
    QCOMPARE(scalar(u"SELECT CASE WHEN 'abc' LIKE 'abc ' THEN 1 ELSE 0 END"_s), QVariant(qint64(0)));
    QCOMPARE(scalar(u"SELECT CASE WHEN 'abc ' LIKE 'abc %' THEN 1 ELSE 0 END"_s), QVariant(qint64(1)));
}

void TestSqliteFunctions::double_quoted_text_is_never_a_string()
{
    exec("CREATE TABLE T (k INTEGER);");
    // Brackets quote an identifier, so an unknown column is an error that names it. A
    // double-quoted text is taken as an identifier too and fails, where SQLite on its own would
    // otherwise accept it as a string.
    QVERIFY(run(u"SELECT [no_such_col] FROM T"_s).error.contains(u"no_such_col"_s));
    QVERIFY(!run(u"SELECT \"x\""_s).error.isEmpty());
    QVERIFY(!run(u"CREATE INDEX ix ON T (\"no_such_col\")"_s).error.isEmpty());
}

// SQLite 3.40's Bloom filter hashes the bytes of the key, so two texts that its collation
// finds equal but that differ by trailing blanks were dropped from a join over an automatic
// index. The connection set-up switches the optimisation off.
void TestSqliteFunctions::trailing_blank_join_survives_automatic_index()
{
    // The same join runs under SQLite's built-in RTRIM collation and under TSQL_TEXT. The tables
    // are filled with raw SQLite through exec, and each b key has one trailing blank, so each of
    // the 200 a rows must meet exactly one b row, with and without an extra condition on b.
    for (const char* collation : { "RTRIM", "TSQL_TEXT" }) {
        exec("DROP TABLE IF EXISTS a; DROP TABLE IF EXISTS b;");
        exec(qPrintable(
            QStringLiteral("CREATE TABLE a (x TEXT COLLATE %1); CREATE TABLE b (y TEXT COLLATE %1, z INTEGER);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200)"
                           "  INSERT INTO a SELECT 'k' || i FROM c;"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200)"
                           "  INSERT INTO b SELECT 'k' || i || ' ', i FROM c;")
                .arg(QLatin1String(collation))));
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM a, b WHERE a.x = b.y"_s), QVariant(qint64(200)));
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM a, b WHERE a.x = b.y AND b.z > 0"_s), QVariant(qint64(200)));
    }
}

void TestSqliteFunctions::like_prefix_uses_the_index_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<qint64>>("keys");

    // Rows 8 (a{) and 9 (AA) sit just outside the ab range; { comes after z in ASCII, and Az% must
    // still find only AZZ.
    QTest::newRow("prefix, any case") << u"ab%"_s << QList<qint64> { 1, 2, 3 };
    QTest::newRow("prefix then _") << u"AB_"_s << QList<qint64> { 2, 3 };
    QTest::newRow("prefix then class") << u"AB[C-D]%"_s << QList<qint64> { 2, 3 };
    QTest::newRow("accented prefix") << u"ÁB%"_s << QList<qint64> { 5 };
    QTest::newRow("prefix ending in z") << u"Az%"_s << QList<qint64> { 6 };
    // A pattern with no wildcard matches the stored value whose only extra is trailing blanks.
    QTest::newRow("whole value") << u"abc"_s << QList<qint64> { 2 };
    // The apostrophe is doubled because the pattern is spliced into a quoted literal; it matches
    // O'Brien.
    QTest::newRow("apostrophe") << u"o''b%"_s << QList<qint64> { 7 };
}

void TestSqliteFunctions::like_prefix_uses_the_index()
{
    QFETCH(QString, pattern);
    QFETCH(QList<qint64>, keys);
    exec("CREATE TABLE T (k INTEGER, c TEXT COLLATE TSQL_TEXT); CREATE INDEX ix_t_c ON T (c);"
         "INSERT INTO T VALUES (1, 'AB'), (2, 'abc  '), (3, 'ABD'), (4, 'AC'), (5, 'ábx'), (6, 'AZZ'),"
         " (7, 'O''Brien'), (8, 'a{'), (9, 'AA');");
    const QString query = u"SELECT k FROM T WHERE c LIKE '%1' ORDER BY k"_s.arg(pattern);
    const Result r = run(query);
    QCOMPARE(r.error, QString());
    QList<qint64> found;
    for (const QVariantList& row : r.rows)
        found << row.value(0).toLongLong();
    QCOMPARE(found, keys);
    const Result query_plan = plan(query);
    QCOMPARE(query_plan.error, QString());
    // The plan must search through ix_t_c rather than scan, for every pattern that has a fixed
    // prefix.
    QVERIFY2(query_plan.rows.value(0).value(3).toString().contains(u"SEARCH T USING"_s)
                 && query_plan.rows.value(0).value(3).toString().contains(u"ix_t_c"_s),
             qPrintable(query_plan.rows.value(0).value(3).toString()));
}

QTEST_GUILESS_MAIN(TestSqliteFunctions)
#include "tst_sqlite_functions.moc"
