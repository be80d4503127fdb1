// The scan of an activity on the collection page: the row found, the order panel, the pending
// balance, the route checks and the restriction procedure's last word.
#include "core/mod_Coletor.h"
#include "platform/db/Clock.h"
#include "platform/ui/modal.h"
#include "terminal/frmPrincipal.h"
#include "tests/support/TestDatabase.h"
#include "tests/terminal/planta_teste.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace planta;
using platform::ui::ModalScript;

namespace {

// Drives the terminal's main form through the activity-scan step against a seeded test database.
// Each slot seeds rows, points, RQD records, settings or time slices through the Bancada helpers,
// then calls escanear_atividade, which queues answers for the expected notices before pressing F2
// and scanning. Each slot then checks one of two outcomes: the form reached Identificar_Operador
// with the context and order panel filled, or recusada confirms a single refusal notice and an
// emptied idle page. init and cleanup wrap every test function and every data row with abrir and
// fechar. The restricao helper and a capturing lambda are registered under terminal_restricao() to
// decide or record what the terminal's restriction call sees.
const QString kQuebra = QStringLiteral("\r\n");
// Expected text of the refusal raised when nothing is left to point; callers pair it with a 3000
// ms auto-close and a 850 px top, unlike the route refusals at 300 px.
const QString kSaldoAtingido = QStringLiteral(
    "Acesso Negado!\r\n\r\nEssa atividade já atingiu o total programado ou esta programação não possui "
    "mais pendência, não sendo possível efetuar novos apontamentos.");

// Expected notice for a route block with no custom message: the fixed text ends with the blocking
// activity's description, which tests pass in upper case (e.g. "CORTE A LASER"), or empty when the
// restriction procedure imposes a block.
QString continuidade_sem_mensagem(const QString& descricao)
{
    return QStringLiteral(
               "Acesso Negado!\r\nExiste uma atividade anterior a essa que precisa ser concluída para liberar "
               "atividades seguintes.\r\n\r\nAtividade incompleta que está causando o bloqueio:\r\n\r\n")
        + descricao;
}

// Expected notice when a block carries a message; tests pass the description in its stored case
// ("Corte a laser") and the message already trimmed, so a stored " Aguardando ferramenta " must
// reach the screen without its blanks.
QString continuidade_com_mensagem(const QString& descricao, const QString& mensagem)
{
    return QStringLiteral("OPERAÇÃO CONTINUIDADE EM SUSPENSÃO\r\n\r\nOperação: ") + descricao
        + QStringLiteral("\r\n\r\n") + mensagem;
}

using platform::db::Connection;
using platform::db::Parameter;
using platform::db::Recordset;

// A restriction procedure that answers one row, or none when mensagem is "-".
platform::db::Procedure restricao(const QVariant& mensagem, const QVariant& bloquear)
{
    // Captures by value, so the procedure keeps its own copies of the data-row values after the
    // slot's locals go away; the connection and parameters are ignored.
    return [=](Connection&, QList<Parameter>&) {
        // The "-" marker yields an empty recordset that still has both columns, so the terminal
        // gets a valid answer with no verdict row.
        if (mensagem.toString() == QStringLiteral("-"))
            return Recordset({ QStringLiteral("MENSAGEM"), QStringLiteral("BLOQUEAR") },
                             { QMetaType::fromType<QString>(), QMetaType::fromType<bool>() }, {});
        return Recordset({ QStringLiteral("MENSAGEM"), QStringLiteral("BLOQUEAR") },
                         { QMetaType::fromType<QString>(), QMetaType::fromType<bool>() }, { { mensagem, bloquear } });
    };
}

} // namespace

// Private inheritance supplies db, tela, Aviso and the seeding helpers; Q_OBJECT plus the moc
// include at the end make the private slots run as QtTest cases.
class TestIdentificacaoAtividade : public QObject, private planta::Bancada
{
    Q_OBJECT

    // F2 and a scan; the notices are let close and noted.
    void escanear_atividade(const QString& codigo, ModalScript& script, QList<Aviso>& avisos, int notices = 1)
    {
        // One queued answer per notice the scan is expected to raise; each callback records the
        // notice in avisos, and callers check script.failures() afterwards.
        for (int i = 0; i < notices; ++i)
            script.answer(notar(&avisos));
        // F2 on the idle form must switch to activity identification before the code is typed into
        // txtCodBar.
        QTest::keyClick(tela.get(), Qt::Key_F2);
        QCOMPARE(tela->estado(), Estado::Identificar_Atividade);
        escanear(tela->txtCodBar, codigo);
    }

    // The scan is refused with exactly this notice and the idle page is back, context empty.
    void recusada(const QList<Aviso>& avisos, const QString& texto, int fechar_ms, int topo)
    {
        // Exactly one notice: a second notice or a message box would mean the scan took another
        // path.
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos[0].texto, texto);
        QCOMPARE(avisos[0].fechar_ms, fechar_ms);
        // topo is given in unscaled pixels and run through platform::ui::px, so the check holds at
        // any screen scale.
        QCOMPARE(avisos[0].topo_px, platform::ui::px(topo));
        // After a refusal the form is back on the idle state and tab 1, and the scan keys and
        // pending balance are cleared, so nothing leaks into the operator step.
        QCOMPARE(tela->estado(), Estado::Livre);
        QCOMPARE(tela->tabColetor->selected(), 1);
        QVERIFY(tela->contexto().sFlcr_Id.isEmpty());
        QVERIFY(tela->contexto().sFlcr_Pkey.isEmpty());
        QVERIFY(tela->contexto().sTcpr_Pkey.isEmpty());
        QVERIFY(tela->panOP_Qtde_Pendente->text().isEmpty());
    }

private slots:
    // Runs before every test function and every data row, so each row starts from its own abrir.
    void init() { abrir(); }

    void cleanup() { fechar(); }

    // Each row pairs what is typed with the id the context must keep; the row with blanks shows
    // the scan is trimmed before lookup.
    void atividade_aceita_enche_o_painel_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("as printed") << "X000000001"
                                    << "X000000001";
        QTest::newRow("blanks around are ignored") << "  X000000001 "
                                                   << "X000000001";
        // A scan with an apostrophe is looked up as typed and kept as typed.
        QTest::newRow("apostrophe") << "X'0000001"
                                    << "X'0000001";
    }

    void atividade_aceita_enche_o_painel()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, guardado);
        // The doubled apostrophe is the SQL literal escape, so the stored id is X'0000001, which
        // the apostrophe row must find; the other rows use X000000001.
        linha(*db, QStringLiteral("X''0000001"), kCorte, 1, 5);
        db->exec(QStringLiteral("UPDATE Operations_and_Activities SET oper_consulta_externa_url = "
                                "' http://eng.local/t?PIN=@PIN_USUARIO ' WHERE oper_pkey = '%1'")
                     .arg(kCorte));
        // 2.25 pointed on the scanned id gives concluded 2,25 and pending 10 − 2.25 − 0 RQD =
        // 7,75, which is also stored as dSaldo_Pendente.
        apontar(*db, guardado, kCorte, 2.25);
        ModalScript script;
        QList<Aviso> avisos;
        // An accepted scan raises no notice, so no answer is queued.
        escanear_atividade(codigo, script, avisos, 0);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));

        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        QCOMPARE(tela->contexto().sFlcr_Id, guardado);
        QCOMPARE(tela->contexto().sProm_Pkey, kProm);
        QCOMPARE(tela->contexto().sPror_Pkey, kPror);
        QCOMPARE(tela->contexto().sOper_Pkey, kCorte);
        QCOMPARE(tela->contexto().sOuqu_Pkey, kTorno);
        QCOMPARE(tela->contexto().sProd_Pai_Pkey, kPai);
        QCOMPARE(tela->contexto().sProd_Filho_Pkey, kFilho);
        QCOMPARE(tela->contexto().sOper_Code, QStringLiteral("10"));
        QCOMPARE(tela->contexto().dTempo_Padrao, 12.5);
        // The seeded row has no tcpr key, so the context's stays empty even on success.
        QVERIFY(tela->contexto().sTcpr_Pkey.isEmpty());

        QCOMPARE(tela->panOP_Atividade_Desc->text(), QStringLiteral("Corte a laser"));
        QCOMPARE(tela->panOP_Atividade_Sequ->text(), QStringLiteral("10"));
        QCOMPARE(tela->panOP_Numero->text(), QStringLiteral("0000001001"));
        QCOMPARE(tela->panOP_Sequencia->text(), QStringLiteral("1/2"));
        QCOMPARE(tela->panOP_Produto_Pai->text(), QStringLiteral("SUP-1 - Suporte"));
        QCOMPARE(tela->panOP_Componente->text(), QStringLiteral("BAS-1 - Base"));
        QCOMPARE(tela->panOP_Equipamento->text(), QStringLiteral("Torno CNC"));
        // Numbers on the panel are shown with two decimals and a comma separator (12.5 → "12,50").
        QCOMPARE(tela->panOP_Tempo_Padrao->text(), QStringLiteral("12,50"));
        QCOMPARE(tela->panOP_Qtde->text(), QStringLiteral("10,00"));
        QCOMPARE(tela->panOP_Qtde_Concluida->text(), QStringLiteral("2,25"));
        QCOMPARE(tela->panOP_Qtde_RQD->text(), QStringLiteral("0,00"));
        QCOMPARE(tela->panOP_Qtde_Pendente->text(), QStringLiteral("7,75"));
        QCOMPARE(tela->contexto().dSaldo_Pendente, 7.75);
        QCOMPARE(tela->cmdLink->property("Tag").toString(), QStringLiteral("http://eng.local/t?PIN=@PIN_USUARIO"));
        // The link button is shown only because a URL is set for the operation.
        QVERIFY(!tela->cmdLink->isHidden());
    }

    // Every row must be refused with the same message, whether the code is missing, the row lacks
    // equipment, or the code carries an SQL fragment.
    void codigo_invalido_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("no such activity") << "X999999999";
        QTest::newRow("row without equipment") << "X000000009";
        // The quote must not close the lookup's literal; if it did, the OR would match a row and
        // the scan would be accepted.
        QTest::newRow("apostrophe cannot widen the search") << "X' OR '1'='1";
    }

    void codigo_invalido()
    {
        QFETCH(QString, codigo);
        // X000000009 exists but is seeded with NULL in the last column, so the "row without
        // equipment" case is refused like a code that matches nothing.
        linha(*db, QStringLiteral("X000000009"), kCorte, 9, 0, kProm, QStringLiteral("NULL"));
        ModalScript script;
        // This refusal is a QMessageBox answered with Ok, not a timed notice, so notices is 0
        // below.
        script.answer(platform::ui::press(QMessageBox::Ok));
        QList<Aviso> avisos;
        escanear_atividade(codigo, script, avisos, 0);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].title, mod_Coletor::TITULO_SISTEMA);
        QCOMPARE(script.shown()[0].text, QStringLiteral("Código de identificação inválido."));
        // Unlike route refusals, the form stays on activity identification with the field cleared
        // and enabled, ready for a new scan.
        QCOMPARE(tela->estado(), Estado::Identificar_Atividade);
        QVERIFY(tela->txtCodBar->text().isEmpty());
        QVERIFY(tela->txtCodBar->isEnabled());
        QVERIFY(tela->contexto().sFlcr_Pkey.isEmpty());
        QVERIFY(tela->panOP_Numero->text().isEmpty());
    }

    // The order quantity is 10. Pending = 10 − pointed by both operators − counted RQD; for
    // example 5 pointed + 2 RQD leaves 3,00, and 6 + 2 + 2 reaches 10, so the scan is refused.
    void saldo_pendente_data()
    {
        QTest::addColumn<double>("apontado_jose");
        QTest::addColumn<double>("apontado_pedro");
        QTest::addColumn<bool>("rqd_conta");
        QTest::addColumn<QString>("pendente"); // empty: refused
        QTest::addColumn<QString>("em_rqd");
        QTest::newRow("9.5 pointed: half a unit left") << 9.5 << 0.0 << false << "0,50"
                                                       << "0,00";
        QTest::newRow("10 pointed by two operators") << 6.0 << 4.0 << false << ""
                                                     << "";
        QTest::newRow("open appointments count too") << 4.0 << 0.0 << false << "6,00"
                                                     << "0,00";
        QTest::newRow("RQD of the programming counts") << 5.0 << 0.0 << true << "3,00"
                                                       << "2,00";
        QTest::newRow("RQD takes the last units") << 6.0 << 2.0 << true << ""
                                                  << "";
    }

    void saldo_pendente()
    {
        QFETCH(double, apontado_jose);
        QFETCH(double, apontado_pedro);
        QFETCH(bool, rqd_conta);
        QFETCH(QString, pendente);
        QFETCH(QString, em_rqd);
        apontar(*db, QStringLiteral("X000000001"), kCorte, apontado_jose);
        // A second operator's points, seeded with the last flag false, add to the same row's
        // total.
        apontar(*db, QStringLiteral("X000000001"), kCorte, apontado_pedro, kPedro, false);
        // Only RQD of the programming and of the order's product, not occurrences, count.
        rqd(*db, kProm, kFilho, 1, false);
        rqd(*db, kProm, kPai, 1, true);
        rqd(*db, kProm2, kPai, 1, false);
        if (rqd_conta)
            rqd(*db, kProm, kPai, 2, false);
        ModalScript script;
        QList<Aviso> avisos;
        // Only a refused scan raises the balance notice.
        escanear_atividade(QStringLiteral("X000000001"), script, avisos, pendente.isEmpty() ? 1 : 0);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        if (pendente.isEmpty()) {
            // A zero balance gives the balance refusal with its 3000 ms auto-close at 850 px.
            recusada(avisos, kSaldoAtingido, 3000, 850);
            return;
        }
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        QCOMPARE(tela->panOP_Qtde_Pendente->text(), pendente);
        QCOMPARE(tela->panOP_Qtde_RQD->text(), em_rqd);
    }

    // X000000001 is Corte a laser (quantity 10), X000000002 is Dobra and X000000003 follows it.
    // Blocks come from the global setting (any earlier incomplete row), a flagged row on the
    // routing sheet (itself, or an earlier row until it is complete), or oper_bloqueio on an
    // earlier operation. Plain blocks close after 10000 ms and blocks with a memo after 5000 ms.
    void continuidade_data()
    {
        QTest::addColumn<QString>("parametro"); // ERP_COLETOR_OBRIG_OPONT_COMPLETO; "-": absent
        QTest::addColumn<double>("corte_apontado");
        QTest::addColumn<double>("rqd");
        QTest::addColumn<QString>("bloqueio_rota"); // flcr_id flagged on the routing sheet
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("corte_bloqueia"); // oper_bloqueio of Corte a laser
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("fechar_ms");

        const QString nada;
        const QString x1 = QStringLiteral("X000000001");
        const QString x2 = QStringLiteral("X000000002");
        const QString x3 = QStringLiteral("X000000003");
        QTest::newRow("setting on, earlier incomplete")
            << "1" << 5.0 << 0.0 << nada << nada << false << x2 << continuidade_sem_mensagem("CORTE A LASER") << 10000;
        // With Corte complete, scanning X000000003 is blocked by Dobra, the first earlier row
        // still incomplete.
        QTest::newRow("setting on, the first incomplete one blocks")
            << "1" << 10.0 << 0.0 << nada << nada << false << x3 << continuidade_sem_mensagem("DOBRA") << 10000;
        QTest::newRow("setting on, earlier complete") << "1" << 10.0 << 0.0 << nada << nada << false << x2 << nada << 0;
        // 9 pointed + 1 RQD = 10, so Corte counts as complete.
        QTest::newRow("setting on, RQD lowers what is to reach")
            << "1" << 9.0 << 1.0 << nada << nada << false << x2 << nada << 0;
        QTest::newRow("setting off") << "0" << 0.0 << 0.0 << nada << nada << false << x2 << nada << 0;
        QTest::newRow("setting absent") << "-" << 0.0 << 0.0 << nada << nada << false << x2 << nada << 0;
        // A flagged row blocks even its own scan while it is incomplete, with the setting off.
        QTest::newRow("flagged row blocks itself")
            << "0" << 0.0 << 0.0 << x2 << nada << false << x2 << continuidade_sem_mensagem("DOBRA") << 10000;
        QTest::newRow("flagged earlier row with a memo")
            << "0" << 3.0 << 0.0 << x1 << " Aguardando ferramenta " << false << x2
            << continuidade_com_mensagem("Corte a laser", "Aguardando ferramenta") << 5000;
        // A flagged row stops blocking once its 10 units are pointed, even with a memo.
        QTest::newRow("flagged row once complete") << "0" << 10.0 << 0.0 << x1 << "memo" << false << x2 << nada << 0;
        QTest::newRow("flagged later row") << "0" << 0.0 << 0.0 << x3 << nada << false << x2 << nada << 0;
        // Only Corte carries oper_bloqueio, so Dobra's empty row does not block X000000003 here,
        // while Corte at 9 of 10 does.
        QTest::newRow("earlier blocking operation incomplete")
            << "0" << 9.0 << 0.0 << nada << nada << true << x3 << continuidade_sem_mensagem("CORTE A LASER") << 10000;
        QTest::newRow("blocking operation does not block itself")
            << "0" << 0.0 << 0.0 << nada << nada << true << x1 << nada << 0;
    }

    void continuidade()
    {
        QFETCH(QString, parametro);
        QFETCH(double, corte_apontado);
        QFETCH(double, rqd);
        QFETCH(QString, bloqueio_rota);
        QFETCH(QString, memo);
        QFETCH(bool, corte_bloqueia);
        QFETCH(QString, codigo);
        QFETCH(QString, aviso);
        QFETCH(int, fechar_ms);
        if (parametro != QStringLiteral("-"))
            setting(*db, QStringLiteral("ERP_COLETOR_OBRIG_OPONT_COMPLETO"), parametro);
        apontar(*db, QStringLiteral("X000000001"), kCorte, corte_apontado);
        // Points of the same operation under another scan code do not complete the row.
        apontar(*db, QStringLiteral("X000000099"), kCorte, 10);
        if (rqd > 0)
            planta::rqd(*db, kProm, kPai, rqd, false);
        if (!bloqueio_rota.isEmpty())
            db->exec(QStringLiteral(
                         "UPDATE Process_Flow_Report SET flcr_coletor_bloqueado = 1, flcr_coletor_bloqueado_memo = %1 "
                         "WHERE flcr_id = '%2'")
                         .arg(memo.isEmpty() ? QStringLiteral("NULL") : u'\'' + memo + u'\'', bloqueio_rota));
        if (corte_bloqueia)
            db->exec(QStringLiteral("UPDATE Operations_and_Activities SET oper_bloqueio = 1 WHERE oper_pkey = '%1'")
                         .arg(kCorte));

        ModalScript script;
        QList<Aviso> avisos;
        escanear_atividade(codigo, script, avisos, aviso.isEmpty() ? 0 : 1);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        if (aviso.isEmpty()) {
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
            return;
        }
        // Route refusals share the 300 px top; the close time depends on whether a message was
        // shown.
        recusada(avisos, aviso, fechar_ms, 300);
    }

    // bloqueio_local is set up as the global setting on, with Corte 5 of 10 (blocked) or 10 of 10
    // (free). Rows show that the procedure's verdict replaces the local one only when it returns a
    // row with a non-NULL BLOQUEAR. An empty or NULL message gives the plain text, and an imposed
    // block with no local reason has an empty description.
    void procedimento_de_restricao_decide_data()
    {
        QTest::addColumn<bool>("bloqueio_local");
        QTest::addColumn<QVariant>("mensagem"); // "-": no row
        QTest::addColumn<QVariant>("bloquear");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<int>("fechar_ms");
        // Typed NULL values, so the recordset cells are NULL of the declared column types rather
        // than invalid variants.
        const QVariant nulo = platform::db::null_of(QMetaType::fromType<QString>());
        const QVariant nulo_bool = platform::db::null_of(QMetaType::fromType<bool>());
        QTest::newRow("lifts the local block") << true << nulo << QVariant(false) << QString() << 0;
        QTest::newRow("confirms it") << true << QVariant(QString()) << QVariant(true)
                                     << continuidade_sem_mensagem("CORTE A LASER") << 10000;
        QTest::newRow("confirms it with its message")
            << true << QVariant(QStringLiteral(" Lote em análise ")) << QVariant(true)
            << continuidade_com_mensagem("Corte a laser", "Lote em análise") << 5000;
        QTest::newRow("imposes a block") << false << nulo << QVariant(true) << continuidade_sem_mensagem(QString())
                                         << 10000;
        QTest::newRow("imposes a block with its message")
            << false << QVariant(QStringLiteral("Peça retida")) << QVariant(true)
            << continuidade_com_mensagem(QString(), QStringLiteral("Peça retida")) << 5000;
        // An empty recordset leaves the local verdict in force, whichever it is.
        QTest::newRow("no row: the local block stands") << true << QVariant(QStringLiteral("-")) << QVariant()
                                                        << continuidade_sem_mensagem("CORTE A LASER") << 10000;
        QTest::newRow("no row: no block") << false << QVariant(QStringLiteral("-")) << QVariant() << QString() << 0;
        // With the procedure removed the scan still completes on the local verdict, and no error
        // box is shown.
        QTest::newRow("no such procedure: the local block stands")
            << true << QVariant(QStringLiteral("ausente")) << QVariant() << continuidade_sem_mensagem("CORTE A LASER")
            << 10000;
        QTest::newRow("no such procedure: no block")
            << false << QVariant(QStringLiteral("ausente")) << QVariant() << QString() << 0;
        // A NULL BLOQUEAR is not read as false, so the local block stands.
        QTest::newRow("no verdict: the local block stands")
            << true << nulo << nulo_bool << continuidade_sem_mensagem("CORTE A LASER") << 10000;
    }

    void procedimento_de_restricao_decide()
    {
        QFETCH(bool, bloqueio_local);
        QFETCH(QVariant, mensagem);
        QFETCH(QVariant, bloquear);
        QFETCH(QString, aviso);
        QFETCH(int, fechar_ms);
        setting(*db, QStringLiteral("ERP_COLETOR_OBRIG_OPONT_COMPLETO"), QStringLiteral("1"));
        // Corte at 5 of 10 keeps the earlier row incomplete under the setting; at 10 nothing
        // blocks locally.
        apontar(*db, QStringLiteral("X000000001"), kCorte, bloqueio_local ? 5 : 10);
        // The "ausente" marker removes the registration so the terminal finds no procedure; any
        // other value registers restricao with this row's answer.
        if (mensagem.toString() == QStringLiteral("ausente"))
            db->connection().procedures().remove(terminal_restricao());
        else
            db->connection().procedures().add(terminal_restricao(), restricao(mensagem, bloquear));

        ModalScript script;
        QList<Aviso> avisos;
        escanear_atividade(QStringLiteral("X000000002"), script, avisos, aviso.isEmpty() ? 0 : 1);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        if (aviso.isEmpty())
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        else
            recusada(avisos, aviso, fechar_ms, 300);
    }

    // Each rule alone blocks X000000002, and the terminal must pass that local verdict as
    // @bloquear with the matching @motivo code; with no rule it passes false and an empty motive.
    void procedimento_recebe_o_veredito_local_data()
    {
        QTest::addColumn<QString>("regra");
        QTest::addColumn<bool>("bloquear");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("nothing blocks") << "" << false << "";
        QTest::newRow("site setting") << "global" << true << "PARAMETRO_GLOBAL_CONTINUIDADE";
        QTest::newRow("routing sheet") << "rota" << true << "OPERACAO_BLOQUEADA_NA_ROTA";
        QTest::newRow("operation") << "cadastro" << true << "OPERACAO_BLOQUEADA_NO_CADASTRO";
    }

    void procedimento_recebe_o_veredito_local()
    {
        QFETCH(QString, regra);
        QFETCH(bool, bloquear);
        QFETCH(QString, motivo);
        if (regra == QStringLiteral("global"))
            setting(*db, QStringLiteral("ERP_COLETOR_OBRIG_OPONT_COMPLETO"), QStringLiteral("1"));
        // Flags Corte's row, which has nothing pointed and so still blocks the later Dobra scan.
        if (regra == QStringLiteral("rota"))
            db->exec(QStringLiteral(
                "UPDATE Process_Flow_Report SET flcr_coletor_bloqueado = 1 WHERE flcr_id = 'X000000001'"));
        if (regra == QStringLiteral("cadastro"))
            db->exec(QStringLiteral("UPDATE Operations_and_Activities SET oper_bloqueio = 1 WHERE oper_pkey = '%1'")
                         .arg(kCorte));
        QList<Parameter> recebidos;
        // Captures recebidos by reference, so the parameter list the terminal built is copied out
        // for the checks below.
        db->connection().procedures().add(terminal_restricao(), [&recebidos](Connection&, QList<Parameter>& params) {
            recebidos = params;
            // Lets every activity through, so that only what it received matters.
            return Recordset({ QStringLiteral("MENSAGEM"), QStringLiteral("BLOQUEAR") },
                             { QMetaType::fromType<QString>(), QMetaType::fromType<bool>() }, { { QString(), false } });
        });
        ModalScript script;
        QList<Aviso> avisos;
        escanear_atividade(QStringLiteral("X000000002"), script, avisos, 0);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(tela->estado(), Estado::Identificar_Operador);

        QStringList nomes;
        for (const Parameter& p : recebidos)
            nomes << p.name;
        // Names and order must match exactly, ten parameters ending with the local verdict.
        QCOMPARE(
            nomes,
            (QStringList { "@flcr_pkey", "@flcr_pror_fkey", "@flcr_ouqu_fkey", "@flcr_oper_fkey", "@flcr_prom_fkey",
                           "@flcr_sequencia", "@pror_prod_fkey", "@tcpr_pkey", "@bloquear", "@motivo" }));
        const auto valor = [&](const char* nome) {
            return platform::db::find_parameter(recebidos, QString::fromLatin1(nome))->value;
        };
        QCOMPARE(valor("@flcr_pkey").toString(), tela->contexto().sFlcr_Pkey);
        QCOMPARE(valor("@flcr_pror_fkey").toString(), kPror);
        QCOMPARE(valor("@flcr_ouqu_fkey").toString(), kTorno);
        // The scanned X000000002 is Dobra, so the operation key passed is Dobra's, not that of the
        // blocking row.
        QCOMPARE(valor("@flcr_oper_fkey").toString(), kDobra);
        QCOMPARE(valor("@flcr_prom_fkey").toString(), kProm);
        QCOMPARE(valor("@flcr_sequencia").toInt(), 0);
        QCOMPARE(valor("@pror_prod_fkey").toString(), kPai);
        QCOMPARE(valor("@tcpr_pkey").toString(), QString());
        QCOMPARE(valor("@bloquear").toBool(), bloquear);
        QCOMPARE(valor("@motivo").toString(), motivo);
    }

    // The minimum is set on Solda (X000000003) and measured from Dobra's latest slice end to the
    // clock. Ends one second apart fall on either side of a minute boundary, so the count is of
    // minute boundaries crossed, not seconds elapsed. A fractional minimum shows its whole part
    // (30.75 → "30") and still refuses. Zero, negative or NULL minimums and an open slice skip the
    // check.
    void tempo_minimo_data()
    {
        QTest::addColumn<QVariant>("minutos");
        QTest::addColumn<QString>("fim"); // end of Dobra's latest slice; "NULL": still open
        QTest::addColumn<QString>("aviso_minutos"); // empty: accepted
        QTest::newRow("29 minute boundaries ago") << QVariant(30) << "'2026-03-10 07:31:00'"
                                                  << "30";
        QTest::newRow("30 minute boundaries ago") << QVariant(30) << "'2026-03-10 07:30:59'"
                                                  << "";
        QTest::newRow("the latest end counts") << QVariant(30) << "'2026-03-10 07:45:00'"
                                               << "30";
        QTest::newRow("fraction of a minute dropped") << QVariant(30.75) << "'2026-03-10 07:31:00'"
                                                      << "30";
        QTest::newRow("an open slice has no end") << QVariant(30) << "NULL"
                                                  << "";
        QTest::newRow("no minimum") << QVariant(0) << "'2026-03-10 07:59:00'"
                                    << "";
        QTest::newRow("negative minimum") << QVariant(-5) << "'2026-03-10 07:59:00'"
                                          << "";
        QTest::newRow("NULL minimum") << QVariant() << "'2026-03-10 07:59:00'"
                                      << "";
    }

    void tempo_minimo()
    {
        QFETCH(QVariant, minutos);
        QFETCH(QString, fim);
        QFETCH(QString, aviso_minutos);
        // An invalid QVariant is written as SQL NULL; otherwise the value's string form (e.g.
        // "30.75") goes into the statement.
        db->exec(QStringLiteral(
                     "UPDATE Operations_and_Activities SET oper_tempo_minimo_anterior = %1 WHERE oper_pkey = '%2'")
                     .arg(minutos.isValid() ? minutos.toString() : QStringLiteral("NULL"), kSolda));
        // The key returned for Dobra's points ties both slices to it; the first slice ends long
        // before the second, so only the later end is measured.
        const QString dobra = apontar(*db, QStringLiteral("X000000002"), kDobra, 10);
        fatia(*db, dobra, QStringLiteral("2026-03-10 06:00:00"), QStringLiteral("'2026-03-10 06:30:00'"));
        fatia(*db, dobra, QStringLiteral("2026-03-10 07:00:00"), fim);

        ModalScript script;
        QList<Aviso> avisos;
        escanear_atividade(QStringLiteral("X000000003"), script, avisos, aviso_minutos.isEmpty() ? 0 : 1);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        if (aviso_minutos.isEmpty()) {
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
            return;
        }
        recusada(
            avisos,
            QStringLiteral("Acesso Negado!\r\nEsta atividade exige um tempo mínimo de ") + aviso_minutos
                + QStringLiteral(" minutos em relação à atividade anterior.\r\n\r\nAtividade anterior:\r\n\r\nDOBRA"),
            10000, 300);
    }

    // Both rework operations follow the scanned Dobra row in sequence 1 and must be fully pointed,
    // with RQD added, before the scan is let through. Rework points under any scan code of the
    // same programming count. Missing ones are listed in route order joined by "/" (e.g. solda 0
    // and pintura 9 list both).
    void retrabalho_pendente_data()
    {
        QTest::addColumn<double>("solda_refeita");
        QTest::addColumn<double>("pintura_refeita");
        QTest::addColumn<double>("rqd");
        QTest::addColumn<QString>("pendentes"); // empty: accepted
        QTest::newRow("both short, listed in route order")
            << 0.0 << 9.0 << 0.0 << "RETRABALHO DE SOLDA/RETRABALHO DE PINTURA";
        QTest::newRow("one done under any scan code") << 10.0 << 0.0 << 0.0 << "RETRABALHO DE PINTURA";
        QTest::newRow("both done") << 10.0 << 10.0 << 0.0 << "";
        QTest::newRow("RQD covers what is short") << 8.0 << 8.0 << 2.0 << "";
    }

    void retrabalho_pendente()
    {
        QFETCH(double, solda_refeita);
        QFETCH(double, pintura_refeita);
        QFETCH(double, rqd);
        QFETCH(QString, pendentes);
        // Sequence 1: the scanned activity first, both rework operations after it.
        linha(*db, QStringLiteral("Y000000001"), kDobra, 1, 1);
        linha(*db, QStringLiteral("Y000000002"), kRetrabalhoSolda, 2, 1);
        linha(*db, QStringLiteral("Y000000003"), kRetrabalhoPintura, 3, 1);
        // Rework pointed in another sequence still counts; another programming does not.
        apontar(*db, QStringLiteral("Z000000001"), kRetrabalhoSolda, solda_refeita);
        apontar(*db, QStringLiteral("Y000000003"), kRetrabalhoPintura, pintura_refeita);
        // Ten Solda rework points in kProm2 leave the short count for this programming unchanged.
        apontar(*db, QStringLiteral("W000000001"), kRetrabalhoSolda, 10, kJose, true, kProm2);
        if (rqd > 0)
            planta::rqd(*db, kProm, kPai, rqd, false);

        ModalScript script;
        QList<Aviso> avisos;
        escanear_atividade(QStringLiteral("Y000000001"), script, avisos, pendentes.isEmpty() ? 0 : 1);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        if (pendentes.isEmpty()) {
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
            return;
        }
        recusada(
            avisos,
            QStringLiteral("Acesso Negado!\r\nExistem uma ou mais atividades de RETRABALHO que precisam ser concluídas "
                           "totalmente para liberar atividades seguintes.\r\n\r\nRetrabalhos Pendentes:")
                + pendentes,
            10000, 300);
    }

    // A rework or free operation skips the route checks even when every check would block. A Solda
    // row with either flag NULL is also accepted, so a NULL flag does not bring the checks back.
    // The balance check still applies: a free operation with its 10 units pointed gets the balance
    // refusal.
    void operacao_livre_ou_de_retrabalho_nao_verifica_a_rota_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::addColumn<QString>("nulo"); // a flag read as NULL
        QTest::addColumn<double>("apontado");
        QTest::addColumn<bool>("aceita");
        QTest::newRow("rework operation") << kRetrabalhoSolda << "" << 0.0 << true;
        QTest::newRow("free operation") << kEmbalagem << "" << 0.0 << true;
        QTest::newRow("NULL rework flag") << kSolda << "oper_op_retrabalho" << 0.0 << true;
        QTest::newRow("NULL free flag") << kSolda << "oper_operacao_livre" << 0.0 << true;
        QTest::newRow("free operation, nothing pending") << kEmbalagem << "" << 10.0 << false;
    }

    void operacao_livre_ou_de_retrabalho_nao_verifica_a_rota()
    {
        QFETCH(QString, operacao);
        QFETCH(QString, nulo);
        QFETCH(double, apontado);
        QFETCH(bool, aceita);
        // Every route check would refuse a normal operation here.
        setting(*db, QStringLiteral("ERP_COLETOR_OBRIG_OPONT_COMPLETO"), QStringLiteral("1"));
        linha(*db, QStringLiteral("Y000000001"), kCorte, 1, 1);
        linha(*db, QStringLiteral("Y000000002"), operacao, 2, 1);
        // A rework row after the scanned one, with nothing pointed, adds the rework check to the
        // blocks.
        linha(*db, QStringLiteral("Y000000003"), kRetrabalhoPintura, 3, 1);
        db->exec(
            QStringLiteral("UPDATE Process_Flow_Report SET flcr_coletor_bloqueado = 1 WHERE flcr_id = 'Y000000002'"));
        if (!nulo.isEmpty())
            db->exec(QStringLiteral("UPDATE Operations_and_Activities SET %1 = NULL WHERE oper_pkey = '%2'")
                         .arg(nulo, operacao));
        // With 0 pointed the balance stays open; with 10 it is spent.
        apontar(*db, QStringLiteral("Y000000002"), operacao, apontado);

        ModalScript script;
        QList<Aviso> avisos;
        escanear_atividade(QStringLiteral("Y000000002"), script, avisos, aceita ? 0 : 1);
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        if (aceita)
            QCOMPARE(tela->estado(), Estado::Identificar_Operador);
        else
            recusada(avisos, kSaldoAtingido, 3000, 850);
    }

    // Esc must drop the typed code and return to the idle page without a lookup: the first
    // statement is armed to fail, so any query would raise a box and script.shown() would not be
    // empty.
    void esc_volta_ao_ponto_livre_sem_consultar()
    {
        QTest::keyClick(tela.get(), Qt::Key_F2);
        QTest::keyClicks(tela->txtCodBar, QStringLiteral("X000000001"));
        db->fail_statement(1);
        ModalScript script;
        QTest::keyClick(tela->txtCodBar, Qt::Key_Escape);
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(tela->estado(), Estado::Livre);
        QCOMPARE(tela->tabColetor->selected(), 1);
    }

    // comando is the index of the statement made to fail: 1 is the activity read, and 4 falls in
    // the route checks, which run because the setting is on.
    void falha_do_banco_mostra_o_erro_e_pede_nova_leitura_data()
    {
        QTest::addColumn<int>("comando");
        QTest::newRow("reading the activity") << 1;
        QTest::newRow("in the route checks") << 4;
    }

    void falha_do_banco_mostra_o_erro_e_pede_nova_leitura()
    {
        QFETCH(int, comando);
        setting(*db, QStringLiteral("ERP_COLETOR_OBRIG_OPONT_COMPLETO"), QStringLiteral("1"));
        QTest::keyClick(tela.get(), Qt::Key_F2);
        // Whatever was left open is undone before the box.
        mod_Coletor::Transacao(0);
        db->fail_statement(comando);
        ModalScript script;
        script.answer(platform::ui::press(QMessageBox::Ok));
        // The single Ok answer is for the error box; the form must not show a second box
        // afterwards.
        escanear(tela->txtCodBar, QStringLiteral("X000000002"));
        QVERIFY2(script.failures().isEmpty(), qPrintable(falhas(script)));
        QCOMPARE(script.shown().size(), 1);
        // The box carries the simulated failure's own text.
        QVERIFY(script.shown()[0].text.contains(QStringLiteral("Falha simulada")));
        // After the failure no transaction is left open and the nesting level is back to 0.
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        // As with an invalid code, the form stays on identification with an empty, enabled field
        // and no row key in the context.
        QCOMPARE(tela->estado(), Estado::Identificar_Atividade);
        QVERIFY(tela->contexto().sFlcr_Pkey.isEmpty());
        QVERIFY(tela->txtCodBar->text().isEmpty());
        QVERIFY(tela->txtCodBar->isEnabled());
    }

private:
    // One name used for both add and remove, so the terminal's call and the registration match.
    static QString terminal_restricao() { return QStringLiteral("SP_FLUXO_TOLVEX_RESTRICAO_APONTAMENTO_V01"); }
};

// QTEST_MAIN supplies main and an application object; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestIdentificacaoAtividade)
#include "tst_identificacao_atividade.moc"
