// The batch-programming screen driven by keys, its modals answered through the seam.
#include "core/mod_Coletor.h"
#include "platform/db/Clock.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/enter_presses.h"
#include "platform/ui/modal.h"
#include "routing/frmOP_Moviment.h"
#include "tests/routing/programacao_lote_fixture.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;
using namespace programacao_fixture;
using platform::ui::ModalScript;

namespace {

const QDateTime kCarga(QDate(2026, 12, 14), QTime(7, 30, 0));

} // namespace

class TestFrmOPMoviment : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;
    // Owned by the test and rebuilt by each abrir call; cleanup destroys it before the database,
    // so the screen never outlives the connection it was opened against.
    std::unique_ptr<frmOP_Moviment> tela;

    // Shorthand for the shared database's connection, used both to seed rows and to check what a
    // save wrote.
    platform::db::Connection& c() { return db->connection(); }

    // The screen as a caller shows it: order and maximum set, shown, active.
    void abrir(double maximo)
    {
        // A new instance each time, so no state from an earlier call carries over; the order key
        // and maximum are set before show(), and the tests then read lists and grid as already
        // filled.
        tela = std::make_unique<frmOP_Moviment>();
        tela->setPror_Pkey(kOrdem);
        tela->setQtde_Maxima(maximo);
        tela->show();
        tela->activateWindow();
        // QVERIFY inside a helper returns only from the helper, so a window that never activates
        // lets the calling test run on and fail at a later check.
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
    }
    // Quantity typed, Tab to the sequence, the first type chosen by keys.
    void preencher(const QString& qtde)
    {
        tela->txtQtde->setFocus();
        // keyClicks appends to whatever the field holds; a test that must replace the quantity
        // selects it first, as refusals_leave_the_screen_open does.
        QTest::keyClicks(tela->txtQtde, qtde);
        QTest::keyClick(tela->txtQtde, Qt::Key_Tab);
        // As in abrir, a failure here leaves only this helper, not the test.
        QCOMPARE(QApplication::focusWidget(), tela->txtSequencia);
        tela->cboTipo->setFocus();
        // The type list starts with no selection (index -1), so one Down picks index 0, the first
        // type, as save_by_keys checks.
        QTest::keyClick(tela->cboTipo, Qt::Key_Down);
    }
    // Joins the first seven column texts of a grid row with '|', so row 0 reads "M1|DESC
    // M1|PC|12,000|4,000|8,000|33,33%": 4 in stock of 12 leaves 8, and 4/12 shows as 33,33%.
    QString celulas(int linha)
    {
        const platform::ui::ReportRecord* r = tela->rptMateriais->records().record(linha);
        QStringList textos;
        for (int i = 0; i < 7; ++i)
            textos << r->item(i)->text();
        return textos.join(u'|');
    }

private slots:
    void initTestCase()
    {
        // The Brazilian locale gives comma decimals such as "12,000" and dd/MM/yyyy dates such as
        // "10/12/2026", which the expected strings below depend on.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        platform::ui::enter_presses_focused_button();
    }
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        // The clock is fixed before the fixture is planted, so the start date equals kCarga in
        // every test.
        platform::db::WorkstationClock::set_fixed(kCarga);
        plantar(c());
        // Stock of 4 for M1 is the "4,000" seen in the first grid row.
        estoque(c(), u"M1"_s, u"MP01"_s, 4, 0);
    }
    void cleanup()
    {
        tela.reset();
        db.reset();
        // Reset last, after screen and database are gone, so the next init starts from the real
        // clock until it fixes its own.
        platform::db::WorkstationClock::reset();
    }

    void loads_types_dates_and_no_type()
    {
        abrir(10);
        QCOMPARE(tela->windowTitle(), u"Programação de Produção"_s);
        QCOMPARE(tela->cboEntrada->currentIndex(), 0);
        // The lists show their texts only, no key at the right edge.
        QCOMPARE(tela->cboEntrada->currentText(), u"E01 - TIPO E01"_s);
        QCOMPARE(tela->cboTipo->itemText(1), u"DESTINADO A RETRABALHO"_s);
        QCOMPARE(tela->cboSaida->currentIndex(), 0);
        // Exactly two types and no current one: a fresh screen forces the user to choose.
        QCOMPARE(tela->cboTipo->count(), 2);
        QCOMPARE(tela->cboTipo->currentIndex(), -1);
        QCOMPARE(tela->dtpInicio->dateTime(), kCarga);
        QCOMPARE(tela->panUsuario->text(), u"SISTEMA ORVENAR"_s);
        // Nothing has been saved yet, so the caller would be told "not saved".
        QVERIFY(!tela->Sucess());
    }

    // Quantity, Tab, type, "&Salvar" pressed by Space or by Enter, Yes: the batch is saved and
    // the screen hidden.
    void save_by_keys_data()
    {
        // The key is carried as int and cast back to Qt::Key at the click.
        QTest::addColumn<int>("tecla");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void save_by_keys()
    {
        QFETCH(int, tecla);
        abrir(10);
        preencher(u"6"_s);
        QCOMPARE(tela->txtSequencia->text(), u"1-6/50"_s);
        QCOMPARE(tela->rptMateriais->records().count(), 3);
        QCOMPARE(celulas(0), u"M1|DESC M1|PC|12,000|4,000|8,000|33,33%"_s);
        QCOMPARE(celulas(2), u"M3|DESC M3|PC|6,000|0,000|0,000|100,00%"_s);
        QCOMPARE(tela->cboTipo->currentIndex(), 0);
        // The answer is queued before the click, since the confirmation box is modal and must be
        // answered while the click is still being handled.
        ModalScript script;
        script.answer(platform::ui::click(u"Sim"_s));
        // Tab from the memo to "&Salvar", the key presses it.
        tela->txtMemo->setFocus();
        QTest::keyClick(tela->txtMemo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tela->cmdSalvar);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(tecla));
        // An empty failure list means every box that opened found a matching queued answer.
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().text.contains(u"Confirma lançamento?"_s), true);
        QVERIFY(tela->isHidden());
        QVERIFY(tela->Sucess());
        // The key the screen reports is the key of the one stored batch.
        QCOMPARE(c().execute(u"SELECT prom_pkey FROM Production_Order_Moviment"_s).fields(0).toString(),
                 tela->Prom_Pkey());
        // Three history rows, as many as the grid showed materials.
        QCOMPARE(c().execute(u"SELECT COUNT(*) FROM Production_Order_Moviment_History"_s).fields(0).toInt(), 3);
    }

    // A refusal is shown and the screen stays open; "No" to the question writes nothing.
    void refusals_leave_the_screen_open()
    {
        abrir(5);
        preencher(u"6"_s);
        tela->setNoMessages(true); // drops the question only
        ModalScript script;
        // The refusal for 6 over a maximum of 5 still opens even with the question dropped; OK
        // closes it.
        script.answer(platform::ui::click(u"OK"_s));
        QTest::mouseClick(tela->cmdSalvar, Qt::LeftButton);
        // The pending amount shown is the maximum passed to abrir.
        QVERIFY(script.shown().first().text.contains(u"Pendente de Programação: 5)."_s));
        tela->setNoMessages(false);
        tela->txtQtde->setFocus();
        // Selecting first makes "5" replace "6" rather than give "65".
        tela->txtQtde->selectAll();
        QTest::keyClicks(tela->txtQtde, u"5"_s);
        // With messages back on, the question reopens for the valid quantity and "Não" declines
        // it.
        script.answer(platform::ui::click(u"Não"_s));
        QTest::mouseClick(tela->cmdSalvar, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QVERIFY(tela->isVisible());
        QVERIFY(!tela->Sucess());
        // Neither click wrote a batch: the refusal and the declined question both stop before the
        // insert.
        QCOMPARE(c().execute(u"SELECT COUNT(*) FROM Production_Order_Moviment"_s).fields(0).toInt(), 0);
    }

    void close_button()
    {
        abrir(10);
        tela->cmdFechar->setFocus();
        // Space presses the focused button; the close answers the caller "not saved".
        QTest::keyClick(tela->cmdFechar, Qt::Key_Space);
        QVERIFY(tela->isHidden());
        QVERIFY(!tela->Sucess());
    }

    // A second showing closed by Esc answers the caller "not saved", whatever the first did.
    void each_showing_starts_unsaved()
    {
        abrir(10);
        preencher(u"2"_s);
        tela->setNoMessages(true);
        // With messages off, the save goes through without the question and hides the screen.
        QTest::mouseClick(tela->cmdSalvar, Qt::LeftButton);
        QVERIFY(tela->isHidden());
        QVERIFY(tela->Sucess());
        // The same instance is shown again instead of calling abrir, so the reset of the saved
        // flag must come from showing itself.
        tela->show();
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
        tela->txtSequencia->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(tela->isHidden());
        QVERIFY(!tela->Sucess());
    }

    // Enter in a field opens nothing and saves nothing: no button is the default.
    void enter_in_a_field_does_nothing_data()
    {
        QTest::addColumn<QString>("campo");
        // Each row names a widget by objectName, found with findChild in the test.
        for (const char* nome : { "txtSequencia", "cboLote", "txtQtde", "dtpInicio", "cboTipo" })
            QTest::newRow(nome) << QString::fromLatin1(nome);
    }
    void enter_in_a_field_does_nothing()
    {
        QFETCH(QString, campo);
        abrir(10);
        preencher(u"2"_s);
        tela->setNoMessages(true);
        ModalScript script; // any box that opens is unscripted and fails the test
        tela->findChild<QWidget*>(campo)->setFocus();
        // Return and keypad Enter are distinct keys, so both are sent to the same field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().size(), 0);
        QVERIFY(tela->isVisible());
        QVERIFY(!tela->Sucess());
        // No batch was written by either key.
        QCOMPARE(c().execute(u"SELECT COUNT(*) FROM Production_Order_Moviment"_s).fields(0).toInt(), 0);
    }

    // A memo typed over two lines and another order's memo copied below it are stored with
    // CR LF line ends.
    void memo_stored_with_cr_lf()
    {
        // Gives the order the memo "B" that the copy button reads.
        executar(c(), u"UPDATE Production_Order SET pror_memo = 'B'"_s);
        abrir(10);
        preencher(u"2"_s);
        tela->txtMemo->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), u"A"_s);
        // Return in the plain text memo starts a new line, the first of the two line ends.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), u"C"_s);
        ModalScript script;
        // The input box asks for an order number; 123 is accepted, and the copy appends that
        // order's memo prefixed with "OBS OP 123: ".
        script.answer([](QDialog& d) {
            static_cast<QInputDialog&>(d).setTextValue(u"123"_s);
            d.accept();
        });
        QTest::mouseClick(tela->cmdCopiar, Qt::LeftButton);
        tela->setNoMessages(true);
        QTest::mouseClick(tela->cmdSalvar, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QVERIFY(tela->Sucess());
        QCOMPARE(c().execute(u"SELECT prom_memo FROM Production_Order_Moviment"_s).fields(0).toString(),
                 u"A\r\nC\r\nOBS OP 123: B"_s);
    }

    // A failing save shows the error box, leaves the screen open and the earlier batch's key.
    void failing_save_keeps_the_screen()
    {
        abrir(10);
        preencher(u"2"_s);
        tela->setNoMessages(true);
        // A first, successful save so there is an earlier key to compare with.
        QTest::mouseClick(tela->cmdSalvar, Qt::LeftButton);
        const QString primeira = tela->Prom_Pkey();
        QVERIFY(!primeira.isEmpty());
        // Reopened on the same instance, which still holds the first batch's key.
        tela->show();
        db->fail_statement(12); // the batch's insert
        ModalScript script;
        // The error box is answered by its Ok button.
        script.answer(platform::ui::press(QMessageBox::Ok));
        QTest::mouseClick(tela->cmdSalvar, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QVERIFY2(script.shown().first().text.contains(u"Falha simulada"_s), qPrintable(script.shown().first().text));
        QVERIFY(tela->isVisible());
        // The failed save leaves the earlier key in place rather than a new one.
        QCOMPARE(tela->Prom_Pkey(), primeira);
        // Only the first batch is stored.
        QCOMPARE(c().execute(u"SELECT COUNT(*) FROM Production_Order_Moviment"_s).fields(0).toInt(), 1);
    }

    void memo_copy_through_the_input_box()
    {
        executar(c(), u"UPDATE Production_Order SET pror_memo = 'B'"_s);
        abrir(10);
        // Set directly, so the memo holds "A" without any typing.
        tela->txtMemo->setPlainText(u"A"_s);
        ModalScript script;
        script.answer([](QDialog& d) {
            auto& caixa = static_cast<QInputDialog&>(d);
            caixa.setTextValue(u"123"_s);
            caixa.accept();
        });
        QTest::mouseClick(tela->cmdCopiar, Qt::LeftButton);
        // The copy adds its line below the existing text with a plain newline in the editor.
        QCOMPARE(tela->txtMemo->toPlainText(), u"A\nOBS OP 123: B"_s);
        script.answer([](QDialog& d) {
            static_cast<QInputDialog&>(d).setTextValue(u"999"_s);
            d.accept();
        });
        // Answers are used in order: the input box gets 999 first, then the message box that
        // follows gets Ok.
        script.answer(platform::ui::press(QMessageBox::Ok));
        QTest::mouseClick(tela->cmdCopiar, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // The last box shown is the not-found message for 999.
        QCOMPARE(script.shown().last().text, u"Ordem de Produção não encontrada."_s);
    }

    // A picture of the entry list opened by F4, with two types to choose from.
    void open_list_screenshot()
    {
        // A second entry type so the opened list has two rows to show.
        tipo(c(), u"E02"_s, u"E"_s);
        abrir(10);
        tela->cboEntrada->setFocus();
        // F4 opens the combo's popup list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        // The popup is a separate top-level window, so grabbing the screen does not include it; it
        // is painted over at its position mapped into the screen's coordinates.
        QWidget* lista = tela->cboEntrada->view()->window();
        QTRY_VERIFY(lista->isVisible());
        QCOMPARE(tela->cboEntrada->count(), 2);
        QImage imagem = tela->grab().toImage();
        {
            // The painter is scoped so it has finished with the image before the image is saved.
            QPainter pintor(&imagem);
            pintor.drawPixmap(tela->mapFromGlobal(lista->mapToGlobal(QPoint(0, 0))), lista->grab());
        }
        // An unset or empty variable falls back to the application directory.
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        QVERIFY(imagem.save(destino.isEmpty()
                                ? QDir(QCoreApplication::applicationDirPath()).filePath(u"frmOP_Moviment_lista.png"_s)
                                : destino));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // QTRY waits until the popup has actually closed after Esc.
        QTRY_VERIFY(!lista->isVisible());
    }

    // The old loader shows a stored batch with its type locked; the screenshot goes with it.
    void old_loader_and_screenshot()
    {
        // The user the inserted batch points to by prom_cuse_fkey; its description is what
        // panUsuario shows.
        executar(c(), u"INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_desc) VALUES ('0000000000', 'P', 'PADRÃO')"_s);
        // A stored batch with type 2, quantity 7.5 and batch "L-1", attached to the fixture order.
        executar(c(),
                 u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_tipo, "
                 u"prom_regi_date, prom_prev_date, prom_cuse_fkey, prom_memo, prom_lote_previsto) "
                 u"VALUES ('{C0000000-0000-4000-8000-000000000001}', ?, 7.5, 2, '2026-12-10 08:00:00', "
                 u"'2026-12-20 17:00:00', '0000000000', 'Memo', 'L-1')"_s,
                 { kOrdem });
        abrir(10);
        QVERIFY(tela->KYXLoad_OLD(u"{C0000000-0000-4000-8000-000000000001}"_s));
        // The stored type 2 shows as list index 1, and the list is locked.
        QCOMPARE(tela->cboTipo->currentIndex(), 1);
        QVERIFY(!tela->cboTipo->isEnabled());
        QCOMPARE(tela->txtQtde->value().toDouble(), 7.5);
        QCOMPARE(tela->panUsuario->text(), u"PADRÃO"_s);
        // The registration date is shown in the pt-BR date format.
        QCOMPARE(tela->panEmissao->text(), u"10/12/2026 08:00:00"_s);
        QCOMPARE(tela->cboLote->currentText(), u"L-1"_s);
        QCOMPARE(tela->dtpPrevisao->dateTime(), QDateTime(QDate(2026, 12, 20), QTime(17, 0)));
        // An unknown key loads nothing and returns false.
        QVERIFY(!tela->KYXLoad_OLD(u"{C0000000-0000-4000-8000-0000000000AA}"_s));
        tela->txtQtde->setFocus();
        // Focus leaves the quantity before the picture is taken.
        QTest::keyClick(tela->txtQtde, Qt::Key_Tab);
        const QString arquivo = QDir(QCoreApplication::applicationDirPath()).filePath(u"frmOP_Moviment.png"_s);
        QVERIFY(tela->grab().save(arquivo));
    }
};

// Creates the application and runs every private slot, each between init and cleanup.
QTEST_MAIN(TestFrmOPMoviment)

#include "tst_frmop_moviment.moc"
