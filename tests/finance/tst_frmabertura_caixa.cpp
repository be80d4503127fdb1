// Our cash-opening form driven by keys from the cash desk's opening: Enter opens the desk, Esc
// gives up, a workstation without an account cannot open; and the progress window it finds.
#include "core/mod_Coletor.h"
#include "finance/Cls_CashDesk.h"
#include "finance/Formularios_Caixa.h"
#include "finance/frmAbertura_Caixa.h"
#include "platform/db/Clock.h"
#include "platform/ui/modal.h"
#include "platform/ui/terminal_look.h"
#include "stock/frmProgresso.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using platform::db::WorkstationClock;

class TestFrmAberturaCaixa : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Looks a label up by object name and returns its text, or "(sem <name>)" when no such label
    // exists, so a missing panel shows up as a readable mismatch in the QCOMPARE message instead
    // of a null dereference.
    static QString painel(QDialog& d, const QString& nome)
    {
        auto* p = d.findChild<QLabel*>(nome);
        return p ? p->text() : u"(sem %1)"_s.arg(nome);
    }

private slots:
    // Each test gets a fresh shared database. The workstation name and a fixed clock make the
    // opened desk's comp name and start time predictable (CAIXA01, 2026-03-14 08:10:00). The seed
    // maps the user to employee EMP01, makes EMP01 a cashier and links CAIXA01 to account CX1.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        mod_Coletor::gsComp_Name = u"CAIXA01"_s;
        WorkstationClock::set_fixed(QDateTime(QDate(2026, 3, 14), QTime(8, 10, 0)));
        db->exec(u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_empl_fkey) VALUES ('0000000000', 'padrao', "
                 "'EMP01'); INSERT INTO Cashier (cash_pkey) VALUES ('EMP01'); INSERT INTO Bank_Account (bacc_pkey) "
                 "VALUES ('CX1'); INSERT INTO Cashdesk_Account_Specific (csac_pkey, csac_comp_name, csac_bacc_fkey) "
                 "VALUES ('CS1', 'CAIXA01', 'CX1')"_s);
        // Must run before OpenCash so the desk has a dialog to show; cleanup replaces this set
        // with an empty one.
        instalar_formularios_caixa_da_tela();
    }
    void cleanup()
    {
        // Forms are emptied and the clock released so the next test does not inherit this test's
        // dialog or frozen time.
        finance::instalar_formularios_caixa({});
        db.reset();
        WorkstationClock::reset();
    }

    void enter_opens_the_desk()
    {
        // The script answers modal dialogs in the order they appear; checks made inside an answer
        // are gathered in failures(), which is read once OpenCash has returned.
        platform::ui::ModalScript script;
        script.answer([](QDialog& d) {
            QCOMPARE(d.objectName(), u"frmAbertura_Caixa"_s);
            QCOMPARE(painel(d, u"panEstacao"_s), u"CAIXA01"_s);
            QCOMPARE(painel(d, u"panOperador"_s), u"EMP01"_s);
            QCOMPARE(painel(d, u"panConta"_s), u"CX1"_s);
            auto* abrir = d.findChild<QPushButton*>(u"cmdAbrir"_s);
            // Enter can only open the desk because cmdAbrir holds the initial focus.
            QCOMPARE(d.focusWidget(), abrir);
            // Worked by keys: the button that has the focus wears the terminal's focus mark.
            d.activateWindow();
            // The focus styling is painted only once the window is active, so the grab waits for
            // that first.
            QVERIFY(QTest::qWaitForWindowActive(&d));
            const QImage imagem = d.grab().toImage();
            // Samples a pixel two in from the button's left edge at its vertical centre, where the
            // focus mark is expected.
            QCOMPARE(QColor(imagem.pixel(abrir->geometry().left() + 2, abrir->geometry().center().y())),
                     platform::ui::kFocusMark);
            QVERIFY(imagem.save(QDir(QCoreApplication::applicationDirPath()).filePath(u"frmAbertura_Caixa.png"_s)));
            QTest::keyClick(&d, Qt::Key_Return);
        });
        Cls_CashDesk caixa;
        // OpenCash blocks on the dialog; the scripted Enter lets it return true.
        QVERIFY(caixa.OpenCash());
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // The row is read as one joined string; the 'NULL' end time means the desk is still open,
        // and the key is taken from the object because it is generated.
        QCOMPARE(db->raw_text(u"SELECT cade_pkey || '|' || cade_comp_name || '|' || cade_star_time || '|' || "
                              "IFNULL(cade_end__time, 'NULL') || '|' || cade_bacc_fkey FROM Cash_Desk"_s),
                 caixa.CashDesk_Pkey() + u"|CAIXA01|2026-03-14 08:10:00|NULL|CX1"_s);
    }

    // Three ways to refuse: Esc, a click on Fechar, and Enter on a workstation whose account link
    // was set to NULL.
    void refusals_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("erro");
        QTest::newRow("Esc") << QString() << int(Qt::Key_Escape) << u"Abertura cancelada pelo operador."_s;
        QTest::newRow("Fechar") << QString() << int(Qt::Key_F) << u"Abertura cancelada pelo operador."_s;
        QTest::newRow("no account") << u"UPDATE Cashdesk_Account_Specific SET csac_bacc_fkey = NULL"_s
                                    << int(Qt::Key_Return)
                                    << u"Esta estação de trabalho não possui conta bancária de caixa."_s;
    }
    void refusals()
    {
        QFETCH(QString, fixture);
        QFETCH(int, tecla);
        QFETCH(QString, erro);
        if (!fixture.isEmpty())
            db->exec(fixture);
        platform::ui::ModalScript script;
        script.answer([tecla](QDialog& d) {
            // Key_F is used only as a marker meaning "click cmdFechar"; it is never sent as a key.
            if (tecla == Qt::Key_F)
                QTest::mouseClick(d.findChild<QPushButton*>(u"cmdFechar"_s), Qt::LeftButton);
            else
                QTest::keyClick(&d, Qt::Key(tecla));
        });
        // The second modal is the error box, answered with Ok.
        script.answer(platform::ui::press(QMessageBox::Ok));
        Cls_CashDesk caixa;
        QVERIFY(!caixa.OpenCash());
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // Exactly two dialogs: the opening form, then the error carrying the system title and the
        // row's reason.
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().last().title, mod_Coletor::TITULO_SISTEMA);
        QCOMPARE(script.shown().last().text, u"Não foi possível realizar a abertura de caixa.\n\n"_s + erro);
        // A refused opening writes no Cash_Desk row.
        QCOMPARE(db->raw_text(u"SELECT COUNT(*) FROM Cash_Desk"_s), u"0"_s);
    }

    // Before any frmProgresso exists the getter yields null. Once one is built it yields a window
    // whose Visible follows the form and whose setVisible(false) hides the form itself.
    void the_progress_window_is_the_stock_screens_one()
    {
        const auto& obter = finance::formularios_caixa().gfrmProgresso;
        QVERIFY(obter);
        QCOMPARE(obter(), nullptr);
        auto form = std::make_unique<frmProgresso>();
        Janela_Progresso* janela = obter();
        QVERIFY(janela);
        QVERIFY(!janela->Visible());
        form->show();
        QVERIFY(obter()->Visible());
        obter()->setVisible(false);
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(TestFrmAberturaCaixa)
#include "tst_frmabertura_caixa.moc"
