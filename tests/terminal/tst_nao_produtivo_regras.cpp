// Non-productive appointments and internal service orders on the terminal's rules, without a
// window, on the demo plant: the open appointment of each target, the rows a start and a
// conclusion write, the order's id and number, a failure at every statement, and eight
// programs opening orders on one file at once (this executable started again as a helper).
#include "core/mod_Coletor.h"
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/Clock.h"
#include "platform/db/connection_sqlite.h"
#include "terminal/Nao_Produtivo.h"
#include "terminal/Terminal.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/Terminais.h"
#include "tests/terminal/planta_demo.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::db::Clock;
using Situacao = terminal::AberturaNaoProdutivo::Situacao;

namespace {

// When an environment variable with this name holds a file path, main runs as a helper on that
// file instead of running the tests.
constexpr const char* kPapel = "TST_NAO_PRODUTIVO_ORDEM";

// Badge of the operator whose key is 010011001, the key the expected rows show.
const QString kJoao = QStringLiteral("A7K1001");
const QString kJoaoChave = QStringLiteral("010011001");
// kTorno and kSolda are equipment keys. kLimpeza, kTreinamento and kCorretiva are activities, and
// kCorretiva is the one that asks for an internal order when its target is an equipment.
const QString kTorno = QStringLiteral("030001");
const QString kSolda = QStringLiteral("020001");
const QString kLimpeza = QStringLiteral("{0A000000-0000-4000-8000-000000000030}");
const QString kTreinamento = QStringLiteral("{0A000000-0000-4000-8000-000000000031}");
const QString kCorretiva = QStringLiteral("{0A000000-0000-4000-8000-000000000032}");

using planta::as;

terminal::OrdemInterna ordem(bool parada)
{
    // The fields are nature, type, area, description and equipment stopped. The blanks around the
    // description are expected to be trimmed on storing, as numero_da_ordem shows.
    return { QStringLiteral("C"), QStringLiteral("02"), QStringLiteral("3"), QStringLiteral("  Vazamento de óleo  "),
             parada };
}

// The helper's part: João opens an order for the lathe on the file, as one terminal would.
int abrir_ordem_no_arquivo(const QString& arquivo)
{
    // The return value of trabalhar_como_terminal becomes the helper process's exit code through
    // main. A refusal is thrown as platform::Error rather than ignored, so that the parent sees
    // the helper fail.
    return testsupport::trabalhar_como_terminal(arquivo, [] {
        terminal::Terminal t;
        if (!t.Identificar_Operador(kJoao, terminal::Pagina::NaoProdutivo).aceito)
            throw platform::Error(-1, QStringLiteral("tst_nao_produtivo_regras"),
                                  QStringLiteral("o operador foi recusado"));
        t.Preparar_Apontamento_Nao_Produtivo(kCorretiva, kTorno);
        // ordem(true) marks the equipment as stopped, so each helper writes an order together with
        // its downtime appointment.
        t.Iniciar_Apontamento_Nao_Produtivo(ordem(true));
    });
}

} // namespace

// db, abrir, fechar and the shared connection come from planta::PlantaDemo.
class TestNaoProdutivoRegras : public QObject, private planta::PlantaDemo
{
    Q_OBJECT

    QVariant valor(const QString& sql) { return db->scalar(sql); }
    QString texto_sqlite(const QString& sql) { return db->raw_text(sql); }
    // The snapshot is planta::retrato followed by each order's id and closing time, with "-" for
    // an order still open. Tests compare snapshots to prove that a refused or failed step wrote
    // nothing.
    QString retrato()
    {
        return planta::retrato(*db)
            + texto_sqlite(QStringLiteral("SELECT GROUP_CONCAT(osin_id || ':' "
                                          "|| IFNULL(osin_data_hora_fechamento, "
                                          "'-')) FROM OS_Interna"));
    }

    // João identified on the non-productive page, as state 8 finds him.
    void identificar(const QString& cracha = kJoao)
    {
        // A new Terminal is built each time, which drops the context of the previous one, as a
        // fresh screen would.
        t = std::make_unique<terminal::Terminal>();
        QVERIFY(t->Identificar_Operador(cracha, terminal::Pagina::NaoProdutivo).aceito);
    }

    // The helper returns the new appointment's key, which is empty when nothing was started (an
    // order without a stopped equipment, for instance).
    QString iniciar(const QString& oper, const QString& equipamento,
                    const std::optional<terminal::OrdemInterna>& os = std::nullopt)
    {
        identificar();
        t->Preparar_Apontamento_Nao_Produtivo(oper, equipamento);
        t->Iniciar_Apontamento_Nao_Produtivo(os);
        return t->contexto().sPrmd_Pkey;
    }

private slots:
    void init() { abrir(); }

    void cleanup() { fechar(); }

    // Each target finds its own open appointment; the rows of a start have the columns of a
    // non-productive appointment and its one running slice.
    void alvos_e_colunas()
    {
        // Every written time below comes from this fixed clock, so the stored start is 10:00:59.
        Clock::set_fixed(as("10:00:59"));
        identificar();
        // Index 0 is the operator target and 1 the equipment target. Both are free before any
        // start.
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(0).situacao, Situacao::Novo);
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(1).situacao, Situacao::Novo);
        const QString operador = iniciar(kLimpeza, QString());
        const QString equipamento = iniciar(kTreinamento, kTorno);
        // The two starts give two distinct appointments, one per target.
        QVERIFY(!operador.isEmpty() && !equipamento.isEmpty() && operador != equipamento);

        const auto colunas = [&](const QString& prmd) {
            return texto_sqlite(
                QStringLiteral("SELECT IFNULL(prmd_tcpr_fkey, '-') || '/' || IFNULL(prmd_ouqu_fkey, '-') || '/' || "
                               "IFNULL(prmd_prod_fkey, '-') || IFNULL(prmd_prom_fkey, '-') || IFNULL(prmd_oper_code, "
                               "'-') || IFNULL(prmd_id, '-') || IFNULL(prmd_osin_id, '-') || '/' || prmd_concluido || "
                               "prmd_equip_parado || prmd_tempo_producao || prmd_tempo_nao_produtivo || '/' || "
                               "prmd_apon_date || '/' || pmdt_inicio || '/' || IFNULL(pmdt_fim, '-') || '/' || "
                               "pmdt_total_minutos || pmdt_is_setup || pmdt_is_retrabalho || "
                               "IFNULL(pmdt_interrupcao_oper_fkey, '-') FROM Production_Order_Moviment_Detail "
                               "INNER JOIN Production_Order_Moviment_Detail_Times ON pmdt_prmd_fkey = prmd_pkey "
                               "WHERE prmd_pkey = '%1'")
                    .arg(prmd));
        };
        // In order: the operator key, no equipment, five NULL production links, four zeros
        // (concluded, equipment stopped, production time, non-productive time), the appointment
        // date, a slice start at the clock, no end, and zero minutes with no setup, rework or
        // interruption.
        QCOMPARE(colunas(operador),
                 QStringLiteral("010011001/-/-----/0000/2026-12-14 10:00:59/2026-12-14 10:00:59/-/000-"));
        QCOMPARE(colunas(equipamento),
                 QStringLiteral("010011001/030001/-----/0000/2026-12-14 10:00:59/2026-12-14 10:00:59/-/000-"));

        // A fresh terminal must find the appointment again through Carregar alone.
        identificar();
        terminal::AberturaNaoProdutivo r = t->Carregar_Apontamento_Nao_Produtivo(0);
        QCOMPARE(r.situacao, Situacao::Carregado);
        QCOMPARE(r.atividade, QStringLiteral("LIMPEZA E ORGANIZAÇÃO"));
        // An operator-target appointment shows "N/A" for equipment, has no order and leaves
        // sOuqu_Pkey empty.
        QCOMPARE(r.equipamento, QStringLiteral("N/A"));
        QVERIFY(!r.alvo_equipamento && !r.ordem);
        QCOMPARE(r.inicio, as("10:00:59"));
        QCOMPARE(t->contexto().sPrmd_Pkey, operador);
        QVERIFY(t->contexto().sOuqu_Pkey.isEmpty());

        r = t->Carregar_Apontamento_Nao_Produtivo(1);
        QCOMPARE(r.situacao, Situacao::Carregado);
        QCOMPARE(r.atividade, QStringLiteral("TREINAMENTO"));
        QCOMPARE(r.equipamento, QStringLiteral("TORNO CNC [Usinagem - TCN-01]"));
        QVERIFY(r.alvo_equipamento);
        QCOMPARE(t->contexto().sPrmd_Pkey, equipamento);
        // Loading the equipment target fills equipment, appointment and activity into the context.
        QCOMPARE(t->contexto().sOuqu_Pkey, kTorno);
        QCOMPARE(t->contexto().sOper_Pkey, kTreinamento);

        // Another operator's appointments are not his; an open one without a slice shows nothing.
        db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_tcpr_fkey, "
                                "prmd_oper_fkey, prmd_concluido) VALUES ('{0F000000-0000-4000-8000-0000000000A1}', "
                                "'010011002', '%1', 0)")
                     .arg(kLimpeza));
        // The appointment inserted just above has key 010011002 and no slice: for B3M1002 the
        // operator target reports SemFatia and leaves the context empty, while his equipment
        // target is still new.
        identificar(QStringLiteral("B3M1002"));
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(0).situacao, Situacao::SemFatia);
        QVERIFY(t->contexto().sPrmd_Pkey.isEmpty());
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(1).situacao, Situacao::Novo);
    }

    void alvo_operador_bloqueado_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("bloqueado");
        // Only the exact text "1" blocks the operator target; "0", any other text and a missing
        // row do not.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("other") << "S" << false;
        QTest::newRow("none") << QString() << false;
    }

    void alvo_operador_bloqueado()
    {
        QFETCH(QString, valor);
        QFETCH(bool, bloqueado);
        db->exec(QStringLiteral("DELETE FROM KYX_Setting WHERE sett_pkey = 'ERP_COLETOR_BLOCK_AP_NP_OPERADOR'"));
        // A null QString leaves the setting row absent after the delete above.
        if (!valor.isNull())
            db->exec(QStringLiteral("INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES "
                                    "('ERP_COLETOR_BLOCK_AP_NP_OPERADOR', '%1')")
                         .arg(valor));
        QCOMPARE(terminal::alvo_operador_bloqueado(), bloqueado);
        // The per-state load reports the same flag as the free function.
        QCOMPARE(terminal::Terminal().Carregar_Estado(terminal::Estado::NP_Escolher_Alvo).alvo_operador_bloqueado,
                 bloqueado);
    }

    void minutos_data()
    {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("termino"); // the end stored
        QTest::addColumn<int>("minutos");
        // The seconds of both ends are dropped. From 10:00:59 to 10:01:00 the minutes 10:00 and
        // 10:01 differ, which gives 1 minute and an end stored at 10:01:00.
        QTest::newRow("start's last second, next minute") << "10:00:59"
                                                          << "10:01:00"
                                                          << "10:01:00" << 1;
        QTest::newRow("same minute") << "10:00:00"
                                     << "10:00:59"
                                     << "10:00:00" << 0;
        // Start 20:39:10 and end 20:39:40 share a minute, so the stored end is the start itself,
        // which is later than 20:39:00, and the total is 0.
        QTest::newRow("same minute, started past its first second") << "20:39:10"
                                                                    << "20:39:40"
                                                                    << "20:39:10" << 0;
        // 10:00:30 to 11:15:10 becomes 10:00 to 11:15: 75 minutes, with the end stored at
        // 11:15:00.
        QTest::newRow("an hour and a quarter") << "10:00:30"
                                               << "11:15:10"
                                               << "11:15:00" << 75;
    }

    // Seconds count at neither end; the slice ends at the end's minute, or at its own start
    // when it began later in that minute.
    void minutos()
    {
        QFETCH(QString, inicio);
        QFETCH(QString, fim);
        QFETCH(QString, termino);
        QFETCH(int, minutos);
        // The clock is fixed at the start and again at the end, so both stored times are exact.
        Clock::set_fixed(as(qPrintable(inicio)));
        const QString prmd = iniciar(kLimpeza, QString());
        Clock::set_fixed(as(qPrintable(fim)));
        identificar();
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(0).situacao, Situacao::Carregado);
        // A conclusion that succeeds returns no refusal, which is an empty optional.
        QVERIFY(!t->Concluir_Apontamento_Nao_Produtivo({}));
        QCOMPARE(valor(QStringLiteral("SELECT pmdt_fim FROM Production_Order_Moviment_Detail_Times "
                                      "WHERE pmdt_prmd_fkey = '%1'")
                           .arg(prmd))
                     .toDateTime(),
                 as(qPrintable(termino)));
        // The pattern reads: the slice's minutes, no interruption, the same minutes as the
        // non-productive total, concluded 1, quantity 0 and production time 0.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT pmdt_total_minutos || '/' || "
                                             "IFNULL(pmdt_interrupcao_oper_fkey, '-') || '/' || "
                                             "prmd_tempo_nao_produtivo || '/' || prmd_concluido || prmd_qtde || "
                                             "prmd_tempo_producao FROM Production_Order_Moviment_Detail INNER JOIN "
                                             "Production_Order_Moviment_Detail_Times ON pmdt_prmd_fkey = prmd_pkey "
                                             "WHERE prmd_pkey = '%1'")
                                  .arg(prmd)),
                 QStringLiteral("%1/-/%1/100").arg(minutos));
        // Concluded, it is found no more.
        identificar();
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(0).situacao, Situacao::Novo);
    }

    void aberto_em_outro_terminal_data()
    {
        QTest::addColumn<QString>("equipamento"); // empty: the operator
        QTest::newRow("operator") << QString();
        QTest::newRow("equipment") << kTorno;
    }

    // The target was free when it was chosen, and the operator started one of its kind on
    // another terminal meanwhile (another activity, another equipment): refused, nothing
    // written. The other kind of target is still free.
    void aberto_em_outro_terminal()
    {
        // The equipment row uses the lathe on this terminal and the welder on the other, so the
        // two appointments differ in activity and equipment but share the target kind.
        QFETCH(QString, equipamento);
        identificar();
        // The target is checked free before the other terminal acts, so the refusal below comes
        // from the check at start time.
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(equipamento.isEmpty() ? 0 : 1).situacao, Situacao::Novo);
        t->Preparar_Apontamento_Nao_Produtivo(kLimpeza, equipamento);
        terminal::Terminal outro;
        QVERIFY(outro.Identificar_Operador(kJoao, terminal::Pagina::NaoProdutivo).aceito);
        outro.Preparar_Apontamento_Nao_Produtivo(kTreinamento, equipamento.isEmpty() ? QString() : kSolda);
        // The other terminal's start succeeds, which makes this terminal's target taken.
        QVERIFY(!outro.Iniciar_Apontamento_Nao_Produtivo());

        const QString antes = retrato();
        const std::optional<terminal::Recusa> r = t->Iniciar_Apontamento_Nao_Produtivo();
        QVERIFY(r);
        QCOMPARE(r->texto, QStringLiteral("Este apontamento já foi iniciado em outro terminal."));
        // The snapshot is unchanged and no transaction is left open, so the refused start is
        // rolled back entirely.
        QCOMPARE(retrato(), antes);
        QVERIFY(t->contexto().sPrmd_Pkey.isEmpty());
        QVERIFY(!mod_Coletor::gobjConexao->in_transaction());
        // Nor may an order be opened for it.
        if (!equipamento.isEmpty()) {
            t->Preparar_Apontamento_Nao_Produtivo(kCorretiva, equipamento);
            // An order start for the taken equipment is also refused, and the snapshot shows that
            // no order row was written.
            QVERIFY(t->Iniciar_Apontamento_Nao_Produtivo(ordem(true)));
            QCOMPARE(retrato(), antes);
        }

        // The opposite target kind is still free, so this start succeeds.
        t->Preparar_Apontamento_Nao_Produtivo(kLimpeza, equipamento.isEmpty() ? kTorno : QString());
        QVERIFY(!t->Iniciar_Apontamento_Nao_Produtivo());
    }

    // Concluded on another terminal first: the second conclusion changes nothing and writes no
    // answers.
    void concluido_em_outro_terminal()
    {
        const QString atributo = QStringLiteral("{1A000000-0000-4000-8000-0000000000C1}");
        iniciar(kLimpeza, QString());
        identificar();
        t->Carregar_Apontamento_Nao_Produtivo(0);
        // The copy holds the same loaded context and acts as a second terminal working on the same
        // appointment.
        terminal::Terminal segundo = *t;
        Clock::advance_minutes(4);
        // The first conclusion succeeds four minutes later and stores the answer "primeiro".
        QVERIFY(!t->Concluir_Apontamento_Nao_Produtivo(
            { { atributo, QStringLiteral("catv_value_string"), QStringLiteral("primeiro") } }));
        const QString antes = retrato();
        Clock::advance_minutes(4);
        const std::optional<terminal::Recusa> r = segundo.Concluir_Apontamento_Nao_Produtivo(
            { { atributo, QStringLiteral("catv_value_string"), QStringLiteral("segundo") } });
        QVERIFY(r);
        QCOMPARE(r->texto, QStringLiteral("Este apontamento já foi concluído em outro terminal."));
        // This refusal closes after 5000 ms, and the unchanged snapshot shows that the second
        // conclusion wrote nothing.
        QCOMPARE(r->fechar_ms, 5000);
        QCOMPARE(retrato(), antes);
    }

    // Every read that guards a write carries its lock hints in the text the server is sent.
    void pistas_de_bloqueio_no_servidor()
    {
        // The reference to comandos taken below stays valid after the move into gobjConexao,
        // because moving a unique_ptr does not move the object it owns.
        auto gravadora = std::make_unique<testsupport::ConexaoGravadora>(std::move(mod_Coletor::gobjConexao));
        // The recorder is asked to behave as a server connection, so the statements are produced
        // and recorded with their server lock hints.
        gravadora->como_servidor = true;
        const QStringList& comandos = gravadora->comandos;
        mod_Coletor::gobjConexao = std::move(gravadora);

        // Each hint below comes from one of these steps: a start, a conclusion and an order start.
        iniciar(kLimpeza, QString());
        identificar();
        t->Carregar_Apontamento_Nao_Produtivo(0);
        QVERIFY(!t->Concluir_Apontamento_Nao_Produtivo({}));
        iniciar(kCorretiva, kSolda, ordem(true));

        const QString texto = comandos.join(u'\n');
        const std::pair<const char*, const char*> pistas[] = {
            { "start: the target still free",
              "SELECT COUNT(0) AS Total FROM Production_Order_Moviment_Detail WITH "
              "(UPDLOCK, HOLDLOCK) INNER JOIN Techinical_Production" },
            { "start: the order's id", "FROM OS_Interna WITH (TABLOCKX, HOLDLOCK)" },
            { "conclusion: not concluded",
              "SELECT prmd_concluido FROM Production_Order_Moviment_Detail WITH "
              "(UPDLOCK, ROWLOCK) WHERE prmd_pkey = ?" },
            { "conclusion: the open slice",
              "FROM Production_Order_Moviment_Detail_Times WITH (UPDLOCK, ROWLOCK) "
              "WHERE pmdt_pkey = ? AND pmdt_fim IS NULL" },
            { "conclusion: the guarded write", "WHERE prmd_pkey = ? AND prmd_concluido = 0" },
        };
        // Each hint is looked for as a substring of every recorded statement joined together, and
        // a failure names its step.
        for (const auto& [passo, pista] : pistas)
            QVERIFY2(texto.contains(QString::fromUtf8(pista)), passo);
    }

    // The conclusion mends every non-productive total that differs from its slices' sum, and
    // leaves NULL totals, rows without slices and production appointments as they are.
    void reparo_dos_totais()
    {
        // This appointment's slices are set to 30 minutes and its total to 5, so its total differs
        // from the sum of its slices.
        const QString ana = QStringLiteral("{0E000000-0000-4000-8000-000000000005}");
        db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail_Times SET pmdt_total_minutos = 30 "
                                "WHERE pmdt_prmd_fkey = '%1'")
                     .arg(ana));
        db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_tempo_nao_produtivo = 5 "
                                "WHERE prmd_pkey = '%1'")
                     .arg(ana));
        // np adds a concluded non-productive appointment of key 010011003 with the given total
        // and, when fatia is set, one slice of 12 minutes.
        const auto np = [&](const char* chave, const char* total, bool fatia) {
            db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail (prmd_pkey, prmd_tcpr_fkey, "
                                    "prmd_oper_fkey, prmd_concluido, prmd_tempo_nao_produtivo) VALUES ('%1', "
                                    "'010011003', '%2', 1, %3)")
                         .arg(QString::fromLatin1(chave), kLimpeza, QString::fromLatin1(total)));
            if (fatia)
                db->exec(QStringLiteral("INSERT INTO Production_Order_Moviment_Detail_Times (pmdt_pkey, "
                                        "pmdt_prmd_fkey, pmdt_inicio, pmdt_total_minutos) VALUES (NEWID(), '%1', "
                                        "'2026-12-01 08:00', 12)")
                             .arg(QString::fromLatin1(chave)));
        };
        // A NULL total must stay NULL even though a slice exists.
        np("{0F000000-0000-4000-8000-0000000000B1}", "NULL", true);
        // A total with no slices to sum must stay 99.
        np("{0F000000-0000-4000-8000-0000000000B2}", "99", false);
        // A production appointment with a wrong total is not the repair's.
        db->exec(QStringLiteral("UPDATE Production_Order_Moviment_Detail SET prmd_tempo_nao_produtivo = 7 WHERE "
                                "prmd_pkey = '{0E000000-0000-4000-8000-000000000001}'"));

        iniciar(kLimpeza, QString());
        identificar();
        t->Carregar_Apontamento_Nao_Produtivo(0);
        // The repair runs as part of this conclusion.
        t->Concluir_Apontamento_Nao_Produtivo({});

        const auto total = [&](const QString& prmd) {
            return texto_sqlite(QStringLiteral("SELECT IFNULL(prmd_tempo_nao_produtivo, 'NULL') FROM "
                                               "Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                                    .arg(prmd));
        };
        // 30 is the sum of the appointment's slices after the update, which replaces the total of
        // 5.
        QCOMPARE(total(ana), QStringLiteral("30"));
        QCOMPARE(total(QStringLiteral("{0F000000-0000-4000-8000-0000000000B1}")), QStringLiteral("NULL"));
        QCOMPARE(total(QStringLiteral("{0F000000-0000-4000-8000-0000000000B2}")), QStringLiteral("99"));
        QCOMPARE(total(QStringLiteral("{0E000000-0000-4000-8000-000000000001}")), QStringLiteral("7"));
    }

    void numero_da_ordem_data()
    {
        QTest::addColumn<QStringList>("guardados");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("numero");
        QTest::newRow("first order") << QStringList() << 1 << "0000000001";
        // Leading zeros still count as digits, so the highest number is 10 and the next is 11,
        // padded to ten digits. The id is 3 after two rows.
        QTest::newRow("leading zeros and none") << QStringList { "000000009", "10" } << 3 << "0000000011";
        // Only "7" is all digits, so the next number is 8. The ten rows take ids 1 to 10, so the
        // new id is 11.
        QTest::newRow("not all digits") << QStringList {
            "7", "1.5", "1e5", "-", "", " 12", "12 ", "+20", "$30", "NULL"
        } << 11 << "0000000008";
        // A number too long to add to is skipped, so 5 is the highest and 6 comes next.
        QTest::newRow("too long to add to") << QStringList { "5", "99999999999999999999" } << 3 << "0000000006";
        // Numbers wider than ten digits keep their width: 12345678901 gives 12345678902.
        QTest::newRow("past ten digits") << QStringList { "12345678901" } << 2 << "12345678902";
    }

    // The order of a running equipment: the order alone, numbered from the all-digit numbers.
    void numero_da_ordem()
    {
        QFETCH(QStringList, guardados);
        QFETCH(int, id);
        QFETCH(QString, numero);
        db->exec(QStringLiteral("DELETE FROM OS_Interna"));
        int n = 0;
        for (const QString& guardado : guardados)
            db->exec(QStringLiteral("INSERT INTO OS_Interna (osin_id, osin_docu_numb) VALUES (%1, %2)")
                         .arg(++n)
                         .arg(guardado == u"NULL" ? guardado : u'\'' + guardado + u'\''));
        Clock::set_fixed(as("09:12:34"));
        const int apontamentos = valor(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Detail")).toInt();
        // With the equipment not stopped, only the order is written, and no appointment is created
        // or loaded.
        iniciar(kCorretiva, kSolda, ordem(false));
        QVERIFY(t->contexto().sPrmd_Pkey.isEmpty());
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM Production_Order_Moviment_Detail")).toInt(), apontamentos);
        // The expected row: the new number, type 02, the welder, registration and opening at the
        // clock, no closing, the trimmed description, an empty action, nature C, area 3, zero
        // times, updating user 0000000000 and issuer João's key.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT osin_id || '|' || osin_docu_numb || '|' || osin_tosi_fkey || '|' "
                                             "|| osin_ouqu_fkey || '|' || osin_regi_date || '|' || "
                                             "osin_data_hora_abertura || '|' || IFNULL(osin_data_hora_fechamento, "
                                             "'-') || '|' || osin_descricao_problema || '|' || osin_acao_tomada || "
                                             "'|' || osin_natureza || '|' || osin_arfab_id || '|' || "
                                             "osin_tempo_total_os || '|' || osin_tempo_total_parada || '|' || "
                                             "osin_cuse_upda_fkey || '|' || osin_emitente_empl_fkey FROM OS_Interna "
                                             "WHERE osin_id = %1")
                                  .arg(id)),
                 QStringLiteral("%1|%2|02|020001|2026-12-14 09:12:34|2026-12-14 09:12:34|-|Vazamento de óleo||C|3|0|"
                                "0|0000000000|010011001")
                     .arg(id)
                     .arg(numero));
    }

    // A stopped equipment: the order and its downtime in one transaction; concluding the
    // downtime closes the order.
    void ordem_com_equipamento_parado()
    {
        Clock::set_fixed(as("07:30:00"));
        identificar();
        t->Preparar_Apontamento_Nao_Produtivo(kCorretiva, kSolda);
        // Only the corrective activity with an equipment target asks for an order.
        QVERIFY(t->Pede_Ordem_Interna());
        QCOMPARE(t->Equipamento_Ordem_Interna(), QStringLiteral("Equipamento: SOLDA MIG - Soldagem - MIG-02"));
        t->Iniciar_Apontamento_Nao_Produtivo(ordem(true));
        const QString prmd = t->contexto().sPrmd_Pkey;
        QVERIFY(!prmd.isEmpty());
        // The downtime has no operator, its equipment is the welder, and it is linked to order 2
        // (the demo's order is 1), with the equipment stopped, number 0000000002 and one open
        // slice.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT IFNULL(prmd_tcpr_fkey, '-') || '/' || prmd_ouqu_fkey || '/' || "
                                             "prmd_oper_fkey || '/' || prmd_osin_id || '/' || prmd_equip_parado || "
                                             "'/' || osin_docu_numb || '/' || (SELECT COUNT(*) FROM "
                                             "Production_Order_Moviment_Detail_Times WHERE pmdt_prmd_fkey = prmd_pkey "
                                             "AND pmdt_fim IS NULL) FROM Production_Order_Moviment_Detail INNER JOIN "
                                             "OS_Interna ON osin_id = prmd_osin_id WHERE prmd_pkey = '%1'")
                                  .arg(prmd)),
                 QStringLiteral("-/020001/%1/2/1/0000000002/1").arg(kCorretiva));

        // The terminal never finds it (it has no operator): another program concludes it, here
        // the rules with the context set by hand.
        identificar();
        // With no operator on the downtime, João's equipment target does not find it and reports a
        // new appointment.
        QCOMPARE(t->Carregar_Apontamento_Nao_Produtivo(1).situacao, Situacao::Novo);
        // The context is filled by hand with the downtime and its only slice, so the conclusion
        // rules run on it.
        t->contexto().sPrmd_Pkey = prmd;
        t->contexto().sPmdt_Pkey = valor(QStringLiteral("SELECT pmdt_pkey FROM Production_Order_Moviment_Detail_Times "
                                                        "WHERE pmdt_prmd_fkey = '%1'")
                                             .arg(prmd))
                                       .toString();
        Clock::set_fixed(as("09:05:10"));
        t->Concluir_Apontamento_Nao_Produtivo({});
        // Concluding the downtime closes order 2 at the conclusion time, and the opening time is
        // kept.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT osin_data_hora_fechamento || '/' || osin_data_hora_abertura FROM "
                                             "OS_Interna WHERE osin_id = 2")),
                 QStringLiteral("2026-12-14 09:05:10/2026-12-14 07:30:00"));
        // From 07:30 to 09:05 is 95 minutes.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT prmd_tempo_nao_produtivo FROM Production_Order_Moviment_Detail "
                                             "WHERE prmd_pkey = '%1'")
                                  .arg(prmd)),
                 QStringLiteral("95"));
        // The order closed before stays as it was.
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT osin_data_hora_fechamento FROM OS_Interna WHERE osin_id = 1")),
                 QStringLiteral("2026-12-03 11:40:00"));
    }

    // An activity that asks for an order, started for the operator, starts plainly.
    void ordem_so_para_equipamento()
    {
        identificar();
        t->Preparar_Apontamento_Nao_Produtivo(kCorretiva, QString());
        // With no equipment, or with an activity that does not ask, no order is requested.
        QVERIFY(!t->Pede_Ordem_Interna());
        t->Preparar_Apontamento_Nao_Produtivo(kLimpeza, kSolda);
        QVERIFY(!t->Pede_Ordem_Interna());
        // An order passed for an operator target is ignored: the count of orders stays 1 and the
        // appointment has no order id.
        const QString prmd = iniciar(kCorretiva, QString(), ordem(true));
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM OS_Interna")).toInt(), 1);
        QCOMPARE(texto_sqlite(QStringLiteral("SELECT prmd_tcpr_fkey || '/' || IFNULL(prmd_osin_id, '-') FROM "
                                             "Production_Order_Moviment_Detail WHERE prmd_pkey = '%1'")
                                  .arg(prmd)),
                 QStringLiteral("010011001/-"));
    }

    void conferencia_da_ordem_data()
    {
        QTest::addColumn<QString>("natureza");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "Informe a Natueza da OS";
        // The fields are checked in the order nature, type, area, description, and the first one
        // missing gives the message. This row lacks the type and the description, yet reports the
        // type.
        QTest::newRow("no type") << "P"
                                 << ""
                                 << ""
                                 << ""
                                 << "Informe o Tipo da OS";
        QTest::newRow("no area") << "O"
                                 << "01"
                                 << ""
                                 << "x"
                                 << "Informe a Área da Ocorrência";
        // A description made only of blanks counts as missing.
        QTest::newRow("blank problem") << "C"
                                       << "01"
                                       << "1"
                                       << "   "
                                       << "Descreva brevemente o problema antes de prosseguir.";
        QTest::newRow("complete") << "C"
                                  << "01"
                                  << "1"
                                  << "x"
                                  << "";
    }

    void conferencia_da_ordem()
    {
        QFETCH(QString, natureza);
        QFETCH(QString, tipo);
        QFETCH(QString, area);
        QFETCH(QString, descricao);
        QFETCH(QString, mensagem);
        const std::optional<QString> falta
            = terminal::conferir_ordem_interna({ natureza, tipo, area, descricao, false });
        // A complete order gives an empty optional, which value_or turns into the empty expected
        // text.
        QCOMPARE(falta.value_or(QString()), mensagem);
    }

    void falha_em_cada_comando_data()
    {
        QTest::addColumn<QString>("passo");
        QTest::newRow("start") << "inicio";
        QTest::newRow("start with a stopped equipment") << "parada";
        QTest::newRow("conclusion with answers") << "conclusao";
    }

    // Whichever statement of a step fails, the database is as before the step (the answers of
    // the attributes included), nothing stays open, and the same step then succeeds.
    void falha_em_cada_comando()
    {
        QFETCH(QString, passo);
        const QString atributo = QStringLiteral("{1A000000-0000-4000-8000-0000000000C1}");
        // An optional string attribute for the cleaning activity, so the conclusion step also
        // writes an answer row.
        db->exec(QStringLiteral("INSERT INTO Custom_Attributes (cttr_pkey, cttr_oper_fkey, cttr_name, cttr_type, "
                                "cttr_required) VALUES ('%1', '%2', 'Sala', 'S', 0)")
                     .arg(atributo, kLimpeza));
        identificar();
        // For the conclusion, an appointment is started and loaded. For the two starts, only the
        // preparation is done, on the welder with the corrective or the cleaning activity.
        if (passo == u"conclusao") {
            iniciar(kLimpeza, QString());
            identificar();
            t->Carregar_Apontamento_Nao_Produtivo(0);
        } else {
            t->Preparar_Apontamento_Nao_Produtivo(passo == u"parada" ? kCorretiva : kLimpeza, kSolda);
        }
        // The copy is restored into the terminal before each retry, so every attempt starts from
        // the same context.
        const terminal::Contexto contexto = t->contexto();
        Clock::advance_minutes(7);
        const auto executar = [&] {
            if (passo == u"inicio")
                t->Iniciar_Apontamento_Nao_Produtivo();
            else if (passo == u"parada")
                t->Iniciar_Apontamento_Nao_Produtivo(ordem(true));
            else
                t->Concluir_Apontamento_Nao_Produtivo(
                    { { atributo, QStringLiteral("catv_value_string"), QStringLiteral("B-2") } });
        };
        const QString antes = retrato();
        int falhas = 0;
        // The helper receives the step, the snapshot function, the context reset and the failure
        // counter.
        falhar_cada_comando(
            executar, [this] { return retrato(); }, [&] { t->contexto() = contexto; }, falhas);
        if (QTest::currentTestFailed())
            return;
        QVERIFY_THROWS_EXCEPTION(std::exception, db->scalar(QStringLiteral("SELECT 1")));
        // At least three statements of the step were made to fail in turn.
        QVERIFY(falhas >= 3);
        // The final successful run changed the database.
        QVERIFY(retrato() != antes);
        // The conclusion's answer is written only by the run that succeeded.
        if (passo == u"conclusao")
            QCOMPARE(valor(QStringLiteral("SELECT catv_value_string FROM Custom_Attributes_Values WHERE "
                                          "catv_prmd_fkey = '%1'")
                               .arg(contexto.sPrmd_Pkey))
                         .toString(),
                     QStringLiteral("B-2"));
    }

    // Eight programs open orders on one file at the same moment: eight ids and eight numbers.
    void oito_terminais_abrem_ordens()
    {
        // The file lives in a temporary folder, and the inner scope closes the creating connection
        // before the helpers open the file.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(QStringLiteral("planta.db"));
        {
            auto conexao = database::create_database(arquivo);
            database::load_demo_data(*conexao);
        }
        // Eight helper processes are started with the same file, and esperar collects the failure
        // reports.
        testsupport::Terminais terminais(kPapel, 8, [&](int) { return arquivo; });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto conexao = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*conexao);
        const auto um = [&](const char* sql) { return conexao->execute(QString::fromLatin1(sql)).fields(0).toInt(); };
        // Nine orders: the demo's one plus one per helper, and ids and numbers must all be
        // distinct.
        QCOMPARE(um("SELECT COUNT(*) FROM OS_Interna"), 9);
        QCOMPARE(um("SELECT COUNT(DISTINCT osin_id) FROM OS_Interna"), 9);
        QCOMPARE(um("SELECT COUNT(DISTINCT osin_docu_numb) FROM OS_Interna"), 9);
        QCOMPARE(um("SELECT MAX(osin_id) FROM OS_Interna"), 9);
        // The numbers run without a gap up to 0000000009.
        QCOMPARE(conexao->execute(QStringLiteral("SELECT MAX(osin_docu_numb) FROM OS_Interna")).fields(0).toString(),
                 QStringLiteral("0000000009"));
        // Each downtime is linked to its own order.
        QCOMPARE(um("SELECT COUNT(DISTINCT prmd_osin_id) FROM Production_Order_Moviment_Detail WHERE "
                    "prmd_equip_parado = 1 AND prmd_osin_id > 1"),
                 8);
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // An empty variable means a normal test run. Otherwise this process is one of the helpers and
    // returns its result as the exit code.
    const QString arquivo = qEnvironmentVariable(kPapel);
    if (!arquivo.isEmpty())
        return abrir_ordem_no_arquivo(arquivo);
    TestNaoProdutivoRegras test;
    // QTEST_SET_MAIN_SOURCE_PATH is needed here because main is written by hand instead of coming
    // from QTEST_MAIN.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nao_produtivo_regras.moc"
