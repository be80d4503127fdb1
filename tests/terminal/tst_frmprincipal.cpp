// The main window itself: function keys and tabs, screen states, blinking alerts, the clock,
// the optional pictures and the authorised exit.
#include "core/mod_Coletor.h"
#include "core/password.h"
#include "platform/Format.h"
#include "platform/ui/modal.h"
#include "terminal/frmPrincipal.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_teste.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace planta;
using platform::ui::ModalScript;

namespace {

// Counts the key presses that reach a control.
class ContadorTeclas : public QObject
{
public:
    // Key codes in arrival order; the test compares the whole list, so both the order and any
    // repeats count.
    QList<int> teclas;

protected:
    // Only records the key: returning false lets every event go on to the control, so the field
    // still receives each key that was counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            teclas << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

// Emits the timer's timeout signal at once, in the caller's thread, so a test can step one blink
// or clock tick without waiting out the interval.
void disparar(QTimer* timer)
{
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// Signs in at the authorisation dialog.
platform::ui::ModalAnswer entrar(const QString& usuario, const QString& senha)
{
    // The texts are captured by value because the answer runs later, when the authorisation dialog
    // opens and the caller's arguments are gone.
    return [=](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("txtUsuario"))->setText(usuario);
        dialog.findChild<QLineEdit*>(QStringLiteral("txtSenha"))->setText(senha);
        // Clicks the button labelled "&Ok" once both fields are filled, so the dialog checks the
        // pair typed just above.
        platform::ui::click(QStringLiteral("&Ok"))(dialog);
    };
}

} // namespace

// Exposes frmPrincipal's protected Form_Activate so centraliza_as_abas can run the tab placement
// directly after each resize.
class TelaCompleta : public Tela
{
public:
    using frmPrincipal::Form_Activate;
};

class TestFrmPrincipal : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Rebuilt in init and destroyed in cleanup before the database, so no window outlives the data
    // it was shown with.
    std::unique_ptr<TelaCompleta> tela;

    // Where the keyboard is: the focused control, or the window itself.
    QWidget* alvo() const { return tela->focusWidget() ? tela->focusWidget() : tela.get(); }

private slots:
    // Each test gets its own database; montar and rota fill it before the window is created, so
    // the window never starts on empty tables.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        montar(*db);
        rota(*db);
        tela = std::make_unique<TelaCompleta>();
        tela->show();
    }

    void cleanup()
    {
        // The window goes first, then the database; the program folder is reset to empty so a
        // folder set by imagens_opcionais does not reach the next test.
        tela.reset();
        db.reset();
        mod_Coletor::Definir_Pasta_Programa(QString());
    }

    void abre_no_ponto_livre()
    {
        QCOMPARE(tela->windowTitle(), QStringLiteral("Orvenar® 5.0 Coletor de Apontamentos - BUILD: 19/06/2010 13:00"));
        QVERIFY(tela->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(tela->windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(tela->estado(), Estado::Livre);
        // Page 1 is the idle page; the tab at index 3 starts disabled, which the "does nothing"
        // rows of teclas_e_abas rely on.
        QCOMPARE(tela->tabColetor->selected(), 1);
        QCOMPARE(tela->lblLogotipo->text(), QStringLiteral("PONTO DE COLETA LIVRE"));
        QVERIFY(!tela->tabColetor->tab_enabled(3));
        // The object name keeps its accent while the member is spelled without it, so lookups by
        // name must use the accented form.
        QCOMPARE(tela->cmdInicio->objectName(), QStringLiteral("cmdInício"));
        QCOMPARE(tela->cmdInicio->text(), QStringLiteral("Apontamento\nINICIAR"));
        QCOMPARE(tela->cmdPausa->text(), QStringLiteral("Apontamento\nINTERROMPER"));
        QCOMPARE(tela->cmdFim->text(), QStringLiteral("Apontamento\nCONCLUIR"));
        // Neither alert line blinks on the idle page; only the clock timer runs, with a 60000 ms
        // interval, that is one tick a minute.
        QVERIFY(!tela->tmrAlerta->isActive());
        QVERIFY(!tela->tmrNP_Alerta->isActive());
        QVERIFY(tela->tmrDateTime->isActive());
        QCOMPARE(tela->tmrDateTime->interval(), 60000);
    }

    void teclas_e_abas_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("aba"); // -1: the key itself
        QTest::addColumn<Estado>("estado");
        QTest::addColumn<int>("pagina");
        QTest::addColumn<QString>("campo"); // the field that takes the next scan
        // Each key and its tab lead to the same state and page: F2 and tab 0 to page 0, F3 and tab
        // 2 to page 2, F7 and tab 4 to page 4, F9 and tab 1 to the idle page, where no field is
        // checked.
        QTest::newRow("F2") << int(Qt::Key_F2) << -1 << Estado::Identificar_Atividade << 0 << "txtCodBar";
        QTest::newRow("F2 tab") << 0 << 0 << Estado::Identificar_Atividade << 0 << "txtCodBar";
        QTest::newRow("F3") << int(Qt::Key_F3) << -1 << Estado::NP_Identificar_Operador << 2 << "txtNP_ID_Operador";
        QTest::newRow("F3 tab") << 0 << 2 << Estado::NP_Identificar_Operador << 2 << "txtNP_ID_Operador";
        QTest::newRow("F7") << int(Qt::Key_F7) << -1 << Estado::Opcoes_Identificar_Operador << 4
                            << "txtOpcoes_ID_Operador";
        QTest::newRow("F7 tab") << 0 << 4 << Estado::Opcoes_Identificar_Operador << 4 << "txtOpcoes_ID_Operador";
        QTest::newRow("F9") << int(Qt::Key_F9) << -1 << Estado::Livre << 1 << "";
        QTest::newRow("F9 tab") << 0 << 1 << Estado::Livre << 1 << "";
        // F6 and the disabled tab 3 change nothing, so the state and page stay where the preceding
        // F2 left them.
        QTest::newRow("F6 does nothing") << int(Qt::Key_F6) << -1 << Estado::Identificar_Atividade << 0 << "txtCodBar";
        QTest::newRow("F6 tab does nothing") << 0 << 3 << Estado::Identificar_Atividade << 0 << "txtCodBar";
    }

    void teclas_e_abas()
    {
        QFETCH(int, tecla);
        QFETCH(int, aba);
        QFETCH(Estado, estado);
        QFETCH(int, pagina);
        QFETCH(QString, campo);
        // From the collection page with an activity half typed.
        QTest::keyClick(tela.get(), Qt::Key_F2);
        QTest::keyClicks(tela->txtCodBar, QStringLiteral("X0001"));
        // Created before the key or click so that any modal it causes is recorded; none is
        // expected, and shown() must stay empty.
        ModalScript script;
        if (aba >= 0)
            QTest::mouseClick(tela->tabColetor->item_button(aba), Qt::LeftButton);
        else
            QTest::keyClick(alvo(), Qt::Key(tecla));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(tela->estado(), estado);
        QCOMPARE(tela->tabColetor->selected(), pagina);
        if (!campo.isEmpty()) {
            auto* c = tela->findChild<QLineEdit*>(campo);
            QCOMPARE(tela->focusWidget(), c);
            QVERIFY(c->isEnabled());
            // F6 leaves the half-typed text alone; entering a state empties its field.
            QCOMPARE(c->text(), tecla == Qt::Key_F6 || aba == 3 ? QStringLiteral("X0001") : QString());
        }
    }

    void prompt_de_cada_pagina_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("alerta");
        QTest::addColumn<QString>("alerta_np");
        QTest::newRow("F2") << int(Qt::Key_F2) << "POR FAVOR, IDENTIFIQUE A OPERAÇÃO"
                            << "";
        QTest::newRow("F3") << int(Qt::Key_F3) << ""
                            << "POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO";
        // The other-functions page has no line of its own: the prompt goes to the main one.
        QTest::newRow("F7") << int(Qt::Key_F7) << "POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"
                            << "";
    }

    void prompt_de_cada_pagina()
    {
        QFETCH(int, tecla);
        QFETCH(QString, alerta);
        QFETCH(QString, alerta_np);
        // One key per row; afterwards a line with a prompt must be blinking and an empty line must
        // have its timer stopped.
        QTest::keyClick(tela.get(), Qt::Key(tecla));
        QCOMPARE(tela->lblAlerta->text(), alerta);
        // The timer follows the text: the check fails if a prompt shows without blinking or a
        // timer runs on an empty line.
        QCOMPARE(tela->tmrAlerta->isActive(), !alerta.isEmpty());
        QCOMPARE(tela->lblNP_Alerta->text(), alerta_np);
        QCOMPARE(tela->tmrNP_Alerta->isActive(), !alerta_np.isEmpty());
    }

    void outras_teclas_chegam_ao_campo()
    {
        QTest::keyClick(tela.get(), Qt::Key_F2);
        ContadorTeclas contador;
        // Installed after F2, so counting starts with the first key of the loop and the opening F2
        // is not counted.
        tela->txtCodBar->installEventFilter(&contador);
        for (Qt::Key k : { Qt::Key_X, Qt::Key_F6, Qt::Key_0, Qt::Key_F2, Qt::Key_1 })
            QTest::keyClick(tela->txtCodBar, k);
        // Only X, 0 and 1 reach the field; F6 and F2 are taken before the field sees them. Traced:
        // X then 0 give "X0", F2 empties the field, 1 gives "1".
        QCOMPARE(contador.teclas, (QList<int> { Qt::Key_X, Qt::Key_0, Qt::Key_1 }));
        // F2 re-entered the state, which empties the field for a new scan.
        QCOMPARE(tela->txtCodBar->text(), QStringLiteral("1"));
        QCOMPARE(tela->estado(), Estado::Identificar_Atividade);
    }

    void aba_da_pagina_atual_entra_de_novo_no_estado()
    {
        // An appointment plus a slice with no end makes a running appointment, so the badge scan
        // below lands in Apontamento_Em_Andamento.
        const QString prmd = apontar(*db, QStringLiteral("X000000001"), kCorte, 0, kJose, false);
        fatia(*db, prmd, QStringLiteral("2026-03-10 07:00:00"), QStringLiteral("NULL"));
        ModalScript script;
        QTest::keyClick(tela.get(), Qt::Key_F2);
        escanear(tela->txtCodBar, QStringLiteral("X000000001"));
        escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        // Clicking the tab of the page already shown re-enters Identificar_Atividade: the order
        // and operator groups hide and the code field opens again.
        QTest::mouseClick(tela->tabColetor->item_button(0), Qt::LeftButton);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(tela->estado(), Estado::Identificar_Atividade);
        QVERIFY(tela->grpOP->isHidden());
        QVERIFY(tela->grpOperador->isHidden());
        QVERIFY(tela->txtCodBar->isEnabled());
    }

    void alerta_pisca_data()
    {
        QTest::addColumn<bool>("np");
        QTest::newRow("main line") << false;
        QTest::newRow("non-productive line") << true;
    }

    void alerta_pisca()
    {
        QFETCH(bool, np);
        // The same checks run on either line; only the label, the timer and the show call differ
        // between the rows.
        QLabel* linha = np ? tela->lblNP_Alerta : tela->lblAlerta;
        QTimer* timer = np ? tela->tmrNP_Alerta : tela->tmrAlerta;
        const auto exibir = [&](const QString& texto, bool piscar) {
            // Chooses the main or the non-productive show call according to the row.
            np ? tela->Exibir_Alerta_NP(texto, piscar) : tela->Exibir_Alerta(texto, piscar);
        };
        exibir(QStringLiteral("PRIMEIRO"), true);
        QVERIFY(timer->isActive());
        // The blink toggles once a second.
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!linha->isHidden());
        // Three ticks traced: visible at first, hidden after the first tick, visible after the
        // second, hidden after the third, so the line is hidden going into the stop below.
        disparar(timer);
        QVERIFY(linha->isHidden());
        disparar(timer);
        QVERIFY(!linha->isHidden());
        disparar(timer);
        // Stopping the blink leaves the line as the last blink left it.
        exibir(QStringLiteral("SEGUNDO"), false);
        QVERIFY(!timer->isActive());
        QVERIFY(linha->isHidden());
        QCOMPARE(linha->text(), QStringLiteral("SEGUNDO"));
    }

    void relogio()
    {
        // Compared with the program's own "LONG DATE" format of today's date, so the expected text
        // follows the same formatting the window uses.
        QCOMPARE(tela->lblDate->text(), platform::format_value(QDate::currentDate(), QStringLiteral("LONG DATE")));
        // The minute is read on both sides of the tick, so a tick that crosses a minute boundary
        // passes with either value.
        const QString antes = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        disparar(tela->tmrDateTime);
        const QString depois = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        QVERIFY2(tela->lblTime->text() == antes || tela->lblTime->text() == depois, qPrintable(tela->lblTime->text()));
    }

    void saida_data()
    {
        // "nao" declines the confirmation; "cancelar" says yes and then cancels the authorisation
        // dialog; "entrar" says yes and signs in as SUPERVISOR.
        QTest::addColumn<QString>("resposta"); // "nao", "cancelar", "entrar"
        QTest::addColumn<bool>("encerra");
        // "tecla" presses F12, "aba" clicks tab 5, and "janela" calls close() as the window
        // manager's close would.
        QTest::addColumn<QString>("via");
        QTest::newRow("declined") << "nao" << false << "tecla";
        QTest::newRow("declined, from the tab") << "nao" << false << "aba";
        QTest::newRow("authorisation cancelled") << "cancelar" << false << "tecla";
        QTest::newRow("authorised") << "entrar" << true << "tecla";
        QTest::newRow("window manager's close, declined") << "nao" << false << "janela";
        QTest::newRow("window manager's close, authorised") << "entrar" << true << "janela";
    }

    void saida()
    {
        QFETCH(QString, resposta);
        QFETCH(bool, encerra);
        QFETCH(QString, via);
        // Adds a SUPERVISOR user whose password is kept in the stored form made by core::password,
        // so the authorisation dialog can accept "segredo".
        db->exec(QStringLiteral(
                     "INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_pass) VALUES ('0000000001', 'SUPERVISOR', '%1')")
                     .arg(core::password::make_stored_form(QStringLiteral("segredo"), 1)));
        // An appointment running on screen: its buttons must still act after a declined exit.
        const QString prmd = apontar(*db, QStringLiteral("X000000001"), kCorte, 0, kJose, false);
        fatia(*db, prmd, QStringLiteral("2026-03-10 07:00:00"), QStringLiteral("NULL"));
        {
            ModalScript script;
            QTest::keyClick(tela.get(), Qt::Key_F2);
            escanear(tela->txtCodBar, QStringLiteral("X000000001"));
            escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        }
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        // Kept to prove that a declined exit puts back the alert text the question replaced.
        const QString alerta = tela->lblAlerta->text();

        ModalScript script;
        std::optional<Estado> estado_na_pergunta;
        script.answer([&](QDialog& dialog) {
            // Read while the confirmation is open: the window must be in Encerrar during the
            // question and return to its earlier state after a refusal.
            estado_na_pergunta = tela->estado();
            platform::ui::click(resposta == QStringLiteral("nao") ? QStringLiteral("&Não")
                                                                  : QStringLiteral("&Sim"))(dialog);
        });
        if (resposta == QStringLiteral("cancelar"))
            script.answer(platform::ui::click(QStringLiteral("&Cancelar")));
        if (resposta == QStringLiteral("entrar"))
            script.answer(entrar(QStringLiteral("SUPERVISOR"), QStringLiteral("segredo")));
        if (via == QStringLiteral("aba"))
            QTest::mouseClick(tela->tabColetor->item_button(5), Qt::LeftButton);
        else if (via == QStringLiteral("janela"))
            tela->close();
        else
            QTest::keyClick(alvo(), Qt::Key_F12);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(script.shown()[0].text, QStringLiteral("Confirma o encerramento do Módulo Coletor?"));
        QCOMPARE(estado_na_pergunta, Estado::Encerrar);
        // One modal when declined; two otherwise, the confirmation and then the authorisation
        // dialog.
        QCOMPARE(script.shown().size(), resposta == QStringLiteral("nao") ? 1 : 2);
        if (encerra) {
            // An authorised exit hides the window, whichever of the three ways asked for it.
            QVERIFY(!tela->isVisible());
            return;
        }
        QVERIFY(tela->isVisible());
        // A refused or cancelled exit restores the running appointment as it was: its state, page,
        // alert, pause button and operator.
        QCOMPARE(tela->estado(), Estado::Apontamento_Em_Andamento);
        QCOMPARE(tela->tabColetor->selected(), 0);
        QCOMPARE(tela->lblAlerta->text(), alerta);
        QVERIFY(tela->cmdPausa->isEnabled());
        QCOMPARE(tela->contexto().sTcpr_Pkey, kJose);
    }

    void limpar_tela_guarda_o_que_a_proxima_leitura_substitui()
    {
        ModalScript script;
        // Sets the operation's blocking flag so the test can check below that Limpar_Tela keeps
        // bOper_Bloqueio.
        db->exec(QStringLiteral("UPDATE Operations_and_Activities SET oper_bloqueio = 1 WHERE oper_pkey = '%1'")
                     .arg(kCorte));
        QTest::keyClick(tela.get(), Qt::Key_F2);
        escanear(tela->txtCodBar, QStringLiteral("X000000001"));
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        // Clears what the next reading replaces: the report id, the detail key, the sequence, the
        // times, the pending balance and the order's number and pending panels.
        tela->Limpar_Tela();
        QVERIFY(tela->contexto().sFlcr_Id.isEmpty());
        QVERIFY(tela->contexto().sProm_Pkey.isEmpty());
        // Cleared to -1, not zero, as the mark of no sequence read.
        QCOMPARE(tela->contexto().iFlcr_Sequencia, qint16(-1));
        QCOMPARE(tela->contexto().dTempo_Padrao, 0.0);
        QCOMPARE(tela->contexto().dSaldo_Pendente, 0.0);
        QVERIFY(tela->panOP_Qtde_Pendente->text().isEmpty());
        QVERIFY(tela->panOP_Numero->text().isEmpty());
        // Kept: the order's product, the blocking flag, the standard time panel, the alert.
        QCOMPARE(tela->contexto().sProd_Pai_Pkey, kPai);
        QVERIFY(tela->contexto().bOper_Bloqueio);
        QVERIFY(!tela->panOP_Tempo_Padrao->text().isEmpty());
        QCOMPARE(tela->lblAlerta->text(), QStringLiteral("POR FAVOR, ENTRE COM SUA IDENTIFICAÇÃO"));
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
    }

    void estados_nao_produtivos_data()
    {
        QTest::addColumn<Estado>("estado");
        QTest::addColumn<QString>("bloqueia_operador"); // ERP_COLETOR_BLOCK_AP_NP_OPERADOR
        QTest::addColumn<QString>("equipamento");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("operador_habilitado");
        QTest::addColumn<QString>("painel_equipamento");
        // The rows cover the target choice with the operator option allowed or blocked by the
        // setting, the start confirmation with and without equipment ("N/A" without), and the end
        // confirmation.
        QTest::newRow("target, operator allowed") << Estado::NP_Escolher_Alvo << "0"
                                                  << ""
                                                  << "POR FAVOR, ESCOLHA O ALVO DO APONTAMENTO" << true << "";
        QTest::newRow("target, operator blocked") << Estado::NP_Escolher_Alvo << "1"
                                                  << ""
                                                  << "POR FAVOR, ESCOLHA O ALVO DO APONTAMENTO" << false << "";
        QTest::newRow("confirm start, operator") << Estado::NP_Confirmar_Inicio << "0"
                                                 << ""
                                                 << "POR FAVOR, CONFIRME O INÍCIO DA COLETA" << false << "N/A";
        QTest::newRow("confirm start, equipment")
            << Estado::NP_Confirmar_Inicio << "0" << kTorno << "POR FAVOR, CONFIRME O INÍCIO DA COLETA" << false
            << "Torno CNC [Usinagem]";
        QTest::newRow("confirm end") << Estado::NP_Confirmar_Fim << "0"
                                     << ""
                                     << "POR FAVOR, CONFIRME O FIM DA COLETA" << false << "";
    }

    void estados_nao_produtivos()
    {
        QFETCH(Estado, estado);
        QFETCH(QString, bloqueia_operador);
        QFETCH(QString, equipamento);
        QFETCH(QString, prompt);
        QFETCH(bool, operador_habilitado);
        QFETCH(QString, painel_equipamento);
        // Stored before any state is loaded, so Carregar_Estado below reads the row's value.
        setting(*db, QStringLiteral("ERP_COLETOR_BLOCK_AP_NP_OPERADOR"), bloqueia_operador);
        QTest::keyClick(tela.get(), Qt::Key_F3);
        // Written straight into the context so the states below have an activity and, when the row
        // gives one, an equipment without any scanning.
        tela->contexto().sOper_Pkey = kFaltaMaterial;
        tela->contexto().sOuqu_Pkey = equipamento;
        // As the non-productive steps go: the target is chosen before the confirmation.
        for (Estado e : { Estado::NP_Escolher_Alvo, estado })
            tela->Definir_Estado(e, tela->regras().Carregar_Estado(e));
        QCOMPARE(tela->estado(), estado);
        QCOMPARE(tela->lblNP_Alerta->text(), prompt);
        QVERIFY(!tela->grpNP_Operador_Equipamento->isHidden());
        QCOMPARE(tela->optNP_Operador->isEnabled(), operador_habilitado);
        // The equipment option opens only while the target is chosen; at either confirmation both
        // options lock.
        QCOMPARE(tela->optNP_Equipamento->isEnabled(), estado == Estado::NP_Escolher_Alvo);
        QVERIFY(!tela->txtNP_ID_Operador->isEnabled());
        if (estado == Estado::NP_Escolher_Alvo) {
            QVERIFY(tela->grpNP_Apontamento->isHidden());
            return;
        }
        QVERIFY(!tela->grpNP_Apontamento->isHidden());
        // Only the button of the row's confirmation is enabled, yet both stay visible.
        QCOMPARE(tela->optNP_Iniciar_Apontamento->isEnabled(), estado == Estado::NP_Confirmar_Inicio);
        QCOMPARE(tela->optNP_Encerrar_Apontamento->isEnabled(), estado == Estado::NP_Confirmar_Fim);
        QVERIFY(!tela->optNP_Iniciar_Apontamento->isHidden());
        QVERIFY(!tela->optNP_Encerrar_Apontamento->isHidden());
        if (estado == Estado::NP_Confirmar_Inicio) {
            QCOMPARE(tela->panNP_OP_Atividade_Desc->text(), QStringLiteral("Falta de material"));
            QCOMPARE(tela->panNP_Equipamento->text(), painel_equipamento);
            // Until the start is confirmed, the start time panel reads "Aguardando".
            QCOMPARE(tela->panNP_Hora_Inicio->text(), QStringLiteral("Aguardando"));
            QVERIFY(tela->grpOS_Interna->isHidden());
        }
    }

    void imagens_opcionais_data()
    {
        QTest::addColumn<bool>("fundo");
        QTest::addColumn<bool>("logo");
        QTest::newRow("neither") << false << false;
        QTest::newRow("background only") << true << false;
        QTest::newRow("both") << true << true;
    }

    void imagens_opcionais()
    {
        QFETCH(bool, fundo);
        QFETCH(bool, logo);
        // Declared before the window, so the folder is removed only after the window built from it
        // is destroyed.
        QTemporaryDir pasta;
        // A 40 by 20 picture serves for both files; its size is checked back on the background to
        // show the image was loaded as saved.
        QImage imagem(40, 20, QImage::Format_RGB32);
        imagem.fill(Qt::darkCyan);
        if (fundo)
            QVERIFY(imagem.save(pasta.filePath(QStringLiteral("coletor_bkg.jpg")), "JPG"));
        if (logo)
            QVERIFY(imagem.save(pasta.filePath(QStringLiteral("coletor_logo.jpg")), "JPG"));
        // Set before the window is built: the pictures are read at construction, which is why a
        // new window is made here instead of using tela.
        mod_Coletor::Definir_Pasta_Programa(pasta.path());
        TelaCompleta nova;
        // A missing file leaves its label without a pixmap, and the window is still built.
        QCOMPARE(nova.picLivre->pixmap().isNull(), !fundo);
        if (fundo)
            QCOMPARE(nova.picLivre->pixmap().size(), QSize(40, 20));
        QCOMPARE(nova.imgLogo->pixmap().isNull(), !logo);
    }

    void centraliza_as_abas_data()
    {
        QTest::addColumn<QSize>("janela");
        QTest::addColumn<QPoint>("posicao");
        // The expected places fit tabs 1024 by 716 centred and clamped at zero: 1280 by 1024 gives
        // ((1280-1024)/2, (1024-716)/2) = (128, 154); 1024 by 768 gives (0, 26); 800 by 600 goes
        // negative on both axes and gives (0, 0).
        QTest::newRow("1024 x 768: narrower than the tabs") << QSize(1024, 768) << QPoint(0, 26);
        QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QPoint(128, 154);
        QTest::newRow("smaller than the tabs") << QSize(800, 600) << QPoint(0, 0);
    }

    void centraliza_as_abas()
    {
        QFETCH(QSize, janela);
        QFETCH(QPoint, posicao);
        // Taken out of the maximised state first, so the resizes below set the size.
        tela->setWindowState(Qt::WindowNoState);
        // From a large window first, so that no earlier place is kept by chance.
        tela->resize(1600, 1200);
        // Form_Activate places the tabs for the current size, so it is run again after every
        // resize.
        tela->Form_Activate();
        tela->resize(janela);
        tela->Form_Activate();
        QCOMPARE(tela->tabColetor->pos(), posicao);
    }
};

QTEST_MAIN(TestFrmPrincipal)
#include "tst_frmprincipal.moc"
