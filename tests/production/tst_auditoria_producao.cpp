// The stock audits reach the order's reservation fitting once production is installed in stock.
#include "platform/db/Command.h"
#include "production/Chamadas_Estoque.h"
#include "stock/Cls_Stock.h"
#include "tests/production/producao_fixture.h"

#include <QtTest>

using namespace producao_teste;
using platform::db::Parameter;
using platform::db::Recordset;

class TestAuditoriaProducao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // Sums IT1's reservations in one warehouse; ISNULL turns no rows into 0.
    double reservado(const QString& almx)
    {
        return db
            ->scalar(u"SELECT ISNULL(SUM(stol_qty), 0) FROM Stock_Lock INNER JOIN Stock ON stol_stoc_fkey = "
                     u"stoc_pkey WHERE stol_poit_fkey = '%1' AND stoc_almx_fkey = '%2'"_s.arg(IT1, almx))
            .toDouble();
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(*db);
        ordem(*db, 1, OP1, 10);
        item(*db, IT1, OP1, C1, 2);
        // The pending procedure answers 4 to reserve in the raw-material warehouse.
        db->connection().procedures().add(
            u"sp_clsOrdem_Producao_Item_Levantar_Pendencia"_s, [](auto&, QList<Parameter>&) {
                const QMetaType t = QMetaType::fromType<QString>();
                const QMetaType n = QMetaType::fromType<double>();
                return Recordset({ u"poit_pkey"_s, u"poit_prod_fkey"_s, u"Empenhar_Almx_MP"_s, u"Empenhar_Almx_WIP"_s,
                                   u"Utilizado_Romaneio"_s, u"pror_mp_almx_fkey"_s, u"pror_wip_almx_fkey"_s },
                                 { t, t, n, n, n, t, t }, { { IT1, C1, 4.0, 0.0, 0.0, MP, WIP } });
            });
        // Hooks production into stock; cleanup installs an empty set of calls again before the
        // database goes, so later tests start unhooked.
        production::instalar_no_estoque();
    }
    void cleanup()
    {
        stock::definir_chamadas_producao({});
        db.reset();
    }

    void reserva_perdida_reajustada()
    {
        QString serie;
        // A reservation of 7 of C1 for IT1 in X3, outside the order's warehouses.
        QVERIFY(Cls_Stock().Add_Lock(C1, 7, serie, {}, {}, {}, IT1, X3, {}));
        // Clearing that lost reservation by its key leads to the order's fitting, which leaves X3
        // at 0 and reserves in MP the 4 the procedure answers.
        Cls_Stock().Clear_Lost_Lock(
            db->scalar(u"SELECT stol_pkey FROM Stock_Lock WHERE stol_poit_fkey = '%1'"_s.arg(IT1)).toString());
        QCOMPARE(reservado(X3), 0.0);
        QCOMPARE(reservado(MP), 4.0);
    }
};

QTEST_GUILESS_MAIN(TestAuditoriaProducao)
#include "tst_auditoria_producao.moc"
