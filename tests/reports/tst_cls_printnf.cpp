// The character-printer document: bands, fields, pages and the port it is written to.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/os/printer_port.h"
#include "reports/Cls_PrintNF.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using platform::os::RecordingPrinterPort;

namespace {

// Runs the action and returns a thrown platform::Error as "source|description", or an empty string
// when nothing is thrown; other exception types pass through. An expected text that begins with
// "|" therefore means the error carried an empty source.
QString error_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::Error& e) {
        return e.source() + u'|' + e.description();
    }
    return {};
}

QStringList lines_of(const Cls_PrintNF_Lines& band)
{
    QStringList lines;
    // Band lines are numbered from 1, so the loop runs up to and including LineCount().
    for (qint16 i = 1; i <= band.LineCount(); ++i)
        lines << band.GetLine(i);
    return lines;
}

// A document of 10 columns whose bands each hold one line naming them.
void fill_bands(Cls_PrintNF& doc, bool mid_bands)
{
    // "@PG1" is replaced at print time by "page/total". pagesCarryTheirBands shows "MH @PG1"
    // printed as "MH 1/3" on page 1 of 3.
    if (mid_bands) {
        doc.MidHeader->AddField(true, 1, u"MH @PG1"_s);
        doc.MidFooter->AddField(true, 1, u"MF"_s);
    }
    doc.Header->AddField(true, 1, u"H @PG1"_s);
    doc.Footer->AddField(true, 1, u"F"_s);
}

} // namespace

class TestClsPrintNF : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The temporary folder must exist before it becomes the INI user scope. That redirection
        // keeps the [impressora] keys written by portNames out of the real settings.
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    void init()
    {
        // init runs before every test function, so each one starts with an empty sink and no
        // recorded targets.
        m_sink = std::make_shared<QByteArray>();
        m_targets.clear();
        m_fail_after = -1;
        // The hook reads m_fail_after through this when a port is opened, not when init runs. A
        // test can therefore set the limit before calling EndDoc.
        platform::os::set_printer_port_opener_for_tests([this](const QString& target) {
            m_targets << target;
            return std::make_unique<RecordingPrinterPort>(m_sink, m_fail_after);
        });
        // portNames compares this name, case-insensitively, with the host part of "\\host\printer"
        // targets.
        mod_Coletor::gsComp_Name = u"terminal01"_s;
    }
    // Clearing the hook after each test makes later code open ports through the normal opener
    // again.
    void cleanup() { platform::os::set_printer_port_opener_for_tests({}); }

    void alignment_data();
    void alignment();
    void verifyCharDropsControls_data();
    void verifyCharDropsControls();
    void sentences_data();
    void sentences();
    void wrappedFieldsShareTheRow();
    void wrappedFieldOnItsOwnLineMustFit();
    void fieldErrors_data();
    void fieldErrors();

    void newDocRefusesBadLayout_data();
    void newDocRefusesBadLayout();
    void pagesCarryTheirBands();
    void controlCodesOnlyBeforeTheFirstHeaderLine_data();
    void controlCodesOnlyBeforeTheFirstHeaderLine();
    void pageNumbers_data();
    void pageNumbers();
    void documentWithoutDetailsIsOnePage();
    void portNames_data();
    void portNames();
    void failingPortKeepsWhatWasWritten();
    void separateLines();

private:
    QTemporaryDir m_dir;
    // Shared with every RecordingPrinterPort the hook creates, so the test reads what EndDoc wrote
    // after the port is gone.
    std::shared_ptr<QByteArray> m_sink;
    QStringList m_targets;
    // -1 means the recording port never fails; a value such as 100 makes it fail after that many
    // bytes.
    qint64 m_fail_after = -1;
};

void TestClsPrintNF::alignment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("line");
    // Position 1 aligns left, 2 centres, 3 aligns right, and any other value writes nothing.
    // Centring puts the smaller half of the free room first: "ab" in columns 1..5 leaves 3, so 1
    // blank goes before and 2 after. Within the 10-column line this gives "  ab ".
    QTest::newRow("centre 2 in 5") << u"ab"_s << 1 << 5 << 2 << u"  ab ....."_s;
    QTest::newRow("centre 2 in 7") << u"ab"_s << 1 << 7 << 2 << u"  ab   ..."_s;
    QTest::newRow("centre 1 in 2") << u"a"_s << 1 << 2 << 2 << u"a ........"_s;
    // Right alignment keeps the tail of a text that is too long: of 25 characters only the last
    // 10, "5678901234", fit.
    QTest::newRow("right keeps the last") << u"0123456789012345678901234"_s << 1 << 10 << 3 << u"5678901234"_s;
    QTest::newRow("right pads before") << u"ab"_s << 3 << 6 << 3 << u"..  ab...."_s;
    QTest::newRow("left cut") << u"abcdef"_s << 2 << 4 << 1 << u".abc......"_s;
    QTest::newRow("unknown alignment writes nothing") << u"ab"_s << 1 << 4 << 7 << u".........."_s;
    // A last column of 0 runs the field to column 10, so 7 characters, "abcdefg", fit from column
    // 4.
    QTest::newRow("no last column: the rest of the line") << u"abcdefghijkl"_s << 4 << 0 << 1 << u"...abcdefg"_s;
}

void TestClsPrintNF::alignment()
{
    QFETCH(QString, text);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, position);
    QFETCH(QString, line);
    Cls_PrintNF_Lines band;
    band.Cols(10);
    // A line of dots shows which columns the second field actually overwrites.
    band.AddField(true, 1, u".........."_s);
    // false writes onto the existing line instead of opening a new one; first and last columns are
    // inclusive.
    band.AddField(false, qint16(first), text, qint16(last), position);
    QCOMPARE(band.GetLine(1), line);
}

void TestClsPrintNF::verifyCharDropsControls_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("without wrap") << false << QStringList { u"abcd ?    "_s };
    QTest::newRow("with wrap CR LF stay") << true << QStringList { u"ab        "_s, u"cd ?      "_s };
}

void TestClsPrintNF::verifyCharDropsControls()
{
    QFETCH(bool, wrap);
    QFETCH(QStringList, lines);
    Cls_PrintNF_Lines band;
    band.Cols(10);
    band.AddField(true, 1, u"a\tb\r\ncd \x01?\u00FF"_s, 0, 1, 0, wrap, true);
    QCOMPARE(lines_of(band), lines);
}

void TestClsPrintNF::sentences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("expected");
    // Words are packed while they fit: "um dois" is 7 of 8, and adding " tres" would make 12, so
    // "tres" starts a new sentence.
    QTest::newRow("at blanks") << u"um dois tres quatro"_s << 8 << QStringList { u"um dois"_s, u"tres"_s, u"quatro"_s };
    // A word longer than the width is cut into pieces of exactly that width.
    QTest::newRow("a long word in pieces")
        << u"abcdefghijklmnopqrst"_s << 8 << QStringList { u"abcdefgh"_s, u"ijklmnop"_s, u"qrst"_s };
    QTest::newRow("two line breaks: an empty line")
        << u"um\r\n\r\ndois"_s << 8 << QStringList { u"um"_s, QString(), u"dois"_s };
    // Blanks alone give no sentences at all, not one empty sentence.
    QTest::newRow("blanks only") << u"   "_s << 8 << QStringList {};
}

void TestClsPrintNF::sentences()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, expected);
    QCOMPARE(Cls_PrintNF_Lines().GetSentences(text, qint16(width)), expected);
}

void TestClsPrintNF::wrappedFieldsShareTheRow()
{
    Cls_PrintNF_Lines band;
    band.Cols(20);
    // Without a last column a field wraps in the room left from its column (10 here).
    band.AddField(true, 11, u"um dois tres quatro"_s, 0, 1, 0, true);
    // Columns 1..5 give a width of 5, so "abc def" becomes "abc" and "def".
    band.AddField(false, 1, u"abc def"_s, 5, 1, 0, true);
    // This field occupies columns 7..9 with right alignment (3), giving the sentences "a", "" and
    // "b". Each sentence goes on the next row line, so the row grows to three lines, the most any
    // field needs. "a" lands at column 9, with "um dois" starting at column 11.
    band.AddField(false, 7, u"a\r\n\r\nb"_s, 9, 3, 0, true, true);
    QCOMPARE(lines_of(band),
             (QStringList { u"abc     a um dois   "_s, u"def       tres      "_s, u"        b quatro    "_s }));

    // An empty sentence keeps its line when it makes the row grow too.
    Cls_PrintNF_Lines alone;
    alone.Cols(5);
    // "x", "" and "y" open three lines, and the empty sentence still takes a blank line. The
    // following AddField(true, ...) then starts a fourth line.
    alone.AddField(true, 1, u"x\r\n\r\ny"_s, 0, 1, 0, true, true);
    alone.AddField(true, 1, u"z"_s);
    QCOMPARE(lines_of(alone), (QStringList { u"x    "_s, u"     "_s, u"y    "_s, u"z    "_s }));
}

void TestClsPrintNF::wrappedFieldOnItsOwnLineMustFit()
{
    Cls_PrintNF_Lines band;
    band.Cols(8);
    band.AddField(true, 1, u"x"_s);
    band.NewLine();
    band.AddField(false, 1, u"um dois"_s, 0, 1, 2, true); // one sentence on line 2: fits
    QCOMPARE(error_of([&] { band.AddField(false, 1, u"um dois tres"_s, 0, 1, 2, true); }),
             u"|A linha especificada não é válida"_s);
    QCOMPARE(lines_of(band), (QStringList { u"x       "_s, u"um dois "_s }));
}

void TestClsPrintNF::fieldErrors_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("error");
    // Columns must lie in 1..Cols, and the line argument must name an existing line. Negative
    // values and values past LineCount are refused.
    QTest::newRow("no line") << 0 << 1 << 0 << 8 << u"|Nenhuma linha foi criada"_s;
    QTest::newRow("line past the last") << 1 << 1 << 2 << 8 << u"|A linha especificada não é válida"_s;
    QTest::newRow("negative line") << 1 << 1 << -1 << 8 << u"|A linha especificada não é válida"_s;
    QTest::newRow("column 0") << 1 << 0 << 0 << 8 << u"|A posição especificada excede o número de colunas"_s;
    QTest::newRow("column past Cols") << 1 << 9 << 0 << 8 << u"|A posição especificada excede o número de colunas"_s;
    // With no columns set, the column error comes first, even though no line exists yet.
    QTest::newRow("no Cols") << 0 << 1 << 0 << 0 << u"|O número de colunas não foi definido corretamente"_s;
}

void TestClsPrintNF::fieldErrors()
{
    QFETCH(int, lines);
    QFETCH(int, position);
    QFETCH(int, line);
    QFETCH(int, width);
    QFETCH(QString, error);
    Cls_PrintNF_Lines band;
    band.Cols(qint16(width));
    for (int i = 0; i < lines; ++i)
        band.NewLine();
    QCOMPARE(error_of([&] { band.AddField(width == 0, qint16(position), u"a"_s, 0, 1, qint16(line)); }), error);
    // GetSentences refuses width 0. Unlike AddField's errors, its error names its source.
    QCOMPARE(error_of([&] { band.GetSentences(u"a"_s, 0); }),
             u"Cls_PrintNF_Lines.GetSentences()|Tamanho máximo especificado para a frase é inválido."_s);
}

void TestClsPrintNF::newDocRefusesBadLayout_data()
{
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("error");
    QTest::newRow("no columns") << 0 << 5 << u"|O número de colunas não foi definido corretamente"_s;
    QTest::newRow("negative columns") << -3 << 5 << u"|O número de colunas não foi definido corretamente"_s;
    QTest::newRow("no detail lines") << 10 << 0 << u"|O número máximo de itens não foi especificado corretamente"_s;
    QTest::newRow("negative detail lines")
        << 10 << -1 << u"|O número máximo de itens não foi especificado corretamente"_s;
}

void TestClsPrintNF::newDocRefusesBadLayout()
{
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(QString, error);
    Cls_PrintNF doc;
    // A valid document is built first so the test can show that a refused NewDoc keeps the old
    // bands and column count.
    doc.NewDoc(10, 5);
    doc.Header->AddField(true, 1, u"kept"_s);
    QCOMPARE(error_of([&] { doc.NewDoc(qint16(cols), qint16(rows)); }), error);
    QCOMPARE(doc.Header->LineCount(), 1);
    QCOMPARE(doc.Cols(), 10);
}

void TestClsPrintNF::pagesCarryTheirBands()
{
    Cls_PrintNF doc;
    // The third argument fills a short last page with blank lines; the comment below calls it
    // FooterFixed. 25 details at 10 per page give 3 pages.
    doc.NewDoc(10, 10, true);
    fill_bands(doc, true);
    for (int i = 1; i <= 25; ++i)
        doc.Detail->AddField(true, 1, u"d%1"_s.arg(i));
    QCOMPARE(doc.PageCount(), 3);
    QVERIFY(doc.EndDoc(u"LPT2"_s));
    QStringList expected;
    for (int page = 1; page <= 2; ++page) {
        // On pages before the last, the mid bands frame the details. Replacing the 4-character
        // "@PG1" with the 3-character "1/3" shortens the 10-column line to 9 characters.
        expected << u"MH %1/3   "_s.arg(page);
        for (int i = 1; i <= 10; ++i)
            expected << (u"d"_s + QString::number((page - 1) * 10 + i)).leftJustified(10);
        expected << u"MF        "_s;
    }
    // Only the last page uses Header and Footer.
    expected << u"H 3/3    "_s;
    for (int i = 21; i <= 25; ++i)
        expected << (u"d"_s + QString::number(i)).leftJustified(10);
    // FooterFixed pads the 5 details of the last page with 5 blank lines to reach 10.
    for (int i = 0; i < 5; ++i)
        expected << QString(10, u' ');
    // Every line ends in CR LF, so splitting leaves a final empty element.
    expected << u"F         "_s << QString();
    QCOMPARE(QString::fromLatin1(*m_sink).split(u"\r\n"_s), expected);
    // EndDoc opens the port once for the whole document.
    QCOMPARE(m_targets, QStringList { u"LPT2"_s });

    // Without the mid bands the header and footer stand on every page, and a short last page
    // is not filled without FooterFixed.
    Cls_PrintNF plain;
    plain.NewDoc(6, 2);
    fill_bands(plain, false);
    for (int i = 1; i <= 3; ++i)
        plain.Detail->AddField(true, 1, u"d%1"_s.arg(i));
    m_sink->clear();
    QVERIFY(plain.EndDoc(u"LPT2"_s));
    // 3 details at 2 per page give 2 pages; page 2 holds only "d3" and is not padded.
    QCOMPARE(QString::fromLatin1(*m_sink), u"H 1/2\r\nd1    \r\nd2    \r\nF     \r\nH 2/2\r\nd3    \r\nF     \r\n"_s);
}

void TestClsPrintNF::controlCodesOnlyBeforeTheFirstHeaderLine_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<QByteArray>("expected");
    // The expected bytes are compared as they stand. They come only before the first header line,
    // not before "H2" or later pages.
    QTest::newRow("before the first header line") << true
                                                  << QByteArray("\x0F\x1B"
                                                                "0\x1BG\x1BMH1\r\nH2\r\nd \r\nF \r\n");
    // With the same options but an empty header, no control bytes are written at all.
    QTest::newRow("none without a header line") << false << QByteArray("d \r\nF \r\n");
}

void TestClsPrintNF::controlCodesOnlyBeforeTheFirstHeaderLine()
{
    QFETCH(bool, header);
    QFETCH(QByteArray, expected);
    Cls_PrintNF doc;
    // Two-column document, 5 details per page, with the options that emit the control bytes.
    doc.NewDoc(2, 5, false, true, 2, true, 2);
    if (header) {
        doc.Header->AddField(true, 1, u"H1"_s);
        doc.Header->AddField(true, 1, u"H2"_s);
    }
    doc.Detail->AddField(true, 1, u"d"_s);
    doc.Footer->AddField(true, 1, u"F"_s);
    QVERIFY(doc.EndDoc(u"LPT2"_s));
    QCOMPARE(*m_sink, expected);
}

void TestClsPrintNF::pageNumbers_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("printed");
    // "2/12" is as long as "@PG1", so the line keeps its 13 characters.
    QTest::newRow("Folha on page 2 of 12") << u"Folha @PG1   "_s << 2 << u"Folha 2/12   "_s;
    // "10/12" is longer than the 4 columns, so it is cut to "10/1".
    QTest::newRow("alone on page 10 of 12: cut") << u"@PG1"_s << 10 << u"10/1"_s;
}

void TestClsPrintNF::pageNumbers()
{
    QFETCH(QString, line);
    QFETCH(int, page);
    QFETCH(QString, printed);
    Cls_PrintNF doc;
    doc.NewDoc(qint16(line.size()), 1);
    doc.MidHeader->AddField(true, 1, line);
    // One detail per page gives 12 pages, each starting with the mid header and one detail. Page
    // p's header is therefore at index (p-1)*2.
    for (int i = 0; i < 12; ++i)
        doc.Detail->AddField(true, 1, u"d"_s);
    QVERIFY(doc.EndDoc(u"LPT2"_s));
    const QStringList lines = QString::fromLatin1(*m_sink).split(u"\r\n"_s);
    QCOMPARE(lines.at((page - 1) * 2), printed);
}

void TestClsPrintNF::documentWithoutDetailsIsOnePage()
{
    Cls_PrintNF doc;
    doc.NewDoc(8, 3);
    fill_bands(doc, true);
    // No detail lines give PageCount 0.
    QCOMPARE(doc.PageCount(), 0);
    QVERIFY(doc.EndDoc(u"LPT2"_s));
    // EndDoc still prints one page, using MidHeader and Footer. "@PG1" becomes "1/0", and the
    // 8-column line shrinks to 7 characters.
    QCOMPARE(QString::fromLatin1(*m_sink), u"MH 1/0 \r\nF       \r\n"_s);
}

void TestClsPrintNF::portNames_data()
{
    // "{dir}" stands for the test's folder, where the fixtures are: "lp0" a link to a character
    // device, "fila" a pipe nobody reads, "existente.txt", "comum" and "saida.prn" regular files
    // holding "antigo". Nothing else may appear there, nor in the working folder, nor in /dev.
    QTest::addColumn<QStringList>("configured"); // keys of [impressora]
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("written"); // the fixture that receives the document, if any

    // lp0 is a link to /dev/null, so this mapping reaches a character device through a symbolic
    // link.
    const QString dev_lp0 = u"LPT1={dir}/lp0"_s;
    QTest::newRow("LPT1 with its device") << QStringList { dev_lp0 } << u"LPT1"_s << true << QString();
    QTest::newRow("LPT1 without its device") << QStringList { u"LPT1={dir}/lp9"_s } << u"LPT1"_s << false << QString();
    // "arquivo:" maps the port to a file. The lowercase "lpt2" still matches the LPT2 key.
    QTest::newRow("a configured file, emptied and written")
        << QStringList { u"LPT2=arquivo:{dir}/saida.prn"_s } << u"lpt2"_s << true << u"saida.prn"_s;
    QTest::newRow("a configured file not there yet")
        << QStringList { u"LPT2=arquivo:{dir}/nova.prn"_s } << u"LPT2"_s << true << u"nova.prn"_s;
    QTest::newRow("a character device by its path") << QStringList() << u"/dev/null"_s << true << QString();
    QTest::newRow("another computer's printer")
        << QStringList { dev_lp0 } << u"\\\\SERVIDOR\\EPSON"_s << false << QString();
    QTest::newRow("this computer's printer, any case")
        << QStringList { u"LPT1=arquivo:{dir}/saida.prn"_s } << u"\\\\Terminal01\\EPSON"_s << true << u"saida.prn"_s;
    QTest::newRow("a computer whose name contains this one's")
        << QStringList { u"LPT1=arquivo:{dir}/saida.prn"_s } << u"\\\\TERMINAL011\\EPSON"_s << false << QString();
    QTest::newRow("this computer's name elsewhere in the text")
        << QStringList { u"LPT1=arquivo:{dir}/saida.prn"_s } << u"\\\\SERVIDOR\\terminal01\\"_s << false << QString();
    QTest::newRow("COM1") << QStringList { dev_lp0 } << u"COM1"_s << false << QString();
    // A NUL anywhere in the name is refused, even after a valid port name.
    QTest::newRow("a NUL inside") << QStringList { dev_lp0 } << u"LPT1"_s + QChar(0) + u"x"_s << false << QString();
    QTest::newRow("a path with a NUL") << QStringList() << u"/dev/null"_s + QChar(0) + u"/x"_s << false << QString();
    QTest::newRow("a pipe nobody reads") << QStringList { u"LPT1={dir}/fila"_s } << u"LPT1"_s << false << QString();
    QTest::newRow("an existing file not configured") << QStringList() << u"{dir}/existente.txt"_s << false << QString();
    QTest::newRow("a device mapping that is a regular file")
        << QStringList { u"LPT1={dir}/comum"_s } << u"LPT1"_s << false << QString();
    QTest::newRow("a file under /dev as a port's file")
        << QStringList { u"LPT2=arquivo:/dev/coletor-teste.prn"_s } << u"LPT2"_s << false << QString();
    QTest::newRow("LPT1 by default, without /dev/lp0") << QStringList() << u"LPT1"_s << false << QString();
}

void TestClsPrintNF::portNames()
{
    QFETCH(QStringList, configured);
    QFETCH(QString, port);
    QFETCH(bool, printed);
    QFETCH(QString, written);
    if (QTest::currentDataTag() == QByteArrayLiteral("LPT1 by default, without /dev/lp0")
        && QFileInfo::exists(u"/dev/lp0"_s))
        QSKIP("this machine has a printer at /dev/lp0");

    // The recording hook from init is cleared so the real opener, settings and file system are
    // exercised.
    platform::os::set_printer_port_opener_for_tests({});
    const platform::os::PrinterPortLimits limits = platform::os::printer_port_limits();
    platform::os::set_printer_port_limits({ 300, 1000 });
    QTemporaryDir dir;
    QTemporaryDir work;
    const QString saved_current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    QVERIFY(QFile::link(u"/dev/null"_s, dir.filePath(u"lp0"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(u"fila"_s)).constData(), 0600), 0);
    const QStringList regular { u"existente.txt"_s, u"comum"_s, u"saida.prn"_s };
    for (const QString& name : regular) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    {
        // The [impressora] section is rebuilt for each row. The key is the text before the first
        // '=' and the value everything after it, with {dir} filled in.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Coletor"_s);
        settings.remove(u"impressora"_s);
        for (const QString& entry : configured)
            settings.setValue(u"impressora/"_s + entry.section(u'=', 0, 0),
                              entry.section(u'=', 1).replace(u"{dir}"_s, dir.path()));
    }
    const auto dev_files = [] { return QDir(u"/dev"_s).entryList(QDir::Files | QDir::Hidden); };
    // /dev is listed before printing to show that no row creates a file there.
    const QStringList dev_before = dev_files();
    const QStringList fixtures = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    Cls_PrintNF doc;
    doc.NewDoc(4, 1);
    doc.Detail->AddField(true, 1, u"Ação"_s);
    const bool result = doc.EndDoc(QString(port).replace(u"{dir}"_s, dir.path()));

    // Global state is restored before the first QCOMPARE, since a failing comparison returns from
    // the function early.
    QDir::setCurrent(saved_current);
    platform::os::set_printer_port_limits(limits);
    QSettings(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Coletor"_s).remove(u"impressora"_s);
    QCOMPARE(result, printed);
    QCOMPARE(dev_files(), dev_before);
    QVERIFY(!QFileInfo::exists(u"/dev/coletor-teste.prn"_s));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
    QStringList expected_fixtures = fixtures;
    // A newly created output file joins the listing. Sorting keeps the order of the name-sorted
    // entryList.
    if (!written.isEmpty() && !expected_fixtures.contains(written)) {
        expected_fixtures << written;
        expected_fixtures.sort();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), expected_fixtures);
    for (const QString& name : regular + QStringList { written }) {
        if (name.isEmpty())
            continue;
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The written fixture holds only the document, so an existing "antigo" is replaced, not
        // appended to. Every other fixture is untouched.
        QCOMPARE(f.readAll(), name == written ? QByteArray("\x41\x87\xC6\x6F\r\n") : QByteArray("antigo"));
    }
}

void TestClsPrintNF::failingPortKeepsWhatWasWritten()
{
    Cls_PrintNF doc;
    // Each detail line is 20 columns plus CR LF, 22 bytes; 10 lines are 220 bytes, more than the
    // 100 allowed.
    doc.NewDoc(20, 50);
    for (int i = 0; i < 10; ++i)
        doc.Detail->AddField(true, 1, u"linha"_s);
    m_fail_after = 100;
    // EndDoc reports the failure, and the 100 bytes already written stay in the sink.
    QVERIFY(!doc.EndDoc(u"LPT2"_s));
    QCOMPARE(m_sink->size(), 100);
    QVERIFY(m_sink->startsWith("linha"));

    // A document never begun has no bands: nothing is written, false.
    m_sink->clear();
    m_fail_after = -1;
    // Without NewDoc there are no bands, so EndDoc returns false and the sink stays empty.
    QVERIFY(!Cls_PrintNF().EndDoc(u"LPT2"_s));
    QVERIFY(m_sink->isEmpty());
}

void TestClsPrintNF::separateLines()
{
    // Only CR LF separates lines, so a trailing CR LF yields a final empty string.
    QCOMPARE(Cls_PrintNF().Separate_Lines(u"a\r\nb\r\n"_s), (QStringList { u"a"_s, u"b"_s, QString() }));
    // A lone LF does not split the text.
    QCOMPARE(Cls_PrintNF().Separate_Lines(u"a\nb"_s), (QStringList { u"a\nb"_s }));
}

// GUI-less test main; the .moc include is needed because the Q_OBJECT class is declared in this
// .cpp.
QTEST_GUILESS_MAIN(TestClsPrintNF)
#include "tst_cls_printnf.moc"
