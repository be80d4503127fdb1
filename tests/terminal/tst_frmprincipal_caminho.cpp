// The operator's road on the demo plant, driven by keys as a scanner and a keyboard drive it:
// from the idle page to the type choice, and the refusals database/demo/DEMO.md promises.
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/db/Clock.h"
#include "platform/ui/MarkupList.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/enter_presses.h"
#include "platform/ui/modal.h"
#include "terminal/frmCustomAttr.h"
#include "terminal/frmCustomAttr_Lista.h"
#include "terminal/frmEquipamento.h"
#include "terminal/frmInterrupcao.h"
#include "terminal/frmPrincipal.h"
#include "terminal/frmUnidades.h"
#include "tests/support/FocusFrame.h"
#include "tests/support/SecurityFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_demo.h"
#include "tests/terminal/planta_teste.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using planta::Aviso;
using planta::Estado;
using planta::Tela;
using platform::db::Clock;
using platform::ui::ModalScript;
using platform::ui::OptionButton;
using namespace Qt::Literals::StringLiterals;

// Bancada supplies db, tela, abrir and fechar, which init and cleanup use to open and close the
// bench around each test.
class TestFrmPrincipalCaminho : public QObject, private planta::Bancada
{
    Q_OBJECT

    QWidget* teclado() const { return tela->focusWidget() ? tela->focusWidget() : tela.get(); }

    // What the operator can see of the collection page's groups.
    QStringList grupos_visiveis() const
    {
        // Checked in a fixed order (operator, type, action, order, detail); only the visible ones
        // are listed, in that order, so comparisons depend on it.
        QStringList nomes;
        for (QGroupBox* g :
             { tela->grpOperador, tela->grpTipoAcao, tela->grpAcao, tela->grpOP, tela->grpDetalheApontamento })
            if (g->isVisible())
                nomes << g->objectName();
        return nomes;
    }

    // F2, the activity and the badge, as the operator comes back to an appointment.
    void entrar(const QString& codigo, const QString& cracha = QStringLiteral("A7K1001"))
    {
        // Each key goes to whatever holds the keyboard, so the road works from any page; without a
        // second argument the default badge is used.
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), codigo);
        planta::escanear(teclado(), cracha);
    }

    // The first column of the first row, as text.
    QString linha(const QString& sql) { return db->scalar(sql).toString(); }
    // Folds a row into one text with SQLite's own operators, past the layer.
    QString texto_sqlite(const QString& sql) { return db->raw_text(sql); }

    // A snapshot of the database, compared before and after a refused or failed step to prove it
    // wrote nothing.
    QString retrato() { return planta::retrato(*db); }

    // Answers the equipment dialog from the keyboard: the search, Enter to the grid, the first
    // row and Enter.
    static platform::ui::ModalAnswer equipamento(const QString& busca)
    {
        // The search is captured by value because the answer runs later, when the equipment dialog
        // opens.
        return [busca](QDialog& d) {
            // The cast takes for granted that the modal answered at this turn is the equipment
            // dialog, so the queued answers must follow the screen's order.
            auto& e = static_cast<frmEquipamento&>(d);
            e.txtSearch->setFocus();
            QTest::keyClicks(e.txtSearch, busca);
            QTest::keyClick(e.txtSearch, Qt::Key_Return);
            // Return in the search box runs the search; the first row is then selected and Return
            // on the grid's focus proxy confirms it, as from the keyboard.
            e.rptEquip->rows().row(0)->set_selected(true);
            QTest::keyClick(e.rptEquip->focusProxy(), Qt::Key_Return);
        };
    }

    // Starts an appointment of the type on X000000001 with the GUILHOTINA, through the screen.
    void iniciar_pela_tela(int tipo)
    {
        // The helper's own script, so its answers and its shown list end with the start and
        // callers begin afresh.
        ModalScript script;
        QList<Aviso> avisos;
        entrar(QStringLiteral("X000000001"));
        // Choosing the type arms INICIAR; the confirmation, the equipment dialog and the success
        // notice then follow in that order.
        QTest::mouseClick(tela->optTipo[std::size_t(tipo)], Qt::LeftButton);
        script.answer(planta::sim());
        script.answer(equipamento(QStringLiteral("GUILHOTINA")));
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento coletado com sucesso."));
    }

    // Answers the quantity dialog: the quantity typed, then Enter.
    static platform::ui::ModalAnswer unidades(const QString& qtde)
    {
        return [qtde](QDialog& d) {
            auto& u = static_cast<frmUnidades&>(d);
            // digitar types the quantity into the numeric field; Return then confirms the dialog.
            planta::digitar(u.txtQtde, qtde);
            QTest::keyClick(u.txtQtde, Qt::Key_Return);
        };
    }

private slots:
    // Set once for the whole run: Enter then presses the focused button, which the keyboard-only
    // tests rely on.
    void initTestCase() { platform::ui::enter_presses_focused_button(); }

    void init()
    {
        // Each test opens the bench with the demo data loaded, before the window is shown.
        abrir([](testsupport::SharedDatabase& banco) { database::load_demo_data(banco.connection()); });
        tela->show();
    }

    void cleanup() { fechar(); }

    void do_ponto_livre_a_escolha_do_tipo()
    {
        ModalScript script;
        QCOMPARE(tela->tabColetor->selected(), 1);
        QVERIFY(tela->lblLogotipo->isVisible());

        // F2: the collection page asks for the activity.
        QTest::keyClick(teclado(), Qt::Key_F2);
        QCOMPARE(tela->tabColetor->selected(), 0);
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, IDENTIFIQUE A OPERAÇÃO"));
        QVERIFY(tela->lblAlerta->isVisible());
        // The code field holds the keyboard, so the scanner's keys land there without a click.
        QCOMPARE(teclado(), tela->txtCodBar);
        // No group shows before an activity is known.
        QCOMPARE(grupos_visiveis(), QStringList());

        // The scanner types the code and Enter into the focused field.
        QTest::keyClicks(teclado(), QStringLiteral("X000000001"));
        QTest::keyClick(teclado(), Qt::Key_Return);
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"));
        QCOMPARE(grupos_visiveis(), QStringList { QStringLiteral("grpOperador") });
        // The scanned code stays readable but locked while the badge is asked.
        QVERIFY(!tela->txtCodBar->isEnabled());
        QCOMPARE(tela->txtCodBar->text(), QStringLiteral("X000000001"));
        QCOMPARE(tela->lblOperador->text(), QStringLiteral("Operador:"));
        QCOMPARE(teclado(), tela->txtID_Operador);

        // The badge: the operator, the order and the types he may choose.
        QTest::keyClicks(teclado(), QStringLiteral("A7K1001"));
        QTest::keyClick(teclado(), Qt::Key_Return);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // A valid activity and badge raise no modal at all.
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        QCOMPARE(tela->lblOperador->text(), QStringLiteral("Operador: JOÃO PEREIRA DA SILVA"));
        QCOMPARE(tela->lblMatricula->text(), QStringLiteral("Matrícula: 1001"));
        // Once the operator is known four groups show; the detail group stays hidden until an
        // appointment exists.
        QCOMPARE(grupos_visiveis(),
                 (QStringList { QStringLiteral("grpOperador"), QStringLiteral("grpTipoAcao"), QStringLiteral("grpAcao"),
                                QStringLiteral("grpOP") }));
        QCOMPARE(tela->panOP_Numero->text(), QStringLiteral("0000001001"));
        QCOMPARE(tela->panOP_Produto_Pai->text(), QStringLiteral("SUP-200 - SUPORTE SOLDADO 200MM"));
        QCOMPARE(tela->panOP_Componente->text(), QStringLiteral("BAS-200 - BASE DO SUPORTE 200MM"));
        QCOMPARE(tela->panOP_Atividade_Desc->text(), QStringLiteral("CORTE"));
        QCOMPARE(tela->panOP_Equipamento->text(), QStringLiteral("GUILHOTINA"));
        // The pending quantity shows two decimals with a comma separator.
        QCOMPARE(tela->panOP_Qtde_Pendente->text(), QStringLiteral("10,00"));
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, ESCOLHA ENTRE APONTAMENTO DE SETUP OU PRODUÇÃO"));
        QVERIFY(tela->optTipo[0]->isEnabled());
        QVERIFY(tela->optTipo[1]->isEnabled());
        // For this activity only setup and production are open; rework stays disabled.
        QVERIFY(!tela->optTipo[2]->isEnabled());
        // No action button works until a type is chosen.
        for (auto* b : { tela->cmdInicio, tela->cmdPausa, tela->cmdFim })
            QVERIFY(!b->isEnabled());
        QVERIFY(!tela->txtID_Operador->isEnabled());

        // F9 drops it all: the idle page again.
        QTest::keyClick(teclado(), Qt::Key_F9);
        QCOMPARE(tela->tabColetor->selected(), 1);
        // F9 clears the report id and the operator from the context, not just the page.
        QVERIFY(tela->contexto().sFlcr_Id.isEmpty());
        QVERIFY(tela->contexto().sTcpr_Pkey.isEmpty());
    }

    // The whole road of one appointment with the server's clock: start, pause, resumption and
    // conclusion, each from the idle page, and the rows each step wrote. Starts keep their
    // seconds; ends are cut to the minute and minutes counted without seconds.
    void caminho_de_um_apontamento()
    {
        ModalScript script;
        QList<Aviso> avisos;
        // The server clock is fixed so the stored times are exact; each later step fixes it again
        // before its badge.
        Clock::set_fixed(QDateTime(QDate(2026, 12, 14), QTime(14, 5, 45)));
        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        // Production is chosen; INICIAR is enabled, the pause button is not.
        QTest::mouseClick(tela->optTipo[1], Qt::LeftButton);
        QVERIFY(tela->cmdInicio->isEnabled());
        QVERIFY(!tela->cmdPausa->isEnabled());
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, CONFIRME O INÍCIO DA COLETA"));
        script.answer(planta::sim());
        script.answer(equipamento(QStringLiteral("GUILHOTINA")));
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(script.shown().first().text, QStringLiteral("Confirma o INÍCIO do processo de coleta?"));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento coletado com sucesso."));
        // The success notice closes by itself after 2000 ms.
        QCOMPARE(avisos.last().fechar_ms, 2000);
        QCOMPARE(tela->estado(), Estado::Livre);
        // The one open detail row for this activity is the one the start created; its key ties
        // together every later query.
        const QString prmd = linha(QStringLiteral("SELECT prmd_pkey FROM Production_Order_Moviment_Detail WHERE "
                                                  "prmd_id = 'X000000001' AND prmd_concluido = 0"));
        QVERIFY(!prmd.isEmpty());
        // The start time keeps its seconds, 14:05:45, and the row records the equipment and the
        // operator of the start.
        QCOMPARE(
            texto_sqlite(QStringLiteral("SELECT prmd_apon_date || '/' || prmd_ouqu_fkey || '/' || prmd_tcpr_fkey FROM "
                                        "Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                             .arg(prmd)),
            QStringLiteral("2026-12-14 14:05:45/010001/010011001"));
        // One slice, neither setup nor rework, starting at the same second.
        QCOMPARE(
            texto_sqlite(QStringLiteral("SELECT pmdt_inicio || '/' || pmdt_is_setup || '/' || pmdt_is_retrabalho FROM "
                                        "Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = '%1'")
                             .arg(prmd)),
            QStringLiteral("2026-12-14 14:05:45/0/0"));

        Clock::set_fixed(QDateTime(QDate(2026, 12, 14), QTime(14, 31, 2)));
        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        QCOMPARE(tela->cmdPausa->text(), QStringLiteral("Apontamento\nINTERROMPER"));
        // The interruption dialog: filtering by "FALTA" and taking the first row picks the reason
        // stored with the slice.
        script.answer([](QDialog& d) {
            auto& j = static_cast<frmInterrupcao&>(d);
            QTest::keyClicks(j.txtBuscar, QStringLiteral("FALTA"));
            j.lstJustificativa->setCurrentRow(0);
            j.cmdSim->click();
        });
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdPausa, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento interrompido com sucesso."));
        QCOMPARE(tela->estado(), Estado::Livre);
        // Worked: the pause at 14:31:02 ends the slice at 14:31:00, and minutes count without
        // seconds, 14:31 minus 14:05 = 26.
        QCOMPARE(
            texto_sqlite(QStringLiteral("SELECT pmdt_fim || '/' || pmdt_total_minutos || '/' || oper_desc FROM "
                                        "Production_Order_Moviment_Detail_Times INNER JOIN Operations_and_Activities "
                                        "ON pmdt_interrupcao_oper_fkey = oper_pkey WHERE pmdt_prmd_fkey = '%1'")
                             .arg(prmd)),
            QStringLiteral("2026-12-14 14:31:00/26/FALTA DE MATERIAL"));

        Clock::set_fixed(QDateTime(QDate(2026, 12, 14), QTime(14, 40, 0)));
        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Pausa);
        // A paused appointment turns the pause button into CONTINUAR and the situation panel names
        // the reason.
        QCOMPARE(tela->cmdPausa->text(), QStringLiteral("Apontamento\nCONTINUAR"));
        QCOMPARE(tela->panSituacao->text(), QStringLiteral("Apontamento em Pausa justiciado por: FALTA DE MATERIAL"));
        // Resuming asks only for a yes and then shows the notice; no reason dialog opens.
        script.answer(planta::sim());
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdPausa, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento retomado com sucesso."));

        Clock::set_fixed(QDateTime(QDate(2026, 12, 14), QTime(15, 2, 59)));
        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        // The conclusion's modals come in this order: confirmation, quantity, equipment, notice.
        script.answer(planta::sim());
        script.answer(unidades(QStringLiteral("4")));
        script.answer(equipamento(QStringLiteral("BANCADA")));
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdFim, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento concluído com sucesso."));
        QCOMPARE(tela->estado(), Estado::Livre);
        // Two slices in start order: the resumption opened one at 14:40:00 and the conclusion at
        // 15:02:59 closed it at 15:02:00, 22 minutes.
        QCOMPARE(texto_sqlite(
                     QStringLiteral("SELECT GROUP_CONCAT(pmdt_inicio || '>' || pmdt_fim || '=' || "
                                    "pmdt_total_minutos) FROM (SELECT * FROM Production_Order_Moviment_Detail_Times "
                                    "WHERE pmdt_prmd_fkey = '%1' ORDER BY pmdt_inicio)")
                         .arg(prmd)),
                 QStringLiteral("2026-12-14 14:05:45>2026-12-14 14:31:00=26,"
                                "2026-12-14 14:40:00>2026-12-14 15:02:00=22"));
        // Production time is the sum, 26 + 22 = 48, setup and rework 0, quantity 4, concluded 1,
        // and the equipment key is now the one picked at the conclusion rather than at the start.
        QCOMPARE(
            texto_sqlite(QStringLiteral("SELECT prmd_tempo_producao || '/' || prmd_tempo_setup || '/' || "
                                        "prmd_tempo_retrabalho || '/' || prmd_qtde || '/' || prmd_concluido || '/' || "
                                        "prmd_ouqu_fkey FROM Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                             .arg(prmd)),
            QStringLiteral("48/0/0/4/1/010000"));
    }

    // Enter on the framed button presses it, as Space does: INICIAR, then the pause button,
    // where the running and the paused appointment put the keyboard. The badge's Enter, which
    // moves the focus to the first type, chooses none.
    void enter_no_botao_focado()
    {
        ModalScript script;
        QList<Aviso> avisos;
        // Reads the application's focus rather than the window's, which needs the window active,
        // as waited for below.
        const auto foco = [] { return QApplication::focusWidget(); };
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        // After the badge the keyboard sits on the first type, yet none is chosen, so the Enter
        // that closed the badge picked nothing.
        QCOMPARE(foco(), tela->optTipo[0]);
        QVERIFY(!tela->optTipo[0]->value() && !tela->optTipo[1]->value());
        QVERIFY(!tela->cmdInicio->isEnabled());
        QVERIFY(script.shown().isEmpty());

        // Space chooses the focused type; two Tabs then reach INICIAR.
        QTest::keyClick(foco(), Qt::Key_Space);
        QTest::keyClick(foco(), Qt::Key_Tab);
        QTest::keyClick(foco(), Qt::Key_Tab);
        QCOMPARE(foco(), tela->cmdInicio);
        script.answer(planta::sim());
        script.answer(equipamento(QStringLiteral("GUILHOTINA")));
        script.answer(planta::notar(&avisos));
        // Return on the focused INICIAR presses it exactly as a click would.
        QTest::keyClick(foco(), Qt::Key_Return);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento coletado com sucesso."));
        const QString prmd = linha(QStringLiteral("SELECT prmd_pkey FROM Production_Order_Moviment_Detail WHERE "
                                                  "prmd_id = 'X000000001' AND prmd_concluido = 0"));
        QVERIFY(!prmd.isEmpty());
        // Counts the slices, the ended ones and the ones with a reason, as "all/ended/reason".
        const auto fatias = [&] {
            return texto_sqlite(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(pmdt_fim) || '/' || "
                                               "COUNT(pmdt_interrupcao_oper_fkey) FROM "
                                               "Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = '%1'")
                                    .arg(prmd));
        };
        QCOMPARE(fatias(), QStringLiteral("1/0/0"));

        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        // In a running appointment the keyboard lands on the pause button.
        QCOMPARE(foco(), tela->cmdPausa);
        script.answer([](QDialog& d) {
            auto& j = static_cast<frmInterrupcao&>(d);
            QTest::keyClicks(j.txtBuscar, QStringLiteral("FALTA"));
            j.lstJustificativa->setCurrentRow(0);
            j.cmdSim->click();
        });
        script.answer(planta::notar(&avisos));
        // The keypad's Enter, with its modifier, acts as Return does.
        QTest::keyClick(foco(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento interrompido com sucesso."));
        // The pause ended the slice and recorded its reason: 1/1/1.
        QCOMPARE(fatias(), QStringLiteral("1/1/1"));

        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Pausa);
        QCOMPARE(foco(), tela->cmdPausa);
        QCOMPARE(tela->cmdPausa->text(), QStringLiteral("Apontamento\nCONTINUAR"));
        script.answer(planta::sim());
        script.answer(planta::notar(&avisos));
        QTest::keyClick(foco(), Qt::Key_Return);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento retomado com sucesso."));
        // The resumption added a second, open slice: 2/1/1.
        QCOMPARE(fatias(), QStringLiteral("2/1/1"));
    }

    void tipo_em_foco_na_escolha_data()
    {
        QTest::addColumn<QString>("antes"); // what the operator did before: "", "F9" or "recusa"
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("tipo"); // the first type open: 0 Setup, 1 Produção, 2 Retrabalho
        // Rows differ in what came before and in the activity scanned; the last column is the type
        // that must hold the keyboard.
        QTest::newRow("first visit") << ""
                                     << "X000000001" << 0;
        QTest::newRow("after F9") << "F9"
                                  << "X000000001" << 0;
        QTest::newRow("after a refused start") << "recusa"
                                               << "X000000001" << 0;
        // The welding shows the engineering table's button beside the order.
        QTest::newRow("welding") << ""
                                 << "X000000003" << 0;
        // Setup and production are not open here, so the first open type is rework.
        QTest::newRow("rework") << ""
                                << "X000000006" << 2;
    }

    // Whatever came before, the type choice puts the keyboard on the first type open, framed,
    // and Enter chooses it.
    void tipo_em_foco_na_escolha()
    {
        QFETCH(QString, antes);
        QFETCH(QString, codigo);
        QFETCH(int, tipo);
        ModalScript script;
        QList<Aviso> avisos;
        const auto foco = [] { return QApplication::focusWidget(); };
        // The welding waits for the cutting and the bending on the demo plant: only the type
        // choice is looked at here.
        db->exec(u"UPDATE KYX_Setting SET sett_valu = '0' WHERE sett_pkey = 'ERP_COLETOR_OBRIG_OPONT_COMPLETO'"_s);
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela.get()));
        // A type is chosen and the focus moved before F9, so the next visit must carry over
        // neither.
        if (antes == QLatin1String("F9")) {
            entrar(QStringLiteral("X000000001"));
            QTest::keyClick(foco(), Qt::Key_Space);
            QTest::keyClick(foco(), Qt::Key_Tab);
            QTest::keyClick(foco(), Qt::Key_F9);
            QCOMPARE(tela->estado(), Estado::Livre);
        } else if (antes == QLatin1String("recusa")) {
            // The suspended programming: refused at INICIAR, the type choice stays.
            entrar(QStringLiteral("X000000013"));
            // Return chooses the first type and two Tabs reach INICIAR, whose press is then
            // refused.
            QTest::keyClick(foco(), Qt::Key_Return);
            QTest::keyClick(foco(), Qt::Key_Tab);
            QTest::keyClick(foco(), Qt::Key_Tab);
            QCOMPARE(foco(), tela->cmdInicio);
            script.answer(planta::notar(&avisos));
            QTest::keyClick(foco(), Qt::Key_Return);
            // A single notice, so the refusal comes before any confirmation is asked.
            QCOMPARE(avisos.size(), 1);
            QVERIFY(avisos.first().texto.startsWith(u"ORDEM DE PRODUÇÃO EM SUSPENSÃO"_s));
            QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        }
        entrar(codigo);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        // The engineering table's button shows only for the welding activity.
        QCOMPARE(tela->cmdLink->isVisible(), codigo == QLatin1String("X000000003"));
        OptionButton* escolhido = tela->optTipo[std::size_t(tipo)];
        QCOMPARE(foco(), escolhido);
        // A focus frame 5 wide drawn inside the chosen type marks that it holds the keyboard.
        QCOMPARE(testsupport::frame_width_inside(*escolhido), 5);
        // Nothing is chosen in advance, so the Enter below is what picks it.
        for (OptionButton* outro : tela->optTipo)
            QVERIFY(!outro->value());

        QTest::keyClick(foco(), Qt::Key_Return);
        QVERIFY(escolhido->value());
        QVERIFY(tela->cmdInicio->isEnabled());
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, CONFIRME O INÍCIO DA COLETA"));
        if (tipo != 2)
            return;
        // The rework started by keys alone is stored as rework.
        QTest::keyClick(foco(), Qt::Key_Tab);
        QCOMPARE(foco(), tela->cmdInicio);
        script.answer(planta::sim());
        script.answer(equipamento(QStringLiteral("BANCADA")));
        script.answer(planta::notar(&avisos));
        QTest::keyClick(foco(), Qt::Key_Return);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento coletado com sucesso."));
        // The slice records setup 0 and rework 1.
        QCOMPARE(texto_sqlite(u"SELECT t.pmdt_is_setup || '/' || t.pmdt_is_retrabalho FROM "
                              u"Production_Order_Moviment_Detail_Times t JOIN Production_Order_Moviment_Detail d "
                              u"ON d.prmd_pkey = t.pmdt_prmd_fkey WHERE d.prmd_id = '%1'"_s.arg(codigo)),
                 QStringLiteral("0/1"));
    }

    // The activity opened on another terminal while the type was chosen: the start is refused
    // with the owner's name, nothing is written, and the idle page comes back.
    void inicio_de_atividade_aberta_em_outro_terminal()
    {
        ModalScript script;
        QList<Aviso> avisos;
        // The type is chosen before the other terminal starts the same activity, so the conflict
        // appears only at INICIAR.
        entrar(QStringLiteral("X000000001"));
        QTest::mouseClick(tela->optTipo[1], Qt::LeftButton);
        // A second terminal on the same database identifies the activity and a different operator
        // and starts it.
        terminal::Terminal outro;
        outro.Identificar_Atividade(QStringLiteral("X000000001"));
        QVERIFY(outro.Identificar_Operador(QStringLiteral("B3M1002"), terminal::Pagina::Coleta).aceito);
        QVERIFY(!outro.Iniciar_Apontamento(1, QStringLiteral("010000")).recusa);
        // Taken after the other terminal's writes, so only this window's writes could change it.
        const QString antes = retrato();
        script.answer(planta::sim());
        script.answer(equipamento(QStringLiteral("GUILHOTINA")));
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.last().texto,
                 u"Acesso Negado!\r\nEste apontamento está em andamento e pertence a MARIA APARECIDA SOUZA"_s);
        // The refusal stays 3000 ms, longer than the 2000 of a success.
        QCOMPARE(avisos.last().fechar_ms, 3000);
        QCOMPARE(tela->estado(), Estado::Livre);
        QCOMPARE(retrato(), antes);
    }

    // Units carried over are told once the start is committed, with the amount itself.
    void aviso_de_unidades_parciais()
    {
        // Makes an existing detail row an earlier appointment of this activity with partial units
        // left, so the start has a balance to warn about.
        db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_id = 'X000000001', "
                                "prmd_qtde_parcial_deixada = 1.5 WHERE prmd_pkey = "
                                "'{0E000000-0000-4000-8000-000000000001}'"));
        ModalScript script;
        QList<Aviso> avisos;
        // Starts true, so the check below fails if the warning never opens to overwrite it.
        bool transacao_aberta = true;
        entrar(QStringLiteral("X000000001"));
        QTest::mouseClick(tela->optTipo[1], Qt::LeftButton);
        script.answer(planta::sim());
        script.answer(equipamento(QStringLiteral("GUILHOTINA")));
        script.answer([&](QDialog& d) {
            // Read while the warning is open: the start's transaction must already be closed.
            transacao_aberta = mod_Coletor::gobjConexao->in_transaction();
            platform::ui::click(QStringLiteral("&Ok"))(d);
        });
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // The warning is the third modal, after the confirmation and the equipment dialog.
        QCOMPARE(script.shown().at(2).text,
                 QStringLiteral("ATENÇÃO! Existem unidades não completadas em apontamentos anteriores que deverão ser "
                                "continuados nestes (Saldo: 3 Unidades)"));
        QVERIFY(!transacao_aberta);
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento coletado com sucesso."));
    }

    void quantidade_zero_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("pergunta");
        // Setup is concluded without the zero question; production asks it, and the test answers
        // No.
        QTest::newRow("Setup") << 0 << false;
        QTest::newRow("Produção") << 1 << true;
    }

    // A zero quantity asks only for production and rework; "No" writes nothing.
    void quantidade_zero()
    {
        QFETCH(int, tipo);
        QFETCH(bool, pergunta);
        QList<Aviso> avisos;
        // The appointment is started through the screen, then the badge is scanned again to
        // conclude it.
        iniciar_pela_tela(tipo);
        ModalScript script;
        entrar(QStringLiteral("X000000001"));
        const QString antes = retrato();
        script.answer(planta::sim());
        script.answer(unidades(QStringLiteral("0")));
        if (pergunta) {
            // No to the zero question abandons the conclusion.
            script.answer(platform::ui::press(QMessageBox::No));
        } else {
            script.answer(equipamento(QStringLiteral("GUILHOTINA")));
            script.answer(planta::notar(&avisos));
        }
        QTest::mouseClick(tela->cmdFim, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        if (pergunta) {
            QCOMPARE(script.shown().last().text,
                     QStringLiteral("Você especificou uma quantidade igual a zero para um apontamento de "
                                    "Produção/Retrabalho, confirma essa posição?"));
            // Nothing written, and the appointment is still running.
            QCOMPARE(retrato(), antes);
            QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        } else {
            QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento concluído com sucesso."));
        }
    }

    // The operation's attributes are asked in name order after the equipment; a cancel at the
    // third leaves nothing written and the appointment open, answering all writes them with
    // the conclusion.
    void atributos_na_conclusao()
    {
        // Ties every custom attribute to the operation, so the conclusion asks each of them.
        db->exec(QStringLiteral("UPDATE Custom_Attributes SET cttr_oper_fkey = "
                                "'{0A000000-0000-4000-8000-000000000001}'"));
        QList<Aviso> avisos;
        iniciar_pela_tela(1);
        // Shared by both attempts: badge, yes, quantity 3, equipment, then the first two
        // attributes, a number and a yes/no.
        const auto ate_o_equipamento = [&](ModalScript& script) {
            entrar(QStringLiteral("X000000001"));
            script.answer(planta::sim());
            script.answer(unidades(QStringLiteral("3")));
            script.answer(equipamento(QStringLiteral("GUILHOTINA")));
            script.answer([](QDialog& d) {
                auto& a = static_cast<frmCustomAttr&>(d);
                // The first attribute asked, by name order.
                QCOMPARE(a.lblAtributo->text(), QStringLiteral("Corrente Média (A)"));
                planta::digitar(a.txtNumero, QStringLiteral("180"));
                a.cmdConfirmar->click();
            });
            script.answer([](QDialog& d) {
                auto& a = static_cast<frmCustomAttr&>(d);
                a.optSim->click();
                a.cmdConfirmar->click();
            });
        };
        const QString antes = retrato();
        {
            ModalScript script;
            ate_o_equipamento(script);
            // At the third attribute, Desistir abandons the whole conclusion.
            script.answer(platform::ui::click(QStringLiteral("&Desistir")));
            QTest::mouseClick(tela->cmdFim, Qt::LeftButton);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            QCOMPARE(retrato(), antes);
            QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        }
        {
            ModalScript script;
            ate_o_equipamento(script);
            // The third attribute takes text, typed with spaces around it and confirmed with
            // Return.
            script.answer([](QDialog& d) {
                auto& a = static_cast<frmCustomAttr&>(d);
                a.txtDado->setFocus();
                QTest::keyClicks(a.txtDado, QStringLiteral(" L-77 "));
                QTest::keyClick(a.txtDado, Qt::Key_Return);
            });
            script.answer([](QDialog& d) {
                // A list attribute follows; its third row is chosen.
                auto& l = static_cast<frmCustomAttr_Lista&>(d);
                l.rptLista->rows().row(2)->set_selected(true);
                l.cmdConfirmar->click();
            });
            script.answer([](QDialog& d) {
                auto& a = static_cast<frmCustomAttr&>(d);
                a.txtDado->setFocus();
                // A date typed day/month/year.
                QTest::keyClicks(a.txtDado, QStringLiteral("30/06/2027"));
                a.cmdConfirmar->click();
            });
            script.answer(planta::notar(&avisos));
            QTest::mouseClick(tela->cmdFim, Qt::LeftButton);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento concluído com sucesso."));
        }
        // The values joined in attribute key order; the typed text is stored without its
        // surrounding spaces, the date as a datetime at midnight and the yes as 1.
        QCOMPARE(texto_sqlite(
                     QStringLiteral("SELECT GROUP_CONCAT(IFNULL(catv_value_string, '') || IFNULL(catv_value_numeric, "
                                    "'') || IFNULL(catv_value_datetime, '') || IFNULL(catv_value_boolean, ''), '/') "
                                    "FROM (SELECT * FROM Custom_Attributes_Values ORDER BY catv_cttr_fkey)")),
                 QStringLiteral("TIG/L-77/180/2027-06-30 00:00:00/1"));
    }

    void pausa_ou_retomada_feita_em_outro_terminal_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("cracha");
        QTest::addColumn<QString>("outro_terminal"); // what the other terminal wrote meanwhile
        QTest::addColumn<QString>("aviso");
        // The SQL plays the other terminal: the first row closes the open slice with a reason, the
        // second opens a new slice on a paused appointment.
        QTest::newRow("paused elsewhere")
            << "X000000011"
            << "B3M1002"
            << "UPDATE Production_Order_Moviment_Detail_Times SET pmdt_fim = '2026-12-11 09:00', "
               "pmdt_interrupcao_oper_fkey = '{0A000000-0000-4000-8000-000000000021}' WHERE pmdt_fim IS NULL"
            << "Este apontamento já foi interrompido ou concluído em outro terminal.";
        QTest::newRow("resumed elsewhere")
            << "X000000009"
            << "C9P1003"
            << "INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, pmdt_prmd_fkey, pmdt_inicio) "
               "VALUES (NEWID(), '{0E000000-0000-4000-8000-000000000003}', '2026-12-10 10:00')"
            << "Este apontamento já foi retomado ou concluído em outro terminal.";
    }

    // What another terminal did between the badge and the button stands: a notice, the idle
    // page, nothing written here.
    void pausa_ou_retomada_feita_em_outro_terminal()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, cracha);
        QFETCH(QString, outro_terminal);
        QFETCH(QString, aviso);
        ModalScript script;
        QList<Aviso> avisos;
        entrar(codigo, cracha);
        // The badge decides the button: pause when the appointment runs, resume when it is paused.
        const bool pausar = tela->estado() == Estado::Apontamento_Em_Andamento;
        // Written after the badge, so the window still holds the old state when its button is
        // pressed.
        db->exec(outro_terminal);
        // Taken after the other terminal's write, so only this window's writes would differ.
        const QString antes = retrato();
        if (pausar)
            script.answer([](QDialog& d) {
                auto& j = static_cast<frmInterrupcao&>(d);
                j.lstJustificativa->setCurrentRow(0);
                j.cmdSim->click();
            });
        else
            script.answer(planta::sim());
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdPausa, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // One notice only: the refusal follows the answered dialog and nothing else opens.
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos[0].texto, aviso);
        QCOMPARE(retrato(), antes);
        QCOMPARE(tela->estado(), Estado::Livre);
    }

    // Once a paused appointment was shown, the type choice of a new one still reads INTERROMPER.
    void legenda_da_pausa_na_escolha_do_tipo()
    {
        ModalScript script;
        // A paused appointment is shown first, switching the button to CONTINUAR.
        entrar(QStringLiteral("X000000009"), QStringLiteral("C9P1003"));
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Pausa);
        QCOMPARE(tela->cmdPausa->text(), QStringLiteral("Apontamento\nCONTINUAR"));
        entrar(QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        // A new appointment's type choice sets the caption back to INTERROMPER.
        QCOMPARE(tela->cmdPausa->text(), QStringLiteral("Apontamento\nINTERROMPER"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
    }

    void recusas_do_inicio_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("equipamento"); // the dialog's search; empty: not reached
        QTest::addColumn<QString>("aviso");
        // The suspension refuses at INICIAR before any confirmation; the crew limit refuses only
        // after the equipment is picked in the dialog.
        QTest::newRow("suspended programming")
            << "X000000013" << QString()
            << "ORDEM DE PRODUÇÃO EM SUSPENSÃO\r\n\r\nAguardando o cliente confirmar o novo furo de fixação.";
        QTest::newRow("crew limit") << "X000000001"
                                    << "TORNO"
                                    << "Acesso Negado!\r\n\r\nEste equipamento atingiu a tripulação máxima "
                                       "permitida (1), não permitindo novos apontamentos até que os atuais em "
                                       "andamento sejam concluídos.";
    }

    // A refused start writes nothing and leaves the type chosen, the start button armed.
    void recusas_do_inicio()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, equipamento);
        QFETCH(QString, aviso);
        ModalScript script;
        QList<Aviso> avisos;
        entrar(codigo);
        QTest::mouseClick(tela->optTipo[0], Qt::LeftButton);
        const QString antes = retrato();
        if (!equipamento.isEmpty()) {
            script.answer(planta::sim());
            // Qualified because the local QString named equipamento hides the static helper of the
            // same name.
            script.answer(TestFrmPrincipalCaminho::equipamento(equipamento));
        }
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos[0].texto, aviso);
        QCOMPARE(retrato(), antes);
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        // The chosen type stays and INICIAR stays armed, so the operator can try again.
        QVERIFY(tela->optTipo[0]->value());
        QVERIFY(tela->cmdInicio->isEnabled());
    }

    // The release dialog opens on failed samples; "Desistir" refuses the start, a supervisor's
    // release lets it go on.
    void liberacao_dimensional_no_inicio()
    {
        QList<Aviso> avisos;
        // An activity whose order has failed dimensional samples, so INICIAR opens the release
        // dialog.
        entrar(QStringLiteral("X000000015"));
        QTest::mouseClick(tela->optTipo[1], Qt::LeftButton);
        {
            ModalScript script;
            // Desistir in the release dialog, then the refusal notice.
            script.answer(platform::ui::click(QStringLiteral("&Desistir")));
            script.answer(planta::notar(&avisos));
            QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            QCOMPARE(avisos.last().texto,
                     QStringLiteral("Não é possível apontar nessa Ordem de Produção até que "
                                    "haja liberação das inspeções dimensionais reprovadas."));
        }
        {
            ModalScript script;
            // Autorizar asks for a supervisor's sign-in; once released, the start goes on to its
            // confirmation, answered No here.
            script.answer(platform::ui::click(QStringLiteral("&Autorizar")));
            script.answer(testsupport::sign_in(QStringLiteral("SUPERVISOR"), QStringLiteral("coletor123")));
            script.answer(platform::ui::click(QStringLiteral("&Não")));
            QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            QCOMPARE(script.shown().last().text, QStringLiteral("Confirma o INÍCIO do processo de coleta?"));
        }
        // The release marks each failed sample with the releasing user and stays written though
        // the start was then declined.
        QCOMPARE(linha(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Dimensional WHERE "
                                      "promd_liberacao_reprova_cuse_fkey IS NULL AND (promd_aprovado_visual = 0 OR "
                                      "promd_aprovado_dimensional = 0)")),
                 QStringLiteral("0"));
    }

    // A failure inside the conclusion's transaction: the error box, the database as before and
    // the idle page; the same conclusion then goes through.
    void falha_na_conclusao()
    {
        QList<Aviso> avisos;
        iniciar_pela_tela(1);
        // falhar: the statement, counted from the equipment's choice, that fails (0: none).
        const auto concluir = [&](ModalScript& script, int falhar) {
            entrar(QStringLiteral("X000000001"));
            script.answer(planta::sim());
            script.answer(unidades(QStringLiteral("2")));
            // falhar is captured by value; the answer runs after concluir has returned.
            script.answer([&, falhar](QDialog& d) {
                equipamento(QStringLiteral("GUILHOTINA"))(d);
                if (falhar > 0)
                    db->fail_statement(falhar);
            });
        };
        const QString antes = retrato();
        {
            ModalScript script;
            // From the equipment's choice: the attributes, then the transaction's reads, the
            // slice closed and the totals; the eleventh, its last write, fails.
            concluir(script, 11);
            // The error box is acknowledged with Ok.
            script.answer(platform::ui::press(QMessageBox::Ok));
            QTest::mouseClick(tela->cmdFim, Qt::LeftButton);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            // The message names the statement that failed.
            QVERIFY2(script.shown().last().text.contains(QStringLiteral("Falha simulada no comando 11.")),
                     qPrintable(script.shown().last().text));
            // The failed conclusion rolls everything back, leaves no transaction open and returns
            // the window to the idle page.
            QCOMPARE(retrato(), antes);
            QCOMPARE(tela->estado(), Estado::Livre);
            QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
        }
        {
            ModalScript script;
            // 0 arms no failure; the same conclusion then succeeds, so the first attempt left
            // nothing behind that blocks it.
            concluir(script, 0);
            script.answer(planta::notar(&avisos));
            QTest::mouseClick(tela->cmdFim, Qt::LeftButton);
            QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
            QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento concluído com sucesso."));
        }
    }

    // The picking after the start: moved without a word, or its failure shown in the error box
    // before the start is confirmed, the appointment kept and no allocation left behind.
    void picking_no_inicio_data()
    {
        QTest::addColumn<bool>("entrada_movimenta"); // false: the entry writes no kardex row
        QTest::addColumn<int>("alocacoes");
        QTest::newRow("separado") << true << 1;
        QTest::newRow("movimento falho") << false << 0;
    }
    void picking_no_inicio()
    {
        QFETCH(bool, entrada_movimenta);
        QFETCH(int, alocacoes);
        // Turns picking on for the order and the operation, adds exit and entry movement types
        // whose entry moves stock only when the row says so, then a component with 8 on the report
        // item, 5 allocated and 10 in stock.
        const QStringList planta = {
            u"UPDATE Production_Order SET pror_wip_picking = 1 WHERE pror_id = 1"_s,
            u"UPDATE Operations_and_Activities SET oper_auto_picking = 1 "
            u"WHERE oper_pkey = '{0A000000-0000-4000-8000-000000000001}'"_s,
            u"INSERT INTO Moviment_Type (moty_pkey, moty_tipo, moty_movi_esto) VALUES ('PKS', 'S', 1), ('PKE', 'E', %1)"_s
                .arg(entrada_movimenta ? 1 : 0),
            u"UPDATE Production_Order_Moviment SET prom_saida_almx_moty_fkey = 'PKS', prom_entrada_almx_moty_fkey = "
            u"'PKE' "
            u"WHERE prom_pkey = '{0C000000-0000-4000-8000-000000000001}'"_s,
            u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('MP00000000000001', 'CHP-2', 'CHAPA')"_s,
            u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey, flcri_qtde) "
            u"VALUES (1, '{0D000000-0000-4000-8000-000000000001}', 'MP00000000000001', 8)"_s,
            u"INSERT INTO Production_Order_Moviment_History (prhy_id, prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
            u"prhy_saldo_alocado) VALUES (1, NEWID(), '{0C000000-0000-4000-8000-000000000001}', 'MP00000000000001', 5)"_s,
            u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
            u"stoc_actu_qty) VALUES (NEWID(), '01', '001', 'MP00000000000001', 'MP01', '0', 10)"_s,
        };
        for (const QString& sql : planta)
            db->exec(sql);
        const QString abertos = u"SELECT COUNT(*) FROM Production_Order_Moviment_Detail "
                                u"WHERE prmd_id = 'X000000001' AND prmd_concluido = 0"_s;
        // Counted before, so the start must add exactly one open detail whether or not the picking
        // works.
        const int antes = db->scalar(abertos).toInt();

        ModalScript script;
        QList<Aviso> avisos;
        entrar(QStringLiteral("X000000001"));
        QTest::mouseClick(tela->optTipo[1], Qt::LeftButton);
        script.answer(planta::sim());
        script.answer(equipamento(QStringLiteral("GUILHOTINA")));
        if (!entrada_movimenta)
            script.answer(platform::ui::press(QMessageBox::Ok));
        script.answer(planta::notar(&avisos));
        QTest::mouseClick(tela->cmdInicio, Qt::LeftButton);

        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        if (!entrada_movimenta)
            QVERIFY2(script.shown()
                         .at(script.shown().size() - 2)
                         .text.contains(u"O picking do componente MP00000000000001 não foi registrado"_s),
                     qPrintable(script.shown().at(script.shown().size() - 2).text));
        QCOMPARE(avisos.last().texto, QStringLiteral("Apontamento coletado com sucesso."));
        QCOMPARE(tela->estado(), Estado::Livre);
        // The start is kept even when the picking failed.
        QCOMPARE(db->scalar(abertos).toInt(), antes + 1);
        // One allocation when the stock moved, none after the failure.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Production_Order_Moviment_History_Picking"_s).toInt(), alocacoes);
        // Two kardex rows per allocation: with one allocation, 2 rows; with none, 0.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Kardex WHERE kard_prod_fkey = 'MP00000000000001'"_s).toInt(),
                 2 * alocacoes);
        // No transaction is left open either way.
        QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
    }

    void recusas_da_planta_de_demonstracao_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("cracha"); // empty: the scan is refused
        QTest::addColumn<QStringList>("mostrado"); // the start of each modal's text
        QTest::addColumn<Estado>("estado");
        // Each row gives the activity, the badge, the beginning of each modal's text in order, and
        // the state expected at the end.
        QTest::newRow("no such activity")
            << "X999999999"
            << "" << QStringList { "Código de identificação inválido." } << Estado::Identificar_Atividade;
        QTest::newRow("route in order") << "X000000002"
                                        << "" << QStringList { "Acesso Negado!\r\nExiste uma atividade anterior" }
                                        << Estado::Livre;
        QTest::newRow("rework pending")
            << "X000000005"
            << "" << QStringList { "Acesso Negado!\r\nExistem uma ou mais atividades de RETRABALHO" } << Estado::Livre;
        QTest::newRow("programmed total reached")
            << "X000000007"
            << "" << QStringList { "Acesso Negado!\r\n\r\nEssa atividade já atingiu" } << Estado::Livre;
        QTest::newRow("held on the routing sheet")
            << "X000000010"
            << "" << QStringList { "OPERAÇÃO CONTINUIDADE EM SUSPENSÃO" } << Estado::Livre;
        QTest::newRow("turning before the welding")
            << "X000000012"
            << "" << QStringList { "Acesso Negado!\r\nExiste uma atividade anterior" } << Estado::Livre;
        QTest::newRow("inspection, unauthorised")
            << "X000000008"
            << "B3M1002"
            << QStringList { "Acesso Negado!\r\n\r\nEssa operação bloqueia", "Operador não registrado ou autorizado." }
            << Estado::Identificar_Operador;
        // An authorised inspector passes with no modal and reaches the type choice.
        QTest::newRow("inspection, João") << "X000000008"
                                          << "A7K1001" << QStringList {} << Estado::Operador_Identificado;
        QTest::newRow("Maria's turning, João")
            << "X000000011"
            << "A7K1001"
            << QStringList { "Acesso Negado!\r\nEste apontamento está em andamento e "
                             "pertence a MARIA APARECIDA SOUZA" }
            << Estado::Livre;
        QTest::newRow("Maria's turning, Maria") << "X000000011"
                                                << "B3M1002" << QStringList {} << Estado::Apontamento_Em_Andamento;
        QTest::newRow("Carlos's packing, Carlos") << "X000000009"
                                                  << "C9P1003" << QStringList {} << Estado::Apontamento_Em_Pausa;
        // A badge with wrong check letters and a supervisor's badge are refused alike.
        QTest::newRow("wrong check letters")
            << "X000000001"
            << "X0X1001" << QStringList { "Operador não registrado ou autorizado." } << Estado::Identificar_Operador;
        QTest::newRow("supervisor is no operator")
            << "X000000001"
            << "S1P9001" << QStringList { "Operador não registrado ou autorizado." } << Estado::Identificar_Operador;
    }

    void recusas_da_planta_de_demonstracao()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, cracha);
        QFETCH(QStringList, mostrado);
        QFETCH(Estado, estado);
        ModalScript script;
        QList<Aviso> avisos;
        // Texts starting with "Código" or "Operador não" are message boxes closed with Ok; the
        // others are notices caught by notar.
        for (const QString& texto : mostrado) {
            if (texto.startsWith(QStringLiteral("Código")) || texto.startsWith(QStringLiteral("Operador não")))
                script.answer(platform::ui::press(QMessageBox::Ok));
            else
                script.answer(planta::notar(&avisos));
        }
        QTest::keyClick(teclado(), Qt::Key_F2);
        planta::escanear(teclado(), codigo);
        // A badge is scanned only when the row has one, and then the activity must already have
        // been accepted.
        if (!cracha.isEmpty()) {
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
            planta::escanear(teclado(), cracha);
        }
        QVERIFY2(script.failures().isEmpty(), qPrintable(planta::falhas(script)));
        // Exactly the listed modals appear, each matched by its beginning only, so the rest of the
        // text may vary.
        QCOMPARE(script.shown().size(), mostrado.size());
        for (int i = 0; i < mostrado.size(); ++i)
            QVERIFY2(script.shown()[i].text.startsWith(mostrado[i]), qPrintable(script.shown()[i].text));
        QCOMPARE(tela->estado(), estado);
    }
};

QTEST_MAIN(TestFrmPrincipalCaminho)
#include "tst_frmprincipal_caminho.moc"
