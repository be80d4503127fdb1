// Terminals that start activities at one instant, each a process of its own on one embedded
// file (this executable started again as each terminal), run the automatic picking of lines in
// several programmings that draw one component from one raw-material warehouse. Each picking is
// held at the begin of its transaction until every terminal has reached it, so that whatever a
// terminal reads before that begin, all have read before any of them writes. Each line is then
// picked once, to its allocation, and the warehouse gives no more than it holds.
#include "database/Schema.h"
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "terminal/Terminal.h"
#include "tests/stock/estoque_fixture.h"
#include "tests/support/Terminais.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace estoque_teste;

namespace {

constexpr const char* kPapel = "TST_PICKING_CONCORRENTE";
constexpr int kTerminais = 3;
constexpr int kLinhas = 10;
// What every routing-sheet row asks of the component: more than any line needs.
constexpr qint64 kPedido = 8000;

const QString kOper = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString kTecnico = u"010010042"_s;

QString programacao(int i)
{
    return u"{C0000000-0000-4000-8000-%1}"_s.arg(i + 1, 12, 10, QChar(u'0'));
}

QString folha(int i)
{
    return u"{D0000000-0000-4000-8000-%1}"_s.arg(i + 1, 12, 10, QChar(u'0'));
}

// Each line's allocation in thousandths: 5 and 1.239 in turn.
qint64 alocado(int i)
{
    return i % 2 == 0 ? 5000 : 1239;
}

qint64 milesimos(const QVariant& v)
{
    return std::llround(v.toDouble() * 1000);
}

[[noreturn]] void falhar(const QString& texto)
{
    throw platform::Error(-1, QStringLiteral("tst_picking_concorrente"), texto);
}

// One order with a raw-material (A1) and a work-in-process (A2) warehouse, a programming for
// each line with a routing-sheet row asking the component, and the stock of the component in A1.
void plantar_arquivo(const QString& arquivo, qint64 estoque)
{
    database::create_database(arquivo).reset();
    const int saida = testsupport::trabalhar_como_terminal(arquivo, [&] {
        const auto exec = [](const QString& sql) { mod_Coletor::Executar_SQL(sql); };
        exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service) VALUES ('%1', 'CHAPA', "
             u"'01000001', 0)"_s.arg(P1));
        exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_terceiros) VALUES ('A1', 'MATERIA PRIMA', 0), "
             u"('A2', 'PROCESSO', 0)"_s);
        exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto) VALUES "
             u"('ENT', 'ENTRADA', 'E', 1), ('SAI', 'SAIDA', 'S', 1)"_s);
        exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_docu_numb, pror_mp_almx_fkey, "
             u"pror_wip_almx_fkey, pror_wip_picking) VALUES (1, '%1', '0000001001', 'A1', 'A2', 1)"_s.arg(PROR1));
        exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_auto_picking) "
             u"VALUES ('%1', 1, 'Montagem', 1)"_s.arg(kOper));
        exec(u"INSERT INTO Techinical_Production (tcpr_pkey, tcpr_chave, tcpr_alia) VALUES ('%1', 'ABC', 'ZE')"_s.arg(
            kTecnico));
        for (int i = 0; i < kLinhas; ++i) {
            exec(u"INSERT INTO Production_Order_Moviment (prom_id, prom_pkey, prom_pror_fkey, prom_qty, "
                 u"prom_saida_almx_moty_fkey, prom_entrada_almx_moty_fkey) VALUES (%1, '%2', '%3', 10, 'SAI', "
                 u"'ENT')"_s.arg(i + 1)
                     .arg(programacao(i), PROR1));
            exec(u"INSERT INTO Process_Flow_Report_Item (flcri_id, flcri_flcr_fkey, flcri_prod_fkey, flcri_qtde) "
                 u"VALUES (%1, '%2', '%3', %4)"_s.arg(i + 1)
                     .arg(folha(i), P1)
                     .arg(double(kPedido) / 1000));
            exec(u"INSERT INTO Production_Order_Moviment_History (prhy_id, prhy_pkey, prhy_prom_fkey, "
                 u"prhy_prod_fkey, prhy_saldo_alocado) VALUES (%1, NEWID(), '%2', '%3', %4)"_s.arg(101 + i)
                     .arg(programacao(i), P1)
                     .arg(double(alocado(i)) / 1000));
        }
        Movimento m;
        m.qtde = double(estoque) / 1000;
        m.custo = 4;
        if (!mover(m))
            falhar(u"a entrada do estoque foi recusada"_s);
    });
    if (saida != 0)
        falhar(u"o banco não pôde ser preparado"_s);
}

// One terminal's part, "arquivo|pasta": starts every line's activity in the same order, meeting
// the others at the begin of each picking's transaction.
int trabalhar(const QString& papel)
{
    const QStringList p = papel.split(u'|');
    const QString pasta = p.at(1);
    return testsupport::trabalhar_como_terminal(p.at(0), [&] {
        testsupport::ConexaoNaBarreira& conexao
            = testsupport::conexao_na_barreira(pasta, kTerminais, testsupport::Parada::SoInicio);
        for (int i = 0; i < kLinhas; ++i) {
            conexao.armar(testsupport::Barreira(pasta + u"/linha-%1"_s.arg(i), kTerminais));
            terminal::Terminal t;
            terminal::Contexto& c = t.contexto();
            c.sOper_Pkey = kOper;
            c.sFlcr_Pkey = folha(i);
            c.sProm_Pkey = programacao(i);
            c.sPror_Pkey = PROR1;
            c.sTcpr_Pkey = kTecnico;
            const std::optional<platform::Error> erro = t.Picking_Apos_Inicio();
            conexao.chegar();
            if (erro)
                falhar(u"o picking da linha %1 falhou: %2"_s.arg(i).arg(erro->description()));
        }
    });
}

} // namespace

class TestPickingConcorrente : public QObject
{
    Q_OBJECT

private slots:
    void terminais_separam_cada_linha_uma_vez_data()
    {
        QTest::addColumn<qint64>("estoque");
        QTest::addColumn<qint64>("separado_total");
        QTest::addColumn<qint64>("sobra_na_mp");
        // Lines of 5 × 5 and 5 × 1.239 need 31.195.
        QTest::newRow("estoque para todas as linhas") << qint64(40000) << qint64(31195) << qint64(8805);
        QTest::newRow("estoque para parte das linhas") << qint64(20000) << qint64(20000) << qint64(0);
    }

    // Each line ends at its allocation, or at what the warehouse still held when its turn came
    // (the lines are started in order, all terminals together), and never above: the
    // warehouse gives exactly what the lines took and its rows agree with the ledger.
    void terminais_separam_cada_linha_uma_vez()
    {
        QFETCH(qint64, estoque);
        QFETCH(qint64, separado_total);
        QFETCH(qint64, sobra_na_mp);
        QTemporaryDir pasta;
        QVERIFY(pasta.isValid());
        const QString arquivo = pasta.filePath(u"planta.db"_s);
        plantar_arquivo(arquivo, estoque);

        testsupport::Terminais terminais(kPapel, kTerminais,
                                         [&](int) { return arquivo + u'|' + pasta.filePath(u"barreira"_s); });
        const QStringList falhas = terminais.esperar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));

        auto c = platform::db::open_embedded(arquivo, platform::db::EmbeddedOpen::Existing);
        database::prepare_embedded(*c);
        const auto um = [&](const QString& sql, const QVariantList& valores = {}) {
            return c->execute(sql, nullptr, valores).fields(0);
        };

        qint64 resta = estoque;
        qint64 total = 0;
        for (int i = 0; i < kLinhas; ++i) {
            const qint64 esperado = std::min({ kPedido, alocado(i), std::max<qint64>(resta, 0) });
            resta -= esperado;
            total += esperado;
            const qint64 separado
                = milesimos(um(u"SELECT ISNULL(SUM(pomhp_qtde), 0) FROM Production_Order_Moviment_History_Picking "
                               u"WHERE pomhp_prhy_id = ?"_s,
                               { 101 + i }));
            QVERIFY2(separado == esperado,
                     qPrintable(u"linha %1 (alocado %2): separado %3, esperado %4"_s.arg(i)
                                    .arg(alocado(i))
                                    .arg(separado)
                                    .arg(esperado)));
        }
        QCOMPARE(total, separado_total);
        QCOMPARE(milesimos(um(u"SELECT SUM(pomhp_qtde) FROM Production_Order_Moviment_History_Picking"_s)), total);

        // Each stock row, its ledger's last balance and the sum of its ledger's movements agree.
        for (const auto& [almx, esperado] : { std::pair { A1, sobra_na_mp }, std::pair { A2, separado_total } }) {
            const QVariantList chave { P1, almx };
            QCOMPARE(milesimos(um(u"SELECT SUM(stoc_actu_qty + stoc_lock_qty) FROM Stock WHERE stoc_prod_fkey = ? "
                                  u"AND stoc_almx_fkey = ?"_s,
                                  chave)),
                     esperado);
            QCOMPARE(milesimos(um(u"SELECT TOP 1 kard_actu_qtde + kard_lock_qtde FROM Kardex WHERE kard_prod_fkey = "
                                  u"? AND kard_almx_fkey = ? ORDER BY kard_orde DESC"_s,
                                  chave)),
                     esperado);
            QCOMPARE(milesimos(um(u"SELECT SUM(CASE WHEN kard_tipo = 'E' THEN kard_qtde ELSE -kard_qtde END) FROM "
                                  u"Kardex WHERE kard_prod_fkey = ? AND kard_almx_fkey = ?"_s,
                                  chave)),
                     esperado);
        }
        // Every allocation has its two movements, and no movement is without its allocation.
        QCOMPARE(um(u"SELECT COUNT(*) FROM Production_Order_Moviment_History_Picking WHERE pomhp_origem_kard_fkey "
                    u"IS NULL OR pomhp_destino_kard_fkey IS NULL"_s)
                     .toInt(),
                 0);
        QCOMPARE(um(u"SELECT COUNT(*) FROM Kardex WHERE kard_memo LIKE 'PICKING%'"_s).toInt(),
                 2 * um(u"SELECT COUNT(*) FROM Production_Order_Moviment_History_Picking"_s).toInt());
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString papel = qEnvironmentVariable(kPapel);
    if (!papel.isEmpty())
        return trabalhar(papel);
    TestPickingConcorrente test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picking_concorrente.moc"
