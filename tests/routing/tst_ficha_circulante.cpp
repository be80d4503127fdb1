// The numbering of routing-sheet rows: the next scan code over the whole table and the next
// position of a batch with its activity code.
#include "platform/Error.h"
#include "platform/db/connection_sqlite.h"
#include "routing/Ficha_Circulante.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString LOTE1 = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString LOTE2 = u"{A0000000-0000-4000-8000-000000000002}"_s;

} // namespace

class TestFichaCirculante : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    void linha(const QString& codigo, const QString& lote = LOTE1, int ordem = 1, int sequencia = 0)
    {
        db->exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_prom_fkey, flcr_id, flcr_order, flcr_sequencia) "
                 u"VALUES (NEWID(), '%1', '%2', %3, %4)"_s.arg(lote, codigo)
                     .arg(ordem)
                     .arg(sequencia));
    }

private slots:
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void next_scan_code_data()
    {
        QTest::addColumn<QStringList>("existentes");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("empty table") << QStringList {} << u"X000000001"_s;
        QTest::newRow("no code beginning with X")
            << QStringList { u"A000000007"_s, u"Z999999999"_s } << u"X000000001"_s;
        QTest::newRow("after X000012345") << QStringList { u"X000012345"_s, u"X000000099"_s } << u"X000012346"_s;
        QTest::newRow("other codes ignored")
            << QStringList { u"X000000010"_s, u"Y999999999"_s, u"W999999999"_s } << u"X000000011"_s;
        QTest::newRow("last code but one") << QStringList { u"X999999998"_s } << u"X999999999"_s;
    }

    void next_scan_code()
    {
        QFETCH(QStringList, existentes);
        QFETCH(QString, esperado);
        int ordem = 0;
        for (const QString& codigo : existentes)
            linha(codigo, LOTE1, ++ordem);
        QCOMPARE(ficha_circulante::Proximo_Codigo_Leitura(), esperado);
    }

    void no_scan_code_beyond_the_last()
    {
        linha(u"X999999999"_s);
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Proximo_Codigo_Leitura());
    }

    // The scan-code query as the library writes it: the unique index on flcr_id answers it,
    // without reading the whole sheet table.
    void scan_code_query_reads_the_index()
    {
        sqlite3_stmt* stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(platform::db::sqlite_handle(db->connection()),
                                    "EXPLAIN QUERY PLAN SELECT MAX(flcr_id) AS Ultimo FROM Process_Flow_Report "
                                    "WHERE flcr_id >= ?1 AND flcr_id < ?2",
                                    -1, &stmt, nullptr),
                 SQLITE_OK);
        QStringList plano;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            plano << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        const QString texto = plano.join(u'|');
        QVERIFY2(texto.contains(u"IX_Process_Flow_Report_flcr_id"_s), qPrintable(texto));
        QVERIFY2(!texto.contains(u"SCAN Process_Flow_Report"_s), qPrintable(texto));
    }

    void next_order_spans_the_batch_sequences()
    {
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).ordem, qint16(1));
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).codigo, u"10"_s);
        linha(u"X000000001"_s, LOTE1, 7, 0);
        linha(u"X000000002"_s, LOTE1, 3, 1);
        linha(u"X000000003"_s, LOTE2, 40, 0);
        const auto proxima = ficha_circulante::Proxima_Ordem(LOTE1);
        QCOMPARE(proxima.ordem, qint16(8));
        QCOMPARE(proxima.codigo, u"80"_s);
        linha(u"X000000004"_s, LOTE1, 2, 2);
        linha(u"X000000005"_s, LOTE1, 9, 2);
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).ordem, qint16(10));
        QCOMPARE(ficha_circulante::Proxima_Ordem(LOTE1).codigo, u"100"_s);
    }

    void order_code_data()
    {
        QTest::addColumn<int>("ordem");
        QTest::addColumn<QString>("codigo");
        QTest::newRow("8") << 8 << u"80"_s;
        QTest::newRow("9") << 9 << u"90"_s;
        QTest::newRow("10") << 10 << u"100"_s;
        QTest::newRow("3276") << 3276 << u"32760"_s;
    }

    void order_code()
    {
        QFETCH(int, ordem);
        QFETCH(QString, codigo);
        QCOMPARE(ficha_circulante::Codigo_Da_Ordem(qint16(ordem)), codigo);
    }

    void order_beyond_16_bits_raises()
    {
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Codigo_Da_Ordem(3277));
        linha(u"X000000001"_s, LOTE1, 3276);
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Proxima_Ordem(LOTE1));
        linha(u"X000000002"_s, LOTE2, 32767);
        QVERIFY_THROWS_EXCEPTION(platform::Error, ficha_circulante::Proxima_Ordem(LOTE2));
    }
};

QTEST_GUILESS_MAIN(TestFichaCirculante)
#include "tst_ficha_circulante.moc"
