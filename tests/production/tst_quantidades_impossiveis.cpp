// Quantities no goods can have (not finite, beyond what a stock row stores, a loss that is not
// part of what was produced, a release of nothing or less) are refused by the production posting
// and the quarantine release: False, a warning in the log, and every table as it was. What goods
// can have still goes through, up to the thousandth.
#include "core/mod_Coletor.h"
#include "production/Cls_OP.h"
#include "production/Relatorio_Generico.h"
#include "production/op_avisos.h"
#include "stock/Cls_Stock.h"
#include "tests/production/producao_fixture.h"
#include "tests/stock/estoque_fixture.h"

#include <QRegularExpression>
#include <QtTest>
#include <cfloat>
#include <cmath>
#include <limits>

using namespace producao_teste;

namespace {

const QString QUA = u"QUA"_s;
const QString PA_ALMX = u"PA"_s;
const QDateTime REFERENCIA(QDate(2026, 3, 15), QTime(10, 0));
const QDateTime PRODUCAO(QDate(2026, 3, 15), QTime(14, 30));

bool produzir(double quantidade, double perda)
{
    QString pa = QUA;
    return Cls_OP().Produzir(REFERENCIA, PROM1, quantidade, perda, PRODUCAO, 12.5, 1, WIP, pa, 0);
}

// A release of the programming's goods, which it posted outside lots, by its name.
bool liberar(double quantidade)
{
    return Cls_Stock().Liberar_Quarentena(u"QENT"_s, u"QSAI"_s, QUA, PA_ALMX, u"1"_s, PA, quantidade, 12.5, {}, {},
                                          PROM1, {}, u"LIBERADO"_s, u"0000000007"_s);
}

} // namespace

class TestQuantidadesImpossiveis : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql) { db->exec(sql); }
    // The finished product in a warehouse, available and reserved, in thousandths.
    qint64 acabado_em(const QString& almx)
    {
        return std::llround(db->scalar(u"SELECT ISNULL(SUM(stoc_actu_qty + stoc_lock_qty), 0) FROM Stock WHERE "
                                       u"stoc_prod_fkey = 'PA01' AND stoc_almx_fkey = '%1'"_s.arg(almx))
                                .toDouble()
                            * 1000);
    }

private slots:
    // A programming that uses 1.239 of C1 and 3 of C2, posted once with 1.239 produced and
    // nothing lost into the quarantine warehouse.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        producao_teste::plantar(*db);
        exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('PA', 'ACABADO', 0), "
             u"('QUA', 'QUARENTENA', 1)"_s);
        exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_quarentena_saida, "
             u"moty_quarentena_entrada) VALUES ('QSAI', 'SAIDA QUARENTENA', 'S', 1, 1, 0), ('QENT', 'ENTRADA "
             u"QUARENTENA', 'E', 1, 0, 1)"_s);
        ordem(*db, 1, OP1, 10);
        exec(u"UPDATE Production_Order SET pror_romaneio_concluido = 1"_s);
        item(*db, IT1, OP1, C1, 1);
        item(*db, IT2, OP1, C2, 1);
        producao_teste::programacao(*db, 1, PROM1, OP1, 10);
        exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
             u"prhy_saldo_utilizado, prhy_poit_fkey) VALUES (NEWID(), '%1', 'C1', 1.239, '%2'), (NEWID(), '%1', "
             u"'C2', 3, '%3')"_s.arg(PROM1, IT1, IT2));
        for (const QString& componente : { C1, C2 }) {
            QString kardex, documento, lote;
            QVERIFY(Cls_Stock().Make_Moviment_New(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), u"ENT"_s, componente, {},
                                                  {}, {}, {}, {}, {}, {}, {}, {}, {}, kardex, 100, documento, 4,
                                                  u"carga"_s, WIP, {}, {}, {}, {}, lote, {}, {}, false));
        }
        QVERIFY(produzir(1.239, 0));
        QCOMPARE(acabado_em(QUA), 1239);
    }
    void cleanup() { db.reset(); }

    void recusadas_e_aceitas_data()
    {
        QTest::addColumn<bool>("liberacao"); // Liberar_Quarentena of `quantidade`; else Produzir
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("perda");
        QTest::addColumn<qint64>("quarentena"); // the finished product left in quarantine, thousandths; -1 refused

        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const struct
        {
            const char* nome;
            double valor;
        } hostis[] = { { "+inf", inf },          { "-inf", -inf },      { "NaN", nan },   { "1e30", 1e30 },
                       { "1e19", 1e19 },         { "9,3e15", 9.3e15 },  { "1e14", 1e14 }, { "DBL_MAX", DBL_MAX },
                       { "-DBL_MAX", -DBL_MAX }, { "-9,3e15", -9.3e15 } };
        for (const auto& h : hostis) {
            QTest::addRow("produzido %s", h.nome) << false << h.valor << 0.0 << qint64(-1);
            QTest::addRow("perdido %s", h.nome) << false << 1.239 << h.valor << qint64(-1);
            QTest::addRow("produzido e perdido %s", h.nome) << false << h.valor << h.valor << qint64(-1);
            QTest::addRow("liberação de %s", h.nome) << true << h.valor << 0.0 << qint64(-1);
        }
        QTest::newRow("perda de -1000 numa postagem de 1,239") << false << 1.239 << -1000.0 << qint64(-1);
        QTest::newRow("perda de -0,001 numa postagem de 1,239") << false << 1.239 << -0.001 << qint64(-1);
        QTest::newRow("perda acima do produzido") << false << 1.239 << 1.24 << qint64(-1);
        QTest::newRow("perda sem nada produzido") << false << 0.0 << 0.001 << qint64(-1);
        QTest::newRow("estorno com perda do outro sinal") << false << -1.239 << 0.239 << qint64(-1);
        QTest::newRow("liberação de -1000") << true << -1000.0 << 0.0 << qint64(-1);
        QTest::newRow("liberação de -0,0005") << true << -0.0005 << 0.0 << qint64(-1);
        QTest::newRow("liberação de 0") << true << 0.0 << 0.0 << qint64(-1);
        QTest::newRow("liberação de 0,0005") << true << 0.0005 << 0.0 << qint64(-1);
        QTest::newRow("liberação de 0,0009") << true << 0.0009 << 0.0 << qint64(-1);

        // At the edges, what goods can have.
        QTest::newRow("postagem de 1,239 com 0,239 perdidos") << false << 1.239 << 0.239 << qint64(2239);
        QTest::newRow("postagem toda perdida") << false << 1.239 << 1.239 << qint64(1239);
        QTest::newRow("postagem de nada") << false << 0.0 << 0.0 << qint64(1239);
        QTest::newRow("perda abaixo do milésimo sem nada produzido") << false << 0.0 << 0.0004 << qint64(1239);
        QTest::newRow("estorno do que foi lançado") << false << -1.239 << 0.0 << qint64(0);
        QTest::newRow("liberação de 0,001") << true << 0.001 << 0.0 << qint64(1238);
        QTest::newRow("liberação de 0,0019") << true << 0.0019 << 0.0 << qint64(1238);
        QTest::newRow("liberação de tudo") << true << 1.239 << 0.0 << qint64(0);
    }
    void recusadas_e_aceitas()
    {
        QFETCH(bool, liberacao);
        QFETCH(double, quantidade);
        QFETCH(double, perda);
        QFETCH(qint64, quarentena);
        const bool aceita = quarentena >= 0;
        const QRegularExpression aviso(liberacao ? u"^Cls_Stock\\.Liberar_Quarentena\\(\\): quantidade recusada "_s
                                                 : u"^Cls_OP\\.Produzir\\(\\): quantidades recusadas, produzido "_s);
        if (aceita)
            QTest::failOnWarning(aviso);
        else
            QTest::ignoreMessage(QtWarningMsg, aviso);
        const auto antes = estoque_teste::digestos(*db);
        const qint64 pa_antes = acabado_em(PA_ALMX);

        QCOMPARE(liberacao ? liberar(quantidade) : produzir(quantidade, perda), aceita);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        if (!aceita) {
            QCOMPARE(estoque_teste::tabelas_alteradas(antes, estoque_teste::digestos(*db)), QStringList());
            return;
        }
        QCOMPARE(acabado_em(QUA), quarentena);
        QCOMPARE(acabado_em(PA_ALMX), pa_antes + (liberacao ? 1239 - quarentena : 0));
    }

    void estorno_do_registrado_data()
    {
        QTest::addColumn<double>("perdido"); // the lost quantity the programming records with its 1.239
        QTest::addColumn<double>("produzir"); // Produzir's reversal; 0: Estornar_Movimento
        QTest::addColumn<double>("perda");
        QTest::addColumn<bool>("liberada"); // its 1.239 released from the quarantine by its name first
        QTest::addColumn<QString>("recusa"); // empty: done; "quantidades": refused as quantities; else told
        QTest::newRow("perda acima do produzido, estorno de tudo") << 2.0 << -1.239 << -2.0 << false << QString();
        // Its 1.239 in quarantine are not the good quantity it records (none): split, until they
        // leave the quarantine by its name.
        QTest::newRow("perda acima do produzido, Estornar_Movimento")
            << 2.0 << 0.0 << 0.0 << false << production::kQuarentenaParcial;
        QTest::newRow("perda acima do produzido, liberada, Estornar_Movimento")
            << 2.0 << 0.0 << 0.0 << true << QString();
        QTest::newRow("perda acima do produzido, estorno de parte") << 2.0 << -1.0 << -2.0 << false << u"quantidades"_s;
        // Its record says 1.478 good, the quarantine holds the 1.239 it posted: taking 1.478 out
        // would take what is not its own, or leave the quarantine below zero.
        QTest::newRow("perda negativa, estorno de tudo")
            << -0.239 << -1.239 << 0.239 << false << production::kQuarentenaParcial;
        QTest::newRow("perda negativa, estorno de outra perda")
            << -0.239 << -1.239 << 0.238 << false << u"quantidades"_s;
    }
    // A programming whose record holds a loss no posting may give any more (stored before such
    // postings were refused) is still reversed whole, by Produzir or by the programming's own
    // reversal: what is taken back is exactly what it records, as far as its goods are there.
    // Nothing less fits.
    void estorno_do_registrado()
    {
        QFETCH(double, perdido);
        QFETCH(double, produzir);
        QFETCH(double, perda);
        QFETCH(bool, liberada);
        QFETCH(QString, recusa);
        exec(u"UPDATE Production_Order_Moviment SET prom_qty_perdido = %1"_s.arg(mod_Coletor::value_text(perdido)));
        if (liberada)
            QVERIFY(liberar(1.239));
        if (recusa == u"quantidades"_s)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"^Cls_OP\\.Produzir\\(\\): quantidades recusadas"_s));
        QStringList avisos;
        production::definir_aviso([&avisos](const QString& texto) { avisos << texto; });
        const auto antes = estoque_teste::digestos(*db);
        const bool feito = produzir == 0 ? Cls_OP().Estornar_Movimento(REFERENCIA, PROM1) : ::produzir(produzir, perda);
        production::definir_aviso({});
        QCOMPARE(feito, recusa.isEmpty());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QCOMPARE(avisos, recusa.isEmpty() || recusa == u"quantidades"_s ? QStringList() : QStringList { recusa });
        if (!recusa.isEmpty()) {
            QCOMPARE(estoque_teste::tabelas_alteradas(antes, estoque_teste::digestos(*db)), QStringList());
            return;
        }
        QCOMPARE(db->raw_text(u"SELECT printf('%.3f/%.3f', prom_qty_produzido, prom_qty_perdido) FROM "
                              u"Production_Order_Moviment"_s),
                 u"0.000/0.000"_s);
    }
};

QTEST_GUILESS_MAIN(TestQuantidadesImpossiveis)
#include "tst_quantidades_impossiveis.moc"
