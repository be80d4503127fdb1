#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"
#include "platform/Error.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds a QVariant of type QString that holds no value, so rows can tell a typed database NULL
// apart from an invalid QVariant() and from an empty string.
QVariant null_text()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

class TestConversoes : public QObject
{
    Q_OBJECT

private slots:
    // Terminals run with "," as decimal separator; the SQL texts must not notice.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void numeroTextoSql_data();
    void numeroTextoSql();
    void numeroSqlReadsAsTheText_data();
    void numeroSqlReadsAsTheText();
    void numeroSqlReadsAsTheTextAroundCents();
    void arredondar_data();
    void arredondar();
    void inteiro64_data();
    void inteiro64();
    void zerosEsquerda_data();
    void zerosEsquerda();
    void tratarAspas_data();
    void tratarAspas();
    void tratarAspasRejectsNull_data();
    void tratarAspasRejectsNull();
    void somenteNumeros_data();
    void somenteNumeros();
    void ajustarTamanho_data();
    void ajustarTamanho();
    void cortar_data();
    void cortar();
    void gerarTagNome_data();
    void gerarTagNome();
    void extensaoArquivo_data();
    void extensaoArquivo();
};

void TestConversoes::numeroTextoSql_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // A typed NULL, an invalid QVariant, an empty text and a blank text all come out as zero,
    // written with the asked number of decimals.
    QTest::newRow("NULL, 2 decimals") << null_text() << 2 << u"0.00"_s;
    QTest::newRow("NULL, 0 decimals") << null_text() << 0 << u"0"_s;
    QTest::newRow("Empty, 3 decimals") << QVariant() << 3 << u"0.000"_s;
    QTest::newRow("empty text, 0 decimals") << QVariant(u""_s) << 0 << u"0"_s;
    QTest::newRow("blank text, 2 decimals") << QVariant(u"   "_s) << 2 << u"0.00"_s;

    QTest::newRow("integer 7, 3 decimals") << QVariant(7) << 3 << u"7.000"_s;
    QTest::newRow("integer 7, 0 decimals") << QVariant(7) << 0 << u"7"_s;
    QTest::newRow("negative integer") << QVariant(-12) << 1 << u"-12.0"_s;
    QTest::newRow("64-bit integer") << QVariant(qlonglong(12345678901)) << 0 << u"12345678901"_s;
    QTest::newRow("whole double") << QVariant(5.0) << 3 << u"5.000"_s;

    // Digits past the asked count are dropped, not rounded: 2.345 at 2 gives 2.34, and 2.999 at 1
    // gives 2.9.
    QTest::newRow("2.345 is cut, not rounded") << QVariant(u"2.345"_s) << 2 << u"2.34"_s;
    QTest::newRow("double 2.345 is cut") << QVariant(2.345) << 2 << u"2.34"_s;
    QTest::newRow("2.999 is cut") << QVariant(2.999) << 1 << u"2.9"_s;
    QTest::newRow("2.3 gets a zero") << QVariant(u"2.3"_s) << 2 << u"2.30"_s;
    // A text with a fractional part keeps a trailing point at zero decimals, while an integer or
    // an empty value at zero decimals gets none ("7", "-42", "0").
    QTest::newRow("0 decimals keeps the point") << QVariant(u"1,234.5"_s) << 0 << u"1234."_s;
    // The rightmost of "." and "," is taken as the decimal point and every earlier one as
    // grouping: "1.234,5" gives 1234.5, "1,234.56" gives 1234.56, and "1.234.567" gives 1234.567.
    QTest::newRow("comma decimal is cut") << QVariant(u"2,345"_s) << 2 << u"2.34"_s;
    QTest::newRow("1.234,5") << QVariant(u"1.234,5"_s) << 1 << u"1234.5"_s;
    QTest::newRow("1.234,56") << QVariant(u"1.234,56"_s) << 2 << u"1234.56"_s;
    QTest::newRow("1,234.56") << QVariant(u"1,234.56"_s) << 2 << u"1234.56"_s;
    QTest::newRow("12,5") << QVariant(u"12,5"_s) << 1 << u"12.5"_s;
    QTest::newRow("1.234.567") << QVariant(u"1.234.567"_s) << 3 << u"1234.567"_s;
    QTest::newRow("negative with grouping") << QVariant(u"-1.234,5"_s) << 2 << u"-1234.50"_s;
    // Blanks around the number are trimmed before it is read.
    QTest::newRow("blanks around a number") << QVariant(u" 12,5 "_s) << 2 << u"12.50"_s;

    // The stored sum is 0.79999999999999993, so a plain cut of the binary value would give 0.79;
    // the row expects 0.80, and the float 0.7f below must likewise give 0.70.
    QTest::newRow("0.7 + 0.1 loses no cent") << QVariant(0.7 + 0.1) << 2 << u"0.80"_s;
    QTest::newRow("10.10 + 20.20") << QVariant(10.10 + 20.20) << 2 << u"30.30"_s;
    QTest::newRow("3 x 1.1") << QVariant(3 * 1.1) << 3 << u"3.300"_s;
    QTest::newRow("single 0.7") << QVariant(0.7f) << 2 << u"0.70"_s;
    QTest::newRow("large amount keeps its cents") << QVariant(123456789.12) << 2 << u"123456789.12"_s;
    QTest::newRow("negative double") << QVariant(-2.5) << 3 << u"-2.500"_s;
    // A value far below the last kept decimal gives zero, and negative zero (below) loses its
    // sign.
    QTest::newRow("tiny double") << QVariant(1e-12) << 2 << u"0.00"_s;
    QTest::newRow("whole int") << QVariant(7) << 3 << u"7.000"_s;
    QTest::newRow("negative int, no decimals") << QVariant(-42) << 0 << u"-42"_s;
    // 9007199254740993 is 2^53 + 1, which no double holds, so this row passes only if a 64-bit
    // integer is written without going through a double.
    QTest::newRow("64-bit int") << QVariant(qlonglong(9007199254740993LL)) << 1 << u"9007199254740993.0"_s;
    QTest::newRow("whole double") << QVariant(45.0) << 2 << u"45.00"_s;
    QTest::newRow("negative zero") << QVariant(-0.0) << 2 << u"0.00"_s;
    QTest::newRow("whole double of 15 digits") << QVariant(123456789012345.0) << 1 << u"123456789012345.0"_s;

    // A text that is not a plain number, including one with an exponent or a lone separator, comes
    // back unchanged.
    QTest::newRow("abc passes through") << QVariant(u"abc"_s) << 2 << u"abc"_s;
    QTest::newRow("digits and letters pass through") << QVariant(u"12abc"_s) << 2 << u"12abc"_s;
    QTest::newRow("exponent passes through") << QVariant(u"1E5"_s) << 2 << u"1E5"_s;
    QTest::newRow("lone separator passes through") << QVariant(u","_s) << 2 << u","_s;
}

void TestConversoes::numeroTextoSql()
{
    QFETCH(QVariant, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);

    QCOMPARE(mod_Coletor::Numero_Texto_SQL(value, decimals), expected);
}

void TestConversoes::numeroSqlReadsAsTheText_data()
{
    QTest::addColumn<QVariant>("value");

    // The list covers zero of both signs, the doubles next to 1.5 and 0.01, values with binary
    // noise, the least subnormal, amounts near 10^12, NaN and both infinities, as well as
    // integers, a float, texts and both kinds of NULL.
    const double inf = std::numeric_limits<double>::infinity();
    const QList<std::pair<const char*, QVariant>> values {
        { "zero", 0.0 },
        { "negative zero", -0.0 },
        { "one and a half", 1.5 },
        { "a hair above one and a half", std::nextafter(1.5, 2.0) },
        { "a hair below one and a half", std::nextafter(1.5, 0.0) },
        { "0.07, whose hundredfold is not whole", 0.07 },
        { "0.1 + 0.2", 0.1 + 0.2 },
        { "2.675", 2.675 },
        { "-1.005", -1.005 },
        { "-12.34", -12.34 },
        { "0.125", 0.125 },
        { "0.0001", 0.0001 },
        { "one unit in the last place above 0.01", std::nextafter(0.01, 1.0) },
        { "the least double", std::numeric_limits<double>::denorm_min() },
        { "a large amount with cents", 99'999'999'999.99 },
        { "just under the bound", 999'999'999'999.99 },
        { "beyond the bound", 123'456'789'012.34 },
        { "whole, beyond the bound", 1e14 },
        { "whole, very large", 1e300 },
        { "not a number", std::numeric_limits<double>::quiet_NaN() },
        { "infinite", inf },
        { "minus infinite", -inf },
        { "a whole number", 3 },
        { "a long long", qint64(-42) },
        { "a single", QVariant(0.7f) },
        { "a text with a comma", u"1,5"_s },
        { "a text not a number", u"abc"_s },
        { "an exponent in a text", u"1E5"_s },
        { "null", QVariant() },
        { "null text", null_text() },
    };
    // Each pair gives one row, named by its text.
    for (const auto& [name, value] : values)
        QTest::newRow(name) << value;
}

// The shortcut for a double gives bit for bit what the number's text read back gives, at every
// number of decimals the screens ask for.
void TestConversoes::numeroSqlReadsAsTheText()
{
    QFETCH(QVariant, value);

    // The range starts at -1, so a negative decimal count must agree as well.
    for (int decimals = -1; decimals <= 6; ++decimals) {
        const double text = mod_Coletor::Numero_Texto_SQL(value, decimals).toDouble();
        const double direct = mod_Coletor::Numero_SQL(value, decimals);
        // Bit patterns are compared instead of using ==, which treats -0.0 and 0.0 as equal.
        quint64 a = 0, b = 0;
        std::memcpy(&a, &text, sizeof a);
        std::memcpy(&b, &direct, sizeof b);
        // Two NaNs count as agreeing whatever their bits are.
        if (!(std::isnan(text) && std::isnan(direct)))
            QVERIFY2(a == b,
                     qPrintable(u"%1 decimals: %2 by the text, %3 directly"_s.arg(decimals)
                                    .arg(text, 0, 'g', 17)
                                    .arg(direct, 0, 'g', 17)));
    }
}

// Amounts of cents, one in 113, up to 20,000.00 either way, and the doubles next to each, as a
// time or a quantity read from the database may be.
void TestConversoes::numeroSqlReadsAsTheTextAroundCents()
{
    // Counts every mismatch but keeps the text of only the first one for the failure message.
    int differences = 0;
    QString first;
    // Steps of 113 cents: since 113 leaves 13 modulo 100 and 13 shares no factor with 100, the
    // last two digits run through all 100 endings. That gives 35,399 amounts, each checked with
    // two neighbours at three decimal counts, so 318,591 comparisons.
    for (int cents = -2'000'000; cents <= 2'000'000; cents += 113) {
        const double amount = cents / 100.0;
        for (const double value : { amount, std::nextafter(amount, -1e9), std::nextafter(amount, 1e9) })
            for (const int decimals : { 0, 2, 3 }) {
                const double text = mod_Coletor::Numero_Texto_SQL(value, decimals).toDouble();
                const double direct = mod_Coletor::Numero_SQL(value, decimals);
                // The post-increment compares the old count, so only the first difference builds
                // the message.
                if (std::memcmp(&text, &direct, sizeof text) != 0 && differences++ == 0)
                    first = u"%1 at %2 decimals: %3 by the text, %4 directly"_s.arg(value, 0, 'g', 17)
                                .arg(decimals)
                                .arg(text, 0, 'g', 17)
                                .arg(direct, 0, 'g', 17);
            }
    }
    QVERIFY2(differences == 0, qPrintable(u"%1 differences, the first %2"_s.arg(differences).arg(first)));
}

void TestConversoes::arredondar_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");

    // Arredondar rounds half away from zero at the given number of decimals, and more than two
    // decimals survive.
    QTest::newRow("moving-average cost, 4 decimals") << 2.34567 << 4 << 2.3457;
    QTest::newRow("more than two decimals survive") << 1.23456789 << 6 << 1.234568;
    QTest::newRow("negative half away from zero") << -2.5 << 0 << -3.0;
    QTest::newRow("positive half away from zero") << 2.5 << 0 << 3.0;
    // 2.675 and 1.005 are stored just below the half, yet they are expected to round up, so the
    // rounding does not act on the raw binary value.
    QTest::newRow("2.675 stored below the half") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005 stored below the half") << 1.005 << 2 << 1.01;
    QTest::newRow("carry into the units") << 9.9999 << 2 << 10.0;
    QTest::newRow("below the half") << 2.3449 << 2 << 2.34;
    QTest::newRow("already short") << 123.5 << 2 << 123.5;
    // A negative value that rounds to nothing is compared with 0.0.
    QTest::newRow("rounds to zero") << -0.004 << 2 << 0.0;
}

void TestConversoes::arredondar()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);

    QCOMPARE(mod_Coletor::Arredondar(value, decimals), expected);
}

void TestConversoes::inteiro64_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<qint64>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    // 1239.0000000000002 is the double just above 1239, as a product of thousandths may give; it
    // rounds to 1239.
    QTest::newRow("thousandths of 1.239") << 1239.0000000000002 << true << qint64(1239);
    QTest::newRow("half away from zero") << -2.5 << true << qint64(-3);
    QTest::newRow("9.2e18") << 9.2e18 << true << qint64(9200000000000000000);
    QTest::newRow("-2^63") << -0x1p63 << true << std::numeric_limits<qint64>::min();
    // Doubles between 2^62 and 2^63 are 1024 apart, so 2^63 - 1024 is the largest one below 2^63,
    // and it fits in qint64.
    QTest::newRow("largest double below 2^63") << 0x1p63 - 1024 << true << qint64(0x7ffffffffffffc00);
    // 2^63 is one more than the largest qint64, so it is the first value refused; 1e30, -DBL_MAX,
    // the infinities and NaN are refused too.
    QTest::newRow("2^63") << 0x1p63 << false << qint64(0);
    QTest::newRow("1e30") << 1e30 << false << qint64(0);
    QTest::newRow("-DBL_MAX") << -std::numeric_limits<double>::max() << false << qint64(0);
    QTest::newRow("+inf") << inf << false << qint64(0);
    QTest::newRow("-inf") << -inf << false << qint64(0);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
}

// A value no 64-bit integer holds raises error 6 with the caller's source, never a number.
void TestConversoes::inteiro64()
{
    QFETCH(double, value);
    QFETCH(bool, holds);
    QFETCH(qint64, expected);

    // Rows that fit compare the result; every other row must throw.
    if (holds) {
        QCOMPARE(mod_Coletor::Inteiro_64(value, u"teste"_s), expected);
        return;
    }
    try {
        mod_Coletor::Inteiro_64(value, u"teste"_s);
        // Reached only when no error was thrown.
        QFAIL("no error");
    } catch (const platform::Error& e) {
        QCOMPARE(e.number(), 6);
        QCOMPARE(e.source(), u"teste"_s);
    }
}

void TestConversoes::zerosEsquerda_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");

    // The text is trimmed and then padded on the left with zeros up to the length; a longer text
    // is returned whole, not cut.
    QTest::newRow("blanks removed, zeros added") << u" 123 "_s << 6 << u"000123"_s;
    QTest::newRow("longer text kept whole") << u"1234567"_s << 6 << u"1234567"_s;
    QTest::newRow("exact length") << u"123456"_s << 6 << u"123456"_s;
    QTest::newRow("empty text") << u""_s << 3 << u"000"_s;
}

void TestConversoes::zerosEsquerda()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, expected);

    QCOMPARE(mod_Coletor::Zeros_Esquerda(text, length), expected);
}

void TestConversoes::tratarAspas_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");

    // Each apostrophe is doubled, as an SQL string literal needs, including apostrophes that stand
    // side by side.
    QTest::newRow("one apostrophe") << QVariant(u"O'Neil"_s) << u"O''Neil"_s;
    QTest::newRow("apostrophes side by side") << QVariant(u"a''b'"_s) << u"a''''b''"_s;
    QTest::newRow("no apostrophe") << QVariant(u"plain"_s) << u"plain"_s;
    // An invalid QVariant gives an empty text, while a typed NULL (next test) raises an error.
    QTest::newRow("Empty") << QVariant() << u""_s;
    // A double is written with "." even under the Brazilian default locale.
    QTest::newRow("number") << QVariant(2.5) << u"2.5"_s;
}

void TestConversoes::tratarAspas()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);

    QCOMPARE(mod_Coletor::Tratar_Aspas(value), expected);
}

void TestConversoes::tratarAspasRejectsNull_data()
{
    QTest::addColumn<QVariant>("value");

    // A NULL of any type, text or number, raises error 94 with this fixed source and message.
    QTest::newRow("NULL text") << null_text();
    QTest::newRow("NULL number") << QVariant(QMetaType::fromType<double>());
}

void TestConversoes::tratarAspasRejectsNull()
{
    QFETCH(QVariant, value);

    try {
        mod_Coletor::Tratar_Aspas(value);
        QFAIL("NULL was accepted");
    } catch (const platform::Error& error) {
        QCOMPARE(error.number(), 94);
        QCOMPARE(error.source(), u"mod_Coletor.Tratar_Aspas()"_s);
        QCOMPARE(error.description(), u"Uso inválido de Nulo"_s);
    }
}

void TestConversoes::somenteNumeros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Only ASCII 0 to 9 are kept, so the Arabic-Indic digits U+0662 and U+0663 are dropped even
    // though Unicode counts them as digits.
    QTest::newRow("mixed") << u"AB-12.3/4 x"_s << u"1234"_s;
    QTest::newRow("no digits") << u"abc"_s << u""_s;
    QTest::newRow("other scripts' digits are not kept") << u"1\u0662\u0663"_s << u"1"_s;
}

void TestConversoes::somenteNumeros()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(mod_Coletor::Somente_Numeros(text), expected);
}

void TestConversoes::ajustarTamanho_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("expected");

    // Alignment 1 pads with blanks after the text, while 0 and 2 both pad before it.
    QTest::newRow("alignment 1 pads after") << u"abc"_s << 5 << 1 << u"abc  "_s;
    QTest::newRow("alignment 0 pads before") << u"abc"_s << 5 << 0 << u"  abc"_s;
    QTest::newRow("alignment 2 pads before") << u"abc"_s << 5 << 2 << u"  abc"_s;
    // A longer text keeps its first characters whatever the alignment.
    QTest::newRow("longer text is cut") << u"abcdef"_s << 3 << 1 << u"abc"_s;
    QTest::newRow("longer text is cut whatever the alignment") << u"abcdef"_s << 3 << 0 << u"abc"_s;
    QTest::newRow("exact width") << u"abc"_s << 3 << 0 << u"abc"_s;
    QTest::newRow("width 0") << u"abc"_s << 0 << 1 << u""_s;
}

void TestConversoes::ajustarTamanho()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, alignment);
    QFETCH(QString, expected);

    const QVariant result = mod_Coletor::Ajustar_Tamanho(text, width, alignment);
    // The result must hold a QString, not just convert to one.
    QCOMPARE(result.typeId(), QMetaType::QString);
    QCOMPARE(result.toString(), expected);
}

// A cut to a column's length keeps whole characters: one of two UTF-16 units (U+1F600 here)
// that straddles the cut is left out, never halved.
void TestConversoes::cortar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    const QString riso = u"\U0001F600"_s;
    // The emoji takes two UTF-16 units, so "abc" plus the emoji is five units long; a cut at 4
    // falls between its halves and keeps only "abc".
    QTest::newRow("pair straddling the cut") << u"abc"_s + riso + u"de"_s << 4 << u"abc"_s;
    QTest::newRow("pair ending at the cut") << u"abc"_s + riso + u"de"_s << 5 << u"abc"_s + riso;
    QTest::newRow("pair before the cut") << riso + u"abcdef"_s << 4 << riso + u"ab"_s;
    QTest::newRow("only a pair, cut in it") << riso << 1 << QString();
    QTest::newRow("plain text") << u"Ação de ajuste"_s << 4 << u"Ação"_s;
    QTest::newRow("shorter than the cut") << u"abc"_s + riso << 20 << u"abc"_s + riso;
    QTest::newRow("n = 0") << u"abc"_s << 0 << QString();
}

void TestConversoes::cortar()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);

    const QString cut = core::cortar(text, n);
    QCOMPARE(cut, expected);
    // Beyond the expected text, the cut is never longer than n and never ends on a high surrogate.
    QVERIFY(cut.size() <= n);
    QVERIFY(cut.isEmpty() || !cut.back().isHighSurrogate());
}

void TestConversoes::gerarTagNome_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");

    // Characters are taken alternately from the front and the back until the length is reached:
    // ABCDEFG at 5 gives A, G, B, F, C.
    QTest::newRow("ABCDEFG") << u"ABCDEFG"_s << 5 << u"AGBFC"_s;
    QTest::newRow("text used up exactly") << u"ABCDEF"_s << 6 << u"AFBECD"_s;
    QTest::newRow("odd text used up") << u"ABC"_s << 3 << u"ACB"_s;
    // A text shorter than the length is padded on the left with zeros: AB at 5 gives 000AB.
    QTest::newRow("short text zero-filled") << u"AB"_s << 5 << u"000AB"_s;
    QTest::newRow("empty text") << u""_s << 3 << u"000"_s;
}

void TestConversoes::gerarTagNome()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, expected);

    QCOMPARE(mod_Coletor::Gerar_Tag_Nome(text, length), expected);
}

void TestConversoes::extensaoArquivo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The extension is what follows the last full stop; with no full stop the whole text is
    // returned, and a trailing full stop gives an empty text.
    QTest::newRow("last full stop") << u"report.final.rpt"_s << u"rpt"_s;
    QTest::newRow("no full stop") << u"README"_s << u"README"_s;
    QTest::newRow("ends in a full stop") << u"name."_s << u""_s;
}

void TestConversoes::extensaoArquivo()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(mod_Coletor::Extensao_Arquivo(text), expected);
}

// No widgets are needed, so a core application is enough.
QTEST_GUILESS_MAIN(TestConversoes)
#include "tst_conversoes.moc"
