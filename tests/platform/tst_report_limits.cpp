// The report engine on hostile files and texts: values no print has are refused when the file
// is read, the layout ends on any file and text, and a word is broken in one pass.

#include "platform/Error.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Report.h"
#include "platform/report_engine/TextLines.h"

#include <QRegularExpression>
#include <QtTest>

using namespace platform::report_engine;

namespace {

// The page limit lowered for one test, and given back whatever happens there.
class PageLimit
{
public:
    explicit PageLimit(qlonglong pages)
        : m_old(page_limit())
    {
        set_page_limit(pages);
    }
    ~PageLimit() { set_page_limit(m_old); }
    PageLimit(const PageLimit&) = delete;
    PageLimit& operator=(const PageLimit&) = delete;

private:
    qlonglong m_old;
};

QString error_of(const std::function<void()>& run)
{
    try {
        run();
    } catch (const platform::Error& e) {
        return e.description();
    }
    return {};
}

// The texts of the page whose start is given, one per item.
QStringList starting_with(const Page& page, const QString& start)
{
    QStringList out;
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Text && item.text.startsWith(start))
            out << item.text;
    return out;
}

// A report of one row whose detail shows the parameter Texto in a growing field, under a page
// header of 18 mm that shows the object given.
std::shared_ptr<Report> counted_text(const QString& page_header_field, const QString& text)
{
    auto report = Report::parse(QStringLiteral("page A4 margin 10\nparameter Texto text\n"
                                               "section page_header height 18\n  %1\n"
                                               "section detail height 6\n  field 0 0 60 6 grow = {?Texto}\n")
                                    .arg(page_header_field),
                                QStringLiteral("contado.report"));
    report->parameter_field(QStringLiteral("Texto"))->current_values = { text };
    return report;
}

QString numbered_lines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("linha %1").arg(i);
    return lines.join(u'\n');
}

} // namespace

class TestReportLimits : public QObject
{
    Q_OBJECT

private slots:
    // Each value no paper or type has, in each place that takes a length or a letter size, is
    // refused when the file is read, naming the file, the line and what was wrong; so are a
    // margin that leaves no room on the page and levels that are no group's.
    void values_no_print_has_are_refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString detail = QStringLiteral("section detail height 10\n");
        struct Place
        {
            const char* name;
            QString text; // %1 is the value
            int line;
            QString what;
        };
        const QList<Place> places {
            { "section height", QStringLiteral("section detail height %1\n"), 1, QStringLiteral("a altura da seção") },
            { "margin", QStringLiteral("page A4 margin %1\n") + detail, 1, QStringLiteral("a margem") },
            { "page width", QStringLiteral("page %1x297\n") + detail, 1, QStringLiteral("a largura da página") },
            { "page height", QStringLiteral("page 210x%1\n") + detail, 1, QStringLiteral("a altura da página") },
            { "repeated header",
              QStringLiteral("group {@G}\nformula G = 1\nsection group_header 1 height %1 repeat\n") + detail, 3,
              QStringLiteral("a altura da seção") },
            { "font size", detail + QStringLiteral("  text 0 0 50 6 size %1 \"Texto\"\n"), 2,
              QStringLiteral("o tamanho da letra") },
            { "line width", detail + QStringLiteral("  line 0 5 100 5 width %1\n"), 2,
              QStringLiteral("a espessura da linha") },
            { "box width", detail + QStringLiteral("  box 0 0 %1 6\n"), 2, QStringLiteral("a largura") },
            { "field top", detail + QStringLiteral("  field 0 %1 50 6 = 'a'\n"), 2, QStringLiteral("a posição y") },
        };
        for (const Place& place : places)
            for (const char* value : { "nan", "inf", "-5", "1e9" })
                QTest::addRow("%s %s", place.name, value)
                    << place.text.arg(QLatin1String(value))
                    << QStringLiteral("teste.report:%1: valor inválido para %2: \"%3\"")
                           .arg(place.line)
                           .arg(place.what, QLatin1String(value));
        QTest::newRow("zero page width") << "page 0x297\n" + detail
                                         << "teste.report:1: valor inválido para a largura da página: \"0\"";
        QTest::newRow("margin of 150 mm on A4") << "page A4 margin 150\n"
                + detail << "teste.report:1: a margem de 150 mm não deixa área de impressão na página de 210 x 297 mm";
        QTest::newRow("margin as wide as the page") << "page 100x300 margin 50\n"
                + detail << "teste.report:1: a margem de 50 mm não deixa área de impressão na página de 100 x 300 mm";
        QTest::newRow("group level NaN") << "group {@G}\nformula G = 1\nsection group_header nan height 6\n"
                                         << "teste.report:3: nível de grupo inválido: \"nan\"";
        QTest::newRow("group level 1.5") << "group {@G}\nformula G = 1\nsection group_footer 1.5 height 6\n"
                                         << "teste.report:3: nível de grupo inválido: \"1.5\"";
        QTest::newRow("group level 0") << "group {@G}\nformula G = 1\nsection group_header 0 height 6\n"
                                       << "teste.report:3: nível de grupo inválido: \"0\"";
        QTest::newRow("sum level NaN") << "group {@G}\nformula G = 1\nsum S group nan = 1\n"
                                       << "teste.report:3: nível de grupo inválido: \"nan\"";
        QTest::newRow("sum level -1") << "group {@G}\nformula G = 1\nsum S group -1 = 1\n"
                                      << "teste.report:3: nível de grupo inválido: \"-1\"";
        // The groups may be declared after the sections: a level is checked against all of them.
        QTest::newRow("header of a group that does not exist")
            << "section group_header 2 height 6\n  text 0 0 10 5 \"a\"\ngroup {@G}\nformula G = 1\n"
            << "teste.report:1: a seção group_header pede o grupo 2, que não existe (o relatório tem 1)";
        QTest::newRow("sum of a group that does not exist")
            << "formula G = 1\nsum S group 1 = 1\n"
            << "teste.report:2: a soma \"S\" pede o grupo 1, que não existe (o relatório tem 0)";
        QTest::newRow("in a sub-report, against its own groups")
            << "group {@G}\nformula G = 1\nsubreport SUB\nsection group_header 1 height 6\nend\n"
            << "teste.report:4: a seção group_header pede o grupo 1, que não existe (o relatório tem 0)";
    }
    void values_no_print_has_are_refused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString error = error_of([&] { Report::parse(text, QStringLiteral("teste.report")); });
        QVERIFY2(error.startsWith(message), qPrintable(error.isEmpty() ? QStringLiteral("accepted") : error));
    }

    // The bounds are bounds: values up to them are read as they stand.
    void values_at_the_bounds_are_read()
    {
        const auto report = Report::parse(QStringLiteral("page 10000x10000 margin 4999.9\n"
                                                         "group {@G}\nformula G = 1\nsum S group 0 = 1\n"
                                                         "section group_header 1 height 0 repeat\n"
                                                         "section detail height 10000\n"
                                                         "  text 0 0 0 0 size 1 \"a\"\n"
                                                         "  line 10000 10000 0 0 width 0\n"
                                                         "  box 0 0 10000 10000 width 10000\n"
                                                         "  text 0 0 10 10 size 1000 \"b\"\n"),
                                          QStringLiteral("teste.report"));
        QCOMPARE(report->page_size(), QSizeF(10000, 10000));
        QCOMPARE(report->margin(), 4999.9);
        QCOMPARE(report->sections().last().height, 10000.0);
        QCOMPARE(report->sections().last().objects.last().font_size, 1000.0);
    }

    // Past the page limit the layout ends with its error. The limit counts the pages of every
    // pass that settles the page count: a report of P pages that prints the count lays out 2P.
    void a_layout_past_the_page_limit_ends()
    {
        const auto report
            = counted_text(QStringLiteral("field 0 0 60 6 = page_number & '/' & page_count"), numbered_lines(300));
        const qlonglong pages = run_report(*report).pages.size();
        QVERIFY2(pages > 3, qPrintable(QString::number(pages)));
        {
            const PageLimit limit(2 * pages);
            const LaidOutReport laid_out = run_report(*report);
            QCOMPARE(laid_out.pages.size(), pages);
            QCOMPARE(starting_with(laid_out.pages.last(), QStringLiteral("%1/").arg(pages)),
                     QStringList { QStringLiteral("%1/%1").arg(pages) });
        }
        const PageLimit limit(2 * pages - 1);
        QCOMPARE(error_of([&] { run_report(*report); }),
                 QStringLiteral("Relatório contado.report: a impressão passa do limite de %1 páginas e foi "
                                "interrompida. Verifique a seleção e as alturas das seções e dos textos do relatório.")
                     .arg(2 * pages - 1));
    }

    // A page header whose growing text shows the count and a number that lengthens or shortens
    // with it, over a text of 625 lines: the layout's height depends on its own count. Every
    // page printed shows the count of pages printed, or the layout says it could not settle it.
    void a_count_that_does_not_settle_is_never_printed_wrong()
    {
        const auto report = counted_text(QStringLiteral("field 0 0 40 6 grow = 'página ' & page_number & ' de ' & "
                                                        "page_count & ' ' & (1 / page_count)"),
                                         numbered_lines(625));
        LaidOutReport laid_out;
        const QString error = error_of([&] { laid_out = run_report(*report); });
        if (!error.isEmpty()) {
            QVERIFY2(error.contains(QStringLiteral("o total de páginas não se acerta")), qPrintable(error));
            return;
        }
        const auto count = laid_out.pages.size();
        for (qsizetype p = 0; p < count; ++p) {
            const QStringList heading = starting_with(laid_out.pages[p], QStringLiteral("página "));
            QCOMPARE(heading.size(), 1);
            QVERIFY2(heading.first().simplified().startsWith(QStringLiteral("página %1 de %2 ").arg(p + 1).arg(count)),
                     qPrintable(heading.first()));
        }
    }

    // A page size given after the file is read (the preview's page-size command) that leaves
    // nothing between the margins is refused when the pages are made.
    void a_user_page_size_inside_the_margins_is_refused()
    {
        const auto report = counted_text(QStringLiteral("text 0 0 60 6 \"a\""), QStringLiteral("b"));
        report->set_user_page_size(50, 50); // pixels: 13.2 mm, inside the margins of 10 mm
        const QString error = error_of([&] { run_report(*report); });
        QVERIFY2(error.startsWith(QStringLiteral("Relatório contado.report: a margem de 10 mm não deixa área de "
                                                 "impressão na página de 13.2")),
                 qPrintable(error));
    }

    // A frame narrower than one of the text's characters (width 0, negative, less than a letter)
    // breaks nothing: each paragraph is one line, cut at the frame, never a character a line.
    void a_frame_narrower_than_a_character_breaks_nothing_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString word = QStringLiteral("PARAFUSO").repeated(50);
        QTest::newRow("width 0") << 0.0 << word << QStringList { word };
        QTest::newRow("width -50") << -50.0 << word << QStringList { word };
        QTest::newRow("width 0.001 mm") << 0.001 << word << QStringList { word };
        QTest::newRow("narrower than one letter") << 1.0 << word << QStringList { word };
        QTest::newRow("narrower than its widest letter")
            << 2.0 << QStringLiteral("iiiiiiiiiiWiiii") << QStringList { QStringLiteral("iiiiiiiiiiWiiii") };
        QTest::newRow("words at blanks are not broken either")
            << 0.0 << QStringLiteral("um dois três") << QStringList { QStringLiteral("um dois três") };
        QTest::newRow("its own line breaks stay")
            << 0.0 << QStringLiteral("um\ndois") << QStringList { QStringLiteral("um"), QStringLiteral("dois") };
    }
    void a_frame_narrower_than_a_character_breaks_nothing()
    {
        QFETCH(double, width);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(break_lines(text, width, 9, false), lines);
    }

    // A word wider than the frame is cut at the frame's width: every piece but the last is as
    // long as the frame holds, and the pieces give the word back. The same in a report's
    // growing field of width 0, which takes one line.
    void a_long_word_is_cut_at_the_frame()
    {
        QString word;
        for (int i = 0; i < 20000; ++i)
            word += QChar(u'A' + i % 26);
        const double width = 50;
        const QStringList lines = break_lines(word, width, 9, false);
        QVERIFY(lines.size() > 100);
        QCOMPARE(lines.join(QString()), word);
        const double room = width * 0.99;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QVERIFY(text_width(lines[i], 9, false) <= room + 1e-9);
            QVERIFY(text_width(lines[i] + lines[i + 1].front(), 9, false) > room - 1e-9);
        }
        QVERIFY(text_width(lines.last(), 9, false) <= room + 1e-9);

        auto report = Report::parse(QStringLiteral("parameter Texto text\nsection detail height 6\n"
                                                   "  field 0 0 0 6 grow = {?Texto}\n"),
                                    QStringLiteral("estreito.report"));
        report->parameter_field(QStringLiteral("Texto"))->current_values = { word };
        const LaidOutReport laid_out = run_report(*report);
        QCOMPARE(laid_out.pages.size(), 1);
        QCOMPARE(laid_out.pages.first().items.first().lines, QStringList { word });
    }
};

QTEST_MAIN(TestReportLimits)
#include "tst_report_limits.moc"
