// The F3 page on the demo plant, driven by keys and clicks: the badge, the targets, the activity
// dialog kept between uses, the internal service order dialog and its checks, and the rows the
// start and the conclusion write.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/ui/MarkupList.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "terminal/frmAtividade_Nao_Produtiva.h"
#include "terminal/frmCustomAttr.h"
#include "terminal/frmEquipamento.h"
#include "terminal/frmOS_Interna_Novo.h"
#include "terminal/frmPrincipal.h"
#include "tests/support/FocusFrame.h"
#include "tests/terminal/planta_demo.h"
#include "tests/terminal/planta_teste.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using planta::Aviso;
using planta::Estado;
using platform::db::Clock;
using platform::ui::ModalAnswer;
using platform::ui::ModalScript;

namespace {

// Key of the activity these tests rely on. caminho_do_operador binds a custom attribute to it, and
// ordem_vinculada_exibida and outro_terminal_primeiro pass it straight to
// Preparar_Apontamento_Nao_Produtivo without going through the page.
const QString kTreinamento = QStringLiteral("{0A000000-0000-4000-8000-000000000031}");

using planta::as;

using planta::sim;

// Chooses the first activity the search lists.
ModalAnswer atividade(const QString& busca)
{
    // The returned answer runs when the activity dialog opens. The search is cleared first because
    // the dialog keeps its text between uses (see atividade_guardada_entre_usos), and a leftover
    // filter would be added to the new keys.
    return [busca](QDialog& d) {
        auto& a = static_cast<frmAtividade_Nao_Produtiva&>(d);
        a.txtBuscar->clear();
        // The list filters as the keys arrive, so row 0 is the first match of the whole search.
        QTest::keyClicks(a.txtBuscar, busca);
        // If the search matched nothing, no row becomes current, and cmdSim would raise the
        // "Selecione uma justificativa primeiro." notice seen in lista_de_atividades. This answer
        // does not expect that notice.
        a.lstJustificativa->setCurrentRow(0);
        a.cmdSim->click();
    };
}

// Chooses the first equipment the search lists; the work-centre options are not offered.
ModalAnswer equipamento(const QString& busca)
{
    return [busca](QDialog& d) {
        auto& e = static_cast<frmEquipamento&>(d);
        // Opened from the F3 page, the dialog hides both work-centre options. A failing QVERIFY
        // only returns from this lambda, so nothing is selected or confirmed.
        QVERIFY(e.optRota->isHidden() && e.optTodos->isHidden());
        e.txtSearch->setText(busca);
        // Carregar_Equipamentos is called after setText so that rptEquip holds the rows for the
        // search before row 0 is selected.
        e.Carregar_Equipamentos();
        e.rptEquip->rows().row(0)->set_selected(true);
        e.cmdSim->click();
    };
}

} // namespace

// The tela, db, abrir and fechar used below come from planta::Bancada. teclado sends keys to the
// focused widget of the page, or to the page itself when nothing has the focus.
class TestNaoProdutivoTela : public QObject, private planta::Bancada
{
    Q_OBJECT

    QWidget* teclado() const { return tela->focusWidget() ? tela->focusWidget() : tela.get(); }

    // F3 and the badge, as the operator comes to the page.
    void identificar(const QString& cracha = QStringLiteral("A7K1001"))
    {
        // F3 opens the non-productive page. The badge is then scanned into whatever took the
        // focus.
        QTest::keyClick(teclado(), Qt::Key_F3);
        planta::escanear(teclado(), cracha);
    }

    // Returns one text value from raw SQL. The queries below join several columns with || so that
    // a whole row is checked by one QCOMPARE.
    QString texto_sqlite(const QString& sql) { return db->raw_text(sql); }

private slots:
    void init()
    {
        // init runs before each slot and cleanup after it. Each slot opens with the demo data
        // loaded, and the activity counts of 4 and 5 in the later tests rely on that.
        abrir([](testsupport::SharedDatabase& banco) { database::load_demo_data(banco.connection()); });
        // The page is shown so that focus, key presses and mouse clicks reach its widgets.
        tela->show();
    }

    void cleanup() { fechar(); }

    // The operator's own appointment: chosen, started, found again and concluded with its
    // attribute (typed even where it has allowed values); a cancelled attribute writes nothing.
    void caminho_do_operador()
    {
        // Adds a required attribute named Instrutor of type 'S', bound to the activity. Concluding
        // that activity then asks for it through frmCustomAttr.
        db->exec(QStringLiteral("INSERT INTO Custom_Attributes (cttr_pkey, cttr_oper_fkey, cttr_name, cttr_type, "
                                "cttr_required) VALUES ('{1A000000-0000-4000-8000-0000000000D1}', '%1', 'Instrutor', "
                                "'S', 1)")
                     .arg(kTreinamento));
        // Gives the attribute an allowed value of 'Paulo'. The conclusion below types a different
        // value, to show that typed text is kept even when allowed values exist.
        db->exec(QStringLiteral("INSERT INTO Custom_Attributes_Defaults (cadf_cttr_fkey, cadf_value) VALUES "
                                "('{1A000000-0000-4000-8000-0000000000D1}', 'Paulo')"));
        ModalScript script;
        QList<Aviso> avisos;
        // A fixed clock makes the start time, the end time and the computed time repeatable.
        Clock::set_fixed(as("08:00:20"));
        identificar();
        QCOMPARE(tela->estado(), Estado::NP_Escolher_Alvo);
        // After the badge is accepted, the page names the operator and shows the registration
        // number, then waits for a target.
        QCOMPARE(tela->lblNP_Operador->text(), QStringLiteral("Operador: JOÃO PEREIRA DA SILVA"));
        QCOMPARE(tela->lblNP_Matricula->text(), QStringLiteral("Matrícula: 1001"));
        QVERIFY(tela->optNP_Operador->isEnabled());

        script.answer(atividade(QStringLiteral("TREIN")));
        // Clicking the operator target opens the activity dialog, which is answered by the answer
        // queued just before.
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Inicio);
        QCOMPARE(tela->panNP_OP_Atividade_Desc->text(), QStringLiteral("TREINAMENTO"));
        // With the operator as target there is no equipment, so "N/A" is shown. The start reads
        // "Aguardando" until it is confirmed.
        QCOMPARE(tela->panNP_Equipamento->text(), QStringLiteral("N/A"));
        QCOMPARE(tela->panNP_Hora_Inicio->text(), QStringLiteral("Aguardando"));

        // Answers are used in the order they are queued: Sim for the confirmation, then capture of
        // the success notice.
        script.answer(sim());
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->optNP_Iniciar_Apontamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // The confirmation is second from last among the dialogs shown, because the success notice
        // came after it.
        QCOMPARE(script.shown().at(script.shown().size() - 2).text,
                 QStringLiteral("Confirma o INÍCIO do apontamento não produtivo?"));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento iniciado com sucesso."));
        // The success notice closes by itself after 2000 ms.
        QCOMPARE(avisos.last().fechar_ms, 2000);
        QCOMPARE(tela->estado(), Estado::Livre);

        Clock::set_fixed(as("08:45:00"));
        // No answer is queued before the next click. Because this operator has an open
        // appointment, the click loads it into NP_Confirmar_Fim instead of offering a new
        // activity.
        identificar();
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Fim);
        QCOMPARE(tela->panNP_OP_Atividade_Desc->text(), QStringLiteral("TREINAMENTO"));
        // The start is shown only to the minute, so the 08:00:20 start reads 08:00.
        QCOMPARE(tela->panNP_Hora_Inicio->text(), QStringLiteral("14/12/2026 08:00"));
        QVERIFY(tela->grpOS_Interna->isHidden());
        QVERIFY(tela->optNP_Operador->value());
        QVERIFY(tela->optNP_Encerrar_Apontamento->isEnabled());
        // The key of the loaded movement row is kept here, because the final query must find that
        // row after the page has returned to Livre.
        const QString prmd = tela->contexto().sPrmd_Pkey;

        // A cancelled attribute: nothing written, the appointment still on screen.
        const QString antes = planta::retrato(*db);
        script.answer(sim());
        // Desistir on the attribute dialog stops the conclusion even though it was already
        // confirmed with Sim.
        script.answer([](QDialog& d) { static_cast<frmCustomAttr&>(d).cmdDesistir->click(); });
        QTest::mouseClick(tela->optNP_Encerrar_Apontamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(planta::retrato(*db), antes);
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Fim);

        script.answer(sim());
        script.answer([](QDialog& d) {
            auto& a = static_cast<frmCustomAttr&>(d);
            QCOMPARE(a.lblAtributo->text(), QStringLiteral("Instrutor"));
            // The spaces around the typed value are not stored: the expected attribute value below
            // is "Paulo Reis".
            a.txtDado->setText(QStringLiteral(" Paulo Reis "));
            a.cmdConfirmar->click();
        });
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->optNP_Encerrar_Apontamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento concluído com sucesso."));
        QCOMPARE(tela->estado(), Estado::Livre);
        // One row per joined table links the movement, its times and the attribute value. The
        // expected 45 is the gap from the 08:00 start shown to the 08:45:00 end. The 1 marks the
        // row as concluded, and the attribute value is stored trimmed.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT prmd_tempo_nao_produtivo || '/' || prmd_concluido || '/' || "
                                             "pmdt_fim || '/' || catv_value_string FROM "
                                             "Production_Order_Moviment_Detail INNER JOIN "
                                             "Production_Order_Moviment_Detail_Times ON pmdt_prmd_fkey = prmd_pkey "
                                             "INNER JOIN Custom_Attributes_Values ON catv_prmd_fkey = prmd_pkey WHERE "
                                             "prmd_pkey = '%1'")
                                  .arg(prmd)),
                 QStringLiteral("45/1/2026-12-14 08:45:00/Paulo Reis"));
    }

    // INICIAR and CONCLUIR act as push buttons: pressed by Space and answered Não, each keeps
    // the focus and its frame in its normal look, not the chosen one.
    void iniciar_e_concluir_respondidos_nao()
    {
        ModalScript script;
        QList<Aviso> avisos;
        // Checks one option button. It must already have the focus. Space presses it, the question
        // is answered Não, and afterwards it must still be unchosen and hold the focus again.
        const auto pressionar_e_negar = [&](platform::ui::OptionButton* opcao) {
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(opcao));
            script.answer(platform::ui::click(QStringLiteral("Não")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            QVERIFY(!opcao->value());
            // QTRY_COMPARE waits, because the focus comes back to the option only after the modal
            // question has closed.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(opcao));
            // Read on the button itself: the window of the test screen may cut it. The focus
            // frame along its edge; inside it the light face of a button, not the dark one of a
            // chosen option.
            const QImage foto = opcao->grab().toImage();
            // Pixel column 1 at mid height lies in the focus frame along the edge. Pixel (10,10)
            // lies on the face, and a lightness above 180 means the light push-button face, not
            // the dark one of a chosen option.
            QVERIFY2(testsupport::in_frame_colour(foto.pixelColor(1, foto.height() / 2)),
                     qPrintable(opcao->objectName()));
            QVERIFY2(foto.pixelColor(10, 10).lightness() > 180, qPrintable(foto.pixelColor(10, 10).name()));
        };
        // The window must be active so that QApplication::focusWidget is a widget of the page and
        // Space goes to it.
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
        Clock::set_fixed(as("08:00:20"));
        identificar();
        QCOMPARE(tela->estado(), Estado::NP_Escolher_Alvo);
        script.answer(atividade(QStringLiteral("TREIN")));
        // Space presses the target that has the focus after the badge. Reaching
        // NP_Confirmar_Inicio shows that this target opened the activity dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Inicio);
        pressionar_e_negar(tela->optNP_Iniciar_Apontamento);
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Inicio);
        // A screenshot is written only when COLETOR_SCREENSHOT names a file. Otherwise this step
        // does nothing.
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        if (!destino.isEmpty())
            QVERIFY(tela->grab().save(destino));

        script.answer(sim());
        script.answer(planta::notar(&avisos));
        // After the refusal the focus is still on INICIAR, so Space presses it again, and this
        // time Sim starts the appointment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento iniciado com sucesso."));

        Clock::set_fixed(as("08:45:00"));
        identificar();
        // With the appointment open, Space on the focused target loads it into NP_Confirmar_Fim.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Fim);
        pressionar_e_negar(tela->optNP_Encerrar_Apontamento);
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Fim);
    }

    // Another terminal of the same operator went first: the start, then the conclusion, is
    // refused with its notice, nothing is written and the idle page comes back.
    void outro_terminal_primeiro()
    {
        ModalScript script;
        QList<Aviso> avisos;
        identificar();
        script.answer(atividade(QStringLiteral("TREIN")));
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Inicio);
        // A second Terminal works on the same database as another terminal would. With the same
        // badge and activity, it acts while the page is waiting for its confirmation.
        terminal::Terminal outro;
        QVERIFY(outro.Identificar_Operador(QStringLiteral("A7K1001"), terminal::Pagina::NaoProdutivo).aceito);
        outro.Preparar_Apontamento_Nao_Produtivo(kTreinamento, QString());
        QVERIFY(!outro.Iniciar_Apontamento_Nao_Produtivo());
        // The snapshot is taken after the other terminal has acted, so the comparison below shows
        // that the page's own refused start writes nothing.
        QString antes = planta::retrato(*db);
        script.answer(sim());
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->optNP_Iniciar_Apontamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Este apontamento já foi iniciado em outro terminal."));
        QCOMPARE(tela->estado(), Estado::Livre);
        QCOMPARE(planta::retrato(*db), antes);

        identificar();
        // The page finds the appointment the other terminal started and offers to end it.
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Fim);
        // The other terminal loads the same appointment (index 0) and tries its conclusion, with
        // no attributes, before the page does.
        QVERIFY(outro.Carregar_Apontamento_Nao_Produtivo(0).situacao
                == terminal::AberturaNaoProdutivo::Situacao::Carregado);
        QVERIFY(!outro.Concluir_Apontamento_Nao_Produtivo({}));
        // A new snapshot, because the other terminal's conclusion changed the database. Only the
        // page's refused conclusion must leave it unchanged.
        antes = planta::retrato(*db);
        script.answer(sim());
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->optNP_Encerrar_Apontamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Este apontamento já foi concluído em outro terminal."));
        QCOMPARE(tela->estado(), Estado::Livre);
        QCOMPARE(planta::retrato(*db), antes);
    }

    // The activity dialog stays as the operator left it: a cancel keeps his search, and the
    // next target click shows it again.
    void atividade_guardada_entre_usos()
    {
        ModalScript script;
        identificar();
        script.answer([](QDialog& d) {
            auto& a = static_cast<frmAtividade_Nao_Produtiva&>(d);
            // The demo data holds four active non-productive activities. "REUNI" leaves one of
            // them.
            QCOMPARE(a.lstJustificativa->count(), 4);
            QTest::keyClicks(a.txtBuscar, QStringLiteral("REUNI"));
            QCOMPARE(a.lstJustificativa->count(), 1);
            a.lstJustificativa->setCurrentRow(0);
            // Não cancels the dialog with the search and the chosen row still in it.
            a.cmdNao->click();
        });
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // A cancelled activity leaves the page choosing a target.
        QCOMPARE(tela->estado(), Estado::NP_Escolher_Alvo);

        script.answer([](QDialog& d) {
            auto& a = static_cast<frmAtividade_Nao_Produtiva&>(d);
            // The same dialog comes back as it was left: the search text, the filtered list and
            // the current row are all kept.
            QCOMPARE(a.txtBuscar->text(), QStringLiteral("REUNI"));
            QCOMPARE(a.lstJustificativa->count(), 1);
            QCOMPARE(a.lstJustificativa->currentRow(), 0);
            a.cmdSim->click();
        });
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Inicio);
        // The dialog kept between uses still gives the full description of the activity it shows.
        QCOMPARE(tela->panNP_OP_Atividade_Desc->text(), QStringLiteral("REUNIÃO DE EQUIPE"));
    }

    // Shown again after a confirmed choice, the kept dialog answers afresh: Esc leaves it open
    // and Desistir starts nothing.
    void atividade_guardada_nao_repete_a_escolha()
    {
        ModalScript script;
        identificar();
        script.answer(atividade(QStringLiteral("REUNI")));
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Inicio);

        // F3 and the badge again, while the first choice is still unconfirmed, bring the page back
        // to choosing a target.
        identificar();
        script.answer([](QDialog& d) {
            auto& a = static_cast<frmAtividade_Nao_Produtiva&>(d);
            // Esc is sent to the search, the list, the confirm button and the dialog itself. The
            // dialog must stay open after each of them.
            for (QWidget* onde : std::initializer_list<QWidget*> { a.txtBuscar, a.lstJustificativa, a.cmdSim, &a })
                QTest::keyClick(onde, Qt::Key_Escape);
            QVERIFY(a.isVisible());
            a.cmdNao->click();
        });
        QTest::mouseClick(tela->optNP_Operador, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // Count of rows with that prmd_tcpr_fkey and no prmd_prom_fkey. The earlier confirmed
        // choice in the kept dialog must not start an appointment when Desistir is pressed.
        QCOMPARE(tela->estado(), Estado::NP_Escolher_Alvo);
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Detail "
                                             "WHERE prmd_tcpr_fkey = '010011001' AND prmd_prom_fkey IS NULL")),
                 QStringLiteral("0"));
    }

    // The list of the activity dialog: active non-productive activities only, in alternating
    // frames; a search with an apostrophe; a search that finds nothing leaves nothing to confirm.
    void lista_de_atividades()
    {
        // A fifth active non-productive activity whose description contains an apostrophe, doubled
        // inside the SQL literal.
        db->exec(QStringLiteral("INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_memo, "
                                "oper_operacao_nao_produtiva) VALUES ('{0A000000-0000-4000-8000-0000000000E1}', 91, "
                                "'TROCA D''ÁGUA', NULL, 1)"));
        frmAtividade_Nao_Produtiva dialogo;
        // The four activities of the demo data plus the one inserted above.
        QCOMPARE(dialogo.lstJustificativa->count(), 5);
        // Items are markup. The colour names differ between row 0 and row 1, which gives the
        // alternating frames.
        QVERIFY(dialogo.lstJustificativa->item(0)->text().contains(QStringLiteral("DodgerBlue")));
        QVERIFY(dialogo.lstJustificativa->item(1)->text().contains(QStringLiteral("Orange")));
        // The search with an apostrophe finds only the inserted activity.
        dialogo.txtBuscar->setText(QStringLiteral("d'á"));
        QCOMPARE(dialogo.lstJustificativa->count(), 1);

        ModalScript script;
        // Runs inside the dialog's modal loop. A search that finds nothing, followed by Sim,
        // raises a notice (the next answer presses Ok). The real choice is made only after that.
        script.answer([&](QDialog&) {
            dialogo.txtBuscar->setText(QStringLiteral("nada disso"));
            dialogo.cmdSim->click();
            dialogo.txtBuscar->setText(QStringLiteral("d'á"));
            dialogo.lstJustificativa->setCurrentRow(0);
            dialogo.cmdSim->click();
        });
        script.answer(platform::ui::press(QMessageBox::Ok));
        platform::ui::run_modal(dialogo);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // Index 0 is the activity dialog itself, so index 1 is the notice raised by the empty
        // confirmation.
        QCOMPARE(script.shown().at(1).text, QStringLiteral("Selecione uma justificativa primeiro."));
        QVERIFY(dialogo.Success());
        // After a successful choice, Oper_Pkey gives the key of the inserted activity.
        QCOMPARE(dialogo.Oper_Pkey(), QStringLiteral("{0A000000-0000-4000-8000-0000000000E1}"));
    }

    // An equipment stopped for corrective maintenance: the order's dialog reports the first
    // missing entry, then the order and the downtime are written.
    // Tab leaves the problem description for the next control and Shift+Tab comes back; no tab
    // character reaches the description handed back.
    void ordem_interna_tab_sai_da_descricao()
    {
        ModalScript script;
        // The order dialog is built and run directly, without the page.
        frmOS_Interna_Novo os;
        QImage quadro;
        script.answer([&](QDialog& d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            // From where the dialog puts the focus, forward to the description.
            for (int i = 0; i < 12 && QApplication::focusWidget() != os.txtDescricao_Problema; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(os.txtDescricao_Problema));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Lamina"));
            // In a text edit, Tab would normally insert a character. Here it moves the focus on to
            // cmdSim.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(os.cmdSim));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(os.txtDescricao_Problema));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
            // Shift+Tab from the description reaches cboOS_Area, so the area comes just before the
            // description in the tab order.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(os.cboOS_Area));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(os.txtDescricao_Problema));
            // Only the typed letters reach Ordem().descricao. None of the Tab or Backtab presses
            // added a character.
            QCOMPARE(os.Ordem().descricao, QStringLiteral("LaminaX"));
            // The description that has the focus wears the frame; the list it came from not.
            QCOMPARE(testsupport::frame_width(*os.txtDescricao_Problema), 4);
            QCOMPARE(testsupport::frame_width(*os.cboOS_Area), 0);
            quadro = d.grab().toImage();
            // Two Tabs from the description pass cmdSim and reach cmdNao. Space on it cancels, so
            // Sucess() is false below.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(os.cmdNao));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        });
        platform::ui::run_modal(os);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QVERIFY(!os.Sucess());
        const QString destino = qEnvironmentVariable("COLETOR_SCREENSHOT");
        if (!destino.isEmpty())
            QVERIFY(quadro.save(destino));
    }

    void ordem_interna_pela_tela()
    {
        ModalScript script;
        QList<Aviso> avisos;
        Clock::set_fixed(as("13:20:00"));
        identificar();
        // Answers are queued in order: the equipment dialog opens first, then the activity dialog,
        // both from one click on the equipment target.
        script.answer(equipamento(QStringLiteral("SOLDA")));
        script.answer(atividade(QStringLiteral("CORRETIVA")));
        QTest::mouseClick(tela->optNP_Equipamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Inicio);
        // The equipment is shown as its description followed by the area and code in brackets.
        QCOMPARE(tela->panNP_Equipamento->text(), QStringLiteral("SOLDA MIG [Soldagem - MIG-02]"));

        QStringList mensagens;
        script.answer(sim());
        // After the start is confirmed on an equipment with this activity, the internal order
        // dialog opens with no choices made.
        script.answer([&](QDialog& d) {
            auto& os = static_cast<frmOS_Interna_Novo&>(d);
            QCOMPARE(os.lblEquipamento->text(), QStringLiteral("Equipamento: SOLDA MIG - Soldagem - MIG-02"));
            QCOMPARE(os.cboOS_Tipo->count(), 3);
            QCOMPARE(os.cboOS_Tipo->currentIndex(), -1);
            // The area items are padded with spaces after the name.
            QVERIFY(os.cboOS_Area->itemText(3).startsWith(QStringLiteral("USINAGEM      ")));
            for (auto* o :
                 { os.optOS_Preventiva, os.optOS_Corretiva, os.optOS_Outras, os.optParada_Nao, os.optParada_Sim })
                QVERIFY(!o->value());
            // Each cmdSim click below has one entry still missing and raises one message, in this
            // order: nature, type, area, then description. A description of only spaces counts as
            // missing.
            os.cmdSim->click();
            os.optOS_Corretiva->set_value(true);
            os.cmdSim->click();
            os.cboOS_Tipo->setCurrentIndex(2); // MECÂNICA, by description
            os.cmdSim->click();
            os.cboOS_Area->setCurrentIndex(3);
            os.txtDescricao_Problema->setPlainText(QStringLiteral("   "));
            os.cmdSim->click();
            os.txtDescricao_Problema->setPlainText(QStringLiteral(" Bico entupido "));
            // Parada Sim marks the equipment as stopped, stored as prmd_equip_parado 1.
            os.optParada_Sim->set_value(true);
            os.cmdSim->click();
        });
        // The four messages are answered with Ok here, and their text is recorded for the checks
        // below.
        for (int i = 0; i < 4; ++i)
            script.answer([&](QDialog& d) {
                mensagens << platform::ui::visible_text(d);
                platform::ui::press(QMessageBox::Ok)(d);
            });
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->optNP_Iniciar_Apontamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(mensagens.size(), 4);
        const QStringList esperadas { QStringLiteral("Informe a Natueza da OS"), QStringLiteral("Informe o Tipo da OS"),
                                      QStringLiteral("Informe a Área da Ocorrência"),
                                      QStringLiteral("Descreva brevemente o problema antes de prosseguir.") };
        for (int i = 0; i < 4; ++i)
            QVERIFY2(mensagens[i].contains(esperadas[i]), qPrintable(mensagens[i]));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento iniciado com sucesso."));
        QCOMPARE(tela->estado(), Estado::Livre);
        // Order id 2, because the demo data already holds order 1 (see ordem_vinculada_exibida).
        // The number is padded to ten digits, the corrective choice is stored as C, area 3 follows
        // item 3, the description is stored trimmed, and the stopped flag is 1. A null
        // prmd_tcpr_fkey reads as '-'.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT osin_docu_numb || '/' || osin_natureza || '/' || osin_tosi_fkey "
                                             "|| '/' || osin_arfab_id || '/' || osin_descricao_problema || '/' || "
                                             "osin_ouqu_fkey || '/' || prmd_equip_parado || '/' || "
                                             "IFNULL(prmd_tcpr_fkey, '-') FROM OS_Interna INNER JOIN "
                                             "Production_Order_Moviment_Detail ON prmd_osin_id = osin_id WHERE "
                                             "osin_id = 2")),
                 QStringLiteral("0000000002/C/02/3/Bico entupido/020001/1/-"));
    }

    // An open appointment linked to an order shows the order.
    void ordem_vinculada_exibida()
    {
        // The page is bypassed. The rules object starts an appointment for the same activity and
        // the same equipment key the previous test stores in osin_ouqu_fkey.
        tela->regras().contexto().sTcpr_Pkey = QStringLiteral("010011001");
        tela->regras().Preparar_Apontamento_Nao_Produtivo(kTreinamento, QStringLiteral("020001"));
        tela->regras().Iniciar_Apontamento_Nao_Produtivo();
        // Links the new movement row to order 1 of the demo data.
        db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_osin_id = 1 WHERE prmd_pkey = '%1'")
                     .arg(tela->contexto().sPrmd_Pkey));
        ModalScript script;
        identificar();
        // Clicking the equipment target finds the open appointment and loads it with its order.
        QTest::mouseClick(tela->optNP_Equipamento, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::NP_Confirmar_Fim);
        // With an order linked, the order group is shown with the demo order's number, nature,
        // type, area and description.
        QVERIFY(!tela->grpOS_Interna->isHidden());
        QCOMPARE(tela->panOS_Numero->text(), QStringLiteral("0000000001"));
        QCOMPARE(tela->panOS_Natureza->text(), QStringLiteral("Corretiva"));
        QCOMPARE(tela->panOS_Tipo->text(), QStringLiteral("MECÂNICA"));
        QCOMPARE(tela->panOS_Area->text(), QStringLiteral("SOLDAGEM"));
        QCOMPARE(tela->txtDescricao_Problema->toPlainText(), QStringLiteral("Tocha falhando na alimentação do arame."));
        QCOMPARE(tela->panNP_Equipamento->text(), QStringLiteral("SOLDA MIG [Soldagem - MIG-02]"));
        QVERIFY(tela->optNP_Equipamento->value());
    }

    // A badge of nobody is refused on the page; Esc leaves it; with the site's setting only an
    // equipment may be the target.
    void cracha_e_alvo_bloqueado()
    {
        ModalScript script;
        // The answer is queued before the scan, because the refusal appears while the badge is
        // being read.
        script.answer(platform::ui::press(QMessageBox::Ok));
        identificar(QStringLiteral("X0X1001"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().last().text, QStringLiteral("Operador não registrado ou autorizado."));
        // A refused badge keeps the page on identification and empties the badge field.
        QCOMPARE(tela->estado(), Estado::NP_Identificar_Operador);
        QVERIFY(tela->txtNP_ID_Operador->text().isEmpty());
        // Esc on the identification step goes back to the idle page.
        QTest::keyClick(teclado(), Qt::Key_Escape);
        QCOMPARE(tela->estado(), Estado::Livre);

        // With this site setting set to '1', the operator target is disabled after the badge. Only
        // the equipment target stays available.
        db->exec(QStringLiteral("UPDATE KYX_Setting SET sett_valu = '1' WHERE sett_pkey = "
                                "'ERP_COLETOR_BLOCK_AP_NP_OPERADOR'"));
        identificar();
        QCOMPARE(tela->estado(), Estado::NP_Escolher_Alvo);
        QVERIFY(!tela->optNP_Operador->isEnabled());
        QVERIFY(tela->optNP_Equipamento->isEnabled());
    }
};

QTEST_MAIN(TestNaoProdutivoTela)
#include "tst_nao_produtivo_tela.moc"
