// The reservations of an order's component items: fitted to the pending procedure's rows in
// the raw-material and work-in-process warehouses, undone whole on an error, and the orders
// whose packing lists are done marked afterwards; and the embedded body of that procedure.
#include "platform/Error.h"
#include "platform/db/Command.h"
#include "production/Cls_OP.h"
#include "stock/Cls_Stock.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/ConexaoRepassada.h"

#include <QUuid>
#include <QtTest>

using namespace producao_teste;
using platform::db::Parameter;
using platform::db::Recordset;

namespace {

// One row of the pending procedure as a test body answers it.
struct Pendencia
{
    // Fields follow the procedure's columns in order: item key, product, quantity to reserve in
    // raw material, in work in process, quantity already used by the packing list, then the two
    // warehouse keys, which default to MP and WIP.
    QString poit;
    QString produto;
    double mp;
    double wip;
    double romaneio;
    QString almx_mp = MP;
    QString almx_wip = WIP;
};

} // namespace

// Registers the type so QFETCH can carry a Pendencia through a data column.
Q_DECLARE_METATYPE(Pendencia)

class TestAjustarEmpenho : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Rows the test body answers with; init clears them, and each test fills them before calling
    // registrar_corpo.
    QList<Pendencia> pendencias;
    // Counts calls into the test body, so a test can prove the procedure was never reached.
    int chamadas = 0;
    // For each call of the procedure, whether a transaction was open.
    QList<bool> chamadas_em_transacao;

    // The procedure answers the rows of `pendencias`, the item's alone when one is asked for.
    void registrar_corpo()
    {
        // Tests that never register a body, such as corpo_embutido and
        // corpo_embutido_reserva_de_ponta_a_ponta, exercise the embedded body instead.
        db->connection().procedures().add(
            u"sp_clsOrdem_Producao_Item_Levantar_Pendencia"_s, [this](auto& conexao, QList<Parameter>& params) {
                ++chamadas;
                // Recorded so com_item_so_ele_muda can check that the procedure ran inside the
                // transaction holding the order's row.
                chamadas_em_transacao << conexao.in_transaction();
                // A missing or null @poit_pkey lists every row; otherwise the keys are compared as
                // QUuid, so the lowercase unbraced key that com_item_so_ele_muda passes still
                // matches IT1.
                const Parameter* poit = platform::db::find_parameter(params, u"@poit_pkey"_s);
                QList<QVariantList> linhas;
                for (const Pendencia& p : pendencias)
                    if (!poit || poit->value.isNull() || QUuid(poit->value.toString()) == QUuid(p.poit))
                        linhas << QVariantList { p.poit, p.produto, p.mp, p.wip, p.romaneio, p.almx_mp, p.almx_wip };
                const QMetaType t = QMetaType::fromType<QString>();
                const QMetaType n = QMetaType::fromType<double>();
                // Column names and types are the ones corpo_embutido reads back from the embedded
                // body, so the code under test sees the same shape from either body.
                return Recordset({ u"poit_pkey"_s, u"poit_prod_fkey"_s, u"Empenhar_Almx_MP"_s, u"Empenhar_Almx_WIP"_s,
                                   u"Utilizado_Romaneio"_s, u"pror_mp_almx_fkey"_s, u"pror_wip_almx_fkey"_s },
                                 { t, t, n, n, n, t, t }, linhas);
            });
    }

    // Sums an item's reserved quantity in one warehouse, reaching the warehouse through the stock
    // row each lock points to; ISNULL turns no rows into 0.
    double reservado(const QString& poit, const QString& almx)
    {
        return db
            ->scalar(u"SELECT ISNULL(SUM(stol_qty), 0) FROM Stock_Lock INNER JOIN Stock ON stol_stoc_fkey = "
                     u"stoc_pkey WHERE stol_poit_fkey = '%1' AND stoc_almx_fkey = '%2'"_s.arg(poit, almx))
            .toDouble();
    }

    // Places a reservation through Cls_Stock::Add_Lock instead of SQL, so its rows are shaped as
    // the stock code writes them; the serial number goes in empty.
    void reservar(const QString& poit, const QString& produto, const QString& almx, double qtde)
    {
        QString serie;
        Cls_Stock().Add_Lock(produto, qtde, serie, {}, {}, {}, poit, almx, {});
    }

    // Reads the order's packing-list-done flag.
    bool marcada(const QString& ordem)
    {
        return db->scalar(u"SELECT pror_romaneio_concluido FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(ordem))
            .toBool();
    }

    // Calls the procedure through Command as a stored procedure, with both keys typed as GUID;
    // without an item, @poit_pkey is sent as a typed null, which asks for every item of the order.
    Recordset pendentes(const QString& ordem, const QVariant& poit = {})
    {
        platform::db::Command cmd(db->connection());
        cmd.CommandText = u"sp_clsOrdem_Producao_Item_Levantar_Pendencia"_s;
        cmd.StoredProcedure = true;
        const QMetaType guid = QMetaType::fromType<QUuid>();
        cmd.append_parameter(u"@pror_pkey"_s, guid, platform::db::ParameterDirection::Input, 0, ordem);
        cmd.append_parameter(u"@poit_pkey"_s, guid, platform::db::ParameterDirection::Input, 0,
                             poit.isValid() ? poit : platform::db::null_of(guid));
        return cmd.execute();
    }

private slots:
    void init()
    {
        // Each test gets a fresh database holding order OP1 for 10 units with two items, C1 at 2
        // per unit and C2 at 1.
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(*db);
        ordem(*db, 1, OP1, 10);
        item(*db, IT1, OP1, C1, 2);
        item(*db, IT2, OP1, C2, 1);
        // The test object lives across tests, so the test body's state is reset here.
        pendencias.clear();
        chamadas = 0;
        chamadas_em_transacao.clear();
    }
    void cleanup() { db.reset(); }

    void reserva_o_que_falta_em_cada_almoxarifado_data()
    {
        QTest::addColumn<Pendencia>("linha");
        QTest::addColumn<double>("mp");
        QTest::addColumn<double>("wip");
        // With 10 to reserve in MP, 4 already used by the packing list and 3 in WIP, MP ends at 10
        // - 4 = 6 and WIP at 3.
        QTest::newRow("romaneio desconta da materia-prima") << Pendencia { IT1, C1, 10, 3, 4 } << 6.0 << 3.0;
        // The packing list's 5 exceeds MP's 2, so MP drops to 0, not to -3.
        QTest::newRow("romaneio cobre a materia-prima") << Pendencia { IT1, C1, 2, 3, 5 } << 0.0 << 3.0;
        // A negative WIP figure reserves nothing there, and MP keeps its 5.
        QTest::newRow("processo negativo") << Pendencia { IT1, C1, 5, -2, 0 } << 5.0 << 0.0;
        // All zeros release the earlier 50 and 40 without reserving anything.
        QTest::newRow("nada pendente libera") << Pendencia { IT1, C1, 0, 0, 0 } << 0.0 << 0.0;
        // The procedure answers four decimals; a reservation keeps three, cut as the ledger cuts.
        QTest::newRow("milesimos") << Pendencia { IT1, C1, 1.2395, 0.4579, 0.0041 } << 1.235 << 0.457;
        // As in the row above, 1.2395 - 0.0041 = 1.2354 is cut to 1.235 and 0.4579 to 0.457; here
        // 10.005 - 10.004 leaves 0.001 in MP, and 0.009 in WIP stays although it is below a
        // hundredth.
        QTest::newRow("abaixo do centesimo") << Pendencia { IT1, C1, 10.005, 0.009, 10.004 } << 0.001 << 0.009;
        // 2.004 - 2.005 falls a thousandth below zero, so MP ends at 0 while WIP keeps 0.001.
        QTest::newRow("romaneio cobre por um milesimo") << Pendencia { IT1, C1, 2.004, 0.001, 2.005 } << 0.0 << 0.001;
    }
    void reserva_o_que_falta_em_cada_almoxarifado()
    {
        QFETCH(Pendencia, linha);
        QFETCH(double, mp);
        QFETCH(double, wip);
        // Reservations exist beforehand in all three warehouses; X3 is brought to 0, yet its lock
        // row remains, which the count below checks.
        reservar(IT1, C1, MP, 50);
        reservar(IT1, C1, WIP, 40);
        reservar(IT1, C1, X3, 7);
        pendencias << linha;
        registrar_corpo();

        // An empty item key fits every item of the order.
        Cls_OP().Ajustar_Empenho(OP1, {});
        QCOMPARE(reservado(IT1, MP), mp);
        QCOMPARE(reservado(IT1, WIP), wip);
        QCOMPARE(reservado(IT1, X3), 0.0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Stock_Lock INNER JOIN Stock ON stol_stoc_fkey = stoc_pkey "
                            u"WHERE stoc_almx_fkey = 'X3'"_s)
                     .toInt(),
                 1);
    }

    void com_item_so_ele_muda()
    {
        reservar(IT1, C1, MP, 50);
        reservar(IT2, C2, MP, 20);
        pendencias << Pendencia { IT1, C1, 10, 3, 4 } << Pendencia { IT2, C2, 1, 1, 0 };
        registrar_corpo();

        // Records the statements sent on the shared connection, so the test can find them by a
        // fragment of their text.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        // The item goes in lowercase and without braces; it still selects IT1 alone, and IT2 keeps
        // its 20.
        Cls_OP().Ajustar_Empenho(OP1, IT1.mid(1, 36).toLower());
        // Released and reserved again in one level, which the shared flags show, from what the
        // procedure lists inside that level once the order's row is held.
        const QStringList liberacoes = testsupport::comandos_com(gravadora, u"UPDATE Stock_Lock SET stol_qty = 0"_s);
        QCOMPARE(liberacoes.size(), 1);
        QVERIFY2(liberacoes.first().startsWith(u"[T] "_s), qPrintable(liberacoes.first()));
        const QStringList ordem
            = testsupport::comandos_com(gravadora, u"FROM Production_Order WITH (UPDLOCK, HOLDLOCK)"_s);
        QCOMPARE(ordem.size(), 1);
        QVERIFY2(ordem.first().startsWith(u"[T] "_s), qPrintable(ordem.first()));
        // The body ran exactly once, inside the transaction, and the transaction level counter is
        // back at 0 afterwards.
        QCOMPARE(chamadas_em_transacao, QList<bool> { true });
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QCOMPARE(reservado(IT1, MP), 6.0);
        QCOMPARE(reservado(IT2, MP), 20.0);
    }

    void tipo_que_nao_movimenta_so_libera()
    {
        // The order's exit type becomes one that does not move stock, so the existing reservation
        // is released and nothing is reserved, in WIP either.
        db->exec(u"UPDATE Production_Order SET pror_saida_moty_fkey = 'SAINM'"_s);
        reservar(IT1, C1, MP, 50);
        pendencias << Pendencia { IT1, C1, 10, 3, 0 };
        registrar_corpo();

        Cls_OP().Ajustar_Empenho(OP1, {});
        QCOMPARE(reservado(IT1, MP), 0.0);
        QCOMPARE(reservado(IT1, WIP), 0.0);
    }

    void erro_no_meio_desfaz_tudo()
    {
        reservar(IT1, C1, MP, 50);
        reservar(IT2, C2, MP, 20);
        // The second row's product key is too long for a stock row: its reservation fails.
        pendencias << Pendencia { IT1, C1, 10, 3, 0 } << Pendencia { IT2, u"PRODUTO-LONGO-DEMAIS"_s, 1, 1, 0 };
        registrar_corpo();

        // The whole fitting throws: the first item's change from 50 to 6 and its new WIP
        // reservation are undone, so 50 and 20 remain and no transaction or nested level stays
        // open.
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_OP().Ajustar_Empenho(OP1, {}));
        QCOMPARE(reservado(IT1, MP), 50.0);
        QCOMPARE(reservado(IT1, WIP), 0.0);
        QCOMPARE(reservado(IT2, MP), 20.0);
        QVERIFY(!db->connection().in_transaction());
        QCOMPARE(db->connection().nested().depth(), 0);
    }

    void ordem_em_branco_nao_chama_o_procedimento()
    {
        reservar(IT1, C1, MP, 50);
        pendencias << Pendencia { IT1, C1, 10, 3, 0 };
        registrar_corpo();
        // A schedule with a cancelled packing list and no reservations left counts as done, as in
        // the cancelled row of romaneio_concluido_marca_a_ordem.
        programacao(*db, 1, PROM1, OP1, 10);
        db->exec(u"UPDATE Production_Order_Moviment SET prom_romaneio_cancelado = 1"_s);
        db->exec(u"DELETE FROM Stock_Lock"_s);

        // A blank order key skips the procedure, but the marking of finished orders still runs.
        Cls_OP().Ajustar_Empenho(u""_s, {});
        QCOMPARE(chamadas, 0);
        QVERIFY(marcada(OP1)); // the packing-list statement still ran
    }

    void romaneio_concluido_marca_a_ordem_data()
    {
        QTest::addColumn<QString>("romaneio");
        QTest::addColumn<bool>("cancelado");
        QTest::addColumn<bool>("reserva_zerada");
        QTest::addColumn<bool>("esperado");
        // A packing-list document key already quoted, so it can be pasted straight into the
        // UPDATE.
        const QString nf = u"'{F0000000-0000-4000-8000-000000000001}'"_s;
        // A packing list marks the order, a cancelled one without a document marks it too, no
        // packing list leaves it unmarked, and a reservation left at quantity 0 also keeps it
        // unmarked.
        QTest::newRow("com romaneio") << nf << false << false << true;
        QTest::newRow("romaneio cancelado") << u"NULL"_s << true << false << true;
        QTest::newRow("sem romaneio") << u"NULL"_s << false << false << false;
        QTest::newRow("reserva de quantidade 0") << nf << false << true << false;
    }
    void romaneio_concluido_marca_a_ordem()
    {
        QFETCH(QString, romaneio);
        QFETCH(bool, cancelado);
        QFETCH(bool, reserva_zerada);
        QFETCH(bool, esperado);
        // OP2 is not the order being fitted; it shows that the marking covers other orders as
        // well.
        ordem(*db, 2, OP2, 5);
        item(*db, IT3, OP2, C1, 1);
        programacao(*db, 1, PROM1, OP2, 5);
        db->exec(u"UPDATE Production_Order_Moviment SET prom_romaneio_fiou_fkey = %1, prom_romaneio_cancelado = %2"_s
                     .arg(romaneio)
                     .arg(cancelado ? 1 : 0));
        if (reserva_zerada) {
            reservar(IT3, C1, MP, 4);
            db->exec(u"UPDATE Stock_Lock SET stol_qty = 0"_s);
        }
        registrar_corpo(); // no rows

        // Fitting OP1 marks OP2 by OP2's own schedule, while OP1, which has no schedule, stays
        // unmarked.
        Cls_OP().Ajustar_Empenho(OP1, {});
        QCOMPARE(marcada(OP2), esperado);
        QVERIFY(!marcada(OP1));
    }

    // The embedded body: order 10 of structure 2, 4 produced, an RQD of 1 of the order's
    // product (an occurrence and a component's RQD do not count), 3 picked.
    void corpo_embutido_data()
    {
        // The expected rows add up to 7 + 3 = 10 for IT1, with the 3 picked units kept in WIP;
        // once the picking is consumed, all 10 go to MP; production past the order leaves nothing
        // to reserve.
        QTest::addColumn<double>("produzido");
        QTest::addColumn<bool>("consumido");
        QTest::addColumn<double>("mp");
        QTest::addColumn<double>("wip");
        QTest::newRow("separado fica no processo") << 4.0 << false << 7.0 << 3.0;
        QTest::newRow("separado ja consumido") << 4.0 << true << 10.0 << 0.0;
        QTest::newRow("produzido alem da ordem") << 12.0 << false << 0.0 << 0.0;
    }
    void corpo_embutido()
    {
        QFETCH(double, produzido);
        QFETCH(bool, consumido);
        QFETCH(double, mp);
        QFETCH(double, wip);
        // Only the schedule's produced quantity changes between rows.
        programacao(*db, 1, PROM1, OP1, 10, produzido);
        // Three RQD rows; the comment above counts only the first, which is of PA01 and not an
        // occurrence.
        db->exec(u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, "
                 u"rrqd_registro_ocorrencia) VALUES (NEWID(), '%1', 'PA01', 1, 0), (NEWID(), '%1', 'PA01', 5, 1), "
                 u"(NEWID(), '%1', 'C1', 7, 0)"_s.arg(PROM1));
        // A history row ties the schedule to IT1; a set prhy_baixa_kard_fkey is what the consumed
        // row differs by.
        db->exec(u"INSERT INTO Production_Order_Moviment_History (prhy_id, prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
                 u"prhy_poit_fkey, prhy_baixa_kard_fkey) VALUES (1, NEWID(), '%1', 'C1', '%2', %3)"_s.arg(
                     PROM1, IT1, consumido ? u"77"_s : u"NULL"_s));
        // Picking of 4 and -1 nets to the 3 picked.
        db->exec(u"INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, pomhp_qtde) VALUES "
                 u"(1, 4), (1, -1)"_s);

        // Asking for IT1 alone returns only its row, with nothing used by a packing list and the
        // order's own warehouses.
        Recordset rs = pendentes(OP1, IT1);
        QCOMPARE(rs.record_count(), 1);
        QCOMPARE(QUuid(rs.fields(u"poit_pkey"_s).toString()), QUuid(IT1));
        QCOMPARE(rs.fields(u"Empenhar_Almx_MP"_s).toDouble(), mp);
        QCOMPARE(rs.fields(u"Empenhar_Almx_WIP"_s).toDouble(), wip);
        QCOMPARE(rs.fields(u"Utilizado_Romaneio"_s).toDouble(), 0.0);
        QCOMPARE(rs.fields(u"pror_mp_almx_fkey"_s).toString(), MP);
        QCOMPARE(rs.fields(u"pror_wip_almx_fkey"_s).toString(), WIP);

        // Without an item both rows come back; once the order is flagged done, the procedure lists
        // nothing.
        QCOMPARE(pendentes(OP1).record_count(), 2);
        db->exec(u"UPDATE Production_Order SET pror_romaneio_concluido = 1"_s);
        QCOMPARE(pendentes(OP1).record_count(), 0);
    }

    void corpo_embutido_reserva_de_ponta_a_ponta()
    {
        // No registered body and no schedule: the embedded body asks for the whole order, 10 × 2 =
        // 20 of C1 and 10 × 1 = 10 of C2, all in raw material.
        Cls_OP().Ajustar_Empenho(OP1, {});
        QCOMPARE(reservado(IT1, MP), 20.0);
        QCOMPARE(reservado(IT2, MP), 10.0);
        QCOMPARE(reservado(IT1, WIP), 0.0);
    }
};

// Runs without a GUI, since these tests touch only the database.
QTEST_GUILESS_MAIN(TestAjustarEmpenho)
#include "tst_ajustar_empenho.moc"
