// The report run: the file search, what the caller sets, and what is printed, without screens.

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/report_engine/Layout.h"
#include "platform/report_engine/Report.h"
#include "reports/Cls_Crystal.h"
#include "reports/ReportHost.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using platform::report_engine::Report;

namespace {

// Records what the run would have shown or printed.
struct RecordingHost final : ReportHost
{
    // Texts passed to warning, in call order; tests compare the whole list to check that exactly
    // one warning was shown.
    QStringList warnings;
    QStringList errors;
    int prints = 0;
    int previews = 0;
    bool setup_answer = true;
    void warning(const QString& text) override { warnings << text; }
    // Records the description of a platform::Error, or what() for any other exception, so tests
    // can compare the text the box would show.
    void error_box(const std::exception& e) override
    {
        const auto* error = dynamic_cast<const platform::Error*>(&e);
        errors << (error ? error->description() : QString::fromUtf8(e.what()));
    }
    // Returns setup_answer; printing_choices switches it to false to follow the run's path when
    // setup is refused.
    bool printer_setup(Report&) override { return setup_answer; }
    void print(Report&, bool) override { ++prints; }
    // Counts the preview and reports it as shown.
    bool preview(const std::shared_ptr<Report>&, const PreviewRequest&) override
    {
        ++previews;
        return true;
    }
};

// Creates the parent folders before writing the UTF-8 text. A failed open ends only this helper,
// through QVERIFY.
void write(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// Runs the report through the engine and collects the text of every printed item, page by page, in
// print order.
QStringList printed(const Report& report)
{
    QStringList out;
    for (const auto& page : platform::report_engine::run_report(report).pages)
        for (const auto& item : page.items)
            out << item.text;
    return out;
}

// Layout text joining each order to its product, with its own selection of ids 1 and 2 and one
// detail field printing the document number. The demo data holds three orders, as the count check
// in selections shows.
const QString ORDERS = QStringLiteral("table Production_Order fields pror_id pror_docu_numb\n"
                                      "table Product join {Product.prod_pkey} = {Production_Order.pror_prod_fkey}\n"
                                      "selection {Production_Order.pror_id} = 1 or {Production_Order.pror_id} = 2\n"
                                      "section detail height 5\n"
                                      "  field 0 0 40 5 = {Production_Order.pror_docu_numb}\n");

} // namespace

class TestClsCrystal : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    // A single recorder is installed for the whole run; init resets it by assignment, so the
    // installed pointer stays valid.
    RecordingHost host;
    std::unique_ptr<testsupport::SharedDatabase> db;

    // Path of a folder under the test's root, with the trailing slash that Report_Directory
    // returns.
    QString folder(const QString& name) const { return root.filePath(name) + u'/'; }

    // Writes the layout as TESTE.report and asks for TESTE.rpt; the run reads the .report file of
    // the same base name. Returns the report, or null when the run was refused.
    std::shared_ptr<Report> run(Cls_Crystal& crystal, const QString& text)
    {
        write(folder(QStringLiteral("rel")) + QStringLiteral("TESTE.report"), text);
        crystal.Report_Directory(folder(QStringLiteral("rel")));
        crystal.Report_Filename(QStringLiteral("TESTE.rpt"));
        return crystal.ShowReport(false, true, false);
    }

private slots:
    void initTestCase()
    {
        // Points the settings location into the temporary root, so the folder settings below are
        // read from a private file.
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvenar"),
                           QStringLiteral("Coletor"));
        // Written with the other system's separators, as a user copying them would.
        settings.setValue(QStringLiteral("relatorios/pasta_rede"),
                          QString(root.filePath(QStringLiteral("T/REPORTS"))).replace(u'/', u'\\'));
        settings.setValue(QStringLiteral("relatorios/pasta_local"), root.filePath(QStringLiteral("D/ReportsNew")));
        settings.sync();
        install_report_host(&host);
    }
    void cleanupTestCase() { install_report_host(nullptr); }
    // Each test gets a fresh database with the demo data, and the T, prog and D folders wiped.
    // prog/app becomes the program folder, which makes prog/ReportsNew the folder beside the
    // program.
    void init()
    {
        host = RecordingHost();
        db = std::make_unique<testsupport::SharedDatabase>();
        database::load_demo_data(db->connection());
        QDir(root.filePath(QStringLiteral("T"))).removeRecursively();
        QDir(root.filePath(QStringLiteral("prog"))).removeRecursively();
        QDir(root.filePath(QStringLiteral("D"))).removeRecursively();
        QDir().mkpath(root.filePath(QStringLiteral("prog/app")));
        mod_Coletor::Definir_Pasta_Programa(root.filePath(QStringLiteral("prog/app")));
    }
    void cleanup()
    {
        db.reset();
        mod_Coletor::Definir_Pasta_Programa(QString());
    }

    void search()
    {
        Cls_Crystal crystal;
        // No such folder exists. The warning names the given path with forward slashes and a
        // trailing slash, not the fallback folders.
        crystal.Report_Directory(QStringLiteral("\\\\servidor\\nao\\existe"));
        crystal.Report_Filename(QStringLiteral("RQD.rpt"));
        QVERIFY(!crystal.ShowReport(false, true, false));
        QCOMPARE(host.warnings,
                 QStringList { QStringLiteral("Caminho do relatório não encontrado:\n\n//servidor/nao/existe/\n\n"
                                              "Contacte o Suporte Técnico.") });

        // The network folder holds it: the run goes on from there.
        write(folder(QStringLiteral("T/REPORTS")) + QStringLiteral("RQD.report"), ORDERS);
        host.warnings.clear();
        QVERIFY(crystal.ShowReport(false, true, false));
        // The run switched the directory to the network folder where it found the file.
        QCOMPARE(crystal.Report_Directory(), folder(QStringLiteral("T/REPORTS")));
        QVERIFY(host.warnings.isEmpty());

        // Only the first existing folder is searched, though a later one holds the file.
        QVERIFY(QFile::remove(folder(QStringLiteral("T/REPORTS")) + QStringLiteral("RQD.report")));
        write(folder(QStringLiteral("prog/ReportsNew")) + QStringLiteral("RQD.report"), ORDERS);
        Cls_Crystal again;
        again.Report_Directory(root.filePath(QStringLiteral("nenhuma")));
        again.Report_Filename(QStringLiteral("RQD.rpt"));
        QVERIFY(!again.ShowReport(false, true, false));
        QCOMPARE(host.warnings,
                 QStringList { QStringLiteral("Relatório Não Encontrado! Contacte o Suporte Técnico.\n\n"
                                              "Arquivo: \nRQD.report\n\nCaminho: \n")
                               + folder(QStringLiteral("nenhuma")) });
        // A second run fails too; by now the directory reads as the network folder.
        QVERIFY(!again.ShowReport(false, true, false));
        QCOMPARE(again.Report_Directory(), folder(QStringLiteral("T/REPORTS")));
    }

    // An empty folder setting counts as not set: the search starts at the fallback folders, and
    // a refusal names the folders searched instead of an empty value.
    void empty_setting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("made"); // folder created under the test's root
        QTest::addColumn<QString>("holds"); // folder holding the report, or empty
        QTest::addColumn<QString>("stopped"); // the folder where the search stopped
        QTest::addColumn<QString>("refusal"); // the warning shown, or empty
        const QString nenhum = QStringLiteral("Relatório Não Encontrado! Contacte o Suporte Técnico.\n\n"
                                              "Arquivo: \nRQD.report\n\nCaminho: \n");
        // T does not exist after init, so the first existing fallback is prog/ReportsNew, and it
        // holds the file.
        QTest::newRow("found beside the program") << QString() << "prog/ReportsNew"
                                                  << "prog/ReportsNew"
                                                  << "prog/ReportsNew" << QString();
        QTest::newRow("blanks only") << "  "
                                     << "prog/ReportsNew"
                                     << "prog/ReportsNew"
                                     << "prog/ReportsNew" << QString();
        QTest::newRow("beside the program, without the file")
            << QString() << "prog/ReportsNew" << QString() << "prog/ReportsNew" << nenhum + "<prog/ReportsNew>";
        // None of the three fallback folders exists: the warning lists all of them in search
        // order, and the directory is left at the last one tried.
        QTest::newRow("no folder at all")
            << QString() << QString() << QString() << "D/ReportsNew"
            << "Caminho do relatório não encontrado:\n\n<T/REPORTS>\n<prog/ReportsNew>\n<D/ReportsNew>\n\n"
               "Contacte o Suporte Técnico.";
        // The setting points at an existing but empty folder: the search stops there, and the file
        // in prog/ReportsNew is not used.
        QTest::newRow("set to an empty folder") << "<vazia>"
                                                << "vazia"
                                                << "prog/ReportsNew"
                                                << "vazia" << nenhum + "<vazia>";
    }
    void empty_setting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, made);
        QFETCH(QString, holds);
        QFETCH(QString, stopped);
        QFETCH(QString, refusal);
        // "<name>" stands for the folder of that name under the test's root.
        const auto pasta = [this](QString text) {
            static const QRegularExpression nome(QStringLiteral("<([^>]*)>"));
            for (QRegularExpressionMatch m = nome.match(text); m.hasMatch(); m = nome.match(text))
                text.replace(m.capturedStart(), m.capturedLength(), folder(m.captured(1)));
            return text;
        };
        // vazia is not cleared by init, so it is removed here; otherwise a folder made by an
        // earlier row would change the outcome.
        QDir(root.filePath(QStringLiteral("vazia"))).removeRecursively();
        if (!made.isEmpty())
            QVERIFY(QDir().mkpath(root.filePath(made)));
        if (!holds.isEmpty())
            write(folder(holds) + QStringLiteral("RQD.report"), ORDERS);
        Cls_Crystal crystal;
        crystal.Report_Directory(pasta(setting));
        crystal.Report_Filename(QStringLiteral("RQD.rpt"));
        // A report comes back exactly when no refusal is expected.
        QCOMPARE(bool(crystal.ShowReport(false, true, false)), refusal.isEmpty());
        QCOMPARE(host.warnings, refusal.isEmpty() ? QStringList() : QStringList { pasta(refusal) });
        QCOMPARE(crystal.Report_Directory(), folder(stopped));
    }

    // A report name that names no regular file is refused with the reason, and nothing waits on it.
    void special_file_shows_the_error_box()
    {
        const QString path = folder(QStringLiteral("rel")) + QStringLiteral("FILA.report");
        QDir().mkpath(folder(QStringLiteral("rel")));
        // Makes a named pipe with the report's name. The run must report it through error_box, not
        // as a missing file, and must return without opening it for reading.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        Cls_Crystal crystal;
        crystal.Report_Directory(folder(QStringLiteral("rel")));
        crystal.Report_Filename(QStringLiteral("FILA.rpt"));
        QVERIFY(!crystal.ShowReport(false, true, false));
        QVERIFY(host.warnings.isEmpty());
        QCOMPARE(host.errors,
                 QStringList { QStringLiteral("O relatório %1 não foi lido: é uma fila (FIFO).").arg(path) });
    }

    void selections_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QStringList>("orders");
        // The report's own selection, ids 1 or 2, and the given selection must both hold, which
        // leaves only 0000001002.
        QTest::newRow("own or, given and")
            << "{Product.prod_desc} = 'EIXO USINADO 40MM'" << QStringList { "0000001002" };
        // Text comparison ignores letter case and trailing blanks.
        QTest::newRow("case-blind, trailing blanks")
            << "{Product.prod_desc} = 'eixo usinado 40mm  '" << QStringList { "0000001002" };
        // The stored key matches the given value written without braces.
        QTest::newRow("key without braces")
            << "{Production_Order.pror_pkey} = '0B000000-0000-4000-8000-000000000001'" << QStringList { "0000001001" };
        // The doubled quote stays inside the literal, so the whole text is a value: nothing
        // matches, and the table keeps its rows, as the count check below shows.
        QTest::newRow("value holding SQL")
            << "{Product.prod_desc} = '''; DROP TABLE Production_Order; --'" << QStringList {};
        // The expression is worked out for each row: only id 2 gives 2 * 2 = 4.
        QTest::newRow("row by row") << "{Production_Order.pror_id} * 2 = 4 or false" << QStringList { "0000001002" };
    }
    void selections()
    {
        QFETCH(QString, given);
        QFETCH(QStringList, orders);
        Cls_Crystal crystal;
        crystal.SelectionFormula(given);
        const auto report = run(crystal, ORDERS);
        QVERIFY(report);
        QCOMPARE(printed(*report), orders);
        // Whatever the selection, the orders table still holds its three rows after the run.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Production_Order")).toInt(), 3);
    }

    // The caller's query replaces the report's own; the record selection still applies to its rows.
    void sql_query_and_group_selection()
    {
        Cls_Crystal crystal;
        // The caller's query yields ids 2 and 3, and the report's own selection of 1 or 2 still
        // drops 3.
        crystal.SQLQuery(QStringLiteral("SELECT pror_id, pror_docu_numb FROM Production_Order WHERE pror_id >= 2"));
        auto report = run(crystal, ORDERS);
        QVERIFY(report);
        QCOMPARE(printed(*report), QStringList { "0000001002" });

        Cls_Crystal groups;
        // Keeps only groups whose summed quantity is at least 10: 0000001001 with 10 and
        // 0000001003 with 20; the group of 0000001002 falls short and is not printed.
        groups.GroupSelectionFormula(QStringLiteral("{#Qtd_Ordem} >= 10"));
        report = run(groups,
                     QStringLiteral("table Production_Order fields pror_docu_numb\n"
                                    "table Production_Order_Moviment join {Production_Order_Moviment.prom_pror_fkey} = "
                                    "{Production_Order.pror_pkey}\n"
                                    "group {Production_Order.pror_docu_numb}\n"
                                    "sum Qtd_Ordem group 1 = {Production_Order_Moviment.prom_qty}\n"
                                    "section group_footer 1 height 5\n"
                                    "  field 0 0 40 5 = {Production_Order.pror_docu_numb} & ' ' & {#Qtd_Ordem}\n"));
        QVERIFY(report);
        QCOMPARE(printed(*report), (QStringList { "0000001001 10", "0000001003 20" }));
    }

    void bad_selection_shows_the_error_box()
    {
        Cls_Crystal crystal;
        // "===" is not a valid operator, so no report comes back and exactly one error box is
        // recorded, its text giving the position of the fault.
        crystal.SelectionFormula(QStringLiteral("{Production_Order.pror_id} === 1"));
        QVERIFY(!run(crystal, ORDERS));
        QCOMPARE(host.errors.size(), 1);
        QVERIFY2(host.errors.first().contains(QStringLiteral("posição")), qPrintable(host.errors.first()));
    }

    void subreport_selections()
    {
        // Subreport references are resolved without regard to letter case, e.g. SUB_LOGO finds
        // sub_logo.
        const QString text = QStringLiteral(
            "table Production_Order\n"
            "section report_footer height 40\n"
            "  subreport 0 0 50 10 SUB_LOGO\n  subreport 0 10 50 10 sub_ignf_x\n"
            "  subreport 0 20 50 10 SUB_A\n  subreport 0 30 50 10 SUB_B\n"
            "subreport sub_logo\ntable Product\nselection {Product.prod_desc} = 'A'\nend\n"
            "subreport SUB_IGNF_X\ntable Product\nselection {Product.prod_desc} = 'B'\nend\n"
            "subreport SUB_A\ntable Product\nselection {Product.prod_desc} = 'C' or {Product.prod_desc} = 'D'\nend\n"
            "subreport SUB_B\ntable Product\nformula f = 1\nend\n");
        Cls_Crystal crystal;
        crystal.SubRpt_SelectionFormula(QStringLiteral("{Product.prod_pkey} = 'X'"));
        crystal.AddSubRpt_Formula(QStringLiteral("sub_b"), QStringLiteral("F"), QStringLiteral("'novo'"));
        const auto report = run(crystal, text);
        QVERIFY(report);
        // SUB_LOGO and SUB_IGNF_X keep their own selections; the caller's subreport selection is
        // not added to them.
        QCOMPARE(report->open_subreport(QStringLiteral("SUB_LOGO"))->record_selection(),
                 QStringLiteral("{Product.prod_desc} = 'A'"));
        QCOMPARE(report->open_subreport(QStringLiteral("SUB_IGNF_X"))->record_selection(),
                 QStringLiteral("{Product.prod_desc} = 'B'"));
        // Where a subreport has its own selection, each side is put in parentheses and the two are
        // joined with AND.
        QCOMPARE(
            report->open_subreport(QStringLiteral("SUB_A"))->record_selection(),
            QStringLiteral("({Product.prod_desc} = 'C' or {Product.prod_desc} = 'D') AND ({Product.prod_pkey} = 'X')"));
        // SUB_B has no selection of its own, so the caller's becomes its selection; its formula f
        // is replaced through the lower-case names sub_b and F.
        QCOMPARE(report->open_subreport(QStringLiteral("SUB_B"))->record_selection(),
                 QStringLiteral("{Product.prod_pkey} = 'X'"));
        QCOMPARE(report->open_subreport(QStringLiteral("SUB_B"))->formula_fields().first().text,
                 QStringLiteral("'novo'"));
    }

    void formulas_and_parameters()
    {
        db->exec(QStringLiteral("CREATE TABLE Evento (evnt_id INT, evnt_data DATETIME)"));
        db->exec(QStringLiteral("INSERT INTO Evento VALUES (1, '2010-12-30 08:00:00'), (2, '2010-12-31 17:45:00'), "
                                "(3, '2011-01-01 00:00:00')"));
        const QString text = QStringLiteral("table Evento\nparameter Ate date\nparameter Nome\n"
                                            "formula Quatro = 0\nformula Nome = ''\n"
                                            "selection {Evento.evnt_data} <= {?Ate}\n"
                                            "section report_header height 5\n"
                                            "  field 0 0 10 5 = {@Quatro}\n  field 10 0 10 5 = {@Nome}\n"
                                            "  field 20 0 10 5 = {?Nome}\n"
                                            "section detail height 5\n  field 0 0 10 5 = {Evento.evnt_id}\n");
        Cls_Crystal crystal;
        crystal.AddFormula(QStringLiteral("Quatro"), QStringLiteral("4"));
        // Formula names match regardless of case, so "nome" replaces Nome; the doubled quote makes
        // the printed text O'Neil.
        crystal.AddFormula(QStringLiteral("nome"), QStringLiteral("'O''Neil'"));
        // Given as day/month/year; since Ate is declared as a date it becomes QDate(2010, 12, 31).
        // Events 1 and 2, including the one at 17:45 on the 31st, pass, and event 3 on 1 January
        // is dropped.
        crystal.AddParameter(QStringLiteral("Ate"), QStringLiteral("31/12/2010"));
        crystal.AddParameter(QStringLiteral("Nome"), QStringLiteral("abc"));
        const auto report = run(crystal, text);
        QVERIFY(report);
        QCOMPARE(report->parameter_field(QStringLiteral("Ate"))->current_values, QVariantList { QDate(2010, 12, 31) });
        QCOMPARE(printed(*report), (QStringList { "4", "O'Neil", "abc", "1", "2" }));
        // Parameters are counted from 1: index 2 is the second one added, "abc". Only two formulas
        // exist, so index 3 throws.
        QCOMPARE(crystal.Parametros(2).ParameterValue, QVariant(QStringLiteral("abc")));
        QVERIFY_THROWS_EXCEPTION(platform::Error, crystal.Formulas(3));
    }

    void sort_fields()
    {
        const QString text
            = QStringLiteral("table Production_Order_Moviment fields prom_id prom_qty_sequencia\n"
                             "table Production_Order fields pror_docu_numb join {Production_Order.pror_pkey} = "
                             "{Production_Order_Moviment.prom_pror_fkey}\n"
                             "sort {Production_Order_Moviment.prom_id} descending\n"
                             "section detail height 5\n"
                             "  field 0 0 40 5 = {Production_Order_Moviment.prom_qty_sequencia} & ' ' & "
                             "{Production_Order.pror_docu_numb}\n");
        Cls_Crystal crystal;
        crystal.AddSortField(QStringLiteral(" PROM_QTY_SEQUENCIA "), 0, 1);
        crystal.AddSortField(QStringLiteral("pror_docu_numb"), 1, 1);
        crystal.AddSortField(QStringLiteral("nao_existe"), 0, 1);
        const auto report = run(crystal, text);
        QVERIFY(report);
        QCOMPARE(report->sort_fields().size(), 2);
        // The sequence text sorts ascending (0) and the document number descending (1): among the
        // 1/1 rows 0000001002 comes before 0000001001.
        QCOMPARE(
            printed(*report),
            (QStringList { "1/1 0000001002", "1/1 0000001001", "1/3 0000001003", "2/3 0000001003", "3/3 0000001003" }));
    }

    void printing_choices()
    {
        Cls_Crystal crystal;
        write(folder(QStringLiteral("rel")) + QStringLiteral("TESTE.report"), ORDERS);
        crystal.Report_Directory(folder(QStringLiteral("rel")));
        crystal.Report_Filename(QStringLiteral("TESTE.rpt"));
        // With setup answered true this call prints nothing; the next two calls, with setup
        // refused, show that only the flags true, false, false reach print.
        QVERIFY(crystal.ShowReport(true, true, true));
        QCOMPARE(host.prints, 0);
        host.setup_answer = false;
        QVERIFY(crystal.ShowReport(true, false, true));
        QCOMPARE(host.prints, 0);
        QVERIFY(crystal.ShowReport(true, false, false));
        QCOMPARE(host.prints, 1);
        // With the first flag false the run goes to preview instead of print.
        QVERIFY(crystal.ShowReport(false, false, false));
        QCOMPARE(host.previews, 1);
    }

    void folder_texts()
    {
        Cls_Crystal crystal;
        crystal.Mail_FilePath(QString());
        // An empty mail path is kept as the root "/".
        QCOMPARE(crystal.Mail_FilePath(), QStringLiteral("/"));
        crystal.Report_Directory(QStringLiteral("T:\\REPORTS"));
        // Backslashes become forward slashes and a trailing slash is added.
        QCOMPARE(crystal.Report_Directory(), QStringLiteral("T:/REPORTS/"));
        QCOMPARE(report_parameter_value(QStringLiteral("2010-12-31")), QVariant(QDate(2010, 12, 31)));
        QCOMPARE(report_parameter_value(QStringLiteral("14:30")), QVariant(QTime(14, 30)));
        // 31 February is not a valid date, so the value stays as text instead of becoming a QDate.
        QCOMPARE(report_parameter_value(QStringLiteral("31/02/2010")), QVariant(QStringLiteral("31/02/2010")));
    }
};

QTEST_GUILESS_MAIN(TestClsCrystal)
#include "tst_cls_crystal.moc"
