// The report engine: formulas, report files, filling from the database, PDF and RTF output.

#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/report_engine/Expression.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Render.h"
#include "platform/report_engine/Report.h"
#include "platform/report_engine/ReportViewer.h"
#include "platform/report_engine/Rtf.h"
#include "tests/support/Ferramenta.h"
#include "tests/support/LimiteDeGravacao.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <limits>
#include <sys/stat.h>

using namespace platform::report_engine;

namespace {

// The text pdftotext reads inside a frame of a page (millimetres), blanks and line breaks
// joined into single blanks.
QString inside_frame(const QString& pdf, int page, const QRectF& frame)
{
    // Points per millimetre: 72 points per inch over 25.4 mm per inch, about 2.835. pdftotext's
    // crop box is given in points at its default resolution, so a left edge of 10 mm becomes 28
    // after flooring.
    const double pt = 72 / 25.4;
    // The crop origin is floored and its size rounded up, so fractions of a point at the frame's
    // edges are not dropped.
    const QString text = testsupport::saida_da_ferramenta(
        QStringLiteral("pdftotext"),
        { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
          QStringLiteral("-x"), QString::number(qFloor(frame.left() * pt)), QStringLiteral("-y"),
          QString::number(qFloor(frame.top() * pt)), QStringLiteral("-W"), QString::number(qCeil(frame.width() * pt)),
          QStringLiteral("-H"), QString::number(qCeil(frame.height() * pt)), pdf, QStringLiteral("-") });
    // simplified joins the frame's lines into one string, so a text wrapped over several lines
    // compares equal to its one-line form.
    return text.simplified();
}

// Collects the texts of all text items, page by page and in each page's item order. Boxes and
// lines are skipped. Tests compare this list with what a report should print.
QStringList texts(const LaidOutReport& pages)
{
    QStringList out;
    for (const Page& page : pages.pages)
        for (const PageItem& item : page.items)
            if (item.kind == PageItem::Kind::Text)
                out << item.text;
    return out;
}

// Whether the word lies inside a text item of its page (pdftotext's boxes run a little past the
// glyphs: half a millimetre is allowed).
bool inside_a_text(const testsupport::PalavraLida& w, const LaidOutReport& pages)
{
    // QList::value gives an empty Page for an index past the end. A word on a page the layout does
    // not have therefore matches no item and counts as outside.
    for (const PageItem& item : pages.pages.value(w.pagina).items)
        if (item.kind == PageItem::Kind::Text && item.rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.caixa))
            return true;
    return false;
}

// Exports the report as PDF to "r.pdf" in dir and returns the path. Each call replaces the
// previous file.
QString exported_pdf(Report& report, const QTemporaryDir& dir)
{
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    report.export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, pdf };
    export_report(report);
    return pdf;
}

// Parses text under the name "teste.report", which is why error messages in the tests start with
// that name. It then logs every table of the main report on to connection. Tests with sub-reports
// log the sub-report's tables on separately, through open_subreport.
std::shared_ptr<Report> logged_on(const QString& text, platform::db::Connection& connection)
{
    auto report = Report::parse(text, QStringLiteral("teste.report"));
    for (Table& t : report->tables())
        report->log_on(t, connection);
    return report;
}

// A group level of a report laid out in a test: its header's height (0: none), whether it repeats,
// whether the group is kept and its footer's height, in millimetres.
struct GroupLevel
{
    // Height of the group header in millimetres. 0 leaves the header section out entirely.
    double header = 0;
    // Marks the header " repeat", so it is printed again on each page the group runs onto.
    bool repeat = false;
    // Marks the group " keep".
    bool keep = false;
    // The footer section is always written, even with this height at 0.
    double footer = 0;
};

// Rows by the keys of their groups, outermost first.
using GroupRows = QList<QStringList>;

// The rows of a group: those given, under the group's key.
GroupRows group_of(const QString& key, const GroupRows& inner)
{
    // Example: group_of("O1", group_of("E01", plain_rows(2))) gives two rows, each {"O1", "E01"}.
    // The outermost key ends up first.
    GroupRows rows = inner;
    for (QStringList& row : rows)
        row.prepend(key);
    return rows;
}

GroupRows plain_rows(int count)
{
    // count rows with no keys yet. group_of adds the keys level by level, from the inside out.
    return GroupRows(count);
}

} // namespace

// Tests of the report engine. Reports are written inline in the report format, laid out with
// run_report or exported with export_report, and checked item by item, or as text and pictures
// read back from the PDF by external tools.
class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a formula with its value under the context built in formulas.
    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("number") << "4" << QVariant(4.0);
        QTest::newRow("doubled apostrophe") << "'O''Neil'" << QVariant(QStringLiteral("O'Neil"));
        QTest::newRow("doubled quote") << "\"a\"\"b\"" << QVariant(QStringLiteral("a\"b"));
        // Traced: 2 * 3 = 6 and 4 / 2 = 2, then 1 + 6 - 2 = 5. Multiplication and division bind
        // before addition and subtraction, which run left to right.
        QTest::newRow("precedence") << "1 + 2 * 3 - 4 / 2" << QVariant(5.0);
        QTest::newRow("parentheses") << "(1 + 2) * 3" << QVariant(9.0);
        // & turns numbers into text: 12 becomes "12" and 2.5 becomes "2.5".
        QTest::newRow("join as text") << "'OP ' & 12 & '/' & 2.5" << QVariant(QStringLiteral("OP 12/2.5"));
        // Text comparison ignores case and trailing blanks.
        QTest::newRow("case and trailing blanks") << "'abc' = 'ABC   '" << QVariant(true);
        // GUID texts compare equal with or without braces and in either case.
        QTest::newRow("guid with and without braces")
            << "'{0B000000-0000-4000-8000-000000000002}' = '0b000000-0000-4000-8000-000000000002'" << QVariant(true);
        QTest::newRow("numbers compare as numbers") << "10 > 9" << QVariant(true);
        // Read as 1 = 1 or (1 = 2 and 1 = 2), which is true. If "or" bound first, it would read
        // (true or false) and false, which is false.
        QTest::newRow("and binds before or") << "1 = 1 or 1 = 2 and 1 = 2" << QVariant(true);
        QTest::newRow("not, words in any case") << "NOT (1 = 1) Or false" << QVariant(false);
        // With the context of formulas: {T.a} is 5, and {@dobro}, like every formula, is 2, which
        // gives 10. Then & joins the text "abc" from {?p}.
        QTest::newRow("field, formula, parameter") << "{T.a} * {@dobro} & {?p}" << QVariant(QStringLiteral("10abc"));
        // A null field makes both = and <> false.
        QTest::newRow("null compares false") << "{T.nulo} = 0 or {T.nulo} <> 0" << QVariant(false);
        // The field is the text "2010-12-31 15:30:00" and the parameter the date 2010-12-31. <=
        // holds only because the comparison goes by the day, not by the time of day.
        QTest::newRow("date against date and time, by the day") << "{T.quando} <= {?ate}" << QVariant(true);
        // leading_number reads the number at the start of a text. Here it stops at the hyphen,
        // giving 1101.
        QTest::newRow("leading number of a unit range") << "leading_number('1101-1200/1200')" << QVariant(1101.0);
        QTest::newRow("leading number, decimal comma") << "leading_number(' 3,5-5/10')" << QVariant(3.5);
        QTest::newRow("leading number, decimal point") << "leading_number('2.25/46')" << QVariant(2.25);
        // A comma not followed by a digit ends the number, so "7,/8" gives 7.
        QTest::newRow("leading number, comma not followed by a digit") << "leading_number('7,/8')" << QVariant(7.0);
        QTest::newRow("leading number of a number") << "leading_number({T.a} * 2)" << QVariant(10.0);
        // As numbers, 2 < 10. As texts, "2/46" would sort after "10/46".
        QTest::newRow("leading number orders counts")
            << "leading_number('2/46') < leading_number('10/46')" << QVariant(true);
        // No leading number gives null, an empty QVariant. Text first, "nan", "inf", a sign, or a
        // digit character other than 0-9 all give null.
        QTest::newRow("no leading number") << "leading_number('Lote 2/46')" << QVariant();
        QTest::newRow("no leading number: nan") << "leading_number('nan')" << QVariant();
        QTest::newRow("no leading number: inf") << "leading_number('inf-5/10')" << QVariant();
        QTest::newRow("no leading number: a sign") << "leading_number('-5/10')" << QVariant();
        QTest::newRow("no leading number: other digits") << "leading_number('\u0663/46')" << QVariant();
        // Exponents are not read: "1e9/10" stops after the 1.
        QTest::newRow("exponent not read") << "leading_number('1e9/10')" << QVariant(1.0);
        QTest::newRow("leading number of null") << "leading_number({T.nulo})" << QVariant();
        // 400 nines are past the range of a double. The result is the largest finite double, not
        // infinity.
        QTest::newRow("number too large")
            << "leading_number('" + QString(400, u'9') + "')" << QVariant(std::numeric_limits<double>::max());
    }
    // Runs once per row of formulas_data.
    void formulas()
    {
        QFETCH(QString, formula);
        QFETCH(QVariant, expected);
        EvalContext context;
        // Field lookup: T.a is 5, any field named "quando" holds a date-time text, and every other
        // field is null, which is how {T.nulo} becomes null.
        context.field = [](const QString& t, const QString& f) -> QVariant {
            if (t == u"T" && f == u"a")
                return 5;
            if (f == u"quando")
                return QStringLiteral("2010-12-31 15:30:00");
            return {};
        };
        // Every formula reference evaluates to 2.
        context.formula = [](const QString&) { return QVariant(2); };
        // The parameter "ate" is a date. Every other parameter is "abc".
        context.parameter = [](const QString& name) {
            return name == u"ate" ? QVariant(QDate(2010, 12, 31)) : QVariant(QStringLiteral("abc"));
        };
        context.sum = [](const QString&) { return QVariant(); };
        // parse_expression builds the tree once, and evaluate reads it with the context's lookups.
        const QVariant value = evaluate(*parse_expression(formula), context);
        // Expected doubles are compared as numbers, so an integer-typed result of the same value
        // also passes. Other expected values must match in type too, which is how null is told
        // apart from an empty text.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(value.toDouble(), expected.toDouble());
        else
            QCOMPARE(value, expected);
    }

    // Each row pairs a formula that must be refused with part of its error message. Positions
    // count characters from 1. "1 +" fails at 4, one past its last character. In "{T.a} = abc",
    // "abc" starts at 9. In "{T.a} == 1", the second '=' is at 8. Function calls other than
    // leading_number are refused at the name.
    void bad_formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");
        QTest::newRow("incomplete") << "1 +"
                                    << "posição 4";
        QTest::newRow("unknown word") << "{T.a} = abc"
                                      << "Construção desconhecida \"abc\" na posição 9";
        QTest::newRow("double equals") << "{T.a} == 1"
                                       << "posição 8";
        QTest::newRow("open text") << "'abc"
                                   << "Texto sem aspas de fechamento na posição 1";
        QTest::newRow("field with code") << "{T.a; drop}"
                                         << "Campo inválido na posição 1";
        QTest::newRow("function call") << "exec('x')"
                                       << "posição 1";
        QTest::newRow("unclosed parenthesis") << "(1 = 1"
                                              << "Parêntese sem fechamento";
        QTest::newRow("leading number without parentheses") << "leading_number 'a'"
                                                            << "\"leading_number\" pede um valor entre parênteses";
        QTest::newRow("leading number unclosed") << "leading_number('a'"
                                                 << "Parêntese sem fechamento";
    }
    // A formula that parses fails the test. Messages are matched with contains, so the error may
    // add text around the expected part.
    void bad_formulas()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        try {
            parse_expression(formula);
            QFAIL("accepted");
        } catch (const platform::Error& e) {
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
    }

    void bad_files_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown word") << "title x\n\nbogus 1"
                                      << "teste.report:3: palavra desconhecida \"bogus\"";
        QTest::newRow("object outside a section") << "table T\ntext 0 0 1 1 \"a\""
                                                  << "teste.report:2:";
        QTest::newRow("bad formula names the line") << "table T\nsection detail height 5\n  field 0 0 10 5 = {T.a} +"
                                                    << "teste.report:3: Fórmula incompleta";
        QTest::newRow("second table without join") << "table A\ntable B"
                                                   << "teste.report:2:";
        QTest::newRow("join with a value") << "table A\ntable B join {B.x} = 1"
                                           << "teste.report:2: a junção";
        QTest::newRow("undeclared table") << "table A\nselection {B.x} = 1"
                                          << "tabela \"B\" não declarada";
        QTest::newRow("sub-report not defined") << "table A\nsection detail height 5\n subreport 0 0 10 10 SUB_X"
                                                << "teste.report:3: sub-relatório \"SUB_X\"";
        QTest::newRow("sub-report without end") << "subreport SUB_X\ntable A"
                                                << "sem \"end\"";
        QTest::newRow("group order without fields") << "table A\ngroup {A.x} order"
                                                    << "teste.report:2: \"order\" pede um ou mais campos";
        QTest::newRow("group with an unknown option") << "table A\ngroup {A.x} together"
                                                      << "teste.report:2: use: group";
        QTest::newRow("group order of an undeclared table") << "table A\ngroup {A.x} order {B.y}"
                                                            << "tabela \"B\" não declarada";
        // Nothing to print: a blank page would pass for a report that ran.
        const QString sem_secoes = QStringLiteral("O relatório teste.report não foi lido: não tem seções.");
        // A file with no section in the main report is refused whatever else it holds.
        QTest::newRow("empty file") << "" << sem_secoes;
        QTest::newRow("comments and blank lines only") << "# nada ainda\n\n   \n" << sem_secoes;
        QTest::newRow("tables and groups, no section") << "title x\ntable A\ngroup {A.x}" << sem_secoes;
        // Sections inside a sub-report block do not count as the main report's sections.
        QTest::newRow("sections of a sub-report only")
            << "table A\nsubreport S\ntable B\nsection detail height 5\n text 0 0 1 1 \"b\"\nend" << sem_secoes;
    }
    // A file that parses fails the test. The message is matched with contains.
    void bad_files()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            Report::parse(text, QStringLiteral("teste.report"));
            QFAIL("accepted");
        } catch (const platform::Error& e) {
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
    }

    // Files that would hang the reader, exhaust its memory or its stack are refused, naming
    // the file and the reason; the demo report is read after them as before (demo_report_to_pdf).
    void hostile_files_are_refused_data()
    {
        // Each row names a kind of file that hostile_files_are_refused builds, and part of the
        // expected error. Formula positions count from "selection" or "formula F =" onward. In
        // "nots", each "not " takes 4 characters, so 801 is where the 201st begins. In "terms",
        // the k-th '+' is at 4k - 1, so 799 is the 200th. In "joins", the k-th '&' is at 6k - 1,
        // so 1199 is the 200th. In "leading", the 201st "leading_number(" has its '(' at 15 × 201
        // = 3015.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString too_deep = QStringLiteral(
            "hostil.report:2: Fórmula com mais de 200 níveis de parênteses, negações ou operações encadeadas");
        QTest::newRow("FIFO") << "fifo"
                              << "hostil.report não foi lido: é uma fila (FIFO).";
        // A symbolic link to /dev/zero, a device that never ends when read.
        QTest::newRow("link to an endless device") << "zero"
                                                   << "hostil.report não foi lido: é um dispositivo.";
        QTest::newRow("folder") << "folder"
                                << "hostil.report não foi lido: é uma pasta.";
        // The file starts with a valid line and is 50 MB long, so only its size can cause the
        // refusal.
        QTest::newRow("50 MB file") << "large"
                                    << "hostil.report não foi lido: passa do limite de 4 MB.";
        QTest::newRow("7,000 nested parentheses") << "parentheses" << too_deep + " na posição 201 da fórmula.";
        QTest::newRow("50,000 nots") << "nots" << too_deep + " na posição 801 da fórmula.";
        QTest::newRow("300,000 terms") << "terms" << too_deep + " na posição 799 da fórmula.";
        QTest::newRow("300,000 joined texts") << "joins" << too_deep + " na posição 1199 da fórmula.";
        QTest::newRow("7,000 nested leading numbers") << "leading" << too_deep + " na posição 3015 da fórmula.";
        QTest::newRow("unknown construct") << "unknown"
                                           << "hostil.report:2: Construção desconhecida \"exec\" na posição 9";
    }
    // Builds one hostile file in a fresh temporary folder and requires Report::open to throw an
    // error that contains the row's reason.
    void hostile_files_are_refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hostil.report"));
        // Writes the whole file and checks that every byte was written.
        const auto write = [&](const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        if (kind == u"fifo") {
            // Opening a FIFO with no writer for reading would wait.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == u"large") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("title grande\n");
            QVERIFY(f.resize(50 * 1024 * 1024)); // sparse: no disk spent
        } else if (kind == u"parentheses") {
            // 7,000 parentheses around the comparison, far past the depth limit.
            write("table T\nselection " + QByteArray(7000, '(') + "{T.a} = 1" + QByteArray(7000, ')') + '\n');
        } else if (kind == u"nots") {
            write("table T\nselection " + QByteArray("not ").repeated(50000) + "{T.a} = 1\n");
        } else if (kind == u"terms") {
            // 299,999 additions chained in one formula.
            write("table T\nformula F = " + QByteArray("1 + ").repeated(299999) + "1\n");
        } else if (kind == u"leading") {
            write("table T\nselection " + QByteArray("leading_number(").repeated(7000) + "{T.a}" + QByteArray(7000, ')')
                  + " = 1\n");
        } else if (kind == u"joins") {
            write("table T\nformula F = " + QByteArray("'a' & ").repeated(299999) + "'a'\n");
        } else {
            write("table T\nselection {T.a} = exec('rm')\n");
        }
        try {
            // Report::open must refuse the file with platform::Error. Reaching QFAIL means it
            // opened.
            Report::open(path);
            QFAIL("opened");
        } catch (const platform::Error& e) {
            QVERIFY2(e.description().contains(reason), qPrintable(e.description()));
        }
    }

    // The depth limit is a limit, not a cut: formulas up to it are read and evaluated.
    void formulas_up_to_the_depth_limit()
    {
        // Exactly MAX_FORMULA_DEPTH parentheses around 1.
        const QString parentheses = QString(MAX_FORMULA_DEPTH, u'(') + u'1' + QString(MAX_FORMULA_DEPTH, u')');
        // One "not" fewer than the limit, applied to true.
        const QString nots = QStringLiteral("not ").repeated(MAX_FORMULA_DEPTH - 1) + QStringLiteral("true");
        // MAX_FORMULA_DEPTH - 1 plus signs join MAX_FORMULA_DEPTH ones, so the sum equals the
        // limit.
        const QString terms = QStringLiteral("1 + ").repeated(MAX_FORMULA_DEPTH - 1) + u'1';
        // None of these formulas reads a field, formula, parameter or sum, so the context needs no
        // lookups.
        const EvalContext context;
        QCOMPARE(evaluate(*parse_expression(parentheses), context).toDouble(), 1.0);
        QCOMPARE(evaluate(*parse_expression(nots), context), QVariant(false));
        QCOMPARE(evaluate(*parse_expression(terms), context).toDouble(), double(MAX_FORMULA_DEPTH));
    }

    // The full example of the format's description is a report that opens, and is the demo's file
    // it names, as it stands.
    void documented_example_opens()
    {
        // QFINDTESTDATA finds the file relative to the test's source folder. The capture starts at
        // the first code fence after the heading "## A full example".
        QFile doc(QFINDTESTDATA("../../platform/report_engine/FORMAT.md"));
        QVERIFY(doc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(doc.readAll());
        const auto m
            = QRegularExpression(QStringLiteral("```\\n(.*)```"), QRegularExpression::DotMatchesEverythingOption)
                  .match(text.mid(text.indexOf(QStringLiteral("## A full example"))));
        QVERIFY(m.hasMatch());
        // Parsed under the name FORMAT.md, so any error names the documentation file.
        const auto report = Report::parse(m.captured(1), QStringLiteral("FORMAT.md"));
        QCOMPARE(report->tables().size(), 3);
        QCOMPARE(report->groups().size(), 1);
        QCOMPARE(report->sums().size(), 2);
        QFile demo(QFINDTESTDATA("../../reports/report_files/Production_Order_Group.report"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        // The documented example must equal the demo report file character for character, so
        // neither can change without the other.
        QCOMPARE(m.captured(1), QString::fromUtf8(demo.readAll()));
    }

    // The demo report on the demo data, exported to PDF: titles, orders and sums are there as text.
    void demo_report_to_pdf()
    {
        // Each test with a database gets it from SharedDatabase. Demo data is loaded only where a
        // test reads it.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = Report::open(QFINDTESTDATA("../../reports/report_files/Production_Order_Group.report"));
        for (Table& t : report->tables())
            report->log_on(t, db.connection());
        QTemporaryDir dir;
        report->export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, dir.filePath(QStringLiteral("ops.pdf")) };
        export_report(*report);

        // -layout keeps printed lines as text lines, so a label and the value beside it end up on
        // one line, which line_with relies on.
        const QString text = testsupport::saida_da_ferramenta(
            QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), dir.filePath(QStringLiteral("ops.pdf")), QStringLiteral("-") });
        QVERIFY2(text.contains(QStringLiteral("Listagem de Ordens de Produção")), qPrintable(text));
        const QStringList lines = text.split(u'\n');
        const auto line_with = [&](const QString& a, const QString& b) {
            for (const QString& l : lines)
                if (l.contains(a) && l.contains(b))
                    return true;
            return false;
        };
        for (const char* order : { "0000001001", "0000001002", "0000001003" })
            QVERIFY2(text.contains(QLatin1String(order)), order);
        // Each order's quantity sum appears on the same line as its label. The total, 35, is 10 +
        // 5 + 20.
        for (const char* total : { "10", "5", "20" })
            QVERIFY2(line_with(QStringLiteral("Quantidade da ordem:"), QLatin1String(total)), total);
        QVERIFY(line_with(QStringLiteral("Quantidade total:"), QStringLiteral("35")));
        // Order 1003's three batches come in their sequence.
        QVERIFY(text.indexOf(QStringLiteral("1/3")) < text.indexOf(QStringLiteral("2/3")));

        // The page is drawn: a picture of it is not blank.
        testsupport::saida_da_ferramenta(QStringLiteral("pdftoppm"),
                                         { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                           dir.filePath(QStringLiteral("ops.pdf")),
                                           dir.filePath(QStringLiteral("page")) });
        // One picture means the report took exactly one page.
        const QStringList pictures = QDir(dir.path()).entryList({ QStringLiteral("page*.png") });
        QCOMPARE(pictures.size(), 1);
        QImage picture(dir.filePath(pictures.first()));
        QVERIFY(!picture.isNull());
        // Counts the pixels darker than mid-grey. A blank page would give almost none.
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY(dark > 500);
    }

    // Renders the PDF at 200 dpi into one PNG and reads it back with zbarimg. zbarimg prints the
    // symbology and the data as "TYPE:data".
    void barcode_is_readable()
    {
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        // The selection keeps one row, so exactly one barcode is drawn.
        auto report = logged_on(QStringLiteral("table Process_Flow_Report\n"
                                               "selection {Process_Flow_Report.flcr_id} = 'X000000001'\n"
                                               "section detail height 30\n"
                                               "  barcode 10 5 80 20 code128 = {Process_Flow_Report.flcr_id}\n"),
                                db.connection());
        QTemporaryDir dir;
        report->export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, dir.filePath(QStringLiteral("bar.pdf")) };
        export_report(*report);
        testsupport::saida_da_ferramenta(QStringLiteral("pdftoppm"),
                                         { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("200"),
                                           QStringLiteral("-singlefile"), dir.filePath(QStringLiteral("bar.pdf")),
                                           dir.filePath(QStringLiteral("bar")) });
        const QString read = testsupport::saida_da_ferramenta(
            QStringLiteral("zbarimg"), { QStringLiteral("-q"), dir.filePath(QStringLiteral("bar.png")) });
        QCOMPARE(read.trimmed(), QStringLiteral("CODE-128:X000000001"));
    }

    // A value the symbology cannot represent is an error naming the barcode and the value, not
    // a blank where the barcode should be.
    void barcode_that_cannot_be_encoded_data()
    {
        // Each row is a symbology, a formula whose value it cannot encode, and that value as the
        // error shows it. For qrcode, the value is cut to its first 80 characters ("X000000001"
        // and 70 nines) followed by "...".
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("value");
        QTest::newRow("code39 has no underscore") << "code39"
                                                  << "{Process_Flow_Report.flcr_id} & '_a'"
                                                  << "X000000001_a";
        QTest::newRow("code128 is Latin-1 only") << "code128"
                                                 << "{Process_Flow_Report.flcr_id} & '€'"
                                                 << "X000000001€";
        QTest::newRow("qrcode too long") << "qrcode"
                                         << "{Process_Flow_Report.flcr_id} & '" + QString(8000, u'9') + "'"
                                         << "X000000001" + QString(70, u'9') + "...";
    }
    // Laying out the report must fail with an error, not print an empty frame.
    void barcode_that_cannot_be_encoded()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, formula);
        QFETCH(QString, value);
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = logged_on(QStringLiteral("table Process_Flow_Report\n"
                                               "selection {Process_Flow_Report.flcr_id} = 'X000000001'\n"
                                               "section detail height 30\n"
                                               "  barcode 10 5 80 20 %1 = %2\n")
                                    .arg(symbology, formula),
                                db.connection());
        try {
            run_report(*report);
            QFAIL("laid out");
        } catch (const platform::Error& e) {
            // The expected start: the report's name, the formula (cut to 80 characters plus "..."
            // when longer), the symbology, the value, and ": ".
            const QString expected
                = QStringLiteral("Relatório teste.report: o código de barras %1 (%2) não pode "
                                 "representar o valor \"%3\": ")
                      .arg(formula.size() > 80 ? formula.left(80) + "..." : formula, symbology, value);
            QVERIFY2(e.description().startsWith(expected), qPrintable(e.description()));
            // Something must follow the expected start: the encoder's own reason.
            QVERIFY2(e.description().size() > expected.size(), "the encoder's reason");
        }
    }

    // Plain comparisons reach the database bound: a value holding SQL is only a value.
    void selection_values_are_bound()
    {
        // Checks that a value written in a selection reaches the database only as a value.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        const QString body = QStringLiteral("table Production_Order\nsection detail height 5\n"
                                            "  field 0 0 40 5 = {Production_Order.pror_docu_numb}\n");
        auto report = logged_on(body, db.connection());
        // The doubled apostrophes make the compared value the text "'; DROP TABLE
        // Production_Order; --". No order number equals it, so nothing is printed.
        report->set_record_selection(
            QStringLiteral("{Production_Order.pror_docu_numb} = '''; DROP TABLE Production_Order; --'"));
        QCOMPARE(texts(run_report(*report)), QStringList());
        // The table still has its three rows.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Production_Order")).toInt(), 3);

        // Not everything is a plain comparison: the rest is evaluated row by row.
        report->set_record_selection(
            QStringLiteral("{Production_Order.pror_id} + 1 = 3 or {Production_Order.pror_id} = 3"));
        QCOMPARE(texts(run_report(*report)),
                 (QStringList { QStringLiteral("0000001002"), QStringLiteral("0000001003") }));
    }

    // Sections that do not fit start a new page under the page header; the viewer walks the pages.
    void pages_and_viewer()
    {
        // The A4 body is 297 - 2 × 10 = 277 mm. Without the page header and footer, 257 mm remain:
        // two details of 120 mm (240) per page, not three. The five batches take 2 + 2 + 1 rows,
        // which makes three pages.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = logged_on(QStringLiteral("page A4 margin 10\ntable Production_Order_Moviment\n"
                                               "section page_header height 10\n  text 0 0 50 8 \"Cabeçalho\"\n"
                                               "section detail height 120\n"
                                               "  field 0 0 50 8 = {Production_Order_Moviment.prom_qty_sequencia}\n"
                                               "section page_footer height 10\n  text 0 0 50 8 \"Rodapé\"\n"),
                                db.connection());
        const LaidOutReport pages = run_report(*report);
        QCOMPARE(pages.pages.size(), 3);
        for (const Page& page : pages.pages) {
            // On each page the header is the first item and the footer the last, and the footer
            // ends above the bottom margin at 287 mm.
            QCOMPARE(page.items.first().text, QStringLiteral("Cabeçalho"));
            QCOMPARE(page.items.last().text, QStringLiteral("Rodapé"));
            QVERIFY(page.items.last().rect.bottom() <= 297 - 10 + 1e-6);
        }

        // The viewer lays the report out again and shows it. Pages count from 0.
        ReportViewer viewer;
        viewer.resize(600, 800);
        viewer.set_report(report);
        viewer.view_report();
        QCOMPARE(viewer.page_count(), 3);
        // The Next button is found by its object name.
        viewer.findChild<QToolButton*>(QStringLiteral("Next"))->click();
        QCOMPARE(viewer.current_page(), 1);
        QTest::keyClick(&viewer, Qt::Key_End);
        QCOMPARE(viewer.current_page(), 2);
        // Page Down on the last page stays there.
        QTest::keyClick(&viewer, Qt::Key_PageDown);
        QCOMPARE(viewer.current_page(), 2);
        // page_texts are the texts of the page shown, here the last batch "3/3".
        QVERIFY(viewer.page_texts().contains(QStringLiteral("3/3")));
    }

    // Laid out before its window shows, as a preview opened over a modal screen is, the page
    // still opens at the view's width; Up and Down scroll within it, Page Down turns it.
    void viewer_fits_the_width_once_shown()
    {
        // The report is laid out in the viewer before the window shows, so the page width must be
        // fitted again once the view has its real size.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = logged_on(QStringLiteral("page A4 margin 10\ntable Production_Order_Moviment\n"
                                               "section detail height 120\n"
                                               "  field 0 0 50 8 = {Production_Order_Moviment.prom_qty_sequencia}\n"),
                                db.connection());
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* viewer = new ReportViewer;
        layout->addWidget(viewer);
        janela.resize(900, 690);
        viewer->set_report(report);
        viewer->view_report();
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto* area = viewer->findChild<QScrollArea*>();
        // The scroll area's widget shows the page as a pixmap.
        const auto* pagina = qobject_cast<QLabel*>(area->widget());
        const auto largura = [&] {
            return QStringLiteral("%1 px numa vista de %2 px")
                .arg(pagina->pixmap().width())
                .arg(area->viewport()->width());
        };
        // The page fills the view's width less at most kPageMargin and never exceeds it.
        QVERIFY2(pagina->pixmap().width() >= area->viewport()->width() - ReportViewer::kPageMargin,
                 qPrintable(largura()));
        QVERIFY2(pagina->pixmap().width() <= area->viewport()->width(), qPrintable(largura()));

        QScrollBar* barra = area->verticalScrollBar();
        // Down scrolls within the page and Up comes back to its top. Page Down and Page Up turn
        // pages instead.
        QTest::keyClick(viewer, Qt::Key_Down);
        QVERIFY(barra->value() > 0);
        QTest::keyClick(viewer, Qt::Key_Up);
        QCOMPARE(barra->value(), 0);
        QTest::keyClick(viewer, Qt::Key_PageDown);
        QCOMPARE(viewer->current_page(), 1);
        QTest::keyClick(viewer, Qt::Key_PageUp);
        QCOMPARE(viewer->current_page(), 0);
    }

    // Every page numbers itself among all of them, and a group that runs onto a new page is
    // headed again there; a group that starts on the new page is headed once.
    void page_numbers_and_repeated_group_heading()
    {
        // Page header 10 mm leaves 267 mm of the A4 body. Page 1 holds order 1001's header and row
        // and order 1002's header and row: 10 + 120 + 10 + 120 = 260 mm. Page 2 holds 1003's
        // header and two rows: 10 + 240 = 250 mm. The third row runs onto page 3 under the
        // repeated header. page_count is 3 already on page 1.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = logged_on(QStringLiteral("page A4 margin 10\n"
                                               "table Production_Order_Moviment\n"
                                               "table Production_Order join {Production_Order.pror_pkey} = "
                                               "{Production_Order_Moviment.prom_pror_fkey}\n"
                                               "formula Pagina = 'página ' & page_number & ' de ' & page_count\n"
                                               "sort {Production_Order_Moviment.prom_qty_sequencia}\n"
                                               "group {Production_Order.pror_docu_numb}\n"
                                               "section page_header height 10\n  field 0 0 50 8 = {@Pagina}\n"
                                               "section group_header 1 height 10 repeat\n"
                                               "  field 0 0 50 8 = 'OP ' & {Production_Order.pror_docu_numb}\n"
                                               "section detail height 120\n"
                                               "  field 0 0 50 8 = {Production_Order_Moviment.prom_qty_sequencia}\n"),
                                db.connection());
        QList<QStringList> pages;
        for (const Page& page : run_report(*report).pages) {
            QStringList on_page;
            for (const PageItem& item : page.items)
                on_page << item.text;
            pages << on_page;
        }
        const QList<QStringList> expected {
            { QStringLiteral("página 1 de 3"), QStringLiteral("OP 0000001001"), QStringLiteral("1/1"),
              QStringLiteral("OP 0000001002"), QStringLiteral("1/1") },
            { QStringLiteral("página 2 de 3"), QStringLiteral("OP 0000001003"), QStringLiteral("1/3"),
              QStringLiteral("2/3") },
            { QStringLiteral("página 3 de 3"), QStringLiteral("OP 0000001003"), QStringLiteral("3/3") },
        };
        QCOMPARE(pages, expected);

        // Outside a page (the record selection) they are null: nothing is selected.
        report->set_record_selection(QStringLiteral("page_number = 1 or page_count > 0"));
        // With no rows, only the page header's field is printed.
        QVERIFY(run_report(*report).pages.first().items.size() == 1);
    }

    // A wrapped text breaks onto the lines of its frame instead of being cut at its width. What
    // the reader sees is read back from inside each text's frame: text past it is clipped.
    void wrapped_text_shows_whole()
    {
        // Both texts are 30 mm wide at size 8 and too long for one line. Only the first one wraps.
        testsupport::SharedDatabase db;
        auto report = logged_on(QStringLiteral("section detail height 20\n"
                                               "  text 0 0 30 10 size 8 wrap \"GUILHOTINA Caldeiraria - GLT-01\"\n"
                                               "  text 100 0 30 10 size 8 \"TORNO CNC Usinagem - TCN-01\"\n"),
                                db.connection());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("w.pdf"));
        report->export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, pdf };
        export_report(*report);
        QStringList seen;
        // export_report and run_report each lay out the report, so the frames from run_report
        // locate the texts in the PDF.
        const LaidOutReport pages = run_report(*report);
        // Reads the PDF text inside each item's frame. Text drawn past a frame is not read.
        for (const PageItem& item : pages.pages.first().items)
            seen << inside_frame(pdf, 1, item.rect);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], QStringLiteral("GUILHOTINA Caldeiraria - GLT-01"));
        // Without the option the text stays on one line, cut at the frame.
        QVERIFY2(seen[1].startsWith(QStringLiteral("TORNO")) && !seen[1].contains(QStringLiteral("TCN-01")),
                 qPrintable(seen[1]));
    }

    // Growing fields of 1, 3 and 30 lines take the lines they need: the objects below them move
    // down by the largest growth above them, the box around them stretches, nothing overlaps and
    // every word is printed inside its grown frame.
    void growing_texts_push_what_is_below()
    {
        // Three growing fields side by side: 1 line, 3 lines and 30 lines. Under them are two
        // texts, then a line and a text across the whole width, all inside a box, then a report
        // footer.
        testsupport::SharedDatabase db;
        QStringList thirty;
        for (int i = 1; i <= 30; ++i)
            thirty << QStringLiteral("linha %1").arg(i);
        auto report = logged_on(QStringLiteral("parameter Um text\nparameter Tres text\nparameter Trinta text\n"
                                               "section detail height 20\n"
                                               "  box 0 0 190 20\n"
                                               "  field 2 2 40 6 grow = {?Um}\n"
                                               "  field 50 2 40 6 grow = {?Tres}\n"
                                               "  field 100 2 40 6 grow = {?Trinta}\n"
                                               "  text 2 9 40 5 \"abaixo do um\"\n"
                                               "  text 100 9 40 5 \"abaixo do trinta\"\n"
                                               "  line 0 15 190 15\n"
                                               "  text 2 15 60 5 \"depois de todos\"\n"
                                               "section report_footer height 6\n  text 0 0 50 6 \"Fim\"\n"),
                                db.connection());
        report->parameter_field(QStringLiteral("Um"))->current_values = { QStringLiteral("uma linha") };
        // Three lines: one typed break (CR LF) and one at a blank where the frame is full.
        report->parameter_field(QStringLiteral("Tres"))->current_values
            = { QStringLiteral("primeira\r\nPARAFUSO SEXTAVADO M8 X 25 AÇO CARBONO") };
        report->parameter_field(QStringLiteral("Trinta"))->current_values = { thirty.join(u'\n') };
        QTemporaryDir dir;
        const QString pdf = exported_pdf(*report, dir);
        const LaidOutReport pages = run_report(*report);
        QCOMPARE(pages.pages.size(), 1);
        QList<PageItem> items = pages.pages.first().items;
        const auto named = [&](const QString& start) {
            for (const PageItem& item : std::as_const(items))
                if (item.text.startsWith(start))
                    return item;
            return PageItem();
        };
        QCOMPARE(named(QStringLiteral("uma")).lines.size(), 1);
        QCOMPARE(named(QStringLiteral("primeira")).lines.size(), 3);
        QCOMPARE(named(QStringLiteral("linha 1")).lines, thirty);
        const QRectF grown = named(QStringLiteral("linha 1")).rect;
        // 30 lines must take at least 90 mm, 3 mm a line.
        QVERIFY2(grown.height() >= 30 * 3, qPrintable(QString::number(grown.height())));
        // Below the 30 lines; beside them only what was beside them.
        QVERIFY(named(QStringLiteral("abaixo do trinta")).rect.top() >= grown.bottom() - 1e-6);
        QVERIFY(named(QStringLiteral("depois")).rect.top() >= grown.bottom() - 1e-6);
        QVERIFY(named(QStringLiteral("abaixo do um")).rect.top() >= named(QStringLiteral("primeira")).rect.bottom());
        QVERIFY(named(QStringLiteral("Fim")).rect.top() >= named(QStringLiteral("depois")).rect.bottom() - 1e-6);
        // The box stretches around the grown field and past "depois". The rule moves below the
        // grown field.
        for (const PageItem& item : std::as_const(items)) {
            if (item.kind == PageItem::Kind::Box)
                QVERIFY(item.rect.contains(grown)
                        && item.rect.bottom() >= named(QStringLiteral("depois")).rect.bottom());
            if (item.kind == PageItem::Kind::Line)
                QVERIFY(item.line.y1() >= grown.bottom() - 1e-6);
        }
        // No two text frames overlap.
        for (const PageItem& a : std::as_const(items))
            for (const PageItem& b : std::as_const(items))
                if (&a != &b && a.kind == PageItem::Kind::Text && b.kind == PageItem::Kind::Text)
                    QVERIFY2(!a.rect.intersects(b.rect),
                             qPrintable(a.text.left(20) + QStringLiteral(" / ") + b.text.left(20)));
        // palavras_lidas returns each word the PDF holds with its page and box in millimetres.
        // More than 40 words means the grown texts were printed, and each must lie within a
        // laid-out text frame.
        const auto words = testsupport::palavras_lidas(pdf);
        QVERIFY(words.size() > 40);
        for (const testsupport::PalavraLida& w : words)
            QVERIFY2(inside_a_text(w, pages), qPrintable(w.texto));
        QString read;
        for (const testsupport::PalavraLida& w : words)
            read += w.texto + u' ';
        // The broken lines read back in order, with nothing lost at the breaks.
        QVERIFY2(read.contains(QStringLiteral("primeira PARAFUSO SEXTAVADO M8 X 25 AÇO CARBONO")), qPrintable(read));
        QVERIFY2(read.contains(QStringLiteral("linha 29 linha 30")), qPrintable(read));

        // The RTF shows the lines laid out, each on its own.
        report->export_options() = { FORMAT_RTF, DESTINATION_DISK_FILE, dir.filePath(QStringLiteral("r.rtf")) };
        export_report(*report);
        QFile rtf(dir.filePath(QStringLiteral("r.rtf")));
        QVERIFY(rtf.open(QIODevice::ReadOnly));
        // In the RTF, "\line" separates the laid-out lines.
        QVERIFY(rtf.readAll().contains("linha 29\\line linha 30"));
    }

    // A text of 10,000 lines goes on from page to page under the page header, every line once
    // and in order; nothing is printed below the page footer's top but the footer, and what
    // follows the text comes after its last line.
    void ten_thousand_lines_over_the_pages()
    {
        // One growing field of 10,000 lines between "Antes" and "Depois", in a single detail row.
        // Each page has a header, and a footer whose top is at 277 mm.
        testsupport::SharedDatabase db;
        QStringList lines;
        for (int i = 1; i <= 10000; ++i)
            lines << QStringLiteral("L%1").arg(i);
        auto report = logged_on(QStringLiteral("page A4 margin 10\nparameter Texto text\n"
                                               "section page_header height 10\n  text 0 0 60 8 \"Cabeçalho\"\n"
                                               "section detail height 12\n"
                                               "  text 0 0 60 5 \"Antes\"\n"
                                               "  field 0 5 60 4 grow = {?Texto}\n"
                                               "  text 0 9 60 3 size 6 \"Depois\"\n"
                                               "section page_footer height 10\n  text 0 2 60 8 \"Rodapé\"\n"),
                                db.connection());
        report->parameter_field(QStringLiteral("Texto"))->current_values = { lines.join(u'\n') };
        QTemporaryDir dir;
        const QString pdf = exported_pdf(*report, dir);
        const LaidOutReport pages = run_report(*report);
        QVERIFY(pages.pages.size() > 100);
        // Page height 297 less a margin of 10 and a footer of 10.
        const double footer_top = 297 - 10 - 10;
        QStringList read;
        int page = -1;
        // Words arrive page by page. The first word of each page must be the header. "Rodapé" must
        // lie below the footer's top. Every other word must end above it, within half a
        // millimetre, and inside a laid-out text.
        for (const testsupport::PalavraLida& w : testsupport::palavras_lidas(pdf)) {
            if (w.pagina != page) {
                QCOMPARE(w.texto, QStringLiteral("Cabeçalho"));
                page = w.pagina;
                continue;
            }
            if (w.texto == u"Rodapé") {
                QVERIFY(w.caixa.top() >= footer_top - 0.5);
                continue;
            }
            QVERIFY2(w.caixa.bottom() <= footer_top + 0.5, qPrintable(w.texto));
            QVERIFY2(inside_a_text(w, pages), qPrintable(w.texto));
            read << w.texto;
        }
        // Every laid-out page yielded words, so no page is empty.
        QCOMPARE(page + 1, pages.pages.size());
        QCOMPARE(read.first(), QStringLiteral("Antes"));
        QCOMPARE(read.last(), QStringLiteral("Depois"));
        // Between "Antes" and "Depois" come all 10,000 lines, each once and in order.
        QCOMPARE(read.mid(1, read.size() - 2), lines);
        // The same limit checked on the layout itself, item by item.
        for (const Page& p : pages.pages)
            for (const PageItem& item : p.items)
                QVERIFY(item.text == u"Rodapé" || item.rect.bottom() <= footer_top + 1e-6);
    }

    // A group header near the foot of a page goes to the next page with its first row; the other
    // group's header stays above its own row. The page is 100 mm tall: the report header leaves
    // room under order 1001's row for order 1002's header, not for its row.
    void group_header_goes_with_its_first_row()
    {
        // The body is 80 mm, from 10 to 90. The report header (35), order 1001's header (10) and
        // its row (20) take 65 mm, which leaves 15: room for order 1002's header (10) but not for
        // its row (20). So the header moves to page 2.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = logged_on(QStringLiteral("page 100x100 margin 10\n"
                                               "table Production_Order_Moviment\n"
                                               "table Production_Order join {Production_Order.pror_pkey} = "
                                               "{Production_Order_Moviment.prom_pror_fkey}\n"
                                               "sort {Production_Order_Moviment.prom_qty_sequencia}\n"
                                               "group {Production_Order.pror_docu_numb}\n"
                                               "section report_header height 35\n  text 0 0 50 8 \"Ordens\"\n"
                                               "section group_header 1 height 10\n"
                                               "  field 0 0 50 8 = 'OP ' & {Production_Order.pror_docu_numb}\n"
                                               "section detail height 20\n"
                                               "  field 0 2 50 8 = {Production_Order_Moviment.prom_qty_sequencia}\n"),
                                db.connection());
        const LaidOutReport pages = run_report(*report);
        QStringList where;
        for (int p = 0; p < pages.pages.size(); ++p)
            for (const PageItem& item : pages.pages[p].items)
                where << QStringLiteral("%1:%2").arg(p + 1).arg(item.text);
        // On page 2, order 1002's header comes right before its row.
        QVERIFY2(where.indexOf(QStringLiteral("2:OP 0000001002")) == where.indexOf(QStringLiteral("2:1/1")) - 1,
                 qPrintable(where.join(QStringLiteral(", "))));
        // Page 1 starts with the report header, then order 1001's header and its row.
        QVERIFY2(where.mid(0, 3)
                     == (QStringList { QStringLiteral("1:Ordens"), QStringLiteral("1:OP 0000001001"),
                                       QStringLiteral("1:1/1") }),
                 qPrintable(where.join(QStringLiteral(", "))));
    }

    // Repeated group headers that leave no room for a row are left out on that page: every row
    // is printed on the paper, above the page's foot.
    void repeated_headers_leave_room_for_the_rows()
    {
        // Both repeated headers together take 280 mm, more than the 277 mm body, so a page can
        // never hold them and a 100 mm row. The layout must still print every row and end.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = logged_on(QStringLiteral("page A4 margin 10\n"
                                               "table Production_Order_Moviment\n"
                                               "table Production_Order join {Production_Order.pror_pkey} = "
                                               "{Production_Order_Moviment.prom_pror_fkey}\n"
                                               "sort {Production_Order_Moviment.prom_qty_sequencia}\n"
                                               "group {Production_Order.pror_docu_numb}\n"
                                               "group {Production_Order.pror_pkey}\n"
                                               "section group_header 1 height 140 repeat\n"
                                               "  field 0 0 50 8 = 'OP ' & {Production_Order.pror_docu_numb}\n"
                                               "section group_header 2 height 140 repeat\n"
                                               "  text 0 0 50 8 \"Lotes\"\n"
                                               "section detail height 100\n"
                                               "  field 0 0 50 8 = {Production_Order_Moviment.prom_qty_sequencia}\n"),
                                db.connection());
        const LaidOutReport pages = run_report(*report);
        QStringList rows;
        for (const Page& page : pages.pages) {
            // A bound on the page count, checked on every page, which also catches layouts that
            // keep adding pages.
            QVERIFY(pages.pages.size() < 20);
            for (const PageItem& item : page.items) {
                QVERIFY2(item.rect.bottom() <= 297 - 10 + 1e-6, qPrintable(item.text));
                // The batch texts are the only ones with a slash.
                if (item.text.contains(u'/'))
                    rows << item.text;
            }
        }
        QCOMPARE(rows,
                 (QStringList { QStringLiteral("1/1"), QStringLiteral("1/1"), QStringLiteral("1/3"),
                                QStringLiteral("2/3"), QStringLiteral("3/3") }));
    }

    // Batches grouped by their keys follow the order given to their level: the first unit of the
    // sequence text, ties by the id, texts without a number (null) first. Two batches with the same
    // sequence text stay two groups, each with its own rows; the orders around them keep theirs.
    void groups_follow_their_order()
    {
        // Batches of two orders, inserted with keys that descend while the expected order does
        // not, so only the group order decides the sequence.
        testsupport::SharedDatabase db;
        struct Lote
        {
            int ordem, chave, id;
            QString sequencia;
        };
        // Expected order for order 1: null leading numbers first ("Lote extra" and NULL, ids 7
        // then 8), then 1 (ids 3 and 9, two groups), 2, 3.5, 10, 101 and 1001 (ids 2, 4, 1, 5, 6).
        // Order 2 goes 1/3 then 3/3 (ids 11, 10).
        const QList<Lote> lotes {
            { 1, 90, 1, QStringLiteral("10/46") },        { 1, 80, 2, QStringLiteral("2/46") },
            { 1, 70, 3, QStringLiteral("1-100/1200") },   { 1, 60, 4, QStringLiteral("3,5-5/10") },
            { 1, 50, 9, QStringLiteral("1-100/1200") },   { 1, 40, 6, QStringLiteral("1001-1100/1200") },
            { 1, 30, 7, QStringLiteral("Lote extra") },   { 1, 20, 8, QString() },
            { 1, 10, 5, QStringLiteral("101-200/1200") }, { 2, 95, 10, QStringLiteral("3/3") },
            { 2, 15, 11, QStringLiteral("1/3") },
        };
        for (const Lote& l : lotes) {
            // The two-digit key ends the GUID's last block, and the one-digit order does the same
            // in the foreign key.
            const QString chave = QStringLiteral("{0C000000-0000-4000-8000-0000000000%1}").arg(l.chave);
            db.exec(
                QStringLiteral("INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                               "prom_qty_sequencia) VALUES (%1, '%2', '{0B000000-0000-4000-8000-00000000000%3}', "
                               "1, %4)")
                    .arg(l.id)
                    .arg(chave)
                    .arg(l.ordem)
                    .arg(l.sequencia.isNull() ? QStringLiteral("NULL") : u'\'' + l.sequencia + u'\''));
            // Two flow rows per batch, "R<id>.1" and "R<id>.2", sorted by flcr_order within the
            // batch's group.
            for (int a = 1; a <= 2; ++a)
                db.exec(
                    QStringLiteral("INSERT INTO Process_Flow_Report (flcr_pkey, flcr_prom_fkey, flcr_id, flcr_order) "
                                   "VALUES (NEWID(), '%1', 'R%2.%3', %3)")
                        .arg(chave)
                        .arg(l.id)
                        .arg(a));
        }
        // Level 2 groups batches by their key and orders them by {@Primeira}, the leading number,
        // with prom_id breaking ties.
        auto report = logged_on(
            QStringLiteral("table Process_Flow_Report fields flcr_id flcr_order\n"
                           "table Production_Order_Moviment join {Production_Order_Moviment.prom_pkey} = "
                           "{Process_Flow_Report.flcr_prom_fkey}\n"
                           "formula Primeira = leading_number({Production_Order_Moviment.prom_qty_sequencia})\n"
                           "sort {Process_Flow_Report.flcr_order}\n"
                           "group {Production_Order_Moviment.prom_pror_fkey}\n"
                           "group {Production_Order_Moviment.prom_pkey} order {@Primeira} "
                           "{Production_Order_Moviment.prom_id}\n"
                           "section group_header 2 height 5\n"
                           "  field 0 0 80 5 = '#' & {Production_Order_Moviment.prom_id} & ' ' & "
                           "{Production_Order_Moviment.prom_qty_sequencia}\n"
                           "section detail height 5\n  field 0 0 50 5 = {Process_Flow_Report.flcr_id}\n"),
            db.connection());
        QStringList expected;
        // Each batch's header followed by its two rows, in the traced order.
        for (const int id : { 7, 8, 3, 9, 2, 4, 1, 5, 6, 11, 10 }) {
            for (const Lote& l : lotes)
                if (l.id == id)
                    expected << QStringLiteral("#%1 %2").arg(id).arg(l.sequencia);
            expected << QStringLiteral("R%1.1").arg(id) << QStringLiteral("R%1.2").arg(id);
        }
        QCOMPARE(texts(run_report(*report)), expected);
    }

    // With keep, a group that does not fit in the space left but fits on a page starts the next
    // page whole; one taller than a page starts where it is, breaks between its rows and is headed
    // again on every page it runs onto. Inside a repeated outer group, the room of a page is what
    // the outer heading leaves. The page is 100 mm tall, its body 80 mm.
    void kept_groups_data()
    {
        // On a 100 mm page with margin 10, the body is 80 mm. Group A has 3 rows, B has 3 and C
        // has 8; header 10, row 10, footer 5. Not kept: page 1 holds A (45 mm), G B, B1 and B2
        // (75). B3 moves on, and page 2 holds B3, fim B, G C and C1 to C5 (75).
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QList<QStringList>>("pages");
        const auto c = [](int from, int to) {
            QStringList rows;
            for (int i = from; i <= to; ++i)
                rows << QStringLiteral("C%1").arg(i);
            return rows;
        };
        const QStringList a { "G A", "A1", "A2", "A3", "fim A" };
        QTest::newRow("not kept") << QString() << QString()
                                  << QList<QStringList> { a + QStringList { "G B", "B1", "B2" },
                                                          QStringList { "B3", "fim B", "G C" } + c(1, 5),
                                                          c(6, 8) << "fim C" };
        // Kept: B (45 mm) does not fit in the 35 mm left after A, so it starts page 2 whole. C (10
        // + 80 + 5 = 95 mm) is taller than a page, so it starts after B. C1 and C2 fill page 2 to
        // 75, and page 3 repeats "G C" before C3 to C8 and fim C.
        QTest::newRow("kept") << QStringLiteral(" keep") << QString()
                              << QList<QStringList> { a,
                                                      QStringList { "G B", "B1", "B2", "B3", "fim B", "G C" } + c(1, 2),
                                                      QStringList { "G C" } + c(3, 8) << "fim C" };
        // The repeated "Lote" header takes 10 mm of each page, leaving 70. After A, B needs 45
        // more than the 35 left, so page 2 holds Lote, B whole, G C and C1 (75). Page 3 holds
        // Lote, G C and C2 to C7 (80). Page 4 holds the rest.
        QTest::newRow("kept inside a repeated group")
            << QStringLiteral(" keep") << QStringLiteral("Lote")
            << QList<QStringList> { QStringList { "Lote" } + a,
                                    QStringList { "Lote", "G B", "B1", "B2", "B3", "fim B", "G C", "C1" },
                                    QStringList { "Lote", "G C" } + c(2, 7),
                                    QStringList { "Lote", "G C", "C8", "fim C" } };
    }
    // The inserts never set flcr_sequencia, so all rows share one outer group, as the expected
    // pages show.
    void kept_groups()
    {
        QFETCH(QString, options);
        QFETCH(QString, outer);
        QFETCH(QList<QStringList>, pages);
        testsupport::SharedDatabase db;
        int order = 0;
        // Rows go in group by group with a rising flcr_order, so sorting keeps A, B, C in turn.
        for (const auto& [group, rows] : { qMakePair(QStringLiteral("A"), 3), qMakePair(QStringLiteral("B"), 3),
                                           qMakePair(QStringLiteral("C"), 8) })
            for (int i = 1; i <= rows; ++i)
                db.exec(QStringLiteral("INSERT INTO Process_Flow_Report (flcr_pkey, flcr_oper_code, flcr_id, "
                                       "flcr_order) VALUES (NEWID(), '%1', '%1%2', %3)")
                            .arg(group)
                            .arg(i)
                            .arg(++order));
        QString text = QStringLiteral("page 100x100 margin 10\ntable Process_Flow_Report\n"
                                      "sort {Process_Flow_Report.flcr_order}\n");
        if (!outer.isEmpty())
            text += QStringLiteral("group {Process_Flow_Report.flcr_sequencia}\n"
                                   "section group_header 1 height 10 repeat\n  text 0 0 50 8 \"%1\"\n")
                        .arg(outer);
        // The outer group, when present, takes level 1 and pushes the kept group to level 2.
        const int level = outer.isEmpty() ? 1 : 2;
        text += QStringLiteral("group {Process_Flow_Report.flcr_oper_code}%1\n"
                               "section group_header %2 height 10\n"
                               "  field 0 0 50 8 = 'G ' & {Process_Flow_Report.flcr_oper_code}\n"
                               "section detail height 10\n  field 0 0 50 8 = {Process_Flow_Report.flcr_id}\n"
                               "section group_footer %2 height 5\n"
                               "  field 0 0 50 5 = 'fim ' & {Process_Flow_Report.flcr_oper_code}\n")
                    .arg(options)
                    .arg(level);
        auto report = logged_on(text, db.connection());
        QList<QStringList> laid_out;
        for (const Page& page : run_report(*report).pages) {
            laid_out << QStringList();
            for (const PageItem& item : page.items) {
                // No item may pass the bottom margin at 90 mm.
                QVERIFY2(item.rect.bottom() <= 90 + 1e-6, qPrintable(item.text));
                laid_out.last() << item.text;
            }
        }
        QCOMPARE(laid_out, pages);
    }

    // The footers of the groups ending at a row that do not fit below it take the row along to the
    // next page, under the repeated headings, so that no page begins with a footer under a heading
    // of its own: a kept group of 268 mm against the 267 of the page's body, a heading marked to
    // repeat, an inner and an outer footer together where the inner alone would fit, and a row that
    // is also its group's first, which takes its header along. A row with footers taller than a
    // page stays where it is. Rows of 6 mm; every page says which of how many it is.
    void last_row_goes_with_its_footers_data()
    {
        // A4, body 277 mm, page header 10, rows 6. "kept": G A and A1 to A41 end at 10 + 10 + 10 +
        // 246 = 276. A42 would fit (282 is past 287? no: it ends at 282 - 10 = 272 of the body),
        // but fim A would not, so A42 goes with it to page 2 under the repeated "G A".
        QTest::addColumn<QString>("inner"); // the inner group's options
        QTest::addColumn<QString>("heading"); // its header's
        QTest::addColumn<bool>("outer"); // inside a repeated outer group with a footer
        QTest::addColumn<double>("footer"); // the inner footer's height
        QTest::addColumn<QList<int>>("rows"); // of the groups A, B, ...
        QTest::addColumn<QList<QStringList>>("pages");
        const auto rows = [](const QString& group, int from, int to) {
            QStringList r;
            for (int i = from; i <= to; ++i)
                r << QStringLiteral("%1%2").arg(group).arg(i);
            return r;
        };
        const QList<QStringList> a42 {
            QStringList { "página 1 de 2", "G A" } + rows("A", 1, 41),
            QStringList { "página 2 de 2", "G A", "A42", "fim A", "G B", "B1", "B2", "fim B" },
        };
        QTest::newRow("kept") << QStringLiteral(" keep") << QString() << false << 6.0 << QList<int> { 42, 2 } << a42;
        QTest::newRow("repeated") << QString() << QStringLiteral(" repeat") << false << 6.0 << QList<int> { 42, 2 }
                                  << a42;
        // With the Lote header, 39 rows end at 264. A40 reaches 270 and fim A alone 276, but fim
        // Lote would pass 277, so A40 takes both footers to page 2.
        QTest::newRow("inner and outer footers")
            << QString() << QString() << true << 6.0 << QList<int> { 40 }
            << QList<QStringList> { QStringList { "página 1 de 2", "Lote", "G A" } + rows("A", 1, 39),
                                    { "página 2 de 2", "Lote", "A40", "fim A", "fim Lote" } };
        // A's 39 rows and fim A end at 260, G B at 270, B1 at 276, but fim B would pass 277. B1 is
        // also its group's first row, so it moves with its header.
        QTest::newRow("first row of its group")
            << QString() << QStringLiteral(" repeat") << false << 6.0 << QList<int> { 39, 1 }
            << QList<QStringList> { QStringList { "página 1 de 2", "G A" } + rows("A", 1, 39) << "fim A",
                                    { "página 2 de 2", "G B", "B1", "fim B" } };
        // A 262 mm footer with its row cannot fit on any page under the page header and group
        // header, so A2 stays and the footer alone begins page 2.
        QTest::newRow("row and footer taller than a page")
            << QString() << QString() << false << 262.0 << QList<int> { 2 }
            << QList<QStringList> { { "página 1 de 2", "G A", "A1", "A2" }, { "página 2 de 2", "fim A" } };
    }
    void last_row_goes_with_its_footers()
    {
        QFETCH(QString, inner);
        QFETCH(QString, heading);
        QFETCH(bool, outer);
        QFETCH(double, footer);
        QFETCH(QList<int>, rows);
        QFETCH(QList<QStringList>, pages);
        testsupport::SharedDatabase db;
        int order = 0;
        // Group letters run A, B, ... with g. Each row's id is the letter and its number within
        // the group.
        for (int g = 0; g < rows.size(); ++g)
            for (int i = 1; i <= rows[g]; ++i)
                db.exec(QStringLiteral("INSERT INTO Process_Flow_Report (flcr_pkey, flcr_oper_code, flcr_id, "
                                       "flcr_order) VALUES (NEWID(), '%1', '%1%2', %3)")
                            .arg(QChar(u'A' + g))
                            .arg(i)
                            .arg(++order));
        QString text = QStringLiteral("page A4 margin 10\ntable Process_Flow_Report\n"
                                      "sort {Process_Flow_Report.flcr_order}\n"
                                      "section page_header height 10\n"
                                      "  field 0 0 50 8 = 'página ' & page_number & ' de ' & page_count\n");
        if (outer)
            text += QStringLiteral("group {Process_Flow_Report.flcr_sequencia}\n"
                                   "section group_header 1 height 10 repeat\n  text 0 0 50 8 \"Lote\"\n"
                                   "section group_footer 1 height 6\n  text 0 0 50 6 \"fim Lote\"\n");
        const int level = outer ? 2 : 1;
        text += QStringLiteral("group {Process_Flow_Report.flcr_oper_code}%1\n"
                               "section group_header %2 height 10%3\n"
                               "  field 0 0 50 8 = 'G ' & {Process_Flow_Report.flcr_oper_code}\n"
                               "section detail height 6\n  field 0 0 50 6 = {Process_Flow_Report.flcr_id}\n"
                               "section group_footer %2 height %4\n"
                               "  field 0 0 50 6 = 'fim ' & {Process_Flow_Report.flcr_oper_code}\n")
                    .arg(inner)
                    .arg(level)
                    .arg(heading)
                    .arg(footer);
        auto report = logged_on(text, db.connection());
        QList<QStringList> laid_out;
        for (const Page& page : run_report(*report).pages) {
            laid_out << QStringList();
            for (const PageItem& item : page.items) {
                // No item may pass the bottom margin at 287 mm.
                QVERIFY2(item.rect.bottom() <= 287 + 1e-6, qPrintable(item.text));
                laid_out.last() << item.text;
            }
        }
        QCOMPARE(laid_out, pages);
    }

    // An order's last label, kept, goes with the order's footer: on the page where they fit
    // together, else on the next one under the order's heading; never the label's heading over
    // one of its rows. A label that a page holds only without the order's footer (40 rows: 8 +
    // 240 + 6 mm against the 257 under the order's heading, 10 more for the footer) prints whole,
    // and the footer begins the next page under the heading. Labels are lettered in turn.
    void kept_group_goes_with_the_outer_footer_data()
    {
        // Orders repeat their 10 mm heading and have a 10 mm footer. Kept labels have an 8 mm
        // header, 6 mm rows and a 6 mm rule footer, recorded as "—". {36, 2}: label A ends at 10 +
        // 10 + 8 + 216 + 6 = 250 mm of the body. B (26) fits to 276, but the 10 mm order footer
        // does not, so B goes with the footer to page 2.
        QTest::addColumn<QList<QList<int>>>("orders"); // the rows of each label, order by order
        QTest::addColumn<QList<QStringList>>("pages");
        const auto label = [](const QString& name, int rows) {
            QStringList l { QStringLiteral("Etiqueta ") + name };
            for (int i = 1; i <= rows; ++i)
                l << QStringLiteral("%1%2").arg(name).arg(i);
            return l << QStringLiteral("—");
        };
        QTest::newRow("under a label that leaves no room")
            << QList<QList<int>> { { 36, 2 }, { 2 } }
            << QList<QStringList> { QStringList { "página 1 de 2", "Ordem 1" } + label("A", 36),
                                    QStringList { "página 2 de 2", "Ordem 1" } + label("B", 2)
                                            + QStringList { "Fim da ordem 1", "Ordem 2" } + label("C", 2)
                                        << "Fim da ordem 2" };
        // With 34 rows, A ends at 238, B at 264 and the footer at 274, all within 277, so order 1
        // ends on page 1.
        QTest::newRow("under a label that leaves room")
            << QList<QList<int>> { { 34, 2 }, { 2 } }
            << QList<QStringList> { QStringList { "página 1 de 2", "Ordem 1" } + label("A", 34) + label("B", 2)
                                        << "Fim da ordem 1",
                                    QStringList { "página 2 de 2", "Ordem 2" } + label("C", 2) << "Fim da ordem 2" };
        QTest::newRow("a page holds it only without the footer")
            << QList<QList<int>> { { 40 } }
            << QList<QStringList> { QStringList { "página 1 de 2", "Ordem 1" } + label("A", 40),
                                    { "página 2 de 2", "Ordem 1", "Fim da ordem 1" } };
        // Order 1 takes 56 mm. Order 2's header and label B (8 + 240 + 6) would pass the page, so
        // both move to page 2, where the footer does not fit and begins page 3.
        QTest::newRow("on the next page only without the footer")
            << QList<QList<int>> { { 2 }, { 40 } }
            << QList<QStringList> { QStringList { "página 1 de 3", "Ordem 1" } + label("A", 2) << "Fim da ordem 1",
                                    QStringList { "página 2 de 3", "Ordem 2" } + label("B", 40),
                                    { "página 3 de 3", "Ordem 2", "Fim da ordem 2" } };
    }
    void kept_group_goes_with_the_outer_footer()
    {
        QFETCH(QList<QList<int>>, orders);
        QFETCH(QList<QStringList>, pages);
        testsupport::SharedDatabase db;
        int order = 0;
        // Labels are lettered across all orders, so order 2's first label follows order 1's last
        // letter.
        char16_t name = u'A';
        for (int o = 0; o < orders.size(); ++o) {
            for (const int rows : orders[o]) {
                for (int i = 1; i <= rows; ++i)
                    db.exec(
                        QStringLiteral("INSERT INTO Process_Flow_Report (flcr_pkey, flcr_sequencia, flcr_oper_code, "
                                       "flcr_id, flcr_order) VALUES (NEWID(), %1, '%2', '%2%3', %4)")
                            .arg(o + 1)
                            .arg(QChar(name))
                            .arg(i)
                            .arg(++order));
                ++name;
            }
        }
        auto report = logged_on(
            QStringLiteral("page A4 margin 10\ntable Process_Flow_Report\nsort {Process_Flow_Report.flcr_order}\n"
                           "group {Process_Flow_Report.flcr_sequencia}\n"
                           "group {Process_Flow_Report.flcr_oper_code} keep\n"
                           "section page_header height 10\n"
                           "  field 0 0 50 8 = 'página ' & page_number & ' de ' & page_count\n"
                           "section group_header 1 height 10 repeat\n"
                           "  field 0 0 50 8 = 'Ordem ' & {Process_Flow_Report.flcr_sequencia}\n"
                           "section group_header 2 height 8\n"
                           "  field 0 0 50 8 = 'Etiqueta ' & {Process_Flow_Report.flcr_oper_code}\n"
                           "section detail height 6\n  field 5 0 50 6 = {Process_Flow_Report.flcr_id}\n"
                           "section group_footer 2 height 6\n  line 0 3 190 3\n"
                           "section group_footer 1 height 10\n"
                           "  field 0 2 80 6 = 'Fim da ordem ' & {Process_Flow_Report.flcr_sequencia}\n"),
            db.connection());
        QList<QStringList> laid_out;
        for (const Page& page : run_report(*report).pages) {
            laid_out << QStringList();
            for (const PageItem& item : page.items) {
                // A rule is recorded as "—" and must end above the bottom margin too.
                if (item.kind == PageItem::Kind::Line) {
                    QVERIFY(qMax(item.line.y1(), item.line.y2()) <= 287 + 1e-6);
                    laid_out.last() << QStringLiteral("—");
                } else {
                    QVERIFY2(item.rect.bottom() <= 287 + 1e-6, qPrintable(item.text));
                    laid_out.last() << item.text;
                }
            }
        }
        QCOMPARE(laid_out, pages);
    }

    // The kept group's end moved across the page's end in steps of half a millimetre, by the
    // height of the report header, over 20 mm, in shapes of kept labels under orders and lots
    // with footers: a kept group a page holds (its headers with those of the outer groups that
    // start with it, its rows, its own and inner footers, under the page header and the repeated
    // headers) never spans two pages; every row is printed once; every header starts on its first
    // row's page and every footer is on its last row's page, except the outer footers after a kept
    // group that a page holds only without them, which begin the next page; every page says which
    // of how many it is. Rows of 6 mm on A4 with a margin of 10 and a page header of 10.
    void kept_groups_across_the_page_end_data()
    {
        // Each row of data gives the group levels, the rows with their keys, and the report
        // header's height at the first step.
        QTest::addColumn<QList<GroupLevel>>("levels");
        QTest::addColumn<GroupRows>("rows");
        QTest::addColumn<double>("first"); // the report header's height at the first step
        const auto g = group_of;
        const auto n = plain_rows;
        // E04's 40 rows take 8 + 240 + 6 = 254 mm, within the 257 left under O2's repeated
        // heading. Its order's footer (10) would pass, so E04 is kept whole apart from the outer
        // footer.
        QTest::newRow("kept labels under orders")
            << QList<GroupLevel> { { 10, true, false, 10 }, { 8, false, true, 6 } }
            << g("O1", g("E01", n(30)) + g("E02", n(3))) + g("O2", g("E03", n(2)) + g("E04", n(40)))
                + g("O3", g("E05", n(4)))
            << 14.0;
        QTest::newRow("two outer footers, the outermost heading not repeated")
            << QList<GroupLevel> { { 10, false, false, 8 }, { 6, true, false, 6 }, { 8, false, true, 6 } }
            << g("O1", g("L1", g("E01", n(28)) + g("E02", n(3))))
                + g("O2", g("L2", g("E03", n(2))) + g("L3", g("E04", n(41)))) + g("O3", g("L4", g("E05", n(3))))
            << 18.0;
        QTest::newRow("inner footers in the kept group")
            << QList<GroupLevel> { { 10, true, false, 10 }, { 8, false, true, 6 }, { 0, false, false, 4 } }
            << g("O1",
                 g("E01", g("S01", n(10)) + g("S02", n(10)) + g("S03", n(8)))
                     + g("E02", g("S04", n(2)) + g("S05", n(1))))
                + g("O2", g("E03", g("S06", n(50))) + g("E04", g("S07", n(3))))
            << 6.0;
        QTest::newRow("kept labels under kept orders")
            << QList<GroupLevel> { { 10, false, true, 10 }, { 8, false, true, 6 } }
            << g("O1", g("E01", n(20)) + g("E02", n(10)) + g("E03", n(3)))
                + g("O2", g("E04", n(30)) + g("E05", n(12)) + g("E06", n(2))) + g("O3", g("E07", n(40)))
            << 1.0;
    }
    // Builds a report from the levels and the rows, computes which kept groups a page holds, then
    // checks the layout at 41 heights of the report header.
    void kept_groups_across_the_page_end()
    {
        QFETCH(QList<GroupLevel>, levels);
        QFETCH(GroupRows, rows);
        QFETCH(double, first);
        // Level l groups by the l-th of these columns.
        static const QStringList columns { QStringLiteral("flcr_oper_code"), QStringLiteral("flcr_ouqu_fkey"),
                                           QStringLiteral("flcr_prod_fkey") };
        const auto levels_n = int(levels.size());
        testsupport::SharedDatabase db;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList values;
            for (int l = 0; l < levels_n; ++l)
                values << u'\'' + rows[r][l] + u'\'';
            // Row ids are "R" and three digits, so "R001" to the last row are found by exact text.
            db.exec(QStringLiteral("INSERT INTO Process_Flow_Report (flcr_pkey, flcr_id, flcr_order, %1) "
                                   "VALUES (NEWID(), 'R%2', %3, %4)")
                        .arg(columns.mid(0, levels_n).join(u", "))
                        .arg(r + 1, 3, 10, QChar(u'0'))
                        .arg(r + 1)
                        .arg(values.join(u", ")));
        }
        QString body = QStringLiteral("table Process_Flow_Report\nsort {Process_Flow_Report.flcr_order}\n"
                                      "section page_header height 10\n"
                                      "  field 0 0 50 8 = 'página ' & page_number & ' de ' & page_count\n"
                                      "section detail height 6\n  field 5 0 50 6 = {Process_Flow_Report.flcr_id}\n");
        // Group l prints "H<l> key" in its header, when it has one, and "F<l> key" in its footer.
        for (int l = 1; l <= levels_n; ++l) {
            const GroupLevel& v = levels[l - 1];
            const QString field = QStringLiteral("{Process_Flow_Report.%1}").arg(columns[l - 1]);
            body += QStringLiteral("group %1%2\n").arg(field, v.keep ? QStringLiteral(" keep") : QString());
            if (v.header > 0)
                body += QStringLiteral("section group_header %1 height %2%3\n  field 0 0 60 %2 = 'H%1 ' & %4\n")
                            .arg(l)
                            .arg(v.header)
                            .arg(v.repeat ? QStringLiteral(" repeat") : QString(), field);
            body += QStringLiteral("section group_footer %1 height %2\n  field 0 0 60 %2 = 'F%1 ' & %3\n")
                        .arg(l)
                        .arg(v.footer)
                        .arg(field);
        }

        // The groups, and what a page holds of the kept ones, from the rows and the heights.
        const auto starts = [&](int l, int r) { return r == 0 || rows[r].mid(0, l) != rows[r - 1].mid(0, l); };
        // Row r ends a group of level l when its first l keys differ from the next row's. The last
        // row ends every level.
        const auto ends
            = [&](int l, int r) { return r == rows.size() - 1 || rows[r].mid(0, l) != rows[r + 1].mid(0, l); };
        struct Group
        {
            int level, first, last;
            QString header, footer;
            // Mirrors what the layout must do: a kept group whose headers, rows and own and inner
            // footers fit on a page never spans two pages.
            bool whole = false; // kept, and a page holds it
            bool apart = false; // kept, and a page holds it only without the outer footers
        };
        QList<Group> groups;
        for (int l = 1; l <= levels_n; ++l) {
            for (int r = 0; r < rows.size(); ++r) {
                if (!starts(l, r))
                    continue;
                Group group { l, r, r, QStringLiteral("H%1 %2").arg(l).arg(rows[r][l - 1]),
                              QStringLiteral("F%1 %2").arg(l).arg(rows[r][l - 1]) };
                while (!ends(l, group.last))
                    ++group.last;
                // The headers of outer groups that start on the same row print together with the
                // kept group's own header. outermost is the outermost such level.
                if (levels[l - 1].keep) {
                    int outermost = l;
                    while (outermost > 1 && starts(outermost - 1, r))
                        --outermost;
                    // room is the A4 body of 277 mm less the 10 mm page header. Outer levels above
                    // outermost that repeat or are kept take their header's height of every page.
                    // own gathers the group's share of headers, rows of 6 and footers. outer
                    // gathers the footers of enclosing groups ending at those rows.
                    double room = 277 - 10, own = 0, outer = 0;
                    for (int k = 1; k < outermost; ++k)
                        if (levels[k - 1].repeat || levels[k - 1].keep)
                            room -= levels[k - 1].header;
                    for (int i = r; i <= group.last; ++i) {
                        for (int k = i == r ? outermost : l + 1; k <= levels_n; ++k)
                            if (starts(k, i))
                                own += levels[k - 1].header;
                        own += 6;
                        for (int k = 1; k <= levels_n; ++k)
                            if (ends(k, i))
                                (k >= l ? own : outer) += levels[k - 1].footer;
                    }
                    // whole: a page holds the group. apart: it holds it only without the outer
                    // footers that end with it.
                    group.whole = own <= room + 1e-6;
                    group.apart = group.whole && own + outer > room + 1e-6;
                }
                groups << group;
            }
        }

        // 41 steps of 0.5 mm move every group's end across the page's end over 20 mm.
        for (int step = 0; step <= 40; ++step) {
            const QString where = QStringLiteral("report header of %1 mm").arg(first + step * 0.5);
            auto report = logged_on(QStringLiteral("page A4 margin 10\nsection report_header height %1\n"
                                                   "  text 0 0 50 1 \"Início\"\n")
                                            .arg(first + step * 0.5)
                                        + body,
                                    db.connection());
            QList<QStringList> pages;
            // Each text's pages and positions, both counted from 0, in print order.
            QHash<QString, QList<QPair<int, int>>> at; // each text's pages and places on them
            for (const Page& page : run_report(*report).pages) {
                pages << QStringList();
                for (const PageItem& item : page.items) {
                    at[item.text] << qMakePair(int(pages.size()) - 1, int(pages.last().size()));
                    pages.last() << item.text;
                }
            }
            // Builds a failure message: the step, what failed, and every page's texts.
            const auto shown = [&](const QString& what) {
                QStringList lines;
                for (int p = 0; p < pages.size(); ++p)
                    lines << QStringLiteral("%1: %2").arg(p + 1).arg(pages[p].join(u' '));
                return QStringLiteral("%1, %2\n%3").arg(where, what, lines.join(u'\n'));
            };
            // Each page begins with "página p de n", n being the final page count.
            for (int p = 0; p < pages.size(); ++p)
                QVERIFY2(pages[p].value(0) == QStringLiteral("página %1 de %2").arg(p + 1).arg(pages.size()),
                         qPrintable(shown(QStringLiteral("page %1").arg(p + 1))));
            // A row's page, or -1 when the row is missing or printed more than once.
            const auto page_of_row = [&](int r) {
                const QString id = QStringLiteral("R%1").arg(r + 1, 3, 10, QChar(u'0'));
                return at.value(id).size() == 1 ? at.value(id).first().first : -1;
            };
            for (int r = 0; r < rows.size(); ++r)
                QVERIFY2(page_of_row(r) >= 0, qPrintable(shown(QStringLiteral("row %1 printed once").arg(r + 1))));
            // A header must be on its first row's page. A whole kept group's first and last rows
            // share a page. A footer is printed exactly once.
            for (const Group& group : std::as_const(groups)) {
                const int p = page_of_row(group.first), q = page_of_row(group.last);
                if (levels[group.level - 1].header > 0)
                    QVERIFY2(at.value(group.header).value(0).first == p, qPrintable(shown(group.header)));
                if (group.whole)
                    QVERIFY2(p == q, qPrintable(shown(group.header + QStringLiteral(" kept whole"))));
                const QList<QPair<int, int>> footer = at.value(group.footer);
                QVERIFY2(footer.size() == 1, qPrintable(shown(group.footer)));
                // A footer on its last row's page is what the layout must do in every case.
                if (footer.first().first == q)
                    continue;
                // Otherwise the footer must follow an inner apart group ending at the same row,
                // and begin the next page.
                bool apart = false;
                for (const Group& inner : std::as_const(groups))
                    apart = apart || (inner.apart && inner.level > group.level && inner.last == group.last);
                QVERIFY2(apart && footer.first().first == q + 1,
                         qPrintable(shown(group.footer + QStringLiteral(" with its last row"))));
                // Nothing before the footer on that page is a row, only the page header and
                // repeated headings.
                for (int i = 0; i < footer.first().second; ++i)
                    QVERIFY2(!pages[q + 1][i].startsWith(u'R'),
                             qPrintable(shown(group.footer + QStringLiteral(" begins the page"))));
            }
        }
    }

    // Kept groups on hostile layouts end, every row printed once and on the paper: a group of
    // 20,000 rows, rows of no height, a heading taller than a page, a row taller than a page (one
    // word of 1,000 letters in a narrow frame), a page header that leaves no room.
    void kept_groups_on_hostile_layouts_data()
    {
        // Each row gives sections, a row count, and whether rows can be printed at all. They
        // cannot when the 300 mm page header exceeds the A4 paper.
        QTest::addColumn<QString>("sections");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("printed"); // under a page header that leaves room
        const QString header = QStringLiteral("section group_header 1 height 10\n  text 0 0 50 8 \"Cabeçalho\"\n");
        const QString detail
            = QStringLiteral("section detail height 5\n  field 0 0 50 5 = {Process_Flow_Report.flcr_id}\n");
        QTest::newRow("20,000 rows") << header + detail << 20000 << true;
        QTest::newRow("rows of no height")
            << header + QStringLiteral("section detail height 0\n  field 0 0 50 0 = {Process_Flow_Report.flcr_id}\n")
            << 3000 << true;
        QTest::newRow("heading taller than a page")
            << QStringLiteral("section group_header 1 height 400\n  text 0 0 50 8 \"Cabeçalho\"\n") + detail << 50
            << true;
        // The second detail holds a 20 mm wide growing field. With a 1,000-letter word, each row
        // grows past a page.
        QTest::newRow("row taller than a page") << header + detail
                + QStringLiteral("section detail height 5\n"
                                 "  field 0 0 20 5 grow = {Process_Flow_Report.flcr_coletor_bloqueado_memo}\n")
                                                << 5 << true;
        QTest::newRow("page header leaves no room")
            << QStringLiteral("section page_header height 300\n  text 0 0 50 8 \"Alto\"\n") + header + detail << 50
            << false;
    }
    void kept_groups_on_hostile_layouts()
    {
        QFETCH(QString, sections);
        QFETCH(int, rows);
        QFETCH(bool, printed);
        testsupport::SharedDatabase db;
        // Rows of the 5-row case get the long word. The other cases get one letter.
        const QString texto = rows <= 5 ? QString(1000, u'W') : QStringLiteral("x");
        // Inserts in batches of 500 rows per statement. Ids are "K" and seven digits, unique and
        // easy to tell from the headers.
        for (int first = 1; first <= rows; first += 500) {
            QStringList values;
            for (int i = first; i < first + 500 && i <= rows; ++i)
                values << QStringLiteral("('{0D000000-0000-4000-8000-%1}', '%2', 'K%3', %4)")
                              .arg(i, 12, 10, QChar(u'0'))
                              .arg(texto)
                              .arg(i, 7, 10, QChar(u'0'))
                              .arg(i);
            db.exec(QStringLiteral("INSERT INTO Process_Flow_Report (flcr_pkey, flcr_coletor_bloqueado_memo, flcr_id, "
                                   "flcr_order) "
                                   "VALUES ")
                    + values.join(QStringLiteral(", ")));
        }
        // Every row falls in one kept group.
        auto report = logged_on(QStringLiteral("page A4 margin 10\ntable Process_Flow_Report\n"
                                               "sort {Process_Flow_Report.flcr_order}\n"
                                               "group {Process_Flow_Report.flcr_sequencia} keep\n")
                                    + sections,
                                db.connection());
        const LaidOutReport laid_out = run_report(*report);
        QHash<QString, int> seen;
        for (const Page& page : laid_out.pages) {
            for (const PageItem& item : page.items) {
                // No item may pass the paper's bottom edge, and each row may be printed at most
                // once.
                QVERIFY2(item.rect.bottom() <= 297 + 1e-6, qPrintable(item.text.left(40)));
                if (item.text.startsWith(u'K'))
                    QVERIFY2(++seen[item.text] == 1, qPrintable(item.text));
            }
        }
        // All rows printed, or none when the page header leaves no room.
        QCOMPARE(seen.size(), printed ? rows : 0);
    }

    // A page header taller than the page still ends: cut at the page's foot, with nothing below.
    void header_taller_than_the_page_ends()
    {
        // The 150 mm page header exceeds the 80 mm body. "Alto" at its top is printed. "Fora", at
        // 120 mm, lies beyond the page's foot and is dropped, along with every detail row.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report = logged_on(QStringLiteral("page 100x100 margin 10\ntable Production_Order_Moviment\n"
                                               "section page_header height 150\n  text 0 0 50 8 \"Alto\"\n"
                                               "  text 0 120 50 8 \"Fora\"\n"
                                               "section detail height 10\n"
                                               "  field 0 0 50 8 = {Production_Order_Moviment.prom_qty_sequencia}\n"),
                                db.connection());
        const LaidOutReport pages = run_report(*report);
        QCOMPARE(texts(pages), QStringList { QStringLiteral("Alto") });
    }

    // A sub-report object passes a value of the main report's row to a parameter of the
    // sub-report, which selects by it: each order lists its own batches.
    void subreport_link_selects_by_the_row()
    {
        // The sub-report's parameter Ordem gets each order's key, and its selection compares the
        // batches' foreign key with it.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report
            = logged_on(QStringLiteral("table Production_Order\n"
                                       "sort {Production_Order.pror_docu_numb}\n"
                                       "section detail height 20\n"
                                       "  field 0 0 50 6 = {Production_Order.pror_docu_numb}\n"
                                       "  subreport 0 6 100 14 Lotes link Ordem = {Production_Order.pror_pkey}\n"
                                       "subreport Lotes\n"
                                       "  parameter Ordem text\n"
                                       "  table Production_Order_Moviment\n"
                                       "  selection {Production_Order_Moviment.prom_pror_fkey} = {?Ordem}\n"
                                       "  sort {Production_Order_Moviment.prom_qty_sequencia}\n"
                                       "  section detail height 4\n"
                                       "    field 0 0 50 4 = {Production_Order_Moviment.prom_qty_sequencia}\n"
                                       "end\n"),
                        db.connection());
        // open_subreport gives the sub-report, whose tables must be logged on separately from the
        // main report's.
        for (Table& t : report->open_subreport(QStringLiteral("Lotes"))->tables())
            report->log_on(t, db.connection());
        // Each order's batches lie inside the frame under it (the margin is 10 mm, each detail 20).
        const LaidOutReport laid_out = run_report(*report);
        // The order number is at 10 + 20k and 6 mm tall, and the sub-report's frame is at 16 + 20k
        // and 14 mm tall, for the k-th order counted from 0.
        int order = -1;
        for (const PageItem& item : laid_out.pages.first().items) {
            // Batch texts have a slash. Every text without one starts the next order.
            const bool batch = item.text.contains(u'/');
            order += batch ? 0 : 1;
            const QRectF frame = batch ? QRectF(10, 16 + 20 * order, 100, 14) : QRectF(10, 10 + 20 * order, 50, 6);
            QVERIFY2(frame.contains(item.rect), qPrintable(item.text));
        }
        QCOMPARE(texts(laid_out),
                 (QStringList { QStringLiteral("0000001001"), QStringLiteral("1/1"), QStringLiteral("0000001002"),
                                QStringLiteral("1/1"), QStringLiteral("0000001003"), QStringLiteral("1/3"),
                                QStringLiteral("2/3"), QStringLiteral("3/3") }));

        // The linked parameter must be one the sub-report declares.
        try {
            Report::parse(QStringLiteral("section detail height 5\n  subreport 0 0 10 5 S link Nada = 1\n"
                                         "subreport S\n  parameter Outro text\nend\n"),
                          QStringLiteral("ligado.report"));
            QFAIL("an undeclared parameter was linked");
        } catch (const platform::Error& e) {
            QVERIFY2(e.description().startsWith(QStringLiteral("ligado.report:2:")), qPrintable(e.description()));
        }
    }

    // A growing sub-report's frame takes the height its sections took: order 1003's three
    // batches in a frame of one, its row grown and the next order below them.
    void growing_subreport_takes_its_rows()
    {
        // Orders run descending, so 1003 comes first. Its sub-report frame is 5 mm tall but holds
        // three batches of 5, so it grows by 10 mm.
        testsupport::SharedDatabase db;
        database::load_demo_data(db.connection());
        auto report
            = logged_on(QStringLiteral("table Production_Order\n"
                                       "sort {Production_Order.pror_docu_numb} descending\n"
                                       "section detail height 12\n"
                                       "  field 0 0 50 6 = {Production_Order.pror_docu_numb}\n"
                                       "  subreport 0 6 100 5 Lotes grow link Ordem = {Production_Order.pror_pkey}\n"
                                       "  line 0 11 100 11\n"
                                       "subreport Lotes\n"
                                       "  parameter Ordem text\n"
                                       "  table Production_Order_Moviment\n"
                                       "  selection {Production_Order_Moviment.prom_pror_fkey} = {?Ordem}\n"
                                       "  sort {Production_Order_Moviment.prom_qty_sequencia}\n"
                                       "  section detail height 5\n"
                                       "    field 0 0 50 5 = {Production_Order_Moviment.prom_qty_sequencia}\n"
                                       "end\n"),
                        db.connection());
        for (Table& t : report->open_subreport(QStringLiteral("Lotes"))->tables())
            report->log_on(t, db.connection());
        const LaidOutReport laid_out = run_report(*report);
        QCOMPARE(texts(laid_out),
                 (QStringList { QStringLiteral("0000001003"), QStringLiteral("1/3"), QStringLiteral("2/3"),
                                QStringLiteral("3/3"), QStringLiteral("0000001002"), QStringLiteral("1/1"),
                                QStringLiteral("0000001001"), QStringLiteral("1/1") }));
        // Item order: 1003's number, its three batches, the rule, then order 1002's number.
        const QList<PageItem>& items = laid_out.pages.first().items;
        // 10 mm of margin, 6 of the number, three batches of 5: the rule under them, the next order
        // under the rule.
        QCOMPARE(items[3].rect, QRectF(10, 26, 50, 5));
        // The rule, at 10 + 11 = 21, moves down by the 10 mm of growth to 31.
        QCOMPARE(items[4].line.y1(), 31.0);
        // The next detail starts 12 + 10 mm after the first, at 10 + 22 = 32.
        QCOMPARE(items[5].rect.top(), 32.0);
    }

    void rtf_escapes()
    {
        QCOMPARE(rtf_escape(QStringLiteral("Ação {x}\\")), QByteArray("A\\u231?\\u227?o \\{x\\}\\\\"));
        LaidOutReport pages;
        pages.page_size = QSizeF(210, 297);
        PageItem a;
        a.text = QStringLiteral("Produção");
        a.rect = QRectF(10, 10, 50, 5);
        PageItem b = a;
        b.text = QStringLiteral("10");
        b.rect.moveLeft(100);
        // On the first page, b (left at 100) comes before a (left at 10) in item order. The RTF
        // still writes "Produção" before "10" with a tab between them, so items on one line go
        // left to right. Two pages need one \page.
        pages.pages = { Page { { b, a } }, Page { { a } } };
        const QByteArray rtf = rtf_document(pages);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("Produ\\u231?\\u227?o}\\tab {\\fs18 10}"));
        QCOMPARE(rtf.count("\\page"), 1);
    }

    // DOC export is refused with no file left behind. Replacing a folder fails with
    // ERROR_FILE_IN_USE. RTF export works.
    void export_refusals()
    {
        testsupport::SharedDatabase db;
        auto report = logged_on(QStringLiteral("section detail height 5\n  text 0 0 10 5 \"a\"\n"), db.connection());
        QTemporaryDir dir;
        report->export_options() = { FORMAT_DOC, DESTINATION_DISK_FILE, dir.filePath(QStringLiteral("a.doc")) };
        try {
            export_report(*report);
            QFAIL("DOC exported");
        } catch (const platform::Error& e) {
            QVERIFY(e.description().contains(QStringLiteral("não está disponível")));
        }
        // The refusal happens before anything is written.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.doc"))));

        // A target that cannot be replaced (here a folder of that name).
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("busy.pdf")));
        report->export_options() = { FORMAT_PDF, DESTINATION_DISK_FILE, dir.filePath(QStringLiteral("busy.pdf")) };
        try {
            export_report(*report);
            QFAIL("replaced");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), ERROR_FILE_IN_USE);
        }
        // RTF goes through.
        report->export_options() = { FORMAT_RTF, DESTINATION_DISK_FILE, dir.filePath(QStringLiteral("a.rtf")) };
        export_report(*report);
        QFile rtf(dir.filePath(QStringLiteral("a.rtf")));
        QVERIFY(rtf.open(QIODevice::ReadOnly));
        QVERIFY(rtf.readAll().startsWith("{\\rtf1"));
    }

    // A file system that takes a write only in part (a full disk; here a limit on the size of
    // this process's files) fails the export with the failing write's reason, and leaves the
    // earlier file byte for byte as it was, with no temporary file beside it. Up to 16 KB a
    // buffered file takes every write whole and cuts only its final flush.
    void export_that_cannot_write_every_byte_data()
    {
        // Runs each format at two file-size limits. Under the comment's 16 KB, 6000 fails only at
        // the final flush, while 24000 fails in the middle of writes.
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("limit");
        for (const int format : { FORMAT_PDF, FORMAT_RTF })
            for (const int limit : { 6000, 24000 })
                QTest::addRow("%s, limit %d", format == FORMAT_PDF ? "PDF" : "RTF", limit) << format << limit;
    }

    void export_that_cannot_write_every_byte()
    {
        QFETCH(int, format);
        // The report has no table, so no database is logged on and only the export writes files.
        QFETCH(int, limit);
        // No table: nothing but the export writes a file meanwhile.
        QStringList lines;
        for (int i = 1; i <= 6000; ++i)
            lines << QStringLiteral("linha %1 do relatório").arg(i);
        auto report = Report::parse(QStringLiteral("page A4 margin 10\nparameter Texto text\n"
                                                   "section detail height 5\n  field 0 0 120 5 grow = {?Texto}\n"),
                                    QStringLiteral("teste.report"));
        report->parameter_field(QStringLiteral("Texto"))->current_values = { lines.join(u'\n') };
        QTemporaryDir dir;
        const QString name = format == FORMAT_PDF ? QStringLiteral("r.pdf") : QStringLiteral("r.rtf");

        // Where there is room the whole export is larger than the limit.
        report->export_options() = { format, DESTINATION_DISK_FILE, dir.filePath(QStringLiteral("room.") + name) };
        export_report(*report);
        // More than twice the limit, so the limit surely cuts the export.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("room.") + name)).size() > 2 * limit);
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("room.") + name)));

        const QString target = dir.filePath(name);
        // 1,208 bytes of a repeating pattern stand for the earlier export.
        QByteArray earlier(1208, '\0');
        for (int i = 0; i < earlier.size(); ++i)
            earlier[i] = char(i * 31);
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(earlier), earlier.size());
        }
        report->export_options() = { format, DESTINATION_DISK_FILE, target };
        QString error = QStringLiteral("<exported>");
        {
            // The size limit applies only while limite lives, inside these braces.
            testsupport::LimiteDeGravacao limite { rlim_t(limit) };
            QVERIFY(limite.valido());
            try {
                export_report(*report);
            } catch (const platform::Error& e) {
                error = e.description();
            }
        }
        // The error names the target and the system's reason for the failed write.
        QCOMPARE(error, QStringLiteral("Não foi possível gravar o arquivo %1: File too large").arg(target));
        QFile after(target);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The earlier file is unchanged byte for byte, and the listing shows no temporary file
        // beside it.
        QCOMPARE(after.readAll(), earlier);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { name });
    }
};

// QTEST_MAIN builds a full application, which the viewer's widgets need.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
