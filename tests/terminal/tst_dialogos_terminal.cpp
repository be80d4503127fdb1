// The other-functions page and the terminal's remaining dialogs on the demo plant: the badge,
// the list per database and the part location written through its dialog; a new packing
// volume; the rework activities ticked; the lots noted.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/ui/MarkupList.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "platform/ui/modal.h"
#include "terminal/frmAtividades.h"
#include "terminal/frmLotes.h"
#include "terminal/frmQX_OP_Localizacao.h"
#include "terminal/frmVolume_Novo.h"
#include "tests/support/FocusFrame.h"
#include "tests/terminal/planta_teste.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using planta::Aviso;
using planta::Estado;
using platform::ui::ModalAnswer;
using platform::ui::ModalScript;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTitulo = mod_Coletor::TITULO_SISTEMA;
// Operation key that the lot test links two products to and then hands to the lot dialog through
// setOper_Pkey.
const QString kCorte = QStringLiteral("{0A000000-0000-4000-8000-000000000001}");

using planta::sim;

// Scans a programming in the location dialog, types the location and confirms it.
ModalAnswer localizar(const QString& programacao, const QString& local, QStringList* vistos = nullptr)
{
    // The lambda captures by value, so the strings and the vistos pointer are still valid when the
    // script runs it later, after localizar has returned; it casts the dialog to
    // frmQX_OP_Localizacao, so it must be queued for that dialog and no other.
    return [=](QDialog& d) {
        auto& l = static_cast<frmQX_OP_Localizacao&>(d);
        planta::escanear(l.txtCodBar, programacao);
        // The fields are read after the scan and before the location is typed, so vistos holds
        // what the scan filled in: the question, the order, the product and the location already
        // stored.
        if (vistos)
            *vistos << l.lblQuestion->text() << l.txtOP->text() << l.txtProduto->text() << l.txtLocalizacao->text();
        l.txtLocalizacao->setText(local);
        // Sim raises a confirmation box, so callers queue sim() right after this answer.
        l.cmdSim->click();
    };
}

// Gathers one item's text from every row of the grid, in row order, so a comparison also checks
// the order rows are shown in; an empty grid gives an empty list.
QStringList colunas(platform::ui::ReportGrid& grade, int item)
{
    QStringList textos;
    for (int i = 0; i < grade.rows().count(); ++i)
        textos << grade.rows().row(i)->record()->item(item)->text();
    return textos;
}

// Ticks or clears the first item of a grid's row, as the operator's click on its box does.
void marcar(platform::ui::ReportGrid& grade, int linha, bool marcado)
{
    platform::ui::ReportRow* row = grade.rows().row(linha);
    // Only item 0 of a row carries the tick box, so that is the item set and reported.
    platform::ui::ReportRecordItem* item = row->record()->item(0);
    item->set_checked(marcado);
    // Setting the check alone does not notify the dialog; emitting item_check gives it the same
    // signal a click sends, so its reactions to a tick, such as bold or coloured text, take place.
    emit grade.item_check(row, item);
}

// Queues the caller's answer for the dialog, then any further answers in order, and runs the
// dialog modally; answers are used in the order modal windows appear, so depois must list message
// boxes in the order the dialog raises them.
template <typename Dialogo>
void mostrar(Dialogo& dialogo, const std::function<void(Dialogo&)>& resposta, const QList<ModalAnswer>& depois = {})
{
    ModalScript script;
    // Capturing resposta by reference is enough because run_modal runs the dialog to its end
    // inside this call.
    script.answer([&](QDialog& d) { resposta(static_cast<Dialogo&>(d)); });
    for (const ModalAnswer& a : depois)
        script.answer(a);
    platform::ui::run_modal(dialogo);
    // QVERIFY2 returns only from this helper; the failure is recorded, but the calling test goes
    // on with its own checks.
    QVERIFY2(script.failures().isEmpty(), qPrintable(script.failures().join(u'\n')));
}

} // namespace

// tela, db, abrir and fechar used by these tests come from planta::Bancada, which each test opens
// in init and closes in cleanup.
class TestDialogosTerminal : public QObject, private planta::Bancada
{
    Q_OBJECT

    QWidget* teclado() const { return tela->focusWidget() ? tela->focusWidget() : tela.get(); }

    // Flattens Ordem_Producao_Extensao into "order:first:second" entries joined by ';', with '-'
    // for a NULL column; for example, order 1 with only its first column set reads "1:PRATELEIRA
    // A3:-". The page test shows location J goes to the first column and location K to the second.
    // The comparisons rely on the inner ORDER BY for the order of the entries.
    QString extensoes()
    {
        return db->raw_text(QStringLiteral("SELECT GROUP_CONCAT(opext_pror_id || ':' || IFNULL(opext_varchar_01, '-') "
                                           "|| ':' || IFNULL(opext_varchar_02, '-'), ';') FROM (SELECT * FROM "
                                           "Ordem_Producao_Extensao ORDER BY opext_pror_id)"));
    }

    // The item is made current before the click, and the click goes to the viewport because an
    // item view receives its mouse events there; the click lands on the item's centre so the page
    // reacts as it would to an operator's choice.
    void clicar_opcao(int linha)
    {
        QListWidgetItem* item = tela->lstOpcoes->item(linha);
        tela->lstOpcoes->setCurrentItem(item);
        QTest::mouseClick(tela->lstOpcoes->viewport(), Qt::LeftButton, {},
                          tela->lstOpcoes->visualItemRect(item).center());
    }

private slots:
    // Each test starts from a fresh database loaded with demo data, and the screen is shown so
    // that key clicks and focus reach its widgets.
    void init()
    {
        abrir([](testsupport::SharedDatabase& banco) { database::load_demo_data(banco.connection()); });
        tela->show();
    }

    // The database name is global state in mod_Coletor that tests set; clearing it here keeps one
    // test's name from choosing the options list of the next.
    void cleanup()
    {
        fechar();
        mod_Coletor::gsDatabase_Name.clear();
    }

    // On "qx": a refused badge stays on the badge, an accepted one lists the two locations; a
    // cancelled dialog keeps the list, a written location returns to the idle page and keeps
    // the other location.
    void localizacao_pela_pagina()
    {
        // The options list depends on this name: "qx" gives the two location options checked
        // below, while outro_banco_sem_opcoes shows "QXA" giving none.
        mod_Coletor::gsDatabase_Name = QStringLiteral("qx");
        ModalScript script;
        // F7 from the idle page opens the badge step, with the other-functions group still hidden
        // until a badge is accepted.
        QTest::keyClick(teclado(), Qt::Key_F7);
        QCOMPARE(tela->estado(), Estado::Opcoes_Identificar_Operador);
        QVERIFY(tela->grpOutras_Funcoes->isHidden());

        // The refused badge raises a modal box during escanear, so the Ok answer must be queued
        // before the scan.
        script.answer(platform::ui::press(QMessageBox::Ok));
        planta::escanear(tela->txtOpcoes_ID_Operador, QStringLiteral("ZZZ9999"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().last().text, QStringLiteral("Operador não registrado ou autorizado."));
        QCOMPARE(tela->estado(), Estado::Opcoes_Identificar_Operador);
        // A refused badge clears the field, so the operator can scan again at once.
        QVERIFY(tela->txtOpcoes_ID_Operador->text().isEmpty());

        planta::escanear(tela->txtOpcoes_ID_Operador, QStringLiteral("A7K1001"));
        QCOMPARE(tela->estado(), Estado::Opcoes_Escolher);
        QCOMPARE(tela->lblOpcoes_Operador->text(), QStringLiteral("Operador: JOÃO PEREIRA DA SILVA"));
        QCOMPARE(tela->lblOpcoes_Matricula->text(), QStringLiteral("Matrícula: 1001"));
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, SELECIONE UMA OPÇÃO"));
        // Once a badge is accepted, its field is disabled and the group with the option list
        // appears.
        QVERIFY(!tela->txtOpcoes_ID_Operador->isEnabled());
        QVERIFY(tela->grpOutras_Funcoes->isVisibleTo(tela.get()));
        QCOMPARE(tela->lstOpcoes->count(), 2);
        // objCol_Opcoes holds the option keys in list order, so row 1 maps to QX_LOCAL_K, and
        // clicking it opens the dialog with the question "Local K".
        QCOMPARE(tela->contexto().objCol_Opcoes, QStringList({ u"QX_LOCAL_J"_s, u"QX_LOCAL_K"_s }));
        QCOMPARE(tela->lstOpcoes->item(0)->text(),
                 platform::ui::list_item_markup(QStringLiteral("Opção:"), QStringLiteral("Orange"),
                                                QStringLiteral("LOCALIZAÇÃO J"),
                                                QStringLiteral("Preencher com a Localização J da peça")));
        // The second option differs in its border colour, so only that part of its markup is
        // checked.
        QVERIFY(tela->lstOpcoes->item(1)->text().contains(QStringLiteral("BorderBrush='DodgerBlue'")));

        // Cancelling with Não after a scan and a typed location must write nothing: the table
        // still shows only order 1's location J, and the page stays on the list.
        script.answer([](QDialog& d) {
            auto& l = static_cast<frmQX_OP_Localizacao&>(d);
            QCOMPARE(l.lblQuestion->text(), QStringLiteral("Local K"));
            planta::escanear(l.txtCodBar, QStringLiteral("1"));
            l.txtLocalizacao->setText(QStringLiteral("NADA"));
            l.cmdNao->click();
        });
        clicar_opcao(1);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::Opcoes_Escolher);
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA A3:-"));

        QStringList vistos;
        // The location is typed with spaces around it and stored trimmed as "GAVETA 2"; the
        // dialog's Sim raises "Confirma alteração?", so the sim() answer is queued after the
        // dialog's answer.
        script.answer(localizar(QStringLiteral("1"), QStringLiteral(" GAVETA 2 "), &vistos));
        script.answer(sim());
        clicar_opcao(1);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().last().text, QStringLiteral("Confirma alteração?"));
        // The fourth entry is order 1's stored location K, empty before this write; location J,
        // PRATELEIRA A3, stays in the first column after it.
        QCOMPARE(vistos, QStringList({ u"Local K"_s, u"0000001001"_s, u"SUP-200 - SUPORTE SOLDADO 200MM"_s, {} }));
        QCOMPARE(tela->estado(), Estado::Livre);
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA A3:GAVETA 2"));

        // The list is rebuilt on each entry, and the order without a row gets one.
        QTest::keyClick(teclado(), Qt::Key_F7);
        planta::escanear(tela->txtOpcoes_ID_Operador, QStringLiteral("A7K1001"));
        QCOMPARE(tela->lstOpcoes->count(), 2);
        vistos.clear();
        // Order 2 has no extension row yet, so writing its location J adds one with K left NULL,
        // and since entries are sorted by order id it follows order 1's.
        script.answer(localizar(QStringLiteral("2"), QStringLiteral("ESTANTE 9"), &vistos));
        script.answer(sim());
        clicar_opcao(0);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(vistos.at(0), QStringLiteral("Local J"));
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA A3:GAVETA 2;2:ESTANTE 9:-"));

        // Esc on the badge goes back to the idle page.
        QTest::keyClick(teclado(), Qt::Key_F7);
        // Esc is handled by the badge field itself and leaves the options flow for the idle page.
        QTest::keyClick(tela->txtOpcoes_ID_Operador, Qt::Key_Escape);
        QCOMPARE(tela->estado(), Estado::Livre);
    }

    void outro_banco_sem_opcoes()
    {
        // With "QXA" as the name, an accepted badge leads to the option step with an empty list
        // and no keys.
        mod_Coletor::gsDatabase_Name = QStringLiteral("QXA");
        ModalScript script;
        QTest::keyClick(teclado(), Qt::Key_F7);
        planta::escanear(tela->txtOpcoes_ID_Operador, QStringLiteral("A7K1001"));
        QCOMPARE(tela->estado(), Estado::Opcoes_Escolher);
        QCOMPARE(tela->lstOpcoes->count(), 0);
        QVERIFY(tela->contexto().objCol_Opcoes.isEmpty());
        // A click with no position goes to the viewport's centre, where there is no item; it must
        // raise no box and leave the page where it is.
        QTest::mouseClick(tela->lstOpcoes->viewport(), Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(tela->estado(), Estado::Opcoes_Escolher);
    }

    // Writing needs a found order; a failed scan empties the fields and holds the write back
    // until a scan succeeds; Esc on the scan field cancels.
    void localizacao_sem_ordem()
    {
        frmQX_OP_Localizacao l;
        l.Tipo = 2;
        QList<Aviso> avisos;
        mostrar<frmQX_OP_Localizacao>(l,
                                      [](frmQX_OP_Localizacao& d) {
                                          // Sim is enabled before any scan; clicking it with no
                                          // order found raises a message box, which the first
                                          // queued answer, Ok, closes.
                                          QVERIFY(d.cmdSim->isEnabled());
                                          d.cmdSim->click();
                                          planta::escanear(d.txtCodBar, QStringLiteral("1"));
                                          QCOMPARE(d.txtLocalizacao->text(), QString());
                                          // A scan holding a quote and SQL text finds no order:
                                          // the timed notice caught by notar appears, every field
                                          // and the order's Tag are emptied, and Sim is disabled.
                                          // After the dialog, the check on Product confirms that
                                          // table still has rows.
                                          planta::escanear(d.txtCodBar, QStringLiteral("1'; DROP TABLE Product; --"));
                                          QVERIFY(d.txtOP->text().isEmpty());
                                          QVERIFY(d.txtOP->property("Tag").toString().isEmpty());
                                          QVERIFY(d.txtProduto->text().isEmpty() && d.txtLocalizacao->text().isEmpty());
                                          QVERIFY(d.txtCodBar->text().isEmpty());
                                          QVERIFY(!d.cmdSim->isEnabled());
                                          // A successful scan enables Sim again, and the Tag holds
                                          // the order id as scanned.
                                          planta::escanear(d.txtCodBar, QStringLiteral("2"));
                                          QVERIFY(d.cmdSim->isEnabled());
                                          QCOMPARE(d.txtOP->property("Tag").toString(), QStringLiteral("2"));
                                          // Esc on the scan field closes the dialog without
                                          // writing, so Sucess() is false and the extension table
                                          // is unchanged.
                                          QTest::keyClick(d.txtCodBar, Qt::Key_Escape);
                                      },
                                      { platform::ui::press(QMessageBox::Ok), planta::notar(&avisos) });
        QVERIFY(!l.Sucess());
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos[0].texto, QStringLiteral("Ordem de Produção não encontrada."));
        // The notice closes by itself after 3000 ms rather than waiting for a key.
        QCOMPARE(avisos[0].fechar_ms, 3000);
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA A3:-"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Product")).toInt() > 0, true);
    }

    // The order found, a packing kind chosen, the refusals, and the volume written.
    void novo_volume()
    {
        frmVolume_Novo v;
        QStringList mensagens;
        // Records each box's text and presses Ok; it is queued once for each refusal the dialog is
        // expected to raise.
        const auto mensagem = [&mensagens](QDialog& d) {
            mensagens << static_cast<QMessageBox&>(d).text();
            platform::ui::press(QMessageBox::Ok)(d);
        };
        mostrar<frmVolume_Novo>(
            v,
            [](frmVolume_Novo& d) {
                // Before an order is found, the fields, Ok and the order description are hidden,
                // though the packing combo is already filled with two kinds.
                QVERIFY(d.panCampos->isHidden() && d.cmdOk->isHidden() && d.panPedido_Descricao->isHidden());
                QCOMPARE(d.cboEmbalagem->count(), 2);
                QCOMPARE(d.cboEmbalagem->itemText(0).left(16), QStringLiteral("CAIXA DE PAPELÃO"));
                // No such order: nothing shown, the text selected for the next try.
                planta::escanear(d.txtPedido, QStringLiteral("5001"));
                QVERIFY(d.panCampos->isHidden());
                QCOMPARE(d.txtPedido->selectedText(), QStringLiteral("5001"));

                // The full ten-digit order number finds the order that "5001" alone did not, and
                // shows the fields, Ok and the customer name.
                d.txtPedido->setText(QStringLiteral("0000005001"));
                QTest::keyClick(d.txtPedido, Qt::Key_Return);
                QVERIFY(d.panCampos->isVisibleTo(&d) && d.cmdOk->isVisibleTo(&d));
                QCOMPARE(d.panPedido_Descricao->text(), QStringLiteral("METALÚRGICA DEMONSTRAÇÃO"));
                // Choosing kind 0 fills the species, dimensions, packing weight and instructions;
                // the instructions join the capacity, written with a decimal comma, and the kind's
                // note.
                d.cboEmbalagem->setCurrentIndex(0);
                QCOMPARE(d.txtEspecie->text(), QStringLiteral("CAIXA DE PAPELÃO"));
                QCOMPARE(d.txtDimensoes->text(), QStringLiteral("40 x 30 x 30 cm"));
                QCOMPARE(d.txtPeso_Embalagem->value().toDouble(), 0.8);
                QCOMPARE(d.panInstrucoes->text(),
                         QStringLiteral("Capacidade Máxima: 25,00 | Fechar com fita; no máximo 25 kg."));
                // Clearing the combo's choice clears only the instructions; the species and other
                // filled fields are kept.
                d.cboEmbalagem->setCurrentIndex(-1);
                QVERIFY(d.panInstrucoes->text().isEmpty());
                QCOMPARE(d.txtEspecie->text(), QStringLiteral("CAIXA DE PAPELÃO"));

                // A keystroke in the order field forgets the order and the volume.
                QTest::keyClick(d.txtPedido, Qt::Key_1);
                QVERIFY(d.panCampos->isHidden());
                QVERIFY(d.txtPedido->property("Tag").toString().isEmpty());
                QVERIFY(d.txtEspecie->text().isEmpty() && d.txtDimensoes->text().isEmpty());
                QCOMPARE(d.txtPeso_Embalagem->value().toDouble(), 0.0);

                // Spaces around the order number are tolerated and the order is found.
                d.txtPedido->setText(QStringLiteral(" 0000005001 "));
                QTest::keyClick(d.txtPedido, Qt::Key_Return);
                // Kind 1 fills the packing weight (18.5 in the written row) but not the total
                // weight, so the first Ok is refused with the weight message.
                d.cboEmbalagem->setCurrentIndex(1);
                d.cmdOk->click(); // no total weight
                // A species of spaces alone counts as empty and is refused, even with the total
                // weight now set.
                d.txtEspecie->setText(QStringLiteral("   "));
                d.txtPeso_Total->set_value(230);
                d.cmdOk->click(); // no species
                d.txtEspecie->setText(QStringLiteral(" ENGRADADO "));
                // The volume is written with no items in its grid; the species is stored trimmed
                // as ENGRADADO.
                QCOMPARE(d.rptItens->records().count(), 0);
                d.cmdOk->click();
            },
            { mensagem, mensagem });
        QCOMPARE(mensagens,
                 QStringList({ u"O peso da embalagem e peso total são obrigatórios."_s, u"Espécie é obrigatória."_s }));
        QCOMPARE(v.result(), int(QDialog::Accepted));
        // The written row joins description, selo key, species, the dimensions of kind 1, the
        // total weight 230 and the packing weight 18.5.
        QCOMPARE(
            db->raw_text(QStringLiteral("SELECT fiov_desc || '|' || fiov_selo_fkey || '|' || fiov_especie || '|' "
                                        "|| fiov_dimensao || '|' || fiov_peso || '|' || fiov_peso_embalagem "
                                        "FROM Fiscal_Document_Out_Volumes")),
            QStringLiteral("CAIXA ID 1|{1D000000-0000-4000-8000-000000000001}|ENGRADADO|100 x 80 x 60 cm|230|18.5"));
    }

    // A write that fails shows the error box, leaves nothing written and keeps the dialog open
    // for another try or a cancel.
    void falha_ao_gravar()
    {
        QStringList erros;
        // Records each error box's text and presses Ok, so the failures of both dialogs can be
        // checked together at the end.
        const auto erro = [&erros](QDialog& d) {
            erros << static_cast<QMessageBox&>(d).text();
            platform::ui::press(QMessageBox::Ok)(d);
        };
        frmQX_OP_Localizacao l;
        l.Tipo = 1;
        mostrar<frmQX_OP_Localizacao>(l,
                                      [this](frmQX_OP_Localizacao& d) {
                                          planta::escanear(d.txtCodBar, QStringLiteral("2"));
                                          d.txtLocalizacao->setText(QStringLiteral("ESTANTE 9"));
                                          // The failure is armed before Sim, so it lands in the
                                          // write after the confirmation answered by sim(); the
                                          // error box that follows is answered by erro.
                                          db->fail_statement(2);
                                          d.cmdSim->click();
                                          // After a failed write the dialog stays open, so the
                                          // operator can try again or cancel, here with Não.
                                          QVERIFY(d.isVisible());
                                          d.cmdNao->click();
                                      },
                                      { sim(), erro });
        // Nothing of the failed write remains: Sucess() is false and the extensions are the same
        // as in the demo data.
        QVERIFY(!l.Sucess());
        QCOMPARE(extensoes(), QStringLiteral("1:PRATELEIRA A3:-"));

        frmVolume_Novo v;
        mostrar<frmVolume_Novo>(v,
                                [this](frmVolume_Novo& d) {
                                    planta::escanear(d.txtPedido, QStringLiteral("0000005001"));
                                    d.cboEmbalagem->setCurrentIndex(0);
                                    d.txtPeso_Total->set_value(10);
                                    // The volume's write raises no confirmation, so the failing
                                    // write goes straight to the error box, and only erro is
                                    // queued for this dialog.
                                    db->fail_statement(3);
                                    d.cmdOk->click();
                                    QVERIFY(d.isVisible());
                                    d.cmdCancelar->click();
                                },
                                { erro });
        QCOMPARE(v.result(), int(QDialog::Rejected));
        QCOMPARE(erros.size(), 2);
        for (const QString& texto : erros)
            QVERIFY2(texto.startsWith(QStringLiteral("Ocorreu a falha abaixo:")), qPrintable(texto));
        QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Fiscal_Document_Out_Volumes")).toInt(), 0);
        // No volume row remains, and the shared connection is not left inside a transaction after
        // the failure.
        QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
    }

    // Rework operations, inactive ones too, by description; the keys of the ticked rows in the
    // grid's order whatever the order of the ticks.
    void atividades_retrabalho()
    {
        // Adds two rework operations: 90 is inactive with a NULL memo, and 91 is active; both are
        // listed below, so inactive operations are included.
        for (const char* sql :
             { "INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, "
               "oper_op_retrabalho) VALUES ('{0A000000-0000-4000-8000-000000000090}', 90, 'ACABAMENTO', NULL, 1, 1)",
               "INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, "
               "oper_op_retrabalho) VALUES ('{0A000000-0000-4000-8000-000000000091}', 91, 'POLIMENTO', 'Brilho', 0, "
               "1)" })
            db->exec(QString::fromLatin1(sql));
        frmAtividades a;
        // Rows are ordered by description, so the two new operations come before the three from
        // the demo data.
        QCOMPARE(colunas(*a.rptAtiv, 1),
                 QStringList({ u"ACABAMENTO"_s, u"POLIMENTO"_s, u"REINSPEÇÃO"_s, u"RETRABALHO DE SOLDA"_s,
                               u"RETRABALHO DE USINAGEM"_s }));
        // The NULL memo of operation 90 is shown as an empty text.
        QCOMPARE(colunas(*a.rptAtiv, 2),
                 QStringList({ QString(), u"Brilho"_s, u"Inspeção da peça retrabalhada"_s,
                               u"Refazer cordão reprovado"_s, u"Reusinar a cota reprovada"_s }));
        QVERIFY(!a.rptAtiv->columns().find(3)->visible());
        // Before the dialog runs, nothing is selected.
        QVERIFY(a.Oper_Pkey_Selecionados().isEmpty());
        mostrar<frmAtividades>(a, [](frmAtividades& d) {
            // Rows 3, 0 and 1 are ticked and row 1 is unticked again, so the result holds the keys
            // of rows 0 and 3 in that order, whatever order the ticks came in.
            marcar(*d.rptAtiv, 3, true);
            marcar(*d.rptAtiv, 0, true);
            marcar(*d.rptAtiv, 1, true);
            marcar(*d.rptAtiv, 1, false);
            const platform::ui::ReportRecords& r = d.rptAtiv->records();
            // A ticked row shows its description bold in red (0xFF0000); an unticked row goes back
            // to normal text with colour -1.
            QVERIFY(r.record(0)->item(1)->bold());
            QCOMPARE(r.record(0)->item(1)->fore_colour(), 0xFF0000);
            QVERIFY(!r.record(1)->item(1)->bold());
            QCOMPARE(r.record(1)->item(1)->fore_colour(), -1);
            // Ticking a box does not select its row.
            QCOMPARE(d.rptAtiv->selected_rows().count(), 0);
            d.cmdSim->click();
        });
        QVERIFY(a.Success());
        QCOMPARE(
            a.Oper_Pkey_Selecionados(),
            QStringList({ u"{0A000000-0000-4000-8000-000000000090}"_s, u"{0A000000-0000-4000-8000-000000000008}"_s }));
    }

    // By keys from where the dialog puts the focus: a row ticked and unticked again reads like a
    // row never ticked, not white on the grid's white.
    void atividades_desmarcada_legivel()
    {
        frmAtividades a;
        QImage quadro;
        // The window is activated and awaited so that key clicks follow the real keyboard focus,
        // which starts inside the grid on its item view.
        mostrar<frmAtividades>(a, [&](frmAtividades& d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QTRY_VERIFY(d.rptAtiv->isAncestorOf(QApplication::focusWidget()));
            auto* vista = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
            QVERIFY(vista);
            // The first Down reaches row 0, and Space ticks it, which turns its text bold and red.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            const platform::ui::ReportRecords& r = d.rptAtiv->records();
            QVERIFY(r.record(0)->item(0)->checked());
            QVERIFY(r.record(0)->item(1)->bold());
            QCOMPARE(r.record(0)->item(1)->fore_colour(), 0xFF0000);
            // After a tick the focus moves to Confirmar, so each further key press must first come
            // back to the grid.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.cmdSim));
            // Shift+Tab returns the focus from Confirmar to the grid's view.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(vista));
            // Back in the grid, its frame as wide as a field's.
            QCOMPARE(testsupport::frame_width(*vista), 4);
            // Space on the same row unticks it; the bold goes, and the focus again moves to
            // Confirmar.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(!r.record(0)->item(0)->checked());
            QVERIFY(!r.record(0)->item(1)->bold());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.cmdSim));
            // The second row ticked, for the picture of both: back in the grid the first row is
            // the selected one, and Down moves on from it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(r.record(1)->item(0)->checked());
            QVERIFY(!r.record(0)->item(0)->checked());

            // What the grid paints: the unticked row's text in the colour of a row never
            // ticked, distinct from the background under it.
            const QAbstractItemModel* modelo = vista->model();
            // In the model, the unticked row 0 has the same foreground as row 2, which was never
            // ticked.
            QCOMPARE(modelo->index(0, 1).data(Qt::ForegroundRole), modelo->index(2, 1).data(Qt::ForegroundRole));
            // Takes the cell's pixel at (1,1) as the background and finds the pixel furthest from
            // it by the sum of absolute RGB differences; that distance and colour stand for the
            // text's ink. For example, black text on white gives 255 + 255 + 255 = 765, while
            // white text on white gives close to 0.
            const auto tinta = [&](int linha) {
                const QImage celula = vista->viewport()->grab(vista->visualRect(modelo->index(linha, 1))).toImage();
                const QColor fundo = celula.pixelColor(1, 1);
                QColor mais_distante = fundo;
                int distancia = 0;
                for (int y = 0; y < celula.height(); ++y)
                    for (int x = 0; x < celula.width(); ++x) {
                        const QColor c = celula.pixelColor(x, y);
                        const int dist = std::abs(c.red() - fundo.red()) + std::abs(c.green() - fundo.green())
                            + std::abs(c.blue() - fundo.blue());
                        if (dist > distancia) {
                            distancia = dist;
                            mais_distante = c;
                        }
                    }
                return std::pair { distancia, mais_distante };
            };
            const auto [contraste, cor] = tinta(0);
            const auto [contraste_nunca, cor_nunca] = tinta(2);
            // A contrast above 300 means the text is clearly visible, and matching the
            // never-ticked row in both colour and contrast shows the unticked row is drawn the
            // same way.
            QVERIFY2(contraste > 300, qPrintable(QString::number(contraste)));
            QCOMPARE(cor, cor_nunca);
            QCOMPARE(contraste, contraste_nunca);
            // The whole dialog is captured for the optional screenshot before it closes.
            quadro = d.grab().toImage();
            // Space on the focused Não closes the dialog, so run_modal returns.
            d.cmdNao->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        });
        // The picture is written only when COLETOR_SCREENSHOT names a file.
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        if (!destino.isEmpty())
            QVERIFY(quadro.save(destino));
    }

    // After a tick the focus is on Confirmar; back in the grid by Shift+Tab the row Space acted
    // on shows selected, and Down moves on from it, not from the first row.
    void atividades_linha_atual_marcada()
    {
        // Adds two active rework operations, so the grid has five rows: ACABAMENTO, POLIMENTO and
        // the three from the demo data.
        for (const char* sql :
             { "INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, "
               "oper_op_retrabalho) VALUES ('{0A000000-0000-4000-8000-000000000090}', 90, 'ACABAMENTO', NULL, 0, 1)",
               "INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, oper_inativo, "
               "oper_op_retrabalho) VALUES ('{0A000000-0000-4000-8000-000000000091}', 91, 'POLIMENTO', NULL, 0, 1)" })
            db->exec(QString::fromLatin1(sql));
        frmAtividades a;
        QImage quadro;
        mostrar<frmAtividades>(a, [&](frmAtividades& d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QTRY_VERIFY(d.rptAtiv->isAncestorOf(QApplication::focusWidget()));
            auto* vista = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
            QVERIFY(vista);
            // Three Downs go through rows 0 and 1 and stop on row 2, which Space then ticks.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            const platform::ui::ReportRecords& r = d.rptAtiv->records();
            QVERIFY(r.record(2)->item(0)->checked());
            // As focus moves to Confirmar after the tick, no row is selected.
            QCOMPARE(d.rptAtiv->selected_rows().count(), 0);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.cmdSim));

            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(vista));
            // Back in the grid, the row that Space acted on, row 2, is the one selected.
            QCOMPARE(d.rptAtiv->selected_rows().count(), 1);
            QCOMPARE(d.rptAtiv->selected_rows().row(0)->index(), 2);
            // Drawn marked: its background is not the one of a row left alone.
            const QAbstractItemModel* modelo = vista->model();
            // Reads the pixel at (4,4) of a column 2 cell, which is the cell's background; row 4
            // is neither ticked nor selected, so it serves as the plain background to compare
            // with.
            const auto fundo = [&](int linha) {
                const QRect celula = vista->visualRect(modelo->index(linha, 2));
                return vista->viewport()->grab(celula).toImage().pixelColor(4, 4);
            };
            QVERIFY(fundo(2) != fundo(4));
            quadro = d.grab().toImage();

            // Down moves on from the selected row 2 to row 3, not from row 0.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(vista->currentIndex().row(), 3);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(r.record(3)->item(0)->checked());
            QVERIFY(r.record(2)->item(0)->checked());
            QVERIFY(!r.record(4)->item(0)->checked());
            d.cmdSim->click();
        });
        // Rows 2 and 3 are ticked, so two keys come back.
        QCOMPARE(a.Oper_Pkey_Selecionados().size(), 2);
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        if (!destino.isEmpty())
            QVERIFY(quadro.save(destino));
    }

    void atividades_sem_retrabalho()
    {
        // With no rework operations, the grid is empty, and Confirmar still succeeds with no keys.
        db->exec(QStringLiteral("UPDATE Operations_and_Activities SET oper_op_retrabalho = 0"));
        frmAtividades a;
        mostrar<frmAtividades>(a, [](frmAtividades& d) { d.cmdSim->click(); });
        QVERIFY(a.Success());
        QCOMPARE(a.rptAtiv->rows().count(), 0);
        QVERIFY(a.Oper_Pkey_Selecionados().isEmpty());

        frmAtividades b;
        // Não on the dialog makes Success() false.
        mostrar<frmAtividades>(b, [](frmAtividades& d) { d.cmdNao->click(); });
        QVERIFY(!b.Success());
    }

    // The operation's materials by description; the refusals; the same material twice; a
    // description cut at 100 characters; a pair removed at once; nothing kept on a cancel.
    void lotes()
    {
        // The description is "ARRUELA " plus 120 X, 128 characters in all, and the lot rows keep
        // only its first 100.
        const QString longa = QStringLiteral("ARRUELA ") + QString(120, u'X');
        db->exec(QStringLiteral("INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES "
                                "('MP00000000000077', 'ARR', '%1')")
                     .arg(longa));
        // Links to the kCorte operation one product from the demo data and the new product with
        // the long description.
        for (const char* produto : { "SA00000000001002", "MP00000000000077" })
            db->exec(QStringLiteral("INSERT INTO Operations_and_Activities_Product (operp_oper_fkey, "
                                    "operp_prod_fkey) VALUES ('%1', '%2')")
                         .arg(kCorte, QString::fromLatin1(produto)));
        // A dialog with no operation key set lists no products.
        frmLotes vazio;
        QCOMPARE(vazio.cboProduto->count(), 0);

        frmLotes l;
        // Setting the operation fills the product combo with its two products, ARRUELA before
        // BASE, and leaves nothing chosen.
        l.setOper_Pkey(kCorte);
        l.setPrmd_Pkey(QStringLiteral("{E0000000-0000-4000-8000-000000000001}"));
        QCOMPARE(l.cboProduto->count(), 2);
        QVERIFY(l.cboProduto->itemText(0).startsWith(QStringLiteral("ARRUELA ")));
        QCOMPARE(l.cboProduto->currentIndex(), -1);
        QStringList mensagens;
        const auto mensagem = [&mensagens](QDialog& d) {
            mensagens << static_cast<QMessageBox&>(d).text();
            platform::ui::press(QMessageBox::Ok)(d);
        };
        QList<frmLotes::Lote> antes;
        mostrar<frmLotes>(l,
                          [&antes](frmLotes& d) {
                              d.txtLote->setText(QStringLiteral("L1"));
                              // A lot with no product is refused; the lot made only of spaces that
                              // comes next is refused with the same message.
                              d.cmdAdicionar->click(); // no material
                              d.cboProduto->setCurrentIndex(1);
                              d.txtLote->setText(QStringLiteral("   "));
                              d.cmdAdicionar->click(); // a lot of blanks
                              // The lot is stored trimmed for product 1, BASE DO SUPORTE, and
                              // after an add the product and lot fields are reset for the next
                              // entry.
                              d.txtLote->setText(QStringLiteral(" L-100 "));
                              d.cmdAdicionar->click();
                              QCOMPARE(d.cboProduto->currentIndex(), -1);
                              QVERIFY(d.txtLote->text().isEmpty());
                              // ARRUELA gets the lot L-100 too and then L-200; both are accepted,
                              // so the grid reaches three rows.
                              for (const char* lote : { "L-100", "L-200" }) {
                                  d.cboProduto->setCurrentIndex(0);
                                  d.txtLote->setText(QString::fromLatin1(lote));
                                  d.cmdAdicionar->click();
                              }
                              // Remover with no row selected changes nothing and raises no box,
                              // since only two messages are queued.
                              d.cmdRemover->click(); // nothing selected
                              QCOMPARE(d.rptLotes->rows().count(), 3);
                              // Row 1, ARRUELA with L-100, is removed on its own, while ARRUELA
                              // with L-200 stays, so a removal takes out only the selected product
                              // and lot.
                              d.rptLotes->rows().row(1)->set_selected(true);
                              d.cmdRemover->click();
                              QCOMPARE(d.rptLotes->rows().count(), 2);
                              // The lots are read while the dialog is still open, before Não
                              // closes it.
                              antes = d.Lotes();
                              d.cmdNao->click();
                          },
                          { mensagem, mensagem });
        QCOMPARE(mensagens, QStringList(2, u"Informe o produto e o lote corretamente."_s));
        QVERIFY(!l.Success());
        QCOMPARE(antes.size(), 2);
        QCOMPARE(antes[0].descricao, QStringLiteral("BASE DO SUPORTE 200MM"));
        QCOMPARE(antes[0].lote, QStringLiteral("L-100"));
        QCOMPARE(antes[0].prod_pkey, QStringLiteral("SA00000000001002"));
        QCOMPARE(antes[1].descricao, longa.left(100));
        QCOMPARE(antes[1].lote, QStringLiteral("L-200"));
        QCOMPARE(antes[1].prod_pkey, QStringLiteral("MP00000000000077"));
        QCOMPARE(colunas(*l.rptLotes, 0).size(), 2);
        // The grid's third column is hidden.
        QVERIFY(!l.rptLotes->columns().column(2)->visible());
    }
};

// QTEST_MAIN creates the QApplication the widgets need, and the moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDialogosTerminal)
#include "tst_dialogos_terminal.moc"
