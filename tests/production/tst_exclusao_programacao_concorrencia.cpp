// Four processes reversing, or deleting, one posted programming on one embedded file at the same
// moment: its production is taken back once, whatever the others read before they wrote. Two
// processes reversing two programmings that share a lot in quarantine: each takes its own share
// of the lot, whichever goes first. The test program runs itself as each process.
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "database/Schema.h"
#include "platform/db/connection_sqlite.h"
#include "production/Cls_OP.h"
#include "stock/Cls_Stock.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace producao_teste;

namespace {

// Four workers act on the same programming in the first test, so more than one of them reads the
// posted production before any has written.
constexpr int kProcessos = 4;
// When this environment variable is set, main runs the program as one worker instead of as the
// test runner, and the variable's value carries that worker's request.
const char* kVariavel = "COLETOR_EXCLUSAO_PROGRAMACAO_PROCESSO";

// `operacao`: "estorno" or "exclusão" of the first programming, else the key of a programming
// to reverse.
void trabalhar(const QString& pasta, const QString& operacao, int processos)
{
    // Every worker takes its connection from the barrier kept in the shared folder for `processos`
    // workers and arms it before reading anything. This makes the operations below meet there
    // instead of running one after another.
    testsupport::ConexaoNaBarreira& conexao = testsupport::conexao_na_barreira(pasta, processos);
    conexao.armar();
    // The time is read once and handed to whichever operation runs, so each worker stamps its
    // movements with a single value.
    const QDateTime agora = mod_Coletor::Data_Hora_Servidor();
    // "estorno" and "exclusão" both act on PROM1. Any other text is taken as a programming key,
    // which is how the shared-lot test sends PROM1 to one worker and PROM2 to the other.
    if (operacao == u"estorno"_s)
        Cls_OP().Estornar_Movimento(agora, PROM1);
    else if (operacao == u"exclusão"_s)
        Cls_OP().Delete_Moviment(agora, PROM1);
    else
        Cls_OP().Estornar_Movimento(agora, operacao);
}

// A new file with the plant both tests use: finished goods, a quarantine, an order of PA01 and
// its first programming with one component. Left open as the shared connection.
void plantar_arquivo(const QString& arquivo)
{
    // The globals are initialised before the new file's connection is moved into gobjConexao, and
    // Executar_SQL then runs every insert below through that connection.
    auto c = database::create_database(arquivo);
    mod_Coletor::Inicializar_Globais();
    mod_Coletor::gobjConexao = std::move(c);
    auto exec = [](const QString& sql) { mod_Coletor::Executar_SQL(sql); };
    // Both products share one family code. C1 is the component and PA01 is what the order makes.
    exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES "
         u"('PA01', 'PRODUTO', '01000001', 0), ('C1', 'CHAPA', '01000001', 0)"_s);
    // QUA is the only warehouse flagged as quarantine, and the shared-lot test posts its
    // production there.
    exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('MP', 'MATERIA PRIMA', 0), "
         u"('WIP', 'PROCESSO', 0), ('PA', 'ACABADO', 0), ('QUA', 'QUARENTENA', 1)"_s);
    exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES "
         u"('SAI', 'SAIDA', 'S', 1), ('ENT', 'ENTRADA', 'E', 1)"_s);
    // Order 1 of 10 units of PA01 takes components from MP, processes in WIP and delivers to PA,
    // using SAI for exits and ENT for entries.
    exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, "
         u"pror_mp_almx_fkey, pror_wip_almx_fkey, pror_pa_almx_fkey, pror_saida_moty_fkey, "
         u"pror_entrada_moty_fkey) VALUES (1, '%1', '0000000001', 'PA01', 10, 'MP', 'WIP', 'PA', 'SAI', "
         u"'ENT')"_s.arg(OP1));
    // The bill asks 1 of C1 per unit of PA01.
    exec(u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey, "
         u"poit_qty_estrutura) VALUES ('%1', '%2', 'C1', 1)"_s.arg(IT1, OP1));
    // PROM1 programs 10 units of order 1. The shared-lot test adds PROM2 beside it.
    exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty) VALUES (1, "
         u"'%1', '%2', 10)"_s.arg(PROM1, OP1));
    // The history row records 2 of C1 already used by PROM1. The shared-lot test sets that use to
    // 0 so no component movement enters its balances.
    exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
         u"prhy_saldo_utilizado, prhy_poit_fkey) VALUES ('{B0000000-0000-4000-8000-000000000001}', '%1', "
         u"'C1', 2, '%2')"_s.arg(PROM1, IT1));
}

} // namespace

class TestExclusaoProgramacaoConcorrencia : public QObject
{
    Q_OBJECT

private slots:
    // Both rows must leave the same stock, whichever operation takes the production back.
    void producao_devolvida_uma_vez_data()
    {
        QTest::addColumn<QString>("operacao");
        QTest::newRow("estorno") << u"estorno"_s;
        QTest::newRow("exclusão") << u"exclusão"_s;
    }

    void producao_devolvida_uma_vez()
    {
        QFETCH(QString, operacao);
        // The folder, with the file and the barrier in it, is removed when the test ends.
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"programacao.db"_s);
        {
            plantar_arquivo(arquivo);
            QString kardex, documento, lote;
            // 100 of C1 are loaded into WIP so that the production below has components to
            // consume.
            QVERIFY(Cls_Stock().Make_Moviment_New(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), u"ENT"_s, C1, {}, {}, {},
                                                  {}, {}, {}, {}, {}, {}, {}, kardex, 100, documento, 4, u"carga"_s,
                                                  WIP, {}, {}, {}, {}, lote, {}, {}, false));
            QString pa = u"PA"_s;
            // This posts PROM1's production from WIP into PA before any worker starts.
            QVERIFY(Cls_OP().Produzir(QDateTime(QDate(2026, 3, 15), QTime(10, 0)), PROM1, 10, 2,
                                      QDateTime(QDate(2026, 3, 15), QTime(0, 0)), 12.5, 2, WIP, pa, 0));
            // The connection is dropped so the parent holds no handle on the file while the
            // workers write to it.
            mod_Coletor::gobjConexao.reset();
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        // Each worker gets the same request "file|barrier|operation|count", for example
        // ".../programacao.db|.../barreira|estorno|4". main splits this text on '|'.
        testsupport::Terminais terminais(kVariavel, kProcessos, [&](int) {
            return arquivo + u'|' + barreira + u'|' + operacao + u'|' + QString::number(kProcessos);
        });
        // esperar returns one text for each worker that failed, and the list is empty when all
        // succeeded.
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        // The file is reopened only after every worker has ended, so the counts below see their
        // combined writes.
        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        // The sum is 0 when no Stock row exists for the product and warehouse.
        const auto saldo = [&](const QString& produto, const QString& almx) {
            return c
                ->execute(u"SELECT ISNULL(SUM(stoc_actu_qty), 0) FROM Stock WHERE stoc_prod_fkey = ? AND "
                          u"stoc_almx_fkey = ?"_s,
                          nullptr, { produto, almx })
                .fields(0)
                .toDouble();
        };
        // These are the balances a single reversal leaves. If a second worker also took the
        // production back, C1 and PA would move again and two more kind 'C' Kardex rows would
        // appear.
        QCOMPARE(saldo(C1, MP), 2.0);
        QCOMPARE(saldo(C1, WIP), 98.0);
        QCOMPARE(saldo(PA, u"PA"_s), 0.0);
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Kardex WHERE kard_tipo = 'C'"_s).fields(0).toInt(), 2);
        // A reversal keeps the programming row, while a deletion removes it.
        QCOMPARE(c->execute(u"SELECT COUNT(*) FROM Production_Order_Moviment"_s).fields(0).toInt(),
                 operacao == u"estorno"_s ? 1 : 0);
    }
    // The first programming posted 4.125 in LA and 8.376 in LB into quarantine, the second 7.989
    // in LA: both wholly pending. Reversed at the same moment by two processes, each takes its own
    // goods and its own share of LA, whichever goes first: the quarantine and every lot end empty.
    // Which process starts which programming swaps between the rows, so that each order is run
    // where the processes' start decides it.
    void lote_partilhado_estornado_por_dois_data()
    {
        // The flag chooses which process starts PROM1, so each of the two starting orders is
        // exercised.
        QTest::addColumn<bool>("primeira_no_processo_0");
        QTest::newRow("primeira no processo 0") << true;
        QTest::newRow("primeira no processo 1") << false;
    }
    void lote_partilhado_estornado_por_dois()
    {
        QFETCH(bool, primeira_no_processo_0);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"lotes.db"_s);
        {
            plantar_arquivo(arquivo);
            // The component use is zeroed so that only PA01 moves in this test.
            mod_Coletor::Executar_SQL(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 0"_s);
            // PROM2 is a second programming of order 1, which lets both share lot LA.
            mod_Coletor::Executar_SQL(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, "
                                      u"prom_qty) VALUES (2, '%1', '%2', 10)"_s.arg(PROM2, OP1));
            const QDateTime producao(QDate(2026, 3, 15), QTime(10, 0));
            // The lambda posts a programming's production into QUA, reads the Kardex entry key
            // stored on the programming, and splits that entry into lots tied to it.
            const auto postar = [&](const QString& prom, double produzir, double perda,
                                    const QList<std::pair<QString, double>>& lotes) {
                QString qua = u"QUA"_s;
                QVERIFY(Cls_OP().Produzir(producao, prom, produzir, perda, producao, 12.5, 2, WIP, qua, 0));
                const QString entrada = core::texto(mod_Coletor::Buscar_Campo(
                    u"prom_kard_fkey"_s, u"Production_Order_Moviment"_s, u"prom_pkey"_s, prom));
                for (const auto& [numero, qtde] : lotes) {
                    QString lote = numero;
                    QString parte;
                    QVERIFY(Cls_Stock().Make_Moviment_Lote(false, u"PA01"_s, lote, {}, producao, qtde, entrada, false,
                                                           {}, {}, true, 0, 0, {}, parte));
                }
            };
            // PROM1 produces 12.501, which is 4.125 in LA plus 8.376 in LB. PROM2 produces 9.223
            // with 1.234 lost, which leaves 7.989, all of it in LA.
            postar(PROM1, 12.501, 0, { { u"LA"_s, 4.125 }, { u"LB"_s, 8.376 } });
            postar(PROM2, 9.223, 1.234, { { u"LA"_s, 7.989 } });
            // The parent's connection is closed before the two workers open the file.
            mod_Coletor::gobjConexao.reset();
        }
        const QString barreira = pasta.filePath(u"barreira"_s);
        // When the flag is true, process 0 reverses PROM1 and process 1 reverses PROM2. When it is
        // false, the two are swapped. The trailing "2" is the worker count the barrier waits for.
        testsupport::Terminais terminais(kVariavel, 2, [&](int i) {
            return arquivo + u'|' + barreira + u'|' + ((i == 0) == primeira_no_processo_0 ? PROM1 : PROM2) + u"|2"_s;
        });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        // Values are compared in thousandths after rounding, so a floating residue such as 1e-12
        // counts as 0.
        const auto milesimos = [&](const QString& sql) {
            return std::llround(c->execute(sql, nullptr, {}).fields(0).toDouble() * 1000);
        };
        QCOMPARE(milesimos(u"SELECT ISNULL(SUM(stoc_actu_qty), 0) FROM Stock WHERE stoc_prod_fkey = 'PA01' AND "
                           u"stoc_almx_fkey = 'QUA'"_s),
                 0);
        QCOMPARE(milesimos(u"SELECT ISNULL(SUM(stoc_actu_qty), 0) FROM Stock WHERE stoc_prod_fkey = 'PA01' AND "
                           u"stoc_almx_fkey = 'PA'"_s),
                 0);
        QCOMPARE(milesimos(u"SELECT ISNULL(SUM(prom_qty_produzido), 0) FROM Production_Order_Moviment"_s), 0);
        QStringList lotes;
        // This nets each lot in each warehouse as entries minus exits. Only lots left nonzero at
        // three decimals are listed, in the form "LA@QUA=1.234", so an empty list means every lot
        // was emptied.
        for (platform::db::Recordset rs
             = c->execute(u"SELECT klot_lote_numero_fkey, kard_almx_fkey, SUM(CASE WHEN klot_tipo = 'E' THEN "
                          u"klot_qtde ELSE -klot_qtde END) FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = "
                          u"kard_pkey GROUP BY klot_lote_numero_fkey, kard_almx_fkey"_s,
                          nullptr, {});
             rs.is_open() && !rs.eof(); rs.move_next())
            if (std::llround(rs.fields(2).toDouble() * 1000) != 0)
                lotes << rs.fields(0).toString() + u'@' + rs.fields(1).toString() + u'='
                        + QString::number(rs.fields(2).toDouble(), 'f', 3);
        QCOMPARE(lotes, QStringList());
    }
};

int main(int argc, char** argv)
{
    // A worker is started with the variable set. Part 0 is the database file, part 1 the barrier
    // folder, part 2 the operation and part 3 the worker count. value() yields an empty string for
    // a missing part.
    const QByteArray pedido = qgetenv(kVariavel);
    QCoreApplication app(argc, argv);
    if (!pedido.isEmpty()) {
        const QStringList partes = QString::fromUtf8(pedido).split(u'|');
        return testsupport::trabalhar_como_terminal(
            partes.value(0), [&] { trabalhar(partes.value(1), partes.value(2), partes.value(3).toInt()); });
    }
    // Without the variable set, the program is the test runner, and it launches copies of itself
    // as workers through Terminais.
    TestExclusaoProgramacaoConcorrencia teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_exclusao_programacao_concorrencia.moc"
