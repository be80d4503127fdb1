// The badge on the collection page: the employee key, the right to a blocking operation, the
// identification procedure and the return to an open appointment or the type choice.
#include "core/mod_Coletor.h"
#include "platform/ui/modal.h"
#include "terminal/frmPrincipal.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_teste.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace planta;
using platform::db::Connection;
using platform::db::Parameter;
using platform::db::Recordset;
using platform::ui::ModalScript;

namespace {

// The text that recusado expects in the last box the screen shows after a refused badge.
const QString kNaoRegistrado = QStringLiteral("Operador não registrado ou autorizado.");
// The name under which the fixtures register a procedure on the test connection, so the screen's
// identification step runs the lambda from identificacao instead of a stored procedure.
const QString kIdentificacao = QStringLiteral("SP_FLUXO_TOLVEX_IDENTIFICACAO_COLETOR_V01");

// An identification procedure that answers one row, or none when mensagem is "-".
platform::db::Procedure identificacao(const QVariant& mensagem, const QVariant& sucesso, int* chamadas = nullptr)
{
    // The lambda captures its arguments by value and ignores the parameters it receives, so the
    // same mensagem and sucesso are answered on every call.
    return [=](Connection&, QList<Parameter>&) {
        // When a counter is given, each call adds one to it, which lets a test prove that the
        // procedure was never asked.
        if (chamadas)
            ++*chamadas;
        QList<QVariantList> linhas;
        // Only the exact text "-" gives an empty recordset. Any other value, a null QVariant
        // included, gives one row.
        if (mensagem.toString() != QStringLiteral("-"))
            linhas << QVariantList { mensagem, sucesso };
        // The column types are fixed as string and bool, so a null QVariant in a row reaches the
        // screen as a typed null rather than an invalid value.
        return Recordset({ QStringLiteral("MSG_ERRO"), QStringLiteral("SUCESSO") },
                         { QMetaType::fromType<QString>(), QMetaType::fromType<bool>() }, linhas);
    };
}

} // namespace

// tela, db, abrir, fechar, escanear, falhas, notar and the keys kCorte, kJose and kPedro come from
// planta::Bancada.
class TestIdentificacaoOperador : public QObject, private planta::Bancada
{
    Q_OBJECT

    // F2 and an accepted scan: the screen waits for the badge.
    void atividade(const QString& codigo = QStringLiteral("X000000001"))
    {
        // The script is created before the keystrokes so that it records any box they raise, and
        // the failures() check after the scan depends on this.
        ModalScript script;
        QTest::keyClick(tela.get(), Qt::Key_F2);
        escanear(tela->txtCodBar, codigo);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        // The helper's callers rely on this state, so every test that scans a badge starts from
        // the badge prompt.
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
    }

    // The badge was refused: the box, the field emptied, still state 3.
    void recusado(const ModalScript& script)
    {
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        // shown().last() is used because the refusal box must be the final box, even when a notice
        // came before it.
        QCOMPARE(script.shown().last().title, mod_Coletor::TITULO_SISTEMA);
        QCOMPARE(script.shown().last().text, kNaoRegistrado);
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        // A refusal must not leave a half-identified operator: the key stays empty in the context.
        QVERIFY(tela->contexto().sTcpr_Pkey.isEmpty());
        // The field is emptied and stays enabled, so the operator can scan again without leaving
        // the page.
        QVERIFY(tela->txtID_Operador->text().isEmpty());
        QVERIFY(tela->txtID_Operador->isEnabled());
        // The label goes back to its bare caption, with no name left over from an earlier attempt.
        QCOMPARE(tela->lblOperador->text(), QStringLiteral("Operador:"));
    }

    // %1 is used twice, as the operation id and as the passphrase. For example,
    // conceder("0000000042", 1) writes opusr_oper_id 1 and ENCRYPTBYPASSPHRASE('1', '0000000042').
    void conceder(const QString& usuario, int oper_id)
    {
        db->exec(QStringLiteral("INSERT INTO Operations_and_Activities_User (opusr_oper_id, opusr_cuse_fkey) "
                                "VALUES (%1, ENCRYPTBYPASSPHRASE('%1', '%2'))")
                     .arg(oper_id)
                     .arg(usuario));
    }

private slots:
    // QtTest runs init and cleanup around each test function and around each data row, so every
    // row starts on a fresh screen and database.
    void init() { abrir(); }

    void cleanup() { fechar(); }

    void cracha_data()
    {
        QTest::addColumn<QString>("cracha");
        // In the refused rows, nome and matricula are never compared.
        QTest::addColumn<QString>("chave"); // empty: refused
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("matricula");
        // In these rows the key is 01001 followed by the digits of the registration, and the first
        // three characters are the check code.
        QTest::newRow("check code and registration") << "ABC0042"
                                                     << "010010042"
                                                     << "Operador: José da Silva"
                                                     << "Matrícula: 0042";
        // The spaces around the badge are expected to be dropped, so the result matches the first
        // row.
        QTest::newRow("blanks around") << "  ABC0042 "
                                       << "010010042"
                                       << "Operador: José da Silva"
                                       << "Matrícula: 0042";
        // XYZ is not the check code stored for registration 0042, so the badge is refused.
        QTest::newRow("another operator's check code") << "XYZ0042"
                                                       << ""
                                                       << ""
                                                       << "";
        QTest::newRow("no check code") << "0042"
                                       << ""
                                       << ""
                                       << "";
        // A three-character badge is matched against tcpr_chave alone. Here SHO finds key 01001,
        // and the registration label is left with nothing after its caption.
        QTest::newRow("three characters: the key alone") << "SHO"
                                                         << "01001"
                                                         << "Operador: Curto"
                                                         << "Matrícula: ";
        // Split as scanned: the apostrophe belongs to the check code, the key stays clean.
        QTest::newRow("apostrophe in the check code") << "A'B0043"
                                                      << "010010043"
                                                      << "Operador: Ana D'Ávila"
                                                      << "Matrícula: 0043";
    }

    void cracha()
    {
        QFETCH(QString, cracha);
        QFETCH(QString, chave);
        QFETCH(QString, nome);
        QFETCH(QString, matricula);
        // Row 01001/SHO serves the three-character case. Row 010010043 with check code A'B serves
        // the apostrophe case, and each apostrophe is doubled inside the SQL literals.
        db->exec(QStringLiteral("INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('01001', 'Curto')"));
        db->exec(QStringLiteral("INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave) VALUES ('01001', 'SHO')"));
        db->exec(QStringLiteral("INSERT INTO Employee (empl_pkey, empl_desc) VALUES ('010010043', 'Ana D''Ávila')"));
        db->exec(
            QStringLiteral("INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave) VALUES ('010010043', 'A''B')"));
        atividade();

        ModalScript script;
        // The Ok answer is scripted only for refusal rows, because only they raise a box that
        // waits for a press.
        if (chave.isEmpty())
            script.answer(platform::ui::press(QMessageBox::Ok));
        escanear(tela->txtID_Operador, cracha);
        // Refused rows end in recusado, so the accepted checks below never run for them.
        if (chave.isEmpty()) {
            recusado(script);
            return;
        }
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(tela->contexto().sTcpr_Pkey, chave);
        QCOMPARE(tela->lblOperador->text(), nome);
        QCOMPARE(tela->lblMatricula->text(), matricula);
        // An accepted badge with no open appointment ends in state Operador_Identificado, with the
        // key taken from Techinical_Production.
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
    }

    void operacao_que_bloqueia_as_seguintes_data()
    {
        QTest::addColumn<bool>("bloqueia");
        QTest::addColumn<QString>("usuario"); // the operator's suite user; empty: none
        QTest::addColumn<bool>("autorizado");
        QTest::addColumn<bool>("aceito");
        // Only the first row has both a suite user and a right for the blocking operation, so it
        // is the only blocking row that is accepted.
        QTest::newRow("authorised user") << true << "0000000042" << true << true;
        QTest::newRow("user without the right") << true << "0000000042" << false << false;
        QTest::newRow("no suite user") << true << "" << false << false;
        // When the operation does not block, neither a suite user nor a right is needed.
        QTest::newRow("operation that blocks nothing") << false << "" << false << true;
    }

    void operacao_que_bloqueia_as_seguintes()
    {
        QFETCH(bool, bloqueia);
        QFETCH(QString, usuario);
        QFETCH(bool, autorizado);
        QFETCH(bool, aceito);
        // The blocking flag is set on the activity that atividade() scans (kCorte), before the
        // scan, so that the scan loads it.
        db->exec(QStringLiteral("UPDATE Operations_and_Activities SET oper_bloqueio = %1 WHERE oper_pkey = '%2'")
                     .arg(bloqueia ? 1 : 0)
                     .arg(kCorte));
        // The suite user is linked to employee kJose, the owner of badge ABC0042, under the alias
        // JOSE.
        if (!usuario.isEmpty())
            db->exec(QStringLiteral(
                         "INSERT INTO KYX_User (cuse_pkey, cuse_alia, cuse_empl_fkey) VALUES ('%1', 'JOSE', '%2')")
                         .arg(usuario, kJose));
        if (autorizado)
            conceder(usuario, 1);
        // Another user always holds the right, so the refused rows show that a right held by
        // someone else is not enough.
        conceder(QStringLiteral("0000000077"), 1);
        atividade();

        ModalScript script;
        QList<Aviso> avisos;
        if (!aceito) {
            // The two answers meet the access-denied notice, which notar records into avisos, and
            // then the refusal box, which press(Ok) closes.
            script.answer(notar(&avisos));
            script.answer(platform::ui::press(QMessageBox::Ok));
        }
        escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        if (aceito) {
            QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
            QCOMPARE(tela->estado(), Estado::Operador_Identificado);
            return;
        }
        recusado(script);
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos[0].texto,
                 QStringLiteral("Acesso Negado!\r\n\r\nEssa operação bloqueia operações seguintes e "
                                "somente usuários autorizados podem apontá-la."));
        // The notice closes itself after 10000 ms and sits 300 scaled pixels from the top.
        QCOMPARE(avisos[0].fechar_ms, 10000);
        QCOMPARE(avisos[0].topo_px, platform::ui::px(300));
    }

    void cracha_das_outras_paginas_ignora_atividade_abandonada_data()
    {
        QTest::addColumn<bool>("np");
        QTest::addColumn<bool>("opcoes");
        QTest::addColumn<int>("tecla");
        // F3 and F7 pick the page, and the opcoes flag chooses which page is passed to
        // Identificar_Operador and which labels are checked.
        QTest::newRow("non-productive page") << true << false << int(Qt::Key_F3);
        QTest::newRow("other functions page") << false << true << int(Qt::Key_F7);
    }

    void cracha_das_outras_paginas_ignora_atividade_abandonada()
    {
        QFETCH(bool, np);
        QFETCH(bool, opcoes);
        QFETCH(int, tecla);
        // A blocking activity scanned and left: nobody holds its right.
        db->exec(QStringLiteral("UPDATE Operations_and_Activities SET oper_bloqueio = 1 WHERE oper_pkey = '%1'")
                     .arg(kCorte));
        // The stub would refuse if it were called, so an accepted badge together with a count of
        // zero shows that the procedure was skipped.
        int chamadas = 0;
        db->connection().procedures().add(kIdentificacao, identificacao(QStringLiteral("Recusado"), false, &chamadas));
        atividade();
        // F9 and then the page key leave the collection page while the scanned blocking activity
        // stays in the context, as the next check proves.
        QTest::keyClick(tela.get(), Qt::Key_F9);
        QTest::keyClick(tela.get(), Qt::Key(tecla));
        QVERIFY(tela->contexto().bOper_Bloqueio);

        ModalScript script;
        // The badge is identified for the other page directly, and the call must report
        // acceptance.
        QVERIFY(tela->Identificar_Operador(QStringLiteral("ABC0042"),
                                           opcoes ? terminal::Pagina::OutrasFuncoes : terminal::Pagina::NaoProdutivo));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        // No box at all: neither the blocking right nor the procedure stops a badge read on these
        // pages.
        QVERIFY(script.shown().isEmpty());
        // No activity: the procedure is not asked.
        QCOMPARE(chamadas, 0);
        QCOMPARE(tela->contexto().sTcpr_Pkey, kJose);
        QLabel* nome = np ? tela->lblNP_Operador : tela->lblOpcoes_Operador;
        QLabel* matricula = np ? tela->lblNP_Matricula : tela->lblOpcoes_Matricula;
        QCOMPARE(nome->text(), QStringLiteral("Operador: José da Silva"));
        QCOMPARE(matricula->text(), QStringLiteral("Matrícula: 0042"));
        // Only the chosen page's labels change; the collection page's operator label keeps its
        // bare caption.
        QCOMPARE(tela->lblOperador->text(), QStringLiteral("Operador:"));
    }

    void procedimento_de_identificacao_data()
    {
        QTest::addColumn<QVariant>("mensagem"); // "-": no row
        QTest::addColumn<QVariant>("sucesso");
        QTest::addColumn<bool>("aceito");
        // A typed null string, unlike an empty QString, stands for a NULL MSG_ERRO column.
        const QVariant nulo = platform::db::null_of(QMetaType::fromType<QString>());
        QTest::newRow("refuses silently") << nulo << QVariant(false) << false;
        // The message has blanks around it, and the notice is expected to show it trimmed.
        QTest::newRow("refuses with its reason")
            << QVariant(QStringLiteral(" Fora do seu turno ")) << QVariant(false) << false;
        QTest::newRow("accepts with a warning")
            << QVariant(QStringLiteral("Lembre-se do EPI")) << QVariant(true) << true;
        QTest::newRow("accepts") << QVariant(QString()) << QVariant(true) << true;
        // With no row there is no verdict, so the badge is accepted and no notice appears.
        QTest::newRow("no row restricts nobody") << QVariant(QStringLiteral("-")) << QVariant() << true;
        QTest::newRow("no verdict restricts nobody")
            << nulo << platform::db::null_of(QMetaType::fromType<bool>()) << true;
        // "ausente" removes the registered procedure, and its absence also lets the badge through.
        QTest::newRow("no such procedure restricts nobody")
            << QVariant(QStringLiteral("ausente")) << QVariant() << true;
    }

    void procedimento_de_identificacao()
    {
        QFETCH(QVariant, mensagem);
        QFETCH(QVariant, sucesso);
        QFETCH(bool, aceito);
        QList<Parameter> recebidos;
        const bool ausente = mensagem.toString() == QStringLiteral("ausente");
        if (ausente)
            db->connection().procedures().remove(kIdentificacao);
        else
            db->connection().procedures().add(kIdentificacao,
                                              [&recebidos, mensagem, sucesso](Connection& c, QList<Parameter>& p) {
                                                  recebidos = p;
                                                  return identificacao(mensagem, sucesso)(c, p);
                                              });
        atividade();

        ModalScript script;
        QList<Aviso> avisos;
        // The expected notice is the trimmed message. A null message gives an empty string, and
        // "-" marks the no-row case, so neither one scripts a notice.
        const QString aviso = ausente ? QString() : mensagem.toString().trimmed();
        // The notice is scripted before the Ok answer, in the order the screen raises the two
        // boxes.
        if (!aviso.isEmpty() && aviso != QStringLiteral("-"))
            script.answer(notar(&avisos));
        if (!aceito)
            script.answer(platform::ui::press(QMessageBox::Ok));
        escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));

        if (!ausente) {
            QStringList nomes;
            for (const Parameter& p : recebidos)
                nomes << p.name;
            // The screen passes the procedure exactly these eight parameters, in this order.
            QCOMPARE(nomes,
                     (QStringList { "@flcr_pkey", "@flcr_pror_fkey", "@flcr_ouqu_fkey", "@flcr_oper_fkey",
                                    "@flcr_prom_fkey", "@flcr_sequencia", "@pror_prod_fkey", "@tcpr_pkey" }));
            // @tcpr_pkey carries the identified operator's key, and @flcr_oper_fkey carries the
            // scanned activity's operation.
            QCOMPARE(platform::db::find_parameter(recebidos, QStringLiteral("@tcpr_pkey"))->value.toString(), kJose);
            QCOMPARE(platform::db::find_parameter(recebidos, QStringLiteral("@flcr_oper_fkey"))->value.toString(),
                     kCorte);
        }
        if (!aviso.isEmpty() && aviso != QStringLiteral("-")) {
            QCOMPARE(avisos.size(), 1);
            QCOMPARE(avisos[0].texto, aviso);
            // Procedure notices use the same 10000 ms and 300 px as the blocking notice.
            QCOMPARE(avisos[0].fechar_ms, 10000);
            QCOMPARE(avisos[0].topo_px, platform::ui::px(300));
        }
        if (aceito) {
            QCOMPARE(tela->estado(), Estado::Operador_Identificado);
            QCOMPARE(tela->contexto().sTcpr_Pkey, kJose);
        } else {
            // A refusal by the procedure ends the same way as an unknown badge.
            recusado(script);
        }
    }

    void apontamento_aberto_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<Estado>("estado");
        // tipo is the index of the only optTipo button expected to be checked, so -1 expects all
        // three unchecked.
        QTest::addColumn<int>("tipo"); // the type chosen; -1 none
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("situacao");
        QTest::newRow("running setup") << "setup" << Estado::Apontamento_Em_Andamento << 0 << "10/03/2026 07:15"
                                       << ""
                                       << "";
        QTest::newRow("running production") << "producao" << Estado::Apontamento_Em_Andamento << 1 << "10/03/2026 07:15"
                                            << ""
                                            << "";
        QTest::newRow("running rework") << "retrabalho" << Estado::Apontamento_Em_Andamento << 2 << "10/03/2026 07:15"
                                        << ""
                                        << "";
        // The paused row expects the times of the second slice (07:40 to 07:55) and the reason
        // shown after "justiciado por:".
        QTest::newRow("paused") << "pausa" << Estado::Apontamento_Em_Pausa << 1 << "10/03/2026 07:40"
                                << "10/03/2026 07:55"
                                << "Apontamento em Pausa justiciado por: Falta de material";
        QTest::newRow("no time slice: a new one") << "sem fatia" << Estado::Operador_Identificado << -1 << ""
                                                  << ""
                                                  << "";
        QTest::newRow("concluded: a new one") << "concluido" << Estado::Operador_Identificado << -1 << ""
                                              << ""
                                              << "";
        // The appointment belongs to key 010019999 instead of kJose, so the badge starts a new
        // one.
        QTest::newRow("of no employee: a new one") << "sem funcionario" << Estado::Operador_Identificado << -1 << ""
                                                   << ""
                                                   << "";
    }

    void apontamento_aberto()
    {
        QFETCH(QString, caso);
        QFETCH(Estado, estado);
        QFETCH(int, tipo);
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, situacao);
        const QString codigo = QStringLiteral("X000000001");
        // In the "sem funcionario" row the appointment is opened for 010019999 instead of kJose.
        const QString tecnico = caso == QStringLiteral("sem funcionario") ? QStringLiteral("010019999") : kJose;
        // The last argument marks the appointment as concluded only in the "concluido" row.
        const QString prmd = apontar(*db, codigo, kCorte, 0, tecnico, caso == QStringLiteral("concluido"));
        if (caso != QStringLiteral("sem fatia")) {
            // The end and the reason are SQL literals, so they are either quoted or the bare word
            // NULL. Only the pause row gets a closed first slice with the material reason, and
            // setup or rework marks the slice type.
            fatia(*db, prmd, QStringLiteral("2026-03-10 07:15:00"),
                  caso == QStringLiteral("pausa") ? QStringLiteral("'2026-03-10 07:30:00'") : QStringLiteral("NULL"),
                  caso == QStringLiteral("pausa") ? u'\'' + kFaltaMaterial + u'\'' : QStringLiteral("NULL"),
                  caso == QStringLiteral("setup"), caso == QStringLiteral("retrabalho"));
            // The pause case has a later closed slice, and the screen is expected to show this
            // slice's start and end.
            if (caso == QStringLiteral("pausa"))
                fatia(*db, prmd, QStringLiteral("2026-03-10 07:40:00"), QStringLiteral("'2026-03-10 07:55:00'"),
                      u'\'' + kFaltaMaterial + u'\'');
        }
        atividade(codigo);

        ModalScript script;
        escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(tela->estado(), estado);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tela->optTipo[i]->value(), i == tipo);
        QVERIFY(!tela->grpOP->isHidden());
        // In every row the badge field is disabled once identification succeeds.
        QVERIFY(!tela->txtID_Operador->isEnabled());
        // When no open appointment is taken over, nothing is loaded and the operator is asked to
        // choose a type.
        if (estado == Estado::Operador_Identificado) {
            QVERIFY(tela->contexto().sPrmd_Pkey.isEmpty());
            QVERIFY(tela->grpDetalheApontamento->isHidden());
            QCOMPARE(tela->lblAlerta->text(),
                     QStringLiteral("POR FAVOR, ESCOLHA ENTRE APONTAMENTO DE SETUP OU PRODUÇÃO"));
            return;
        }
        // A taken-over appointment fills both the appointment key and a slice key in the context.
        QCOMPARE(tela->contexto().sPrmd_Pkey, prmd);
        QVERIFY(!tela->contexto().sPmdt_Pkey.isEmpty());
        QCOMPARE(tela->contexto().sTcpr_Pkey, kJose);
        QVERIFY(!tela->grpDetalheApontamento->isHidden());
        QCOMPARE(tela->panHora_Inicio->text(), inicio);
        QCOMPARE(tela->panHora_Fim->text(), fim);
        QCOMPARE(tela->panSituacao->text(), situacao);
        // Start is disabled because the appointment is already running or paused. Pause, end and
        // RQD stay available.
        QVERIFY(!tela->cmdInicio->isEnabled());
        QVERIFY(tela->cmdPausa->isEnabled());
        QVERIFY(tela->cmdFim->isEnabled());
        QVERIFY(tela->cmdRQD->isEnabled());
        // The pause button flips its caption to continue when the appointment is paused.
        QCOMPARE(tela->cmdPausa->text(),
                 estado == Estado::Apontamento_Em_Pausa ? QStringLiteral("Apontamento\nCONTINUAR")
                                                        : QStringLiteral("Apontamento\nINTERROMPER"));
        QCOMPARE(tela->lblAlerta->text(),
                 estado == Estado::Apontamento_Em_Pausa
                     ? QStringLiteral("APONTAMENTO EM PAUSA, CONTINUE OU INFORME SUA CONCLUSÃO")
                     : QStringLiteral("APONTAMENTO EM ANDAMENTO, CONCLUA OU INFORME INTERRUPÇÃO"));
    }

    void apontamento_de_outro_operador()
    {
        // The running appointment belongs to kPedro, so José's badge must not take it over.
        const QString prmd = apontar(*db, QStringLiteral("X000000001"), kCorte, 0, kPedro, false);
        fatia(*db, prmd, QStringLiteral("2026-03-10 07:15:00"), QStringLiteral("NULL"));
        atividade();

        ModalScript script;
        QList<Aviso> avisos;
        script.answer(notar(&avisos));
        escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos[0].texto,
                 QStringLiteral("Acesso Negado!\r\nEste apontamento está em andamento e pertence a Pedro Alves"));
        // This notice closes after 3000 ms, unlike the 10000 ms ones.
        QCOMPARE(avisos[0].fechar_ms, 3000);
        // Besides the notice, the screen goes back to Livre on tab 1 and clears both the operator
        // key and the appointment key.
        QCOMPARE(tela->estado(), Estado::Livre);
        QCOMPARE(tela->tabColetor->selected(), 1);
        QVERIFY(tela->contexto().sTcpr_Pkey.isEmpty());
        QVERIFY(tela->contexto().sPrmd_Pkey.isEmpty());
    }

    void escolha_do_tipo_data()
    {
        QTest::addColumn<QString>("operacao");
        // The setting is stored as the text "0" or "1".
        QTest::addColumn<QString>("rqd_temporario"); // QX_TEMP_RQD_COLETOR
        QTest::addColumn<QList<bool>>("habilitados");
        QTest::addColumn<bool>("rqd_habilitado");
        // A production operation enables only the first two type buttons, and a rework operation
        // enables only the third.
        QTest::newRow("production operation") << kCorte << "0" << QList<bool> { true, true, false } << false;
        QTest::newRow("rework operation") << kRetrabalhoSolda << "0" << QList<bool> { false, false, true } << false;
        // With the setting at "1" the RQD button stays enabled, while start, pause and end stay
        // disabled.
        QTest::newRow("RQD button left alone") << kCorte << "1" << QList<bool> { true, true, false } << true;
    }

    void escolha_do_tipo()
    {
        QFETCH(QString, operacao);
        QFETCH(QString, rqd_temporario);
        QFETCH(QList<bool>, habilitados);
        QFETCH(bool, rqd_habilitado);
        setting(*db, QStringLiteral("QX_TEMP_RQD_COLETOR"), rqd_temporario);
        // The activity Y000000001 is created with the operation of each row, and atividade() then
        // scans it.
        linha(*db, QStringLiteral("Y000000001"), operacao, 1, 1);
        atividade(QStringLiteral("Y000000001"));
        ModalScript script;
        escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(tela->estado(), Estado::Operador_Identificado);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tela->optTipo[i]->isEnabled(), habilitados[i]);
            // The enabled buttons are not preselected; the operator must choose one.
            QVERIFY(!tela->optTipo[i]->value());
        }
        QVERIFY(!tela->cmdInicio->isEnabled());
        QVERIFY(!tela->cmdPausa->isEnabled());
        QVERIFY(!tela->cmdFim->isEnabled());
        QCOMPARE(tela->cmdRQD->isEnabled(), rqd_habilitado);
    }

    void esc_volta_a_leitura_da_atividade()
    {
        atividade();
        // The typed text is left unfinished on purpose, so Esc aborts a badge that was never
        // submitted.
        QTest::keyClicks(tela->txtID_Operador, QStringLiteral("ABC"));
        QTest::keyClick(tela->txtID_Operador, Qt::Key_Escape);
        // Esc goes back one step to the activity scan, with the code field emptied and enabled and
        // the operator group hidden.
        QCOMPARE(tela->estado(), Estado::Identificar_Atividade);
        QVERIFY(tela->txtCodBar->isEnabled());
        QVERIFY(tela->txtCodBar->text().isEmpty());
        QVERIFY(tela->grpOperador->isHidden());
        // The activity stays loaded until the next scan replaces it.
        QCOMPARE(tela->contexto().sFlcr_Id, QStringLiteral("X000000001"));
    }

    void falha_do_banco_volta_a_pedir_o_cracha()
    {
        const QString prmd = apontar(*db, QStringLiteral("X000000001"), kCorte, 0, kJose, false);
        atividade();
        // The slice table is dropped after the activity scan, so the failure happens while the
        // badge is being handled.
        db->exec(QStringLiteral("DROP TABLE Production_Order_Moviment_Detail_Times"));
        ModalScript script;
        script.answer(platform::ui::press(QMessageBox::Ok));
        escanear(tela->txtID_Operador, QStringLiteral("ABC0042"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        // Exactly one box is shown, the failure report, and no notice or refusal box.
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown()[0].text.startsWith(QStringLiteral("Ocorreu a falha abaixo:")));
        // After a database failure the screen asks for the badge again, with no key, no
        // appointment and the order group hidden.
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        QVERIFY(tela->contexto().sTcpr_Pkey.isEmpty());
        QVERIFY(tela->contexto().sPrmd_Pkey.isEmpty());
        QVERIFY(tela->txtID_Operador->isEnabled());
        QVERIFY(tela->grpOP->isHidden());
        Q_UNUSED(prmd);
    }
};

// QTEST_MAIN supplies main() and runs every private slot as a test.
QTEST_MAIN(TestIdentificacaoOperador)
#include "tst_identificacao_operador.moc"
