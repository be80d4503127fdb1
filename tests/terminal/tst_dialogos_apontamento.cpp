// The dialogs of an appointment's steps, on the demo plant: what they list, what they accept
// and refuse, and what they hand back to the caller.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/ui/MarkupList.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/enter_presses.h"
#include "platform/ui/modal.h"
#include "terminal/frmCustomAttr.h"
#include "terminal/frmCustomAttr_Lista.h"
#include "terminal/frmEquipamento.h"
#include "terminal/frmInterrupcao.h"
#include "terminal/frmLiberacao_Repova_Dimensional.h"
#include "terminal/frmUnidades.h"
#include "tests/support/SecurityFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_teste.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using platform::ui::ModalScript;

namespace {

// Expected title of every refusal box; the `unidades` test compares it with the second dialog
// shown.
const QString kTitulo = mod_Coletor::TITULO_SISTEMA;
// Refusal text when the typed quantity is above the pending balance set by `setSaldo_Pendente`.
// The data rows show this check wins over the fraction check.
const QString kSaldo = QStringLiteral("O saldo informado excede o total programado, o que não é permitido conforme as "
                                      "configurações atuais. Em caso de dúvidas contate o responsável pelo setor.");
// Refusal text when a quantity below the balance has a fractional part that is not a quarter.
const QString kFracao = QStringLiteral("A quantidade parcial informada é inválida. Para informar quantidades "
                                       "fracionadas utilize as variações 0,25 ou 0,5 ou 0,75.");
// Refusal text shared by the free attribute dialog and the list attribute dialog when a required
// value is missing or counts as empty.
const QString kObrigatorio = QStringLiteral("Esse campo é de preenchimento obrigatório");

// The texts of a grid's first column, row by row.
QStringList coluna(platform::ui::ReportGrid& grid, int item = 0)
{
    QStringList textos;
    // Rows are read in grid order, so a comparison of the whole list also checks the order the
    // dialog sorted them in. An empty grid gives an empty list.
    for (int i = 0; i < grid.rows().count(); ++i)
        textos << grid.rows().row(i)->record()->item(item)->text();
    return textos;
}

// Shows a dialog through the modal seam, with its answer run on it.
template <typename Dialogo> void mostrar(Dialogo& dialogo, const std::function<void(Dialogo&)>& resposta)
{
    // The script must exist before `run_modal`. Its answers are taken in the order the dialogs
    // appear, the first being the dialog passed in.
    ModalScript script;
    // The cast holds only because the first dialog shown is `dialogo` itself.
    script.answer([&](QDialog& d) { resposta(static_cast<Dialogo&>(d)); });
    platform::ui::run_modal(dialogo);
    // Failures the script recorded during the modal run are reported here, one per line. Since
    // QVERIFY2 returns from `mostrar` only, the calling test goes on to its own checks.
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
}

} // namespace

// Every test function and data row runs against a fresh copy of the demo plant, so writes made by
// the release tests never reach another test.
class TestDialogosApontamento : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    // Enter presses the focused button, as in the program.
    void initTestCase() { platform::ui::enter_presses_focused_button(); }

    // `init` runs before each test function and each data row. The Brazilian locale makes the
    // comma the decimal separator that the quantity and date fields parse.
    void init()
    {
        // Created before loading the demo data, since `load_demo_data` writes through this
        // connection.
        db = std::make_unique<testsupport::SharedDatabase>();
        database::load_demo_data(db->connection());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // Dropping the database discards the rows the test changed. Restoring the C locale keeps later
    // code from parsing with Brazilian separators.
    void cleanup()
    {
        db.reset();
        QLocale::setDefault(QLocale::c());
    }

    // Each row types a quantity against a pending balance. It gives either the refusal text or the
    // quantity the dialog must return.
    void unidades_data()
    {
        QTest::addColumn<double>("saldo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("recusa"); // the message shown; empty: accepted
        QTest::addColumn<double>("qtde");
        // Exactly the balance is accepted and returned as typed.
        QTest::newRow("the balance") << 10.0 << "10" << QString() << 10.0;
        // `0,25` is a valid quarter, so only the balance refuses `10,25`.
        QTest::newRow("above the balance") << 10.0 << "10,25" << kSaldo << 0.0;
        // `0,001` is not a quarter, yet the refusal is the balance one, so the balance check comes
        // first.
        QTest::newRow("a thousandth above the balance") << 10.0 << "10,001" << kSaldo << 0.0;
        QTest::newRow("a half") << 10.0 << "2,5" << QString() << 2.5;
        // A point also works as the separator under the Brazilian locale, giving 3.75.
        QTest::newRow("three quarters") << 10.0 << "3.75" << QString() << 3.75;
        // Zero is accepted, not refused as empty.
        QTest::newRow("zero") << 10.0 << "0" << QString() << 0.0;
        QTest::newRow("other fraction") << 10.0 << "2,3" << kFracao << 0.0;
        // Decimals beyond the third are cut, not rounded.
        QTest::newRow("cut to three decimals") << 10.0 << "1,259" << kFracao << 0.0;
        // `1,2509` is cut to `1,250`, a quarter, so the dialog returns 1.25.
        QTest::newRow("a fourth decimal counts as nothing") << 10.0 << "1,2509" << QString() << 1.25;
        // The remainder of a batch closes it whatever its fraction; below it the quarters stand.
        QTest::newRow("a fractional balance") << 1.239 << "1,239" << QString() << 1.239;
        // `1,2394` is cut to `1,239`, which equals the balance, so it is accepted as 1.239.
        QTest::newRow("the fractional balance and a fourth decimal") << 1.239 << "1,2394" << QString() << 1.239;
        // 1.24 is above 1.239, so the balance refusal applies even though a quarter rule is not
        // involved.
        QTest::newRow("above a fractional balance") << 1.239 << "1,24" << kSaldo << 0.0;
        // `1,1` is below the fractional balance, so the quarter rule applies and `0,1` is refused.
        QTest::newRow("below a fractional balance") << 1.239 << "1,1" << kFracao << 0.0;
    }

    // Esc after a refusal cancels.
    void unidades()
    {
        QFETCH(double, saldo);
        QFETCH(QString, digitado);
        QFETCH(QString, recusa);
        QFETCH(double, qtde);
        // The pending balance must be set before the dialog runs, since the dialog checks the
        // typed value against it on Enter.
        frmUnidades unidades;
        unidades.setSaldo_Pendente(saldo);
        ModalScript script;
        // This answer runs on the quantity dialog. The refusal box opens inside the Return key
        // press, and the next answer closes it before Escape is sent.
        script.answer([&](QDialog&) {
            planta::digitar(unidades.txtQtde, digitado);
            QTest::keyClick(unidades.txtQtde, Qt::Key_Return);
            // Escape after a refusal is what closes the dialog unsuccessfully. Without it
            // `run_modal` would not return.
            if (!recusa.isEmpty())
                QTest::keyClick(unidades.txtQtde, Qt::Key_Escape);
        });
        // The refusal keeps its icon and button, in the terminal's type and clear of the field.
        if (!recusa.isEmpty())
            script.answer([&](QDialog& d) {
                // The second dialog shown is the refusal box raised by the Return above.
                auto& caixa = static_cast<QMessageBox&>(d);
                QCOMPARE(caixa.icon(), QMessageBox::Warning);
                QCOMPARE(caixa.standardButtons(), QMessageBox::Ok);
                // `14.25` is the point size the terminal uses for its boxes.
                QCOMPARE(caixa.font().pointSizeF(), 14.25);
                // The field rectangle is built in screen coordinates, the same space as the box's
                // frame geometry.
                const QRect campo(unidades.txtQtde->mapToGlobal(QPoint(0, 0)), unidades.txtQtde->size());
                QVERIFY(!caixa.frameGeometry().intersects(campo));
                // Clicking Ok returns control to the first answer, which then sends Escape.
                caixa.button(QMessageBox::Ok)->click();
            });
        platform::ui::run_modal(unidades);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // Success is expected exactly when no refusal text was given in the data row.
        QCOMPARE(unidades.Success(), recusa.isEmpty());
        if (recusa.isEmpty()) {
            QCOMPARE(unidades.Quantidade(), qtde);
            // Only the quantity dialog itself was shown, so no box appeared.
            QCOMPARE(script.shown().size(), 1);
        } else {
            // The quantity dialog plus one refusal box.
            QCOMPARE(script.shown().size(), 2);
            QCOMPARE(script.shown().at(1).title, kTitulo);
            QCOMPARE(script.shown().at(1).text, recusa);
        }
    }

    // A refused quantity stays in the field selected: the next typing replaces it.
    void unidades_apos_recusa()
    {
        frmUnidades unidades;
        unidades.setSaldo_Pendente(20);
        ModalScript script;
        script.answer([&](QDialog& d) {
            // The window must be active for `focusWidget` to be the field. The keys below are sent
            // to whatever has focus.
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(unidades.txtQtde));
            // `2,3` is below the balance of 20 but not a quarter, so the fraction refusal appears.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2,3"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(d.isVisible());
            // After the box closes, focus must come back to the field.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(unidades.txtQtde));
            // The result of 11.0 checked below shows these keys replaced the refused `2,3` rather
            // than adding to it.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        // The refusal closed by Enter, as the operator does.
        script.answer([](QDialog& caixa) {
            // The script waits until focus is inside the box, so Enter reaches its focused button
            // through the behaviour set in `initTestCase`.
            QTRY_VERIFY(caixa.isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        platform::ui::run_modal(unidades);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // Only one refusal, the `2,3` one, was shown; 11 was accepted.
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).text, kFracao);
        QVERIFY(unidades.Success());
        QCOMPARE(unidades.Quantidade(), 11.0);
    }

    // Every equipment shows its text, a missing memo included, by description; the work-centre
    // option keeps to the reference's centre, and to none without a known reference.
    void equipamentos()
    {
        // A second equipment in centre 10 with a NULL memo. The doubled quote is SQL escaping, so
        // the stored description contains one apostrophe.
        db->exec(QStringLiteral("INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo, ouqu_centr_id) "
                                "VALUES ('010002', 'DOBRADEIRA D''AGUA', NULL, 10)"));
        frmEquipamento equipamento;
        // The reference equipment key that the work-centre option filters by.
        equipamento.setOuqu_Pkey_Atual(QStringLiteral("010001"));
        equipamento.Carregar_Equipamentos();
        // Each text is the description followed by the memo in brackets; the NULL memo gives `[]`.
        // Rows are sorted by description.
        QCOMPARE(coluna(*equipamento.rptEquip),
                 (QStringList { "BANCADA MANUAL[Caldeiraria - bancada de ajustes]", "DOBRADEIRA D'AGUA[]",
                                "GUILHOTINA[Caldeiraria - GLT-01]", "SOLDA MIG[Soldagem - MIG-02]",
                                "TORNO CNC[Usinagem - TCN-01]" }));
        QVERIFY(!equipamento.rptEquip->columns().find(1)->visible());

        // With the work-centre option, 3 rows remain, the inserted centre-10 equipment among them
        // as the search below shows.
        equipamento.optRota->click();
        QCOMPARE(coluna(*equipamento.rptEquip).size(), 3);
        // A search containing an apostrophe must still match the inserted description.
        equipamento.txtSearch->setText(QStringLiteral("D'A"));
        QCOMPARE(coluna(*equipamento.rptEquip), QStringList { "DOBRADEIRA D'AGUA[]" });

        // This dialog has no reference key set, so the work-centre option lists nothing.
        frmEquipamento sem_referencia;
        sem_referencia.optRota->click();
        QCOMPARE(coluna(*sem_referencia.rptEquip), QStringList());
    }

    // Enter in the search goes to the grid; Enter there confirms the selected row, or asks for one.
    void equipamento_pelo_teclado()
    {
        frmEquipamento equipamento;
        ModalScript script;
        script.answer([&](QDialog&) {
            // The first answer runs on the equipment dialog.
            planta::digitar(equipamento.txtSearch, QStringLiteral("TORNO"));
            QTest::keyClick(equipamento.txtSearch, Qt::Key_Return);
            // Keys meant for the grid go to its focus proxy, the widget that actually takes the
            // keyboard.
            QWidget* grade = equipamento.rptEquip->focusProxy();
            // Enter with no row selected raises the box answered by the next script answer.
            QTest::keyClick(grade, Qt::Key_Return);
            // Selecting the first of the rows matching "TORNO" lets the next Enter confirm it.
            equipamento.rptEquip->rows().row(0)->set_selected(true);
            QTest::keyClick(grade, Qt::Key_Return);
        });
        script.answer(platform::ui::press(QMessageBox::Ok));
        platform::ui::run_modal(equipamento);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // The second shown dialog is the "select first" box.
        QCOMPARE(script.shown().at(1).text, QStringLiteral("Selecione um equipamento primeiro!"));
        QVERIFY(equipamento.Success());
        // The key returned is that of the selected row.
        QCOMPARE(equipamento.Ouqu_Pkey(), QStringLiteral("030001"));
    }

    // Typed, Enter to the grid, Down selects the first row (none was selected), Enter confirms.
    void equipamento_pelas_setas()
    {
        frmEquipamento equipamento;
        mostrar<frmEquipamento>(equipamento, [](frmEquipamento& d) {
            planta::digitar(d.txtSearch, QStringLiteral("GUIL"));
            QTest::keyClick(d.txtSearch, Qt::Key_Return);
            QWidget* grade = d.rptEquip->focusProxy();
            // A search leaves no row selected. The Down key below is what selects one.
            QCOMPARE(d.rptEquip->selected_rows().count(), 0);
            QTest::keyClick(grade, Qt::Key_Down);
            QTest::keyClick(grade, Qt::Key_Return);
        });
        QVERIFY(equipamento.Success());
        // The key of the GUILHOTINA row, the same key used as the reference in `equipamentos`.
        QCOMPARE(equipamento.Ouqu_Pkey(), QStringLiteral("010001"));
    }

    // Esc goes back only where a field gives it that role; elsewhere the dialog stays open.
    void esc_so_onde_o_campo_cancela()
    {
        // The helper sends Escape to each widget, the dialog itself included, and then checks that
        // nothing closed it.
        const auto fica_aberto = [](QDialog& d, std::initializer_list<QWidget*> onde) {
            for (QWidget* w : onde)
                QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(d.isVisible());
        };
        frmInterrupcao interrupcao;
        mostrar<frmInterrupcao>(interrupcao, [&](frmInterrupcao& d) {
            fica_aberto(d, { d.txtBuscar, d.lstJustificativa, d.cmdSim, d.cmdNao, &d });
            // No Escape closes the interruption dialog, so `cmdNao` ends it, unsuccessfully.
            d.cmdNao->click();
        });
        QVERIFY(!interrupcao.Success());

        frmCustomAttr_Lista lista;
        // The list is required, so it must be loaded before showing and needs a selection to
        // confirm.
        lista.setObrigatorio(true);
        lista.KYXLoad(QStringLiteral("{1A000000-0000-4000-8000-000000000001}"));
        mostrar<frmCustomAttr_Lista>(lista, [&](frmCustomAttr_Lista& d) {
            fica_aberto(d, { d.rptLista->focusProxy(), d.cmdConfirmar, &d });
            // A row is selected because the required list refuses an empty confirm, as
            // `atributo_da_lista` shows.
            d.rptLista->rows().row(0)->set_selected(true);
            d.cmdConfirmar->click();
        });
        QVERIFY(lista.Success());

        frmEquipamento equipamento;
        mostrar<frmEquipamento>(equipamento, [&](frmEquipamento& d) {
            fica_aberto(d, { d.optTodos, d.cmdSim, &d });
            // Escape in the grid only moves focus back to the search field; the dialog stays open.
            QTest::keyClick(d.rptEquip->focusProxy(), Qt::Key_Escape); // back to the search field
            QVERIFY(d.isVisible());
            // Escape in the search field is the one that cancels.
            QTest::keyClick(d.txtSearch, Qt::Key_Escape);
        });
        QVERIFY(!equipamento.Success());

        frmCustomAttr numero;
        // Type 2 is the number field, where Escape does not cancel, so `cmdDesistir` ends it.
        numero.setTipoDados(2);
        mostrar<frmCustomAttr>(numero, [&](frmCustomAttr& d) {
            fica_aberto(d, { d.txtNumero, d.cmdConfirmar, &d });
            d.cmdDesistir->click();
        });
        frmCustomAttr texto;
        texto.setTipoDados(1);
        // Type 1 shows the text field, where Escape does cancel.
        mostrar<frmCustomAttr>(texto, [](frmCustomAttr& d) { QTest::keyClick(d.txtDado, Qt::Key_Escape); });
        QVERIFY(!texto.Success());
    }

    // The active reasons of the terminal, narrowed as typed, in alternating frames; the key of
    // the chosen one comes back.
    void justificativas()
    {
        frmInterrupcao interrupcao;
        // Built on construction with the terminal's 4 active reasons, before the dialog is shown.
        QCOMPARE(interrupcao.lstJustificativa->count(), 4);
        interrupcao.txtBuscar->setText(QStringLiteral("INSPE"));
        QCOMPARE(interrupcao.lstJustificativa->count(), 1);
        // A search of blanks counts as empty and restores all 4 rows.
        interrupcao.txtBuscar->setText(QStringLiteral("   "));
        QCOMPARE(interrupcao.lstJustificativa->count(), 4);

        ModalScript script;
        script.answer([&](QDialog&) {
            interrupcao.txtBuscar->setText(QStringLiteral("nada disso"));
            // No reason matches, so confirming raises the "select a reason" box answered Ok below.
            interrupcao.cmdSim->click();
            interrupcao.txtBuscar->setText(QStringLiteral("REFEI"));
            // Filtering leaves nothing selected; Down selects the single remaining row.
            QCOMPARE(interrupcao.lstJustificativa->list_index(), -1);
            QTest::keyClick(interrupcao.lstJustificativa, Qt::Key_Down);
            interrupcao.cmdSim->click();
        });
        script.answer(platform::ui::press(QMessageBox::Ok));
        platform::ui::run_modal(interrupcao);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QCOMPARE(script.shown().at(1).text, QStringLiteral("Selecione uma justificativa primeiro."));
        QVERIFY(interrupcao.Success());
        // The key of the chosen reason comes back, not its text.
        QCOMPARE(interrupcao.Oper_Pkey(), QStringLiteral("{0A000000-0000-4000-8000-000000000022}"));
    }

    void atributo_livre_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("obrigatorio");
        QTest::addColumn<QString>("texto"); // typed in txtDado or txtNumero; "S"/"N" choose yes/no
        QTest::addColumn<QString>("recusa"); // empty: accepted
        // Blanks count as empty, so a required text is refused.
        QTest::newRow("required text of blanks") << 1 << true << "   " << kObrigatorio;
        // Text with surrounding spaces is still accepted.
        QTest::newRow("required text") << 1 << true << " L-7 " << QString();
        // For a required number, 0 counts as empty.
        QTest::newRow("required number 0") << 2 << true << "0" << kObrigatorio;
        QTest::newRow("optional number 0") << 2 << false << "0" << QString();
        QTest::newRow("required date empty") << 3 << true << "" << kObrigatorio;
        QTest::newRow("optional date empty") << 3 << false << "" << QString();
        // An impossible date is refused even when optional, with its own message.
        QTest::newRow("impossible date") << 3 << false << "31/02/2027"
                                         << QStringLiteral("A data informada é inválida!");
        QTest::newRow("date") << 3 << true << "28/02/2027" << QString();
        QTest::newRow("required yes/no unanswered") << 4 << true << "" << kObrigatorio;
        // Answering No satisfies a required yes/no.
        QTest::newRow("no") << 4 << true << "N" << QString();
    }

    void atributo_livre()
    {
        QFETCH(int, tipo);
        QFETCH(bool, obrigatorio);
        QFETCH(QString, texto);
        QFETCH(QString, recusa);
        frmCustomAttr atributo;
        atributo.setTipoDados(tipo);
        atributo.setObrigatorio(obrigatorio);
        // The dialog is not shown yet, so visibility is tested relative to it. Types 1 and 3 share
        // `txtDado`, type 2 uses `txtNumero`, and type 4 uses the option buttons.
        QCOMPARE(atributo.txtDado->isVisibleTo(&atributo), tipo == 1 || tipo == 3);
        QCOMPARE(atributo.txtNumero->isVisibleTo(&atributo), tipo == 2);
        QCOMPARE(atributo.optSim->isVisibleTo(&atributo), tipo == 4);
        ModalScript script;
        script.answer([&](QDialog&) {
            // Each branch types or clicks into the control that this type shows.
            if (tipo == 2)
                planta::digitar(atributo.txtNumero, texto);
            else if (tipo == 4 && !texto.isEmpty())
                (texto == u"S" ? atributo.optSim : atributo.optNao)->click();
            else
                planta::digitar(atributo.txtDado, texto);
            atributo.cmdConfirmar->click();
            // After a refusal box closes the dialog stays open, so `cmdDesistir` ends it
            // unsuccessfully.
            if (!recusa.isEmpty())
                atributo.cmdDesistir->click();
        });
        if (!recusa.isEmpty())
            script.answer(platform::ui::press(QMessageBox::Ok));
        platform::ui::run_modal(atributo);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // Success is expected exactly when the data row gives no refusal text.
        QCOMPARE(atributo.Success(), recusa.isEmpty());
        if (!recusa.isEmpty())
            QCOMPARE(script.shown().at(1).text, recusa);
    }

    void atributo_apos_recusa_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("recusado");
        QTest::addColumn<bool>("pelo_botao"); // confirmed by Tab to Confirmar and Enter; else Enter in the field
        QTest::addColumn<QString>("recusa");
        QTest::addColumn<QString>("aceito");
        // Each row gives a refused value, the refusal expected, and a value then accepted in the
        // same field.
        QTest::newRow("impossible date") << 3 << "31/02/2027" << false << QStringLiteral("A data informada é inválida!")
                                         << "30/06/2027";
        QTest::newRow("required number 0") << 2 << "0" << true << kObrigatorio << "5";
        QTest::newRow("required text of blanks") << 1 << "   " << false << kObrigatorio << "L-7";
    }

    // A refused value stays in its field selected: the next typing replaces it.
    void atributo_apos_recusa()
    {
        QFETCH(int, tipo);
        QFETCH(QString, recusado);
        QFETCH(bool, pelo_botao);
        QFETCH(QString, recusa);
        QFETCH(QString, aceito);
        frmCustomAttr atributo;
        atributo.setTipoDados(tipo);
        atributo.setObrigatorio(true);
        // The field that gets focus for this type: the number field for type 2, the shared text
        // field otherwise.
        QWidget* const campo = tipo == 2 ? static_cast<QWidget*>(atributo.txtNumero) : atributo.txtDado;
        // With `pelo_botao`, Tab from the field must land on Confirmar, which checks the tab order
        // before Enter presses it.
        const auto confirmar = [&] {
            if (pelo_botao) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(atributo.cmdConfirmar));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        ModalScript script;
        script.answer([&](QDialog& d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // Focus starts in the type's field once the window is active.
            QTRY_COMPARE(QApplication::focusWidget(), campo);
            QTest::keyClicks(QApplication::focusWidget(), recusado);
            confirmar();
            QVERIFY(d.isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), campo);
            // Only when the variable is set, a type-3 row saves an image of the dialog in its
            // post-refusal state.
            if (const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT"); !destino.isEmpty() && tipo == 3)
                QVERIFY(d.grab().save(destino));
            // The accepted value replaces the refused one, so the final text equals `aceito`
            // exactly.
            QTest::keyClicks(QApplication::focusWidget(), aceito);
            confirmar();
        });
        // The refusal closed by Enter, as the operator does.
        script.answer([](QDialog& caixa) {
            QTRY_VERIFY(caixa.isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        platform::ui::run_modal(atributo);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // The dialog plus a single refusal box.
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).text, recusa);
        QVERIFY(atributo.Success());
        // The number field is compared by its numeric value, not its text.
        if (tipo == 2)
            QCOMPARE(atributo.txtNumero->value().toDouble(), 5.0);
        else
            QCOMPARE(atributo.txtDado->text(), aceito);
    }

    // A required list attribute cannot be skipped nor confirmed empty; an optional one can.
    void atributo_da_lista()
    {
        // Key passed to `KYXLoad` to fill the list rows.
        const QString processo = QStringLiteral("{1A000000-0000-4000-8000-000000000001}");
        frmCustomAttr_Lista obrigatoria;
        obrigatoria.setObrigatorio(true);
        obrigatoria.KYXLoad(processo);
        // Three options, sorted alphabetically.
        QCOMPARE(coluna(*obrigatoria.rptLista), (QStringList { "ELETRODO REVESTIDO", "MIG", "TIG" }));
        // When required, giving up is disabled before the dialog is even shown.
        QVERIFY(!obrigatoria.cmdDesistir->isEnabled());
        {
            ModalScript script;
            script.answer([&](QDialog&) {
                // Confirming with no row selected raises the required-field box.
                obrigatoria.cmdConfirmar->click();
                // Row 1 in the sorted list is MIG, the text returned below.
                obrigatoria.rptLista->rows().row(1)->set_selected(true);
                obrigatoria.cmdConfirmar->click();
            });
            script.answer(platform::ui::press(QMessageBox::Ok));
            platform::ui::run_modal(obrigatoria);
            QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
            QCOMPARE(script.shown().at(1).text, kObrigatorio);
            QVERIFY(obrigatoria.Success());
            QCOMPARE(obrigatoria.Texto, QStringLiteral("MIG"));
        }

        frmCustomAttr_Lista opcional;
        opcional.setObrigatorio(false);
        opcional.KYXLoad(processo);
        // Optional: confirming with nothing selected succeeds and returns empty text.
        mostrar<frmCustomAttr_Lista>(opcional, [](frmCustomAttr_Lista& d) { d.cmdConfirmar->click(); });
        QVERIFY(opcional.Success());
        QVERIFY(opcional.Texto.isEmpty());
    }

    // A refused or cancelled authorisation releases nothing and keeps the dialog open; an
    // authorised one releases every failure the dialog listed.
    void liberacao_dimensional()
    {
        // Key of the production-order movement whose dimensional failures are listed.
        const QString prom = QStringLiteral("{0C000000-0000-4000-8000-000000000005}");
        // Counts failures of this movement still unreleased, meaning visual or dimensional not
        // approved and no releasing user recorded.
        const auto pendentes = [&] {
            return db
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Dimensional WHERE "
                                        "promd_prom_fkey = '%1' AND promd_liberacao_reprova_cuse_fkey IS NULL "
                                        "AND (promd_aprovado_visual = 0 OR promd_aprovado_dimensional = 0)")
                             .arg(prom))
                .toInt();
        };
        const int antes = pendentes();
        // The demo data must hold pending failures, or the test would prove nothing.
        QVERIFY(antes > 0);
        frmLiberacao_Repova_Dimensional liberacao;
        liberacao.KYXLoad(prom);
        // The grid lists exactly the pending failures.
        QCOMPARE(liberacao.rptDimensional->rows().count(), antes);
        ModalScript script;
        script.answer([&](QDialog&) {
            // The first click opens a sign-in that the `&Cancelar` answer dismisses. Nothing is
            // released and the dialog stays open.
            liberacao.cmdSim->click();
            QCOMPARE(pendentes(), antes);
            QVERIFY(liberacao.isVisible());
            // The second click opens a sign-in answered with a supervisor login, which performs
            // the release.
            liberacao.cmdSim->click();
        });
        script.answer(platform::ui::click(QStringLiteral("&Cancelar")));
        script.answer(testsupport::sign_in(QStringLiteral("SUPERVISOR"), QStringLiteral("coletor123")));
        platform::ui::run_modal(liberacao);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        QVERIFY(liberacao.Success());
        // Every listed failure now carries a releasing user.
        QCOMPARE(pendentes(), 0);
        // MIN skips NULLs, so this reads the user key stored on the released rows of this
        // movement.
        QCOMPARE(db->scalar(QStringLiteral("SELECT MIN(promd_liberacao_reprova_cuse_fkey) FROM "
                                           "Production_Order_Moviment_Dimensional WHERE promd_prom_fkey = '%1'")
                                .arg(prom))
                     .toString(),
                 QStringLiteral("0000000001"));
    }

    // A release that fails shows the error box, releases nothing and keeps the dialog open.
    void liberacao_que_falha()
    {
        const QString prom = QStringLiteral("{0C000000-0000-4000-8000-000000000005}");
        frmLiberacao_Repova_Dimensional liberacao;
        liberacao.KYXLoad(prom);
        ModalScript script;
        script.answer([&](QDialog&) {
            // The sign-in opened here is answered by the second script answer.
            liberacao.cmdSim->click();
            QVERIFY(liberacao.isVisible());
            // The release failed and left the dialog open, so `cmdNao` closes it unsuccessfully.
            liberacao.cmdNao->click();
        });
        script.answer([&](QDialog& d) {
            testsupport::sign_in(QStringLiteral("SUPERVISOR"), QStringLiteral("coletor123"))(d);
            // After signing in, the database is armed to fail, so the release write that follows
            // errors out.
            db->fail_statement(1);
        });
        script.answer(platform::ui::press(QMessageBox::Ok));
        platform::ui::run_modal(liberacao);
        QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
        // The third shown dialog, after the release dialog and the sign-in, is the error box. Its
        // text must carry the simulated failure.
        QVERIFY2(script.shown().at(2).text.contains(QStringLiteral("Falha simulada")),
                 qPrintable(script.shown().at(2).text));
        QVERIFY(!liberacao.Success());
        // No row anywhere in the table carries a release, so the failed write left nothing behind.
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Dimensional WHERE "
                                           "promd_liberacao_reprova_cuse_fkey IS NOT NULL"))
                     .toInt(),
                 0);
    }
};

// Creates the QApplication the widgets need and runs every private slot in order, with each
// `_data` table feeding its test.
QTEST_MAIN(TestDialogosApontamento)
#include "tst_dialogos_apontamento.moc"
