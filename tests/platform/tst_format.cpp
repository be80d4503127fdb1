/*
 * Checks three text helpers under the Brazilian Portuguese locale: format_value applies a number
 * or date pattern, text_form gives a value's default text, and parse_number reads a number written
 * with either separator convention. initTestCase sets the default locale before any row runs and
 * cleanupTestCase puts the C locale back afterwards.
 */
#include "platform/Format.h"

#include <QDateTime>
#include <QLocale>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestFormat : public QObject
{
    Q_OBJECT

private slots:
    // Shown values follow the terminal's regional settings: "," decimals, "." grouping.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Restores the C locale so that later tests do not run under this one.
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void formatValue_data();
    void formatValue();
    void textForm_data();
    void textForm();
    void parseNumber_data();
    void parseNumber();
};

// In number patterns 0 is a required digit, # an optional one and , marks grouping; shown output
// uses . for grouping and , for decimals.
void TestFormat::formatValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // With 0.00## two decimals are always shown and up to four when needed, so 1234.5 shows as
    // 1.234,50 and 1234.56789 as 1.234,5679.
    QTest::newRow("two to four decimals") << QVariant(1234.5) << u"#,###,##0.00##"_s << u"1.234,50"_s;
    QTest::newRow("extra decimals shown") << QVariant(1234.56789) << u"#,###,##0.00##"_s << u"1.234,5679"_s;
    QTest::newRow("up to six decimals") << QVariant(1234.5) << u"#,###,##0.00####"_s << u"1.234,50"_s;
    QTest::newRow("millions grouped") << QVariant(1234567.125) << u"#,###,##0.000#####"_s << u"1.234.567,125"_s;
    QTest::newRow("zero keeps its whole digit") << QVariant(0) << u"#,###,##0.00##"_s << u"0,00"_s;
    QTest::newRow("no grouping") << QVariant(0.5) << u"#0.000#####"_s << u"0,500"_s;
    // The double nearest 2.675 lies just below it, so the expected 2,68 requires rounding on the
    // decimal form of the value.
    QTest::newRow("decimal halves round up") << QVariant(2.675) << u"0.00"_s << u"2,68"_s;
    QTest::newRow("negative halves away from zero") << QVariant(-2.5) << u"0"_s << u"-3"_s;
    QTest::newRow("carry into a new digit") << QVariant(9.999) << u"0.00"_s << u"10,00"_s;
    // -0.001 rounds to zero at two decimals and is shown without a minus sign.
    QTest::newRow("rounded to zero has no sign") << QVariant(-0.001) << u"0.00"_s << u"0,00"_s;
    // With only # before the point no whole digit is forced, so 0.5 shows as ,5.
    QTest::newRow("optional whole digit") << QVariant(0.5) << u"#.##"_s << u",5"_s;
    // % multiplies by 100, so 0.125 shows as 12,5%.
    QTest::newRow("percent") << QVariant(0.125) << u"0.0%"_s << u"12,5%"_s;
    // STANDARD, in any letter case, means grouping with two decimals.
    QTest::newRow("named STANDARD") << QVariant(1234567.891) << u"STANDARD"_s << u"1.234.567,89"_s;
    QTest::newRow("named Standard, any case") << QVariant(40) << u"Standard"_s << u"40,00"_s;
    // Text that reads as a number is formatted like one; text that does not is returned unchanged.
    QTest::newRow("number typed as text") << QVariant(u"1.234,56"_s) << u"#,##0.00"_s << u"1.234,56"_s;
    QTest::newRow("text that is no number") << QVariant(u"abc"_s) << u"#,##0.00"_s << u"abc"_s;
    // A null double and an empty QVariant both give an empty string.
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<double>()) << u"#,##0.00"_s << QString();
    QTest::newRow("Empty") << QVariant() << u"#,##0.00"_s << QString();
    // With no pattern the number is shown without grouping, using the decimal comma.
    QTest::newRow("no pattern") << QVariant(1234.5) << QString() << u"1234,5"_s;

    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    // In date patterns MM is the month; mm means minutes after hh and the month otherwise, as in
    // yyyy-mm-dd.
    QTest::newRow("day first date") << QVariant(when.date()) << u"dd/MM/yyyy"_s << u"05/03/2024"_s;
    QTest::newRow("minutes after the hour") << QVariant(when) << u"dd/mm/yyyy hh:mm"_s << u"05/03/2024 14:07"_s;
    QTest::newRow("months in mm") << QVariant(when) << u"yyyy-mm-dd"_s << u"2024-03-05"_s;
    QTest::newRow("packed stamp") << QVariant(when) << u"ddMMyyyy_hhmmss"_s << u"05032024_140709"_s;
    // Text holding a date and time is read as one before the pattern applies.
    QTest::newRow("date typed as text") << QVariant(u"2024-03-05 14:07:09"_s) << u"dd/MM/yyyy"_s << u"05/03/2024"_s;
    QTest::newRow("month and year") << QVariant(when) << u"MM/yyyy"_s << u"03/2024"_s;
}

void TestFormat::formatValue()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(platform::format_value(value, pattern), expected);
}

void TestFormat::textForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("decimal comma, no grouping") << QVariant(1234.5) << u"1234,5"_s;
    // 0.1 + 0.2 is not exactly 0.3 as a double, so the expected 0,3 shows that the binary noise is
    // hidden.
    QTest::newRow("binary noise hidden") << QVariant(0.1 + 0.2) << u"0,3"_s;
    QTest::newRow("negative") << QVariant(-7.25) << u"-7,25"_s;
    // Very large values switch to exponent form with E+.
    QTest::newRow("huge") << QVariant(1e16) << u"1E+16"_s;
    QTest::newRow("integer") << QVariant(42) << u"42"_s;
    QTest::newRow("date") << QVariant(QDate(2024, 3, 5)) << u"05/03/2024"_s;
    // A time of exactly midnight is dropped, showing the date alone.
    QTest::newRow("midnight shows the date only")
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << u"05/03/2024"_s;
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 0)))
                                   << u"05/03/2024 08:30:00"_s;
    QTest::newRow("Boolean") << QVariant(true) << u"True"_s;
    QTest::newRow("text as it is") << QVariant(u" a'b "_s) << u" a'b "_s;
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<QString>()) << QString();
    QTest::newRow("Empty") << QVariant() << QString();
}

void TestFormat::textForm()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(platform::text_form(value), expected);
}

// Both conventions are accepted: 1.234,50 and 1,234.50 both read as 1234.5, and a lone separator
// or letters are refused.
void TestFormat::parseNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");

    QTest::newRow("comma decimal") << u"2,5"_s << true << 2.5;
    QTest::newRow("point decimal") << u"2.5"_s << true << 2.5;
    QTest::newRow("shown form") << u"1.234,50"_s << true << 1234.5;
    QTest::newRow("other shown form") << u"1,234.50"_s << true << 1234.5;
    QTest::newRow("negative") << u"-3"_s << true << -3.0;
    QTest::newRow("blanks around") << u" 7 "_s << true << 7.0;
    QTest::newRow("separator first") << u",5"_s << true << 0.5;
    QTest::newRow("empty") << u""_s << false << 0.0;
    QTest::newRow("separator alone") << u","_s << false << 0.0;
    QTest::newRow("letters") << u"12a"_s << false << 0.0;
}

void TestFormat::parseNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    // The value is compared only for valid rows, since refused text has none.
    const std::optional<double> number = platform::parse_number(text);
    QCOMPARE(number.has_value(), valid);
    if (valid)
        QCOMPARE(*number, expected);
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
