// Money as exact ten-thousandths: texts and database values in and out, the cut, products.
#include "core/Currency.h"
#include "platform/Error.h"

#include <QtTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

class TestCurrency : public QObject
{
    Q_OBJECT

private slots:
    void reads_database_values_exactly_data();
    void reads_database_values_exactly();
    void refuses_what_is_no_amount();
    void cut_drops_decimals_toward_zero_data();
    void cut_drops_decimals_toward_zero();
    void product_is_exact_before_its_cut_data();
    void product_is_exact_before_its_cut();
    void sums_do_not_drift();
    void range_is_guarded();
};

void TestCurrency::reads_database_values_exactly_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text"); // to_text(4)

    // A typed NULL and an invalid QVariant both read as zero; to_text() with no argument writes
    // four decimals.
    QTest::newRow("NULL") << QVariant(QMetaType::fromType<double>()) << u"0.0000"_s;
    QTest::newRow("Empty") << QVariant() << u"0.0000"_s;
    QTest::newRow("decimal text") << QVariant(u"10.005"_s) << u"10.0050"_s;
    QTest::newRow("negative text") << QVariant(u" -0.29 "_s) << u"-0.2900"_s;
    // The fifth decimal rounds half away from zero, so -1.00005 becomes -1.0001.
    QTest::newRow("fifth decimal rounds half away") << QVariant(u"-1.00005"_s) << u"-1.0001"_s;
    QTest::newRow("no whole part") << QVariant(u".5"_s) << u"0.5000"_s;
    QTest::newRow("integer") << QVariant(qlonglong(-123)) << u"-123.0000"_s;
    QTest::newRow("double 0.29") << QVariant(0.29) << u"0.2900"_s;
    // 10.005 is stored as a double just below itself, yet it reads as 10.0050.
    QTest::newRow("double 10.005") << QVariant(10.005) << u"10.0050"_s;
    // A sum of doubles carries binary noise; the shortest decimal text rounds it away.
    QTest::newRow("double with noise") << QVariant(0.1 + 0.2) << u"0.3000"_s;
    QTest::newRow("large double") << QVariant(123456789012.3456) << u"123456789012.3456"_s;
    // The largest qint64, 9223372036854775807, read as ten-thousandths, is 922337203685477.5807;
    // the smallest reaches .5808.
    QTest::newRow("largest") << QVariant(u"922337203685477.5807"_s) << u"922337203685477.5807"_s;
    QTest::newRow("smallest") << QVariant(u"-922337203685477.5808"_s) << u"-922337203685477.5808"_s;
}

void TestCurrency::reads_database_values_exactly()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    const Currency c = Currency::from_variant(value);
    QCOMPARE(c.to_text(), text);
    // And back: the text it binds reads as the same amount.
    QCOMPARE(Currency::from_variant(c.to_variant()), c);
}

void TestCurrency::refuses_what_is_no_amount()
{
    // Each of these texts must make parse return nothing and make from_text throw error 13; comma
    // decimals, exponents, a lone sign or point, two points and the empty text are all refused.
    for (const QString& text : { u"abc"_s, u"1,5"_s, u"1e3"_s, u"-"_s, u"."_s, u"1.2.3"_s, u""_s }) {
        QVERIFY2(!Currency::parse(text), qPrintable(text));
        try {
            Currency::from_text(text);
            QFAIL(qPrintable(u"accepted "_s + text));
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), 13);
        }
    }
}

void TestCurrency::cut_drops_decimals_toward_zero_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("10.005 to 2") << u"10.005"_s << 2 << u"10.00"_s;
    QTest::newRow("-10.005 to 2") << u"-10.005"_s << 2 << u"-10.00"_s;
    QTest::newRow("0.29 to 2") << u"0.29"_s << 2 << u"0.29"_s;
    // A cut toward zero that leaves nothing is written without a minus sign.
    QTest::newRow("-0.0099 to 2 is 0") << u"-0.0099"_s << 2 << u"0.00"_s;
    QTest::newRow("1.9999 to 3") << u"1.9999"_s << 3 << u"1.999"_s;
    QTest::newRow("-7.5 to 0") << u"-7.5"_s << 0 << u"-7"_s;
}

void TestCurrency::cut_drops_decimals_toward_zero()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    const Currency c = Currency::from_text(value).cut(decimals);
    QCOMPARE(c.to_text(decimals), expected);
    QCOMPARE(c, Currency::from_text(expected));
    // Writing with fewer decimals cuts the same way.
    QCOMPARE(Currency::from_text(value).to_text(decimals), expected);
}

void TestCurrency::product_is_exact_before_its_cut_data()
{
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // cut to 2

    QTest::newRow("1 x 0.29") << u"1"_s << u"0.29"_s << u"0.29"_s;
    QTest::newRow("1 x 10.005") << u"1"_s << u"10.005"_s << u"10.00"_s;
    QTest::newRow("-1 x 10.005") << u"-1"_s << u"10.005"_s << u"-10.00"_s;
    QTest::newRow("-1 x 50") << u"-1"_s << u"50"_s << u"-50.00"_s;
    // 0.0050 x 1.9999 = 0.00999950: rounding to four decimals first would give 0.01.
    QTest::newRow("no rounding before the cut") << u"1.9999"_s << u"0.005"_s << u"0.00"_s;
    // 0.5 x 0.03 = 0.015, which is cut to 0.01.
    QTest::newRow("0.5 x 0.03") << u"0.5"_s << u"0.03"_s << u"0.01"_s;
}

void TestCurrency::product_is_exact_before_its_cut()
{
    QFETCH(QString, factor);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(Currency::cut_product(Currency::from_text(factor), Currency::from_text(value), 2).to_text(2), expected);
}

void TestCurrency::sums_do_not_drift()
{
    // Starts at zero: 230 cents then make exactly 2.300 with no drift.
    Currency total;
    const Currency cent = Currency::from_text(u"0.01"_s);
    for (int i = 0; i < 230; ++i)
        total += cent;
    QCOMPARE(total.to_text(3), u"2.300"_s);
    // Currency(2) is two whole units, so 2.30 - 2 leaves 0.3.
    QCOMPARE(total - Currency(2), Currency::from_text(u"0.3"_s));
    QVERIFY(-total < Currency());
}

void TestCurrency::range_is_guarded()
{
    // from_units takes a raw count of ten-thousandths.
    const Currency largest = Currency::from_units(std::numeric_limits<qint64>::max());
    QVERIFY(!Currency::parse(u"922337203685477.5808"_s));
    QVERIFY(!Currency::parse(u"-922337203685477.5809"_s));
    // The fifth decimal rounds half away from zero to ...5809, which is out of range, so the text
    // is refused even though the first four decimals alone would fit.
    QVERIFY(!Currency::parse(u"-922337203685477.58085"_s));
    QVERIFY(!Currency::parse(u"99999999999999999999"_s));
    // Each lambda must throw error 6: a sum past the largest value, a difference below the
    // smallest, negating the smallest (whose magnitude is one more than the largest), a product
    // out of range, and a double of 1e300.
    for (const auto& overflow : std::initializer_list<std::function<void()>> {
             [&] { (void)(largest + Currency::from_units(1)); }, [&] { (void)(-largest - Currency(2)); },
             [&] { (void)(-Currency::from_units(std::numeric_limits<qint64>::min())); },
             [&] { (void)(Currency::cut_product(largest, Currency(2), 2)); },
             [&] { (void)(Currency::from_variant(1e300)); } }) {
        try {
            overflow();
            QFAIL("no overflow");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), 6);
        }
    }
    // The smallest value is still reachable, and its text parses back to it.
    const Currency smallest = Currency::from_units(std::numeric_limits<qint64>::min());
    QCOMPARE(smallest.to_text(), u"-922337203685477.5808"_s);
    QCOMPARE(Currency::parse(smallest.to_text()), std::optional(smallest));
}

QTEST_GUILESS_MAIN(TestCurrency)
#include "tst_currency.moc"
