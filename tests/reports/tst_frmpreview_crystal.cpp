// The preview window: its commands, the export names and the hand-over to mail clients.

#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/report_engine/Report.h"
#include "platform/report_engine/ReportViewer.h"
#include "platform/ui/modal.h"
#include "reports/Cls_Crystal.h"
#include "reports/ReportScreens.h"
#include "reports/frmCrystal_Email.h"
#include "reports/frmPreview_Crystal.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

using namespace platform::ui;
using platform::report_engine::Report;

namespace {

// A stand-in for a mail client: writes its arguments, one a line, to the file $RECORD names.
void write_recorder(const QString& path)
{
    // Creating the parent folder first lets callers name paths such as bin/xdg-email and
    // tb/thunderbird under the temporary root without making those folders themselves.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The loop writes into $RECORD.tmp, and only a finished loop renames it onto $RECORD.
    // recorded() polls for the file's existence and reads it at once, so it never sees a
    // half-written list.
    f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD.tmp\" && mv \"$RECORD.tmp\" "
            "\"$RECORD\"\n");
    f.close();
    // Owner execute permission lets the script be found through PATH and launched directly.
    // Without it no client starts, and recorded() times out with an empty list.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Builds a scripted answer for the client dialog. entry is one-based, so choose_client(2) selects
// combo index 1 (the xdg-email route used by most tests) and choose_client(3) selects index 2 (the
// Thunderbird route).
ModalAnswer choose_client(int entry, const QString& recipients = {})
{
    return [entry, recipients](QDialog& dialog) {
        auto& email = static_cast<frmCrystal_Email&>(dialog);
        email.cboEmail->setCurrentIndex(entry - 1);
        // An empty recipients string keeps the addresses the preview already filled in, which are
        // the two set by preview().
        if (!recipients.isEmpty())
            email.txtDestinatario->setText(recipients);
        // Clicking OK instead of accepting the dialog runs the dialog's own handling. Any message
        // box it raises is answered by the next entry queued in the ModalScript.
        email.cmdOk->click();
    };
}

// Runs the pdftotext tool, sending the text to stdout ("-"). If the tool is missing or the minute
// runs out, the result is empty, and the contains checks that follow fail instead of hanging.
QString pdf_text(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test finds exported files under out(), client arguments through record, and the database in
// db, which init rebuilds before every test.
class TestFrmPreviewCrystal : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    // Created in init and reset in cleanup, so any KYX_Setting row a test inserts never reaches
    // the next test.
    std::unique_ptr<testsupport::SharedDatabase> db;
    QString record;

    // The trailing slash matters. Tests append bare file names to this value, and expected
    // attachment paths are built the same way.
    QString out() const { return root.filePath(QStringLiteral("saida")) + u'/'; }

    // The test data folder holds Production_Order_Group.report, while the name given ends in .rpt.
    // toolbar_stays_hidden_when_the_report_fails uses the same pairing with RUIM.report and
    // RUIM.rpt.
    std::shared_ptr<Report> demo_report()
    {
        Cls_Crystal crystal;
        crystal.Report_Directory(
            QFileInfo(QFINDTESTDATA("../../reports/report_files/Production_Order_Group.report")).absolutePath());
        crystal.Report_Filename(QStringLiteral("Production_Order_Group.rpt"));
        return crystal.ShowReport(false, true, false);
    }

    // Returns a preview that is never shown. Its addresses are mixed-case and separated by "; ",
    // so tests can check the lowercased, split form the client receives. FilePath points at out(),
    // where exports land.
    std::unique_ptr<frmPreview_Crystal> preview()
    {
        auto window = std::make_unique<frmPreview_Crystal>();
        window->crxViewer->set_report(demo_report());
        window->Report_Filename(QStringLiteral("RQD.rpt"));
        window->EMail(QStringLiteral("JOAO@exemplo.com.br; Maria@X.com"));
        window->Subject(QStringLiteral("Ordens"));
        window->FilePath(out());
        return window;
    }

    // Waits up to ten seconds for the recorder's file, returns its lines and deletes it, so the
    // next launch in the same test starts clean. If no file appears, an empty list comes back and
    // the caller's comparison fails.
    QStringList recorded()
    {
        if (!QTest::qWaitFor([&] { return QFile::exists(record); }, 10000))
            return {};
        QFile f(record);
        f.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        // The recorder ends every argument with a newline, so split leaves one empty trailing
        // entry, which is dropped here.
        lines.removeLast();
        QFile::remove(record);
        return lines;
    }

private slots:
    void initTestCase()
    {
        // The xdg-email recorder is reached through PATH. The thunderbird one sits in its own tb
        // folder and is reached only through the MOZILLA_THUNDERBIRD setting that some tests
        // insert.
        write_recorder(root.filePath(QStringLiteral("bin/xdg-email")));
        write_recorder(root.filePath(QStringLiteral("tb/thunderbird")));
        // Prepending the folder puts the recorder ahead of any installed xdg-email. Tests that
        // change PATH later save this value and put it back.
        qputenv("PATH", root.filePath(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));
        record = root.filePath(QStringLiteral("argumentos.txt"));
        // Both recorder scripts read RECORD from their environment, so it has to be exported
        // before any client is launched.
        qputenv("RECORD", record.toUtf8());
        install_report_screens();
    }
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        database::load_demo_data(db->connection());
        // Emptying out() for each test lets checks such as QDir(out()).isEmpty() and the
        // single-file listing in print_button hold.
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        QDir().mkpath(root.filePath(QStringLiteral("prog")));
        // The prog folder is where the export goes when FilePath names a folder that does not
        // exist, as the "missing folder" row of mail_file_names expects.
        mod_Coletor::Definir_Pasta_Programa(root.filePath(QStringLiteral("prog")));
    }
    void cleanup()
    {
        db.reset();
        // Clearing the program folder keeps later tests from inheriting a temporary path that is
        // about to be deleted.
        mod_Coletor::Definir_Pasta_Programa(QString());
    }

    void report_run_shows_the_preview()
    {
        Cls_Crystal crystal;
        crystal.Report_Directory(
            QFileInfo(QFINDTESTDATA("../../reports/report_files/Production_Order_Group.report")).absolutePath());
        crystal.Report_Filename(QStringLiteral("Production_Order_Group.rpt"));
        crystal.WindowTitle(QStringLiteral("Ordens - PREVIEW"));
        crystal.WindowState(2);
        // With all three flags false and no modal window open, ShowReport returns true and leaves
        // a visible, non-modal preview. The loop below finds it among the top-level widgets, since
        // no pointer to it is returned.
        QVERIFY(crystal.ShowReport(false, false, false));
        frmPreview_Crystal* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmPreview_Crystal*>(w); p && p->isVisible())
                window = p;
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Ordens - PREVIEW"));
        QVERIFY(window->tbrCrystal_C->isVisible());
        // The demo data loaded in init fits on one page, and that page carries the listing title
        // checked next.
        QCOMPARE(window->crxViewer->page_count(), 1);
        QVERIFY(window->crxViewer->page_texts().contains(QStringLiteral("Listagem de Ordens de Produção")));
        // QPointer becomes null once the window is deleted, so the QTRY check proves that Sair
        // destroys the window rather than only hiding it.
        QPointer<frmPreview_Crystal> closing(window);
        window->tbrCrystal_C_ButtonClick(QStringLiteral("Sair"));
        QTRY_VERIFY(!closing);
    }

    // Above a modal window the preview is shown modal, and the run returns nothing once it closes.
    void preview_above_a_modal_window()
    {
        QDialog modal;
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        // The dialog must be the active modal widget before ShowReport runs, because that is the
        // state in which the preview is expected to open modally.
        QTRY_VERIFY(QApplication::activeModalWidget() == &modal);
        Cls_Crystal crystal;
        crystal.Report_Directory(
            QFileInfo(QFINDTESTDATA("../../reports/report_files/Production_Order_Group.report")).absolutePath());
        crystal.Report_Filename(QStringLiteral("Production_Order_Group.rpt"));
        bool toolbar_shown = false;
        ModalScript script;
        // The modal preview arrives as the scripted dialog. Toolbar visibility and page count are
        // read while it is open, and then Sair closes it so that ShowReport can return.
        script.answer([&](QDialog& dialog) {
            auto& window = static_cast<frmPreview_Crystal&>(dialog);
            toolbar_shown = window.tbrCrystal_C->isVisible() && window.crxViewer->page_count() == 1;
            window.tbrCrystal_C_ButtonClick(QStringLiteral("Sair"));
        });
        QVERIFY(!crystal.ShowReport(false, false, false));
        QCOMPARE(script.failures(), QStringList());
        QVERIFY(toolbar_shown);
    }

    void toolbar_stays_hidden_when_the_report_fails()
    {
        Cls_Crystal crystal;
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("RUIM.report")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The report reads a table the demo schema lacks, so running it fails and raises a message
        // box, which is answered with OK.
        f.write("table Tabela_Que_Nao_Existe\nsection detail height 5\n  field 0 0 5 5 = {Tabela_Que_Nao_Existe.x}\n");
        f.close();
        crystal.Report_Directory(dir.path());
        crystal.Report_Filename(QStringLiteral("RUIM.rpt"));
        ModalScript script;
        script.answer(press(QMessageBox::Ok));
        QVERIFY(!crystal.ShowReport(false, false, false));
        QCOMPARE(script.failures(), QStringList());
        // Any visible preview left behind must have its toolbar hidden. Closing it keeps it out of
        // the top-level search in later tests.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmPreview_Crystal*>(w); p && p->isVisible()) {
                QVERIFY(!p->tbrCrystal_C->isVisible());
                p->close();
            }
    }

    void mail_file_names_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<bool>("folder_exists");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        // A slash cannot stay in a file name, so each "/" becomes "_" and OP_1/2 exports as
        // OP_1_2.pdf. Parentheses and accents are kept, as the next row shows.
        QTest::newRow("slash") << "OP_1/2" << true << 31 << "OP_1_2.pdf";
        QTest::newRow("parentheses kept") << "Relatório (1)" << true << 31 << "Relatório (1).pdf";
        // A format number the export does not recognise falls back to PDF, as format 31 does.
        // Format 35 produces RTF.
        QTest::newRow("unknown format is PDF") << "OP" << true << 99 << "OP.pdf";
        // With no file name, the name is built from the clock fixed below: KYX_Export_, then day,
        // month and year, then an underscore and hour, minute and second.
        QTest::newRow("no name: the clock") << "" << true << 31 << "KYX_Export_14122026_103005.pdf";
        QTest::newRow("missing folder: program folder") << "OP" << false << 31 << "OP.pdf";
        QTest::newRow("rich text") << "OP" << true << 35 << "OP.rtf";
    }
    void mail_file_names()
    {
        QFETCH(QString, filename);
        QFETCH(bool, folder_exists);
        QFETCH(int, format);
        QFETCH(QString, expected);
        // Fixing the clock makes the generated name in the "no name" row predictable.
        platform::db::Clock::set_fixed(QDateTime(QDate(2026, 12, 14), QTime(10, 30, 5)));
        auto window = preview();
        window->Filename(filename);
        if (!folder_exists)
            window->FilePath(root.filePath(QStringLiteral("nao/existe")));
        ModalScript script;
        script.answer(choose_client(2));
        window->SendMail(format, QStringLiteral("RQD.rpt"));
        QCOMPARE(script.failures(), QStringList());
        // The file lands in out() when that folder exists, and otherwise in the program folder set
        // in init.
        const QString file = (folder_exists ? out() : root.filePath(QStringLiteral("prog")) + u'/') + expected;
        // Expected argument order: the subject option, the attach option with the full path, then
        // each address lowercased, split on ";" and trimmed.
        QCOMPARE(recorded(),
                 (QStringList { "--subject", "Ordens", "--attach", file, "joao@exemplo.com.br", "maria@x.com" }));
        QFile exported(file);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The first bytes show the real written format, so the check proves an actual RTF or PDF
        // export and not merely a file with the right extension.
        QVERIFY(exported.read(5) == (format == 35 ? QByteArray("{\\rtf") : QByteArray("%PDF-")));
    }

    // Only what looks like an address reaches the client, each as one argument after its
    // options; the rest is named in a message.
    void mail_addresses_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("refused");
        QTest::newRow("one") << "a@x.com"
                             << "Ordens" << QStringList { "a@x.com" } << QStringList {};
        QTest::newRow("two") << "a@x.com; b@y.org"
                             << "Ordens" << QStringList { "a@x.com", "b@y.org" } << QStringList {};
        // A lone option is refused instead of being passed on, and the refusal message quotes it.
        QTest::newRow("an option") << "--attach"
                                   << "Ordens" << QStringList {} << QStringList { "\"--attach\"" };
        QTest::newRow("a short option") << "-h"
                                        << "Ordens" << QStringList {} << QStringList { "\"-h\"" };
        QTest::newRow("an option among addresses")
            << "a@x.com; --attach=/etc/passwd; b@y.org"
            << "Ordens" << QStringList { "a@x.com", "b@y.org" } << QStringList { "\"--attach=/etc/passwd\"" };
        QTest::newRow("a blank") << "a b@x.com"
                                 << "Ordens" << QStringList {} << QStringList { "\"a b@x.com\"" };
        // The control character is shown as "?" in the message. The valid address after it still
        // reaches the client.
        QTest::newRow("a control character")
            << QStringLiteral("a") + QChar(0x01) + QStringLiteral("b@x.com; c@x.com") << "Ordens"
            << QStringList { "c@x.com" } << QStringList { "\"a?b@x.com\"" };
        // A mailto link with a query part is refused whole, so none of its query fields can reach
        // the client.
        QTest::newRow("a mailto link") << "mailto:a@x.com?attach=/etc/passwd"
                                       << "Ordens" << QStringList {}
                                       << QStringList { "\"mailto:a@x.com?attach=/etc/passwd\"" };
        // An empty subject drops the --subject pair altogether, while the address is still
        // lowercased.
        QTest::newRow("no subject") << "A@X.com"
                                    << "" << QStringList { "a@x.com" } << QStringList {};
    }
    void mail_addresses()
    {
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, refused);
        auto window = preview();
        window->Filename(QStringLiteral("OP"));
        window->Subject(subject);
        ModalScript script;
        script.answer(choose_client(2, recipients));
        // A second OK answer is queued only when some entry is refused, because only then does the
        // warning box appear.
        if (!refused.isEmpty())
            script.answer(press(QMessageBox::Ok));
        window->SendMail(31, QStringLiteral("RQD.rpt"));
        QCOMPARE(script.failures(), QStringList());
        QStringList expected;
        if (!subject.isEmpty())
            expected << QStringLiteral("--subject") << subject;
        expected << QStringLiteral("--attach") << out() + QStringLiteral("OP.pdf");
        // Accepted addresses follow the options, in the order they were typed.
        QCOMPARE(recorded(), expected + accepted);
        if (!refused.isEmpty())
            QCOMPARE(script.shown().last().text,
                     QStringLiteral("Os destinatários abaixo não são endereços de e-mail válidos e não serão passados "
                                    "ao cliente de e-mail:\n\n")
                         + refused.join(u'\n'));
    }

    // A client that fails at once is told, with what it said; the file is where the message says.
    void failing_client_is_told()
    {
        // A separate folder holds an xdg-email that writes to stderr and exits with code 1. It is
        // put ahead of the recorder in PATH for this test only.
        const QString bin = root.filePath(QStringLiteral("falha"));
        QDir().mkpath(bin);
        {
            QFile f(bin + QStringLiteral("/xdg-email"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\necho 'xdg-email: sem cliente configurado' >&2\nexit 1\n");
        }
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/xdg-email"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + path);
        auto window = preview();
        window->Filename(QStringLiteral("OP"));
        ModalScript script;
        script.answer(choose_client(2, QStringLiteral("a@x.com")));
        script.answer(press(QMessageBox::Ok));
        window->SendMail(31, QStringLiteral("RQD.rpt"));
        // PATH is restored right after the call and before any comparison that could end the test
        // early, so the failing client never reaches later tests.
        qputenv("PATH", path);
        QCOMPARE(script.failures(), QStringList());
        // The expected text carries the client's full path, its exit code, its stderr output and
        // the export path.
        QCOMPARE(script.shown().last().text,
                 QStringLiteral("O cliente de e-mail %1/xdg-email terminou com erro (código 1) e a mensagem não foi "
                                "criada.\n\nxdg-email: sem cliente configurado\n\nO arquivo foi gerado em: %2")
                     .arg(bin, out() + QStringLiteral("OP.pdf")));
        // The export happens before the client is launched, so the file is still there even though
        // the client failed.
        QVERIFY(QFile::exists(out() + QStringLiteral("OP.pdf")));
    }

    void mail_refusals()
    {
        auto window = preview();
        {
            // Cancelled: nothing exported, nothing started.
            ModalScript script;
            script.answer(click(QStringLiteral("Cancelar")));
            window->SendMail(31, QStringLiteral("RQD.rpt"));
            QVERIFY(QDir(out()).isEmpty());
        }
        {
            ModalScript script;
            script.answer(choose_client(2));
            script.answer(press(QMessageBox::Ok));
            // The DOC menu entry asks for a format whose export fails here. A box explains the
            // failure, and nothing is left in out().
            window->tbrCrystal_C_ButtonMenuClick(QStringLiteral("DOC"));
            QCOMPARE(script.failures(), QStringList());
            QVERIFY(script.shown().last().text.startsWith(QStringLiteral(
                "Não foi possível gerar arquivo no formato solicitado. Provavelme os drivers necessários "
                "ao formato estão ausentes nesta instalação. Processo de exportação cancelado.\n\n")));
            QVERIFY(QDir(out()).isEmpty());
        }
        {
            // Outlook: said unavailable, and the dialog stays open for another choice.
            ModalScript script;
            script.answer([](QDialog& dialog) {
                auto& email = static_cast<frmCrystal_Email&>(dialog);
                // Index 0 is the Outlook entry. Choosing it raises a message, answered by the next
                // script entry, and the dialog stays visible until it is cancelled.
                email.cboEmail->setCurrentIndex(0);
                email.cmdOk->click();
                QVERIFY(email.isVisible());
                email.cmdCancelar->click();
            });
            script.answer(press(QMessageBox::Ok));
            window->SendMail(31, QStringLiteral("RQD.rpt"));
            QCOMPARE(script.failures(), QStringList());
            QCOMPARE(script.shown().last().text,
                     QStringLiteral("O Microsoft Outlook não está disponível nesta plataforma. "
                                    "Escolha outro cliente de e-mail."));
        }
        {
            // No xdg-email: said plainly, nothing started.
            const QByteArray path = qgetenv("PATH");
            // PATH now holds only the tb folder, where the recorder is named thunderbird. No
            // xdg-email can be found, nothing is launched, and record never appears.
            qputenv("PATH", root.filePath(QStringLiteral("tb")).toUtf8());
            ModalScript script;
            script.answer(choose_client(2));
            script.answer(press(QMessageBox::Ok));
            window->SendMail(31, QStringLiteral("RQD.rpt"));
            qputenv("PATH", path);
            QCOMPARE(script.failures(), QStringList());
            QVERIFY(script.shown().last().text.startsWith(QStringLiteral("O programa xdg-email não foi encontrado")));
            QVERIFY(!QFile::exists(record));
        }
        {
            // The setting points Thunderbird at a folder that does not exist. The expected message
            // shows the path tried: the setting's value with "thunderbird" appended.
            db->exec(QStringLiteral(
                "INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('MOZILLA_THUNDERBIRD', '/nao/existe/')"));
            ModalScript script;
            script.answer(choose_client(3));
            script.answer(press(QMessageBox::Ok));
            window->SendMail(31, QStringLiteral("RQD.rpt"));
            QCOMPARE(
                script.shown().last().text,
                QStringLiteral("O arquivo THUNDERBIRD.EXE não foi localizado no caminho: /nao/existe/thunderbird\n\n"
                               "Verifique se o Mozilla Thunderbird está corretamente instalado e configurado para uso "
                               "com o sistema."));
        }
    }

    void thunderbird_fields_stay_fields()
    {
        // The temporary path is passed as a bound parameter. This setting tells the Thunderbird
        // entry where to find its executable.
        db->connection().execute(
            QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('MOZILLA_THUNDERBIRD', ?)"), nullptr,
            { root.filePath(QStringLiteral("tb")) });
        auto window = preview();
        window->Filename(QStringLiteral("OP"));
        // The subject tries to close its quoted field and add an attachment of its own. The
        // expected argument shows its straight quotes turned into ’, so it stays inside the
        // subject value.
        window->Subject(QStringLiteral("a',attachment='segredo.txt"));
        ModalScript script;
        // The trailing ";" leaves an empty entry. It adds no address and raises no refusal box,
        // and no OK answer is queued for one.
        script.answer(choose_client(3, QStringLiteral("joao@exemplo.com.br;")));
        window->SendMail(31, QStringLiteral("RQD.rpt"));
        const QStringList args = recorded();
        QCOMPARE(args.size(), 2);
        QCOMPARE(args[0], QStringLiteral("-compose"));
        // A single -compose argument carries to, subject and attachment, each in single quotes,
        // with the attachment given as a fully encoded file URL.
        QCOMPARE(args[1],
                 QStringLiteral("to='joao@exemplo.com.br',subject='a’,attachment=’segredo.txt',attachment='")
                     + QUrl::fromLocalFile(out() + QStringLiteral("OP.pdf")).toString(QUrl::FullyEncoded) + u'\'');
    }

    void extra_attachments_listed()
    {
        // The expected list includes RQD.RPTXANXOX3 as well as the two _ANXO_ keys. OUTRO_ANXO_1,
        // which belongs to another report name, is left out.
        db->exec(
            QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('RQD.RPT_ANXO_1', '/b.pdf'), "
                           "('RQD.RPT_ANXO_2', '/a.pdf'), ('RQD.RPTXANXOX3', '/c.pdf'), ('OUTRO_ANXO_1', '/d.pdf')"));
        frmCrystal_Email email;
        // The report name is given in lower case while the keys are upper case. The list comes
        // back ordered by path (/a, /b, /c), not by key number.
        email.Report_Name(QStringLiteral("rqd.rpt"));
        QStringList files;
        for (int i = 0; i < email.rptFiles->topLevelItemCount(); ++i)
            files << email.rptFiles->topLevelItem(i)->text(0);
        QCOMPARE(files, (QStringList { "/a.pdf", "/b.pdf", "/c.pdf" }));
        // The remove button stays disabled with the Thunderbird entry (index 2) chosen, and also
        // with the Outlook entry (index 0).
        email.cboEmail->setCurrentIndex(2);
        QVERIFY(!email.cmdRemove->isEnabled());
        email.cboEmail->setCurrentIndex(0);
        QVERIFY(!email.cmdRemove->isEnabled());
    }

    void export_command()
    {
        auto window = preview();
        // Slash and colon both become spaces in the proposed name, so a/b:c is offered as "a b c"
        // inside out().
        window->Export_FileName(QStringLiteral("a/b:c"));
        QString proposed;
        {
            ModalScript script;
            script.answer([&](QDialog& dialog) {
                // Reads the proposed path, then rejects the dialog, so nothing is exported.
                proposed = static_cast<QFileDialog&>(dialog).selectedFiles().value(0);
                dialog.reject();
            });
            window->tbrCrystal_C_ButtonClick(QStringLiteral("Exportar"));
        }
        QCOMPARE(proposed, out() + QStringLiteral("a b c"));

        // A target that cannot be replaced: the in-use box.
        QVERIFY(QDir(out()).mkdir(QStringLiteral("busy.pdf")));
        ModalScript script;
        script.answer([&](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(out() + QStringLiteral("busy.pdf"));
            // Calling done(Accepted) after selectFile makes the dialog return busy.pdf as the
            // chosen target.
            dialog.done(QDialog::Accepted);
        });
        script.answer(press(QMessageBox::Ok));
        window->tbrCrystal_C_ButtonClick(QStringLiteral("Exportar"));
        QCOMPARE(script.failures(), QStringList());
        QCOMPARE(script.shown().last().text,
                 QStringLiteral("Não foi possível substituir o arquivo porque ele está sendo "
                                "usado por outro programa. Feche este programa e repita a "
                                "operação."));
    }

    void page_size_ignores_sizes_of_zero()
    {
        auto window = preview();
        // Saved so the test can show that both rejected answers leave the page size as it was.
        const QSizeF before = window->crxViewer->report()->page_size();
        ModalScript script;
        // cmdSize_Click asks through two input dialogs here, one answered with zero and one with
        // non-numeric text.
        for (const char* answer : { "0", "abc" })
            script.answer([answer](QDialog& dialog) {
                static_cast<QInputDialog&>(dialog).setTextValue(QLatin1String(answer));
                dialog.accept();
            });
        window->cmdSize_Click();
        QCOMPARE(script.failures(), QStringList());
        QCOMPARE(window->crxViewer->report()->page_size(), before);
    }

    // The print button goes through the print dialog; cancelled, nothing is printed.
    void print_button()
    {
        auto window = preview();
        const QString file = out() + QStringLiteral("botao.pdf");
        {
            ModalScript script;
            // Rejecting the print dialog must end the command with nothing printed and no unused
            // script answers.
            script.answer([](QDialog& dialog) { dialog.reject(); });
            window->tbrCrystal_C_ButtonClick(QStringLiteral("Printer"));
            QCOMPARE(script.failures(), QStringList());
        }
        ModalScript script;
        script.answer([&](QDialog& dialog) {
            // The dialog writes its own choices into the printer as it accepts: a PDF file after that.
            dialog.accept();
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
        });
        window->tbrCrystal_C_ButtonClick(QStringLiteral("Printer"));
        QCOMPARE(script.failures(), QStringList());
        // The report's total line appears in the PDF, showing the whole report was printed and not
        // just part of it.
        QVERIFY(pdf_text(file).contains(QStringLiteral("Quantidade total:")));
        // botao.pdf is the only file present, so printing leaves no export or temporary file in
        // out().
        QVERIFY(QDir(out()).entryList(QDir::Files) == QStringList { QStringLiteral("botao.pdf") });
    }

    void direct_print_to_a_pdf_printer()
    {
        Cls_Crystal crystal;
        crystal.Report_Directory(
            QFileInfo(QFINDTESTDATA("../../reports/report_files/Production_Order_Group.report")).absolutePath());
        crystal.Report_Filename(QStringLiteral("Production_Order_Group.rpt"));
        const QString file = out() + QStringLiteral("impresso.pdf");
        ModalScript script;
        script.answer([&](QDialog& dialog) {
            // Direct printing with these ShowReport flags goes through a page setup dialog. Its
            // printer is switched to a PDF file before accepting.
            QPrinter* printer = static_cast<QPageSetupDialog&>(dialog).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            dialog.accept();
        });
        QVERIFY(crystal.ShowReport(true, false, true));
        QCOMPARE(script.failures(), QStringList());
        const QString text = pdf_text(file);
        // On failure, the extracted text is printed so the PDF's actual content can be seen.
        QVERIFY2(text.contains(QStringLiteral("0000001003")), qPrintable(text));
    }
};

QTEST_MAIN(TestFrmPreviewCrystal)
#include "tst_frmpreview_crystal.moc"
