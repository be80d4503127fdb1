// The production of a programming: a posting consumes the components out of work in process
// and enters the good quantity into finished goods; a reversal gives the components back to
// raw material and takes the goods out again; either is undone whole, with its caller's
// transaction, when a movement is refused or a statement fails.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "production/Relatorio_Generico.h"
#include "production/op_avisos.h"
#include "stock/Cls_Stock.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/ConexaoRepassada.h"

#include <QtTest>
#include <cmath>
#include <utility>

using namespace producao_teste;

namespace {

const QString PA_ALMX = u"PA"_s;
const QString QUA = u"QUA"_s;
const QString WIP2 = u"WIP2"_s;
const QString H1 = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString H2 = u"{B0000000-0000-4000-8000-000000000002}"_s;
const QString H3 = u"{B0000000-0000-4000-8000-000000000003}"_s;
const QString H4 = u"{B0000000-0000-4000-8000-000000000004}"_s;
const QString H5 = u"{B0000000-0000-4000-8000-000000000005}"_s;
const QString IT4 = u"{90000000-0000-4000-8000-000000000004}"_s;
const QString IT5 = u"{90000000-0000-4000-8000-000000000005}"_s;
const QDateTime REFERENCIA(QDate(2026, 3, 15), QTime(10, 0));
const QDateTime PRODUCAO(QDate(2026, 3, 15), QTime(14, 30));
const QDateTime ESTORNO(QDate(2026, 3, 16), QTime(9, 0));
const QDateTime SEM_DATA(QDate(1900, 1, 1), QTime(0, 0));

// The arguments of a call, with the values most tests pass.
struct Lancamento
{
    double produzir = 10;
    double perda = 2;
    Tipo_Valorizacao valorizacao = 1;
    QString wip = WIP;
    QString pa = PA_ALMX;
    double custo = 12.5;
    double manual = 7.7777;
    QString prom = PROM1;
};

bool lancar(Cls_OP& op, Lancamento& l)
{
    return op.Produzir(REFERENCIA, l.prom, l.produzir, l.perda, PRODUCAO, l.custo, l.valorizacao, l.wip, l.pa,
                       l.manual);
}

Lancamento reverso(double produzir = -10, double perda = -2)
{
    Lancamento l;
    l.produzir = produzir;
    l.perda = perda;
    return l;
}

} // namespace

class TestProducaoOP : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql) { db->exec(sql); }
    QString texto(const QString& sql) { return db->raw_text(sql); }

    void entrada(const QString& produto, const QString& almx, double qtde, double custo)
    {
        QString kardex, documento, lote;
        QVERIFY(Cls_Stock().Make_Moviment_New(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), u"ENT"_s, produto, {}, {}, {},
                                              {}, {}, {}, {}, {}, {}, {}, kardex, qtde, documento, custo, u"carga"_s,
                                              almx, {}, {}, {}, {}, lote, {}, {}, false));
    }
    void historico(const QString& chave, const QString& produto, double utilizado, const QString& item)
    {
        exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
             u"prhy_saldo_utilizado, prhy_saldo_desvio, prhy_poit_fkey) VALUES ('%1', '%2', '%3', %4, 1, %5)"_s
                 .arg(chave, PROM1, produto)
                 .arg(utilizado)
                 .arg(item.isEmpty() ? u"NULL"_s : u"'%1'"_s.arg(item)));
    }
    // The ledger rows of the programming as "product kind quantity @cost warehouse", in order.
    QString kardex()
    {
        return texto(u"SELECT IFNULL(GROUP_CONCAT(t, '; '), '') FROM (SELECT kard_prod_fkey || ' ' || kard_tipo || "
                     u"' ' || printf('%.3f', kard_qtde) || ' @' || printf('%.2f', kard_custo) || ' ' || "
                     u"kard_almx_fkey AS t FROM Kardex WHERE kard_prom_fkey = '%1' ORDER BY kard_pkey)"_s.arg(PROM1));
    }
    QString estado()
    {
        return texto(u"SELECT printf('%.2f', prom_qty_produzido) || ' ' || printf('%.2f', prom_qty_perdido) || ' ' || "
                     u"printf('%.2f', prom_qty_desvio) || ' ' || IFNULL(prom_end__date, '-') || ' ' || "
                     u"IFNULL(prom_baseado_custo_medio, '-') || ' ' || printf('%.3f', prom_custo_unitario_manual) "
                     u"FROM Production_Order_Moviment WHERE prom_pkey = '%1'"_s.arg(PROM1));
    }
    QVariant valor(const QString& sql) { return db->scalar(sql); }
    double disponivel(const QString& produto, const QString& almx)
    {
        return valor(u"SELECT ISNULL(SUM(stoc_actu_qty), 0) FROM Stock WHERE stoc_prod_fkey = '%1' AND "
                     u"stoc_almx_fkey = '%2'"_s.arg(produto, almx))
            .toDouble();
    }
    double reservado(const QString& poit)
    {
        return valor(u"SELECT ISNULL(SUM(stol_qty), 0) FROM Stock_Lock WHERE stol_poit_fkey = '%1'"_s.arg(poit))
            .toDouble();
    }
    // Everything a posting or a reversal may write, to compare before and after one that failed.
    QString retrato()
    {
        QString r;
        for (const QString& tabela :
             { u"Kardex"_s, u"Kardex_Lote"_s, u"Stock"_s, u"Stock_Lock"_s, u"Production_Order_Moviment"_s,
               u"Production_Order_Moviment_History"_s, u"Production_Order_Moviment_Itens"_s, u"Almoxarifados"_s })
            r += db->table_text(tabela) + u'\n';
        return r;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(*db);
        exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('PA', 'ACABADO', 0), "
             u"('QUA', 'QUARENTENA', 1), ('WIP2', 'OUTRO PROCESSO', 0)"_s);
        exec(u"UPDATE Product SET prod_buy__pric = 5.55 WHERE prod_pkey = 'C1'"_s);
        exec(u"UPDATE Product SET prod_buy__pric = 2.22 WHERE prod_pkey = 'C2'"_s);
        exec(u"UPDATE Product SET prod_buy__pric = 9.99 WHERE prod_pkey = 'PA01'"_s);
        ordem(*db, 1, OP1, 10);
        // The reservations left as the movements leave them: the pending procedure answers nothing.
        exec(u"UPDATE Production_Order SET pror_romaneio_concluido = 1"_s);
        item(*db, IT1, OP1, C1, 1);
        item(*db, IT2, OP1, C2, 1);
        producao_teste::programacao(*db, 1, PROM1, OP1, 10);
        exec(u"UPDATE Production_Order_Moviment SET prom_qty_sequencia = ' 01 ', prom_regi_date = '2026-03-11 "
             u"09:00:00', prom_qty_desvio = 9 WHERE prom_id = 1"_s);
        historico(H1, C1, 2.349, IT1);
        historico(H2, C2, 3, IT2);
        entrada(C1, WIP, 100, 4);
        entrada(C2, WIP, 100, 1.5);
        entrada(C1, WIP2, 100, 6);
        entrada(C2, WIP2, 100, 3);
        QString serie;
        QVERIFY(Cls_Stock().Add_Lock(C1, 5, serie, {}, {}, {}, IT1, WIP, {}));
        serie.clear();
        QVERIFY(Cls_Stock().Add_Lock(C2, 4, serie, {}, {}, {}, IT2, WIP, {}));
        // Exits keep the cost they were posted at: the valuation chosen stays visible.
        exec(u"UPDATE Moviment_Type SET moty_devo_compra = NULL WHERE moty_pkey = 'SAI'"_s);
        mod_Coletor::gsDatabase_Name = u"PLANTA"_s;
    }
    void cleanup()
    {
        stock::definir_saida_critica({});
        db.reset();
    }

    void postagem_data()
    {
        QTest::addColumn<double>("produzir");
        QTest::addColumn<double>("perda");
        QTest::addColumn<int>("valorizacao");
        QTest::addColumn<QString>("movimentos");
        QTest::addColumn<QString>("programacao"); // produced lost deviation end flag manual
        QTest::addColumn<bool>("liga_entrada"); // prom_kard_fkey names the entry
        const QString medio = u"C1 S 2.349 @4.00 WIP; C2 S 3.000 @1.50 WIP; PA01 E 8.000 @12.50 PA"_s;
        const QString postada = u"10.00 2.00 1.50 2026-03-15 00:00:00 1 7.777"_s;
        QTest::newRow("médio") << 10.0 << 2.0 << 1 << medio << postada << true;
        QTest::newRow("médio, código 3") << 10.0 << 2.0 << 3 << medio << postada << true;
        QTest::newRow("preço de compra") << 10.0 << 2.0 << 2
                                         << u"C1 S 2.349 @5.55 WIP; C2 S 3.000 @2.22 WIP; PA01 E 8.000 @12.50 PA"_s
                                         << u"10.00 2.00 1.50 2026-03-15 00:00:00 0 7.777"_s << true;
        QTest::newRow("nada produzido") << 0.0 << 0.0 << 1 << QString()
                                        << u"0.00 0.00 9.00 2026-03-15 00:00:00 1 7.777"_s << false;
        // Below a thousandth: recorded as nothing, so nothing consumed that no reversal would
        // give back.
        QTest::newRow("abaixo do milésimo")
            << 0.0004 << 0.0 << 1 << QString() << u"0.00 0.00 -8.50 2026-03-15 00:00:00 1 7.777"_s << false;
        QTest::newRow("tudo perdido") << 10.0 << 10.0 << 1 << u"C1 S 2.349 @4.00 WIP; C2 S 3.000 @1.50 WIP"_s
                                      << u"10.00 10.00 1.50 2026-03-15 00:00:00 1 7.777"_s << false;
    }
    // Produced 10, lost 2: each component's used quantity (cut to three decimals) leaves work in
    // process against its item's reservation, 8 enter finished goods, both ledgers linked back.
    void postagem()
    {
        QFETCH(double, produzir);
        QFETCH(double, perda);
        QFETCH(int, valorizacao);
        QFETCH(QString, movimentos);
        QFETCH(QString, programacao);
        QFETCH(bool, liga_entrada);
        exec(u"UPDATE Production_Order_Moviment SET prom_kard_fkey = 777"_s);
        // Counted: the programming's own non-occurrence RQD rows for the order's product.
        exec(
            u"INSERT INTO RQD (rrqd_pkey, rrqd_origem_prom_fkey, rrqd_prod_fkey, rrqd_qtde, rrqd_registro_ocorrencia) "
            u"VALUES (NEWID(), '%1', 'PA01', 1.5, 0), (NEWID(), '%1', 'PA01', 4, 1), (NEWID(), '%1', 'C1', 4, 0)"_s.arg(
                PROM1));
        Cls_OP op;
        Lancamento l;
        l.produzir = produzir;
        l.perda = perda;
        l.valorizacao = valorizacao;
        QVERIFY(lancar(op, l));
        QCOMPARE(kardex(), movimentos);
        QCOMPARE(estado(), programacao);
        QCOMPARE(op.Pror_Pkey(), OP1);
        QCOMPARE(op.Prod_Pkey(), PA);
        const bool consumiu = !movimentos.isEmpty();
        QCOMPARE(reservado(IT1), consumiu ? 2.651 : 5.0);
        QCOMPARE(reservado(IT2), consumiu ? 1.0 : 4.0);
        QCOMPARE(disponivel(PA, PA_ALMX), liga_entrada ? 8.0 : 0.0);
        QCOMPARE(texto(u"SELECT IFNULL(GROUP_CONCAT(k, ' '), '') FROM (SELECT kard_prod_fkey AS k FROM "
                       u"Production_Order_Moviment_History INNER JOIN Kardex ON prhy_baixa_kard_fkey = kard_pkey "
                       u"WHERE kard_prom_fkey = '%1' ORDER BY 1)"_s.arg(PROM1)),
                 consumiu ? u"C1 C2"_s : QString());
        QCOMPARE(texto(u"SELECT IFNULL(kard_prod_fkey || ' ' || kard_tipo, prom_kard_fkey) FROM "
                       u"Production_Order_Moviment LEFT JOIN Kardex ON prom_kard_fkey = kard_pkey"_s),
                 liga_entrada ? u"PA01 E"_s : u"777"_s);
        if (consumiu)
            QCOMPARE(texto(u"SELECT DISTINCT kard_memo || '|' || kard_moty_fkey FROM Kardex WHERE kard_prod_fkey = "
                           u"'C1' AND kard_prom_fkey = '%1'"_s.arg(PROM1)),
                     u"Programação: 11/03/2026 Seqüencia:01|SAI"_s);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // A reversal gives every used quantity back to the order's raw material at its consumption
    // cost, whatever work-in-process warehouse it left; takes the goods out of finished goods
    // at the entry's cost; deletes the rows of no item and the programming's items.
    void estorno()
    {
        entrada(C1, MP, 50, 4);
        historico(H3, C2, 1, QString());
        item(*db, IT3, OP1, C1, 1);
        exec(u"UPDATE Production_Order_Moviment_Itens SET poit_prom_fkey = '%1' WHERE poit_pkey = '%2'"_s.arg(PROM1,
                                                                                                              IT3));
        Cls_OP op;
        Lancamento l;
        l.wip = WIP2;
        QVERIFY(lancar(op, l));
        QCOMPARE(kardex(),
                 u"C1 S 2.349 @6.00 WIP2; C2 S 3.000 @3.00 WIP2; C2 S 1.000 @3.00 WIP2; PA01 E 8.000 @12.50 PA"_s);

        Lancamento r = reverso();
        QVERIFY(lancar(op, r));
        QCOMPARE(kardex(),
                 u"C1 S 2.349 @6.00 WIP2; C2 S 3.000 @3.00 WIP2; C2 S 1.000 @3.00 WIP2; PA01 E 8.000 @12.50 PA; "
                 u"C1 C 2.349 @6.00 MP; C2 C 3.000 @3.00 MP; C2 C 1.000 @3.00 MP; PA01 C 8.000 @12.50 PA"_s);
        QCOMPARE(r.pa, PA_ALMX);
        QCOMPARE(disponivel(C1, MP), 52.349);
        QCOMPARE(disponivel(C2, MP), 4.0); // its row made by the reversal
        QCOMPARE(disponivel(PA, PA_ALMX), 0.0);
        QCOMPARE(estado(), u"0.00 0.00 0.00 - 1 7.777"_s);
        QCOMPARE(valor(u"SELECT COUNT(*) FROM Production_Order_Moviment WHERE prom_kard_fkey IS NULL"_s).toInt(), 1);
        QCOMPARE(texto(u"SELECT GROUP_CONCAT(t, ' ') FROM (SELECT prhy_prod_fkey || ':' || printf('%.2f', "
                       u"prhy_saldo_utilizado) || ':' || printf('%.2f', prhy_saldo_desvio) || ':' || "
                       u"IFNULL(prhy_baixa_kard_fkey, '-') AS t FROM Production_Order_Moviment_History ORDER BY 1)"_s),
                 u"C1:0.00:0.00:- C2:0.00:0.00:-"_s);
        QCOMPARE(
            valor(u"SELECT COUNT(*) FROM Production_Order_Moviment_Itens WHERE poit_prom_fkey IS NOT NULL"_s).toInt(),
            0);
        QCOMPARE(valor(u"SELECT COUNT(*) FROM Production_Order_Moviment_Itens"_s).toInt(), 2);
    }

    // What a posting took no stock of (a service or a direct-sale product, components whose exit
    // type moves no stock) the reversal gives none of back: no stock row, no reversal row; the
    // rest still returns.
    void estorno_do_que_nao_tem_estoque_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QStringList>("intactos"); // products whose stock and ledger the reversal leaves
        QTest::addColumn<double>("c1_devolvido"); // C1 back in raw material
        QTest::newRow("componente de serviço")
            << u"UPDATE Product SET prod_service = 1 WHERE prod_pkey = 'SV'"_s << QStringList { u"SV"_s } << 2.349;
        QTest::newRow("componente de venda direta")
            << u"UPDATE Product SET prod_fal3_fkey = '01999999' WHERE prod_pkey = 'SV'"_s << QStringList { u"SV"_s }
            << 2.349;
        QTest::newRow("produto acabado de serviço")
            << u"UPDATE Product SET prod_service = 1 WHERE prod_pkey = 'PA01'"_s << QStringList { PA } << 2.349;
        QTest::newRow("saída que não movimenta estoque") << u"UPDATE Production_Order SET pror_saida_moty_fkey = "
                                                            u"'SAINM'"_s
                                                         << QStringList { u"SV"_s, C1, C2 } << 0.0;
    }
    void estorno_do_que_nao_tem_estoque()
    {
        QFETCH(QString, ajuste);
        QFETCH(QStringList, intactos);
        QFETCH(double, c1_devolvido);
        exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_service, prod_buy__pric) VALUES "
             u"('SV', 'SERVICO', '01000001', 0, 3)"_s);
        exec(ajuste);
        entrada(u"SV"_s, WIP, 10, 3);
        historico(H3, u"SV"_s, 2, QString());
        const auto rastro = [&] {
            QString r;
            for (const QString& produto : intactos)
                r += texto(
                         u"SELECT IFNULL(GROUP_CONCAT(t, ' '), '') FROM (SELECT stoc_almx_fkey || ':' || "
                         u"printf('%.2f', stoc_actu_qty) AS t FROM Stock WHERE stoc_prod_fkey = '%1' ORDER BY 1)"_s.arg(
                             produto))
                    + u" / "_s + texto(u"SELECT COUNT(*) FROM Kardex WHERE kard_prod_fkey = '%1'"_s.arg(produto))
                    + u"; "_s;
            return r;
        };
        Cls_OP op;
        Lancamento l;
        QVERIFY(lancar(op, l));
        const QString antes = rastro();
        Lancamento r = reverso();
        QVERIFY(lancar(op, r));
        QCOMPARE(rastro(), antes);
        QCOMPARE(disponivel(C1, MP), c1_devolvido);
        QCOMPARE(estado(), u"0.00 0.00 0.00 - 1 7.777"_s);
        QCOMPARE(
            valor(u"SELECT COUNT(*) FROM Production_Order_Moviment_History WHERE prhy_saldo_utilizado <> 0"_s).toInt(),
            0);
    }

    // The reversal's costs when the links are gone: a row without its consumption at the
    // component's purchase price; the goods at the first entry of the programming, else at the
    // product's purchase price. A row that used nothing moves nothing and is still reset.
    void estorno_sem_ligacoes_data()
    {
        QTest::addColumn<bool>("entrada_sem_ligacao");
        QTest::addColumn<bool>("liberacao"); // a release's row naming the programming at another cost
        QTest::addColumn<QString>("movimentos");
        QTest::newRow("primeira entrada da programação")
            << true << false << u"C1 C 2.349 @5.55 MP; PA01 C 8.000 @12.50 PA"_s;
        QTest::newRow("nenhuma entrada") << false << false << u"C1 C 2.349 @5.55 MP; PA01 C 8.000 @9.99 PA"_s;
        // A release's entry names the programming too, at the release's cost: it is no posting.
        QTest::newRow("nenhuma entrada, só a de uma liberação")
            << false << true << u"C1 C 2.349 @5.55 MP; PA01 C 8.000 @9.99 PA"_s;
    }
    void estorno_sem_ligacoes()
    {
        QFETCH(bool, entrada_sem_ligacao);
        QFETCH(bool, liberacao);
        QFETCH(QString, movimentos);
        if (liberacao)
            exec(
                u"INSERT INTO Kardex (kard_pkey, kard_data, kard_tipo, kard_moty_fkey, kard_prod_fkey, kard_almx_fkey, "
                u"kard_qtde, kard_custo, kard_prom_fkey, kard_pror_fkey, kard_transf_almx_chave) VALUES (900, "
                u"'2026-03-01 08:00:00', 'E', 'ENT', 'PA01', 'PA', 8, 20, '%1', '%2', 'T1')"_s.arg(PROM1, OP1));
        exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 0 WHERE prhy_pkey = '%1'"_s.arg(H2));
        if (entrada_sem_ligacao) {
            Cls_OP op;
            Lancamento l;
            l.produzir = 8;
            l.perda = 0;
            exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 0"_s);
            QVERIFY(lancar(op, l));
            exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 2.349 WHERE prhy_pkey = '%1'"_s
                     .arg(H1));
            exec(u"UPDATE Production_Order_Moviment SET prom_kard_fkey = NULL"_s);
        } else {
            exec(u"UPDATE Production_Order_Moviment SET prom_qty_produzido = 8"_s);
        }
        const QString antes = kardex();
        Cls_OP op;
        Lancamento r = reverso(-8, 0);
        QVERIFY(lancar(op, r));
        QCOMPARE(kardex().mid(antes.isEmpty() ? 0 : antes.size() + 2), movimentos);
        QCOMPARE(valor(u"SELECT COUNT(*) FROM Production_Order_Moviment_History WHERE prhy_saldo_desvio = 0"_s).toInt(),
                 2);
    }

    // The goods leave quarantine only when all the programming put there is still pending
    // there, in its lot or in none; when all of it left by releases naming the programming, they
    // leave the caller's finished-goods warehouse. Part of them released (3 of the 8 entered in
    // a lot) leaves the programming 3 of its goods outside the quarantine to take: the reversal
    // of 8 is refused with the operator told and nothing written, rather than taking what
    // finished goods hold of others.
    void estorno_em_quarentena_data()
    {
        QTest::addColumn<bool>("em_lote"); // the entry's goods in lot L1, else in none
        QTest::addColumn<double>("liberado"); // released by the programming's name into finished goods
        QTest::addColumn<QString>("almoxarifado"); // empty: refused
        QTest::newRow("toda pendente") << true << 0.0 << QUA;
        QTest::newRow("parte liberada") << true << 3.0 << QString();
        QTest::newRow("toda liberada") << true << 8.0 << PA_ALMX;
        QTest::newRow("sem lote, toda pendente") << false << 0.0 << QUA;
        QTest::newRow("sem lote, toda liberada") << false << 8.0 << PA_ALMX;
    }
    void estorno_em_quarentena()
    {
        QFETCH(bool, em_lote);
        QFETCH(double, liberado);
        QFETCH(QString, almoxarifado);
        QStringList avisos;
        production::definir_aviso([&avisos](const QString& texto) { avisos << texto; });
        Cls_OP op;
        Lancamento l;
        l.pa = QUA;
        QVERIFY(lancar(op, l));
        if (em_lote)
            exec(u"INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_qtde, klot_tipo, "
                 u"klot_prom_fkey, klot_kard_fkey) SELECT NEWID(), 'PA01', 'L1', 8, 'E', prom_pkey, prom_kard_fkey "
                 u"FROM Production_Order_Moviment"_s);
        if (liberado > 0) {
            exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_quarentena_saida, "
                 u"moty_quarentena_entrada) VALUES ('QSAI', 'SAIDA QUARENTENA', 'S', 1, 1, 0), ('QENT', 'ENTRADA "
                 u"QUARENTENA', 'E', 1, 0, 1)"_s);
            QVERIFY(Cls_Stock().Liberar_Quarentena(u"QENT"_s, u"QSAI"_s, QUA, PA_ALMX, u"1"_s, PA, liberado, 12.5,
                                                   em_lote ? u"L1"_s : QString(), {}, PROM1, OP1, u"LIBERADO"_s,
                                                   u"0000000007"_s));
        }
        const QString antes = retrato();
        Lancamento r = reverso();
        const bool feito = lancar(op, r);
        production::definir_aviso({});
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        if (almoxarifado.isEmpty()) {
            QVERIFY(!feito);
            QCOMPARE(avisos, QStringList { production::kQuarentenaParcial });
            QCOMPARE(retrato(), antes);
            return;
        }
        QVERIFY(feito);
        QVERIFY(avisos.isEmpty());
        QCOMPARE(r.pa, almoxarifado);
        QCOMPARE(texto(u"SELECT kard_almx_fkey FROM Kardex WHERE kard_prod_fkey = 'PA01' AND kard_tipo = 'C'"_s),
                 almoxarifado);
        QCOMPARE(disponivel(PA, QUA), 0.0);
        QCOMPARE(disponivel(PA, PA_ALMX), 0.0);
    }

    void estorno_parcial_em_quarentena_data()
    {
        QTest::addColumn<QString>("parciais"); // Produzir's reversals as "produced/lost" thousandths
        QTest::addColumn<int>("caminho"); // then: 0 nothing more, 1 reversal, 2 deletion
        QTest::newRow("duas metades por Produzir") << u"5000/1000 5000/1000"_s << 0;
        QTest::newRow("metade, depois Estornar_Movimento") << u"5000/1000"_s << 1;
        QTest::newRow("metade, depois Delete_Moviment") << u"5000/1000"_s << 2;
        QTest::newRow("1,239, depois Estornar_Movimento") << u"1239/0"_s << 1;
        QTest::newRow("três de 2,5 com 0,5 e o resto") << u"2500/500 2500/500 2500/500 2500/500"_s << 0;
    }
    // Goods still wholly in quarantine are reversed out of it in parts too, never out of
    // finished goods, and what stays pending there is what the warehouse still holds, so that the
    // rest can be reversed after them by any road.
    void estorno_parcial_em_quarentena()
    {
        QFETCH(QString, parciais);
        QFETCH(int, caminho);
        Cls_OP op;
        Lancamento l;
        l.pa = QUA;
        QVERIFY(lancar(op, l));
        exec(u"INSERT INTO Kardex_Lote (klot_pkey, klot_prod_fkey, klot_lote_numero_fkey, klot_qtde, klot_tipo, "
             u"klot_prom_fkey, klot_kard_fkey) SELECT NEWID(), 'PA01', 'L1', 8, 'E', prom_pkey, prom_kard_fkey "
             u"FROM Production_Order_Moviment"_s);
        qint64 na_quarentena = 8000;
        for (const QString& parcial : parciais.split(u' ')) {
            const qint64 produzido = parcial.section(u'/', 0, 0).toLongLong();
            const qint64 perdido = parcial.section(u'/', 1, 1).toLongLong();
            Lancamento r = reverso(-produzido / 1000.0, -perdido / 1000.0);
            QVERIFY2(lancar(op, r), qPrintable(parcial));
            QCOMPARE(r.pa, QUA);
            na_quarentena -= produzido - perdido;
            QCOMPARE(milesimos_em(PA, QUA), na_quarentena);
            QCOMPARE(milesimos(Cls_Stock().Get_Saldo_Pendente_Quarentena(PA, {}, {}, PROM1)), na_quarentena);
            QCOMPARE(milesimos_em(PA, PA_ALMX), 0);
        }
        if (caminho == 1)
            QVERIFY(Cls_OP().Estornar_Movimento(ESTORNO, PROM1));
        else if (caminho == 2)
            QVERIFY(Cls_OP().Delete_Moviment(ESTORNO, PROM1));
        QCOMPARE(milesimos_em(PA, QUA), 0);
        QCOMPARE(milesimos_em(PA, PA_ALMX), 0);
        if (caminho != 2)
            QCOMPARE(milesimos(Cls_Stock().Get_Saldo_Pendente_Quarentena(PA, {}, {}, PROM1)), 0);
        QCOMPARE(
            texto(u"SELECT printf('%.3f/%.3f', IFNULL(MAX(prom_qty_produzido), 0), IFNULL(MAX(prom_qty_perdido), 0)) "
                  u"FROM Production_Order_Moviment"_s),
            u"0.000/0.000"_s);
        QVERIFY(texto(u"SELECT COUNT(*) FROM Kardex WHERE kard_prod_fkey = 'PA01' AND kard_tipo = 'C' AND "
                      u"kard_almx_fkey <> 'QUA'"_s)
                == u"0"_s);
    }

    // A second order whose raw material and work in process are one warehouse (X3): C1 entered
    // at 1 @ 3.00 and 2 @ 3.50, C2 at 2 @ 3.00 and 1 @ 4.00 (both averaging 3.333), the goods at
    // 5 @ 10.000 in finished goods; its programming uses 1 of C1 and 1.239 of C2.
    void plantar_mp_igual_wip()
    {
        ordem(*db, 2, OP2, 10);
        exec(u"UPDATE Production_Order SET pror_mp_almx_fkey = 'X3', pror_wip_almx_fkey = 'X3', "
             u"pror_romaneio_concluido = 1 WHERE pror_id = 2"_s);
        item(*db, IT4, OP2, C1, 1);
        item(*db, IT5, OP2, C2, 1);
        producao_teste::programacao(*db, 2, PROM2, OP2, 10);
        exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
             u"prhy_saldo_utilizado, prhy_poit_fkey) VALUES ('%1', '%3', 'C1', 1, '%4'), ('%2', '%3', 'C2', 1.239, "
             u"'%5')"_s.arg(H4, H5, PROM2, IT4, IT5));
        entrada(C1, X3, 1, 3);
        entrada(C1, X3, 2, 3.5);
        entrada(C2, X3, 2, 3);
        entrada(C2, X3, 1, 4);
        entrada(PA, PA_ALMX, 5, 10);
    }
    // The last ledger row's average of a product in a warehouse.
    QString media(const QString& produto, const QString& almx)
    {
        return texto(u"SELECT printf('%.3f', kard_custo_medio) FROM Kardex WHERE kard_prod_fkey = '%1' AND "
                     u"kard_almx_fkey = '%2' ORDER BY kard_data DESC, kard_orde DESC LIMIT 1"_s.arg(produto, almx));
    }
    // What a posting and its reversal touch in that plant: each stock row, each ledger's last
    // balance, and each component's average (the goods' average is compared on its own).
    QString saldos_mp_igual_wip()
    {
        QString r;
        for (const auto& [produto, almx] : { std::pair { C1, X3 }, { C2, X3 }, { PA, PA_ALMX } }) {
            r += produto + u' ' + almx + u": estoque "_s
                + texto(u"SELECT GROUP_CONCAT(printf('%.6f/%.6f', stoc_actu_qty, stoc_lock_qty), ' ') FROM Stock "
                        u"WHERE stoc_prod_fkey = '%1' AND stoc_almx_fkey = '%2'"_s.arg(produto, almx))
                + u", razão "_s
                + texto(u"SELECT printf('%.6f', kard_actu_qtde + kard_lock_qtde) FROM Kardex WHERE kard_prod_fkey = "
                        u"'%1' AND kard_almx_fkey = '%2' ORDER BY kard_data DESC, kard_orde DESC LIMIT 1"_s.arg(produto,
                                                                                                                almx));
            if (produto != PA)
                r += u" @"_s + media(produto, almx);
            r += u"; "_s;
        }
        return r;
    }

    void identidade_mp_igual_wip_data()
    {
        QTest::addColumn<double>("produzir");
        QTest::addColumn<double>("perda");
        QTest::addColumn<int>("caminho"); // 0 Produzir with the recorded quantities negated, 1 reversal, 2 deletion
        QTest::addColumn<QString>("boa"); // the good quantity entered and taken back
        QTest::addColumn<QString>("media_pa"); // the goods' average after the reversal
        // The goods' average after the reversal is where the ledger's three-decimal average puts
        // it: 5 @ 10 and 3 @ 12.345 average 10.879, less 3 @ 12.345 leaves 9.999; with 7.655 the
        // posting leaves 11.419 and the reversal 10.001; with 7.777, 11.427 and 9.999.
        struct Linha
        {
            const char* nome;
            double produzir;
            double perda;
            const char* boa;
            const char* media_pa;
        };
        const Linha linhas[] = { { "3 a 12,345", 3, 0, "3.000", "9.999" },
                                 { "10 com 2,345 perdidos", 10, 2.345, "7.655", "10.001" },
                                 { "7,777", 7.777, 0, "7.777", "9.999" } };
        const char* caminhos[] = { "Produzir", "Estornar_Movimento", "Delete_Moviment" };
        for (const Linha& l : linhas)
            for (int caminho = 0; caminho < 3; ++caminho)
                QTest::addRow("%s, %s", l.nome, caminhos[caminho])
                    << l.produzir << l.perda << caminho << QString::fromLatin1(l.boa)
                    << QString::fromLatin1(l.media_pa);
    }
    // A posting and its reversal, by each of the three roads, with raw material and work in
    // process one warehouse: every stock row, ledger balance and component average as before;
    // the goods entered and taken back are the produced less the lost as the programming
    // records them (three decimals each); each reversal row carries the full cost of the row it
    // undoes.
    void identidade_mp_igual_wip()
    {
        QFETCH(double, produzir);
        QFETCH(double, perda);
        QFETCH(int, caminho);
        QFETCH(QString, boa);
        QFETCH(QString, media_pa);
        plantar_mp_igual_wip();
        const QString antes = saldos_mp_igual_wip();
        QCOMPARE(media(C1, X3), u"3.333"_s);
        QCOMPARE(media(C2, X3), u"3.333"_s);
        QCOMPARE(media(PA, PA_ALMX), u"10.000"_s);

        Cls_OP op;
        QString pa = PA_ALMX;
        QVERIFY(op.Produzir(REFERENCIA, PROM2, produzir, perda, PRODUCAO, 12.345, 1, X3, pa, 0));
        const QString entrou = texto(u"SELECT printf('%.3f', kard_qtde) FROM Kardex WHERE kard_prod_fkey = 'PA01' AND "
                                     u"kard_prom_fkey = '%1'"_s.arg(PROM2));
        QCOMPARE(texto(u"SELECT printf('%.3f', prom_qty_produzido - prom_qty_perdido) FROM Production_Order_Moviment "
                       u"WHERE prom_pkey = '%1'"_s.arg(PROM2)),
                 boa);

        switch (caminho) {
        case 0: {
            const double produzido
                = valor(u"SELECT prom_qty_produzido FROM Production_Order_Moviment WHERE prom_id = 2"_s).toDouble();
            const double perdido
                = valor(u"SELECT prom_qty_perdido FROM Production_Order_Moviment WHERE prom_id = 2"_s).toDouble();
            QVERIFY(op.Produzir(ESTORNO, PROM2, -produzido, -perdido, SEM_DATA, 0, 2, X3, pa, 0));
            break;
        }
        case 1:
            QVERIFY(Cls_OP().Estornar_Movimento(ESTORNO, PROM2));
            break;
        default:
            QVERIFY(Cls_OP().Delete_Moviment(ESTORNO, PROM2));
            QCOMPARE(valor(u"SELECT COUNT(*) FROM Production_Order_Moviment WHERE prom_id = 2"_s).toInt(), 0);
        }
        QCOMPARE(saldos_mp_igual_wip(), antes);
        QCOMPARE(entrou, boa);
        QCOMPARE(media(PA, PA_ALMX), media_pa);
        QCOMPARE(texto(u"SELECT GROUP_CONCAT(t, '; ') FROM (SELECT kard_prod_fkey || ' ' || printf('%.3f', kard_qtde) "
                       u"|| ' @' || printf('%.3f', kard_custo) || ' ' || kard_almx_fkey AS t FROM Kardex WHERE "
                       u"kard_tipo = 'C' ORDER BY kard_pkey)"_s),
                 u"C1 1.000 @3.333 X3; C2 1.239 @3.333 X3; PA01 %1 @12.345 PA"_s.arg(boa));
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // A quantity as whole thousandths, as the ledger keeps it.
    static qint64 milesimos(double valor) { return std::llround(valor * 1000); }
    // A product's stock in a warehouse, available and reserved, in thousandths.
    qint64 milesimos_em(const QString& produto, const QString& almx)
    {
        return milesimos(
            valor(u"SELECT ISNULL(SUM(stoc_actu_qty + stoc_lock_qty), 0) FROM Stock WHERE stoc_prod_fkey = "
                  u"'%1' AND stoc_almx_fkey = '%2'"_s.arg(produto, almx))
                .toDouble());
    }

    void milesimos_lancados_e_estornados_data()
    {
        QTest::addColumn<qint64>("produzir"); // thousandths
        QTest::addColumn<qint64>("perda");
        QTest::addColumn<int>("caminho"); // 0 Produzir, 1 reversal, 2 deletion
        QTest::addColumn<QString>("parciais"); // Produzir's reversals as "produced/lost" thousandths; blank: whole
        struct Linha
        {
            const char* nome;
            qint64 produzir;
            qint64 perda;
        };
        const Linha linhas[]
            = { { "1,239", 1239, 0 }, { "3,522", 3522, 0 }, { "1,239 com 0,239 perdidos", 1239, 239 } };
        const char* caminhos[] = { "Produzir", "Estornar_Movimento", "Delete_Moviment" };
        for (const Linha& l : linhas)
            for (int caminho = 0; caminho < 3; ++caminho)
                QTest::addRow("%s, %s", l.nome, caminhos[caminho]) << l.produzir << l.perda << caminho << QString();
        QTest::newRow("3,717 em três estornos de 1,239") << qint64(3717) << qint64(0) << 0 << u"1239/0 1239/0 1239/0"_s;
        QTest::newRow("3,717 com 0,015 em três estornos de 1,239 e 0,005")
            << qint64(3717) << qint64(15) << 0 << u"1239/5 1239/5 1239/5"_s;
    }
    // A batch of thousandths posted and reversed by each road, checked against the figures
    // themselves: the goods are the produced less the lost to the thousandth, the component's
    // used quantity leaves work in process whole and comes back whole to raw material (the
    // first partial reversal gives back every component), and the programming ends at 0/0.
    void milesimos_lancados_e_estornados()
    {
        QFETCH(qint64, produzir);
        QFETCH(qint64, perda);
        QFETCH(int, caminho);
        QFETCH(QString, parciais);
        const qint64 c1 = 1239; // C1 used by the programming, in thousandths
        exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = %1 WHERE prhy_pkey = '%2'"_s.arg(
            mod_Coletor::value_text(c1 / 1000.0), H1));
        exec(u"UPDATE Production_Order_Moviment SET prom_qty = %1"_s.arg(mod_Coletor::value_text(produzir / 1000.0)));
        const qint64 c1_wip = milesimos_em(C1, WIP);
        const qint64 c2_wip = milesimos_em(C2, WIP);
        // Produced, lost and deviation in whole thousandths; blank when the programming is gone.
        const auto programada = [&] {
            const QString lido
                = texto(u"SELECT prom_qty_produzido || ' ' || prom_qty_perdido || ' ' || prom_qty_desvio "
                        u"FROM Production_Order_Moviment WHERE prom_pkey = '%1'"_s.arg(PROM1));
            QStringList r;
            for (const QString& v : lido.split(u' ', Qt::SkipEmptyParts))
                r << QString::number(milesimos(v.toDouble()));
            return r.join(u' ');
        };
        const auto em_texto = [](qint64 a, qint64 b, qint64 c) { return u"%1 %2 %3"_s.arg(a).arg(b).arg(c); };

        Cls_OP op;
        Lancamento l;
        l.produzir = produzir / 1000.0;
        l.perda = perda / 1000.0;
        QVERIFY(lancar(op, l));
        QCOMPARE(milesimos_em(PA, PA_ALMX), produzir - perda);
        QCOMPARE(milesimos_em(C1, WIP), c1_wip - c1);
        QCOMPARE(milesimos_em(C2, WIP), c2_wip - 3000);
        // Programmed as produced: nothing left to produce, no deviation.
        QCOMPARE(programada(), em_texto(produzir, perda, 0));

        switch (caminho) {
        case 0:
            if (parciais.isEmpty())
                parciais = u"%1/%2"_s.arg(produzir).arg(perda);
            for (const QString& parcial : parciais.split(u' ')) {
                Lancamento r = reverso(-parcial.section(u'/', 0, 0).toLongLong() / 1000.0,
                                       -parcial.section(u'/', 1, 1).toLongLong() / 1000.0);
                QVERIFY2(lancar(op, r), qPrintable(parcial));
            }
            QCOMPARE(programada(), em_texto(0, 0, 0));
            break;
        case 1:
            QVERIFY(Cls_OP().Estornar_Movimento(ESTORNO, PROM1));
            QCOMPARE(programada(), em_texto(0, 0, 0));
            break;
        default:
            QVERIFY(Cls_OP().Delete_Moviment(ESTORNO, PROM1));
            QCOMPARE(programada(), QString());
        }
        QCOMPARE(milesimos_em(PA, PA_ALMX), 0);
        QCOMPARE(milesimos_em(C1, MP), c1);
        QCOMPARE(milesimos_em(C2, MP), 3000);
        QCOMPARE(milesimos_em(C1, WIP), c1_wip - c1);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void estorno_alem_do_lancado_data()
    {
        QTest::addColumn<QString>("entrada"); // the order's entry type: one that moves stock, one that does not
        QTest::addColumn<bool>("estornado_antes"); // the posting reversed whole once already
        QTest::addColumn<double>("produzir");
        QTest::addColumn<double>("perda");
        QTest::addColumn<bool>("aceito");
        for (const char* entrada : { "ENT", "ENTNM" }) {
            QTest::addRow("%s, segundo estorno", entrada)
                << QString::fromLatin1(entrada) << true << -10.0 << -2.0 << false;
            QTest::addRow("%s, produzido além", entrada)
                << QString::fromLatin1(entrada) << false << -10.01 << -2.0 << false;
            QTest::addRow("%s, perda além", entrada)
                << QString::fromLatin1(entrada) << false << -10.0 << -2.01 << false;
            QTest::addRow("%s, só a perda além", entrada)
                << QString::fromLatin1(entrada) << false << -4.0 << -2.5 << false;
            QTest::addRow("%s, além só na terceira casa", entrada)
                << QString::fromLatin1(entrada) << false << -10.009 << -2.009 << false;
            // Posted 10 with 2 lost: 8 good. Each of these would take out goods the record
            // does not lose, or lose from the record goods it does not take out.
            QTest::addRow("%s, produzido sem a perda", entrada)
                << QString::fromLatin1(entrada) << false << -10.0 << 0.0 << false;
            QTest::addRow("%s, perda com o sinal trocado", entrada)
                << QString::fromLatin1(entrada) << false << -10.0 << 2.0 << false;
            QTest::addRow("%s, só a perda, produzido abaixo do centésimo", entrada)
                << QString::fromLatin1(entrada) << false << -0.001 << -2.0 << false;
            QTest::addRow("%s, parte do bom e da perda", entrada)
                << QString::fromLatin1(entrada) << false << -5.0 << -1.0 << true;
        }
    }
    // A reversal of more than the programming records (produced or lost, cut to three decimals),
    // or whose goods taken out are not the good quantity the record loses by it, in either
    // branch: False, and nothing written. A reversal of what it records still runs, and the
    // programming's own reversal afterwards leaves no goods in finished goods.
    void estorno_alem_do_lancado()
    {
        QFETCH(QString, entrada);
        QFETCH(bool, estornado_antes);
        QFETCH(double, produzir);
        QFETCH(double, perda);
        QFETCH(bool, aceito);
        exec(u"UPDATE Production_Order SET pror_entrada_moty_fkey = '%1'"_s.arg(entrada));
        Cls_OP op;
        Lancamento l;
        QVERIFY(lancar(op, l));
        if (estornado_antes) {
            Lancamento r = reverso();
            QVERIFY(lancar(op, r));
        }
        const QString antes = retrato();
        Lancamento r = reverso(produzir, perda);
        QCOMPARE(lancar(op, r), aceito);
        if (!aceito)
            QCOMPARE(retrato(), antes);
        QVERIFY(Cls_OP().Estornar_Movimento(ESTORNO, PROM1));
        QVERIFY(estado().startsWith(u"0.00 0.00 "_s));
        QCOMPARE(disponivel(PA, PA_ALMX), 0.0);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void estorno_de_nada_data()
    {
        QTest::addColumn<QString>("entrada"); // the order's entry type: one that moves stock, one that does not
        QTest::addColumn<bool>("postada"); // 10 produced, nothing lost, posted before
        QTest::addColumn<double>("produzir");
        QTest::addColumn<double>("perda");
        const double resto = 0.3 - 0.1 - 0.2; // a caller's floating leftover, about -2.8e-17
        for (const char* entrada : { "ENT", "ENTNM" })
            for (const bool postada : { false, true }) {
                const char* nome = postada ? "postada" : "nunca postada";
                QTest::addRow("%s, %s, 0,3 - 0,1 - 0,2", entrada, nome)
                    << QString::fromLatin1(entrada) << postada << resto << 0.0;
                QTest::addRow("%s, %s, -0,0005", entrada, nome)
                    << QString::fromLatin1(entrada) << postada << -0.0005 << 0.0;
                QTest::addRow("%s, %s, -0,0009", entrada, nome)
                    << QString::fromLatin1(entrada) << postada << -0.0009 << 0.0;
                QTest::addRow("%s, %s, -0,0005 com -0,0005 perdidos", entrada, nome)
                    << QString::fromLatin1(entrada) << postada << -0.0005 << -0.0005;
            }
    }
    // Negative quantities that record as 0.000 are a posting of nothing, whatever their raw sign:
    // no stock, ledger, allocation line or item moves and the record keeps its quantities (only
    // its end date may be written, as by any posting of nothing). The programming's own reversal
    // afterwards gives the components back exactly once.
    void estorno_de_nada()
    {
        QFETCH(QString, entrada);
        QFETCH(bool, postada);
        QFETCH(double, produzir);
        QFETCH(double, perda);
        exec(u"UPDATE Production_Order SET pror_entrada_moty_fkey = '%1'"_s.arg(entrada));
        // 2 of C1 on a line of no item (a reversal deletes it), C2 on its item (a reversal resets
        // it), and an item of the programming (a reversal deletes it).
        exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 2, prhy_poit_fkey = NULL "
             u"WHERE prhy_pkey = '%1'"_s.arg(H1));
        item(*db, IT3, OP1, C1, 1);
        exec(u"UPDATE Production_Order_Moviment_Itens SET poit_prom_fkey = '%1' WHERE poit_pkey = '%2'"_s.arg(PROM1,
                                                                                                              IT3));
        Cls_OP op;
        if (postada) {
            Lancamento l;
            l.perda = 0;
            QVERIFY(lancar(op, l));
        }
        const bool movimenta = entrada == u"ENT"_s;
        QCOMPARE(disponivel(PA, PA_ALMX), postada && movimenta ? 10.0 : 0.0);
        // Table by table, so that a difference names its table.
        const auto tudo = [&] {
            QStringList r;
            for (const QString& tabela :
                 { u"Kardex"_s, u"Kardex_Lote"_s, u"Stock"_s, u"Stock_Lock"_s, u"Production_Order_Moviment_History"_s,
                   u"Production_Order_Moviment_Itens"_s })
                r << tabela + u": "_s + db->table_text(tabela);
            return r << texto(
                       u"SELECT 'Production_Order_Moviment: ' || prom_qty_produzido || ' ' || prom_qty_perdido || "
                       u"' ' || prom_qty_desvio || ' ' || IFNULL(prom_kard_fkey, '-') FROM "
                       u"Production_Order_Moviment"_s);
        };
        const QStringList antes = tudo();

        Lancamento r = reverso(produzir, perda);
        QVERIFY(lancar(op, r));
        QCOMPARE(tudo(), antes);
        QCOMPARE(r.pa, PA_ALMX);

        QVERIFY(Cls_OP().Estornar_Movimento(ESTORNO, PROM1));
        QCOMPARE(disponivel(C1, MP), postada && movimenta ? 2.0 : 0.0);
        QCOMPARE(disponivel(C2, MP), postada && movimenta ? 3.0 : 0.0);
        QCOMPARE(disponivel(PA, PA_ALMX), 0.0);
        QVERIFY(estado().startsWith(u"0.00 0.00 "_s));
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // A thousandth is a reversal like any other: the components all come back and 0.001 of the
    // goods leaves finished goods; the programming's reversal then takes the rest and gives no
    // component back a second time.
    void estorno_de_um_milesimo()
    {
        Cls_OP op;
        Lancamento l;
        l.perda = 0;
        QVERIFY(lancar(op, l));
        Lancamento r = reverso(-0.001, 0);
        QVERIFY(lancar(op, r));
        QCOMPARE(milesimos_em(PA, PA_ALMX), 9999);
        QCOMPARE(milesimos_em(C1, MP), 2349);
        QCOMPARE(milesimos_em(C2, MP), 3000);
        QCOMPARE(texto(u"SELECT printf('%.3f/%.3f', prom_qty_produzido, prom_qty_perdido) || ' ' || "
                       u"IFNULL(prom_end__date, '-') FROM Production_Order_Moviment"_s),
                 u"9.999/0.000 -"_s);
        QVERIFY(Cls_OP().Estornar_Movimento(ESTORNO, PROM1));
        QCOMPARE(milesimos_em(PA, PA_ALMX), 0);
        QCOMPARE(milesimos_em(C1, MP), 2349);
        QCOMPARE(milesimos_em(C2, MP), 3000);
    }

    // An order whose entry type moves no stock: the quantities and the end date only. A posting
    // of nothing posts (it does not clear the end date nor delete the items).
    void sem_estoque_data()
    {
        QTest::addColumn<double>("produzir");
        QTest::addColumn<double>("perda");
        QTest::addColumn<QString>("programacao");
        QTest::addColumn<int>("itens");
        QTest::newRow("nada") << 0.0 << 0.0 << u"5.00 1.00 9.00 2026-03-15 00:00:00 0 0.000"_s << 1;
        QTest::newRow("postagem") << 4.0 << 1.0 << u"9.00 2.00 -1.00 2026-03-15 00:00:00 0 0.000"_s << 1;
        QTest::newRow("estorno") << -4.0 << -1.0 << u"1.00 0.00 9.00 - 0 0.000"_s << 0;
    }
    void sem_estoque()
    {
        QFETCH(double, produzir);
        QFETCH(double, perda);
        QFETCH(QString, programacao);
        QFETCH(int, itens);
        exec(u"UPDATE Production_Order SET pror_entrada_moty_fkey = 'ENTNM'"_s);
        exec(u"UPDATE Production_Order_Moviment SET prom_qty_produzido = 5, prom_qty_perdido = 1, prom_end__date = "
             u"'2026-03-01'"_s);
        item(*db, IT3, OP1, C1, 1);
        exec(u"UPDATE Production_Order_Moviment_Itens SET poit_prom_fkey = '%1' WHERE poit_pkey = '%2'"_s.arg(PROM1,
                                                                                                              IT3));
        const QString kardex_antes = db->table_text(u"Kardex"_s);
        Cls_OP op;
        Lancamento l;
        l.produzir = produzir;
        l.perda = perda;
        QVERIFY(lancar(op, l));
        QCOMPARE(estado(), programacao);
        QCOMPARE(
            valor(u"SELECT COUNT(*) FROM Production_Order_Moviment_Itens WHERE poit_prom_fkey IS NOT NULL"_s).toInt(),
            itens);
        QCOMPARE(db->table_text(u"Kardex"_s), kardex_antes);
    }

    // The programming is read inside the operation's transaction and, on a server, held until
    // its end: two terminals never post, reverse or re-cost one programming at once.
    void programacao_lida_travada()
    {
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada();
        Cls_OP op;
        Lancamento l;
        QVERIFY(lancar(op, l));
        QVERIFY(op.Update_Cust_Prom(PROM1, true));
        const QStringList lidas
            = testsupport::comandos_com(gravadora, u"FROM Production_Order_Moviment WITH (UPDLOCK, HOLDLOCK)"_s);
        QCOMPARE(lidas.size(), 2);
        for (const QString& lida : lidas)
            QVERIFY2(lida.startsWith(u"[T] "_s), qPrintable(lida));
    }

    // An unknown programming: nothing posted, the answer true.
    void programacao_desconhecida()
    {
        const QString antes = retrato();
        Cls_OP op;
        Lancamento l;
        l.prom = PROM2;
        QVERIFY(lancar(op, l));
        QCOMPARE(retrato(), antes);
        QCOMPARE(op.Pror_Pkey(), QString());
    }

    // A programming whose order is gone moves no stock, whatever order the object held before.
    void ordem_desconhecida()
    {
        ordem(*db, 2, OP2, 5);
        exec(u"UPDATE Production_Order SET pror_prod_fkey = 'C1' WHERE pror_id = 2"_s);
        producao_teste::programacao(*db, 2, PROM2, OP3, 10, 4);
        exec(u"INSERT INTO Production_Order_Moviment_History (prhy_pkey, prhy_prom_fkey, prhy_prod_fkey, "
             u"prhy_saldo_utilizado) VALUES (NEWID(), '%1', 'C2', 3)"_s.arg(PROM2));
        const QString kardex = db->table_text(u"Kardex"_s);
        const QString estoque = db->table_text(u"Stock"_s);
        Cls_OP op;
        op.Load(OP2);
        Lancamento r = reverso(-4, 0);
        r.prom = PROM2;
        QVERIFY(lancar(op, r));
        QCOMPARE(db->table_text(u"Kardex"_s), kardex);
        QCOMPARE(db->table_text(u"Stock"_s), estoque);
        QCOMPARE(op.Prod_Pkey(), QString());
        QCOMPARE(valor(u"SELECT prom_qty_produzido FROM Production_Order_Moviment WHERE prom_id = 2"_s).toDouble(),
                 0.0);
    }

    // A posting refused (no work-in-process warehouse, a component movement refused after the
    // first was written): False, nothing of it remains, and the caller's transaction is undone.
    void recusa_desfaz_o_chamador_data()
    {
        QTest::addColumn<QString>("wip");
        QTest::addColumn<bool>("componente_desconhecido");
        QTest::addColumn<bool>("nada_a_consumir");
        QTest::newRow("WIP em branco") << u"  "_s << false << false;
        QTest::newRow("WIP em branco, nada a consumir") << QString() << false << true;
        QTest::newRow("componente recusado no meio") << WIP << true << false;
    }
    void recusa_desfaz_o_chamador()
    {
        QFETCH(QString, wip);
        QFETCH(bool, componente_desconhecido);
        QFETCH(bool, nada_a_consumir);
        if (nada_a_consumir)
            exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 0"_s);
        if (componente_desconhecido)
            historico(H3, u"NAOEXISTE"_s, 1, QString());
        const QString antes = retrato();
        Cls_OP op;
        Lancamento l;
        l.wip = wip;
        {
            mod_Coletor::NivelTransacao chamador(u"teste"_s);
            exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MARCA', 'DO CHAMADOR')"_s);
            QVERIFY(!lancar(op, l));
            QVERIFY_THROWS_EXCEPTION(platform::Error, chamador.commit());
        }
        QCOMPARE(retrato(), antes);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void estorno_recusado_data()
    {
        QTest::addColumn<QString>("mp");
        QTest::addColumn<QString>("pa");
        QTest::newRow("matéria-prima em branco") << u" "_s << PA_ALMX;
        QTest::newRow("matéria-prima que não existe") << u"SUMIU"_s << PA_ALMX;
        QTest::newRow("acabado em branco") << MP << QString();
        QTest::newRow("acabado que não existe") << MP << u"SUMIU"_s;
    }
    // A reversal with nowhere to put the components back or to take the goods out of (a blank
    // warehouse or one that does not exist): False, nothing of it remains, and the caller's
    // transaction is undone.
    void estorno_recusado()
    {
        QFETCH(QString, mp);
        QFETCH(QString, pa);
        {
            Cls_OP op;
            Lancamento l;
            QVERIFY(lancar(op, l));
        }
        exec(u"UPDATE Production_Order SET pror_mp_almx_fkey = '%1'"_s.arg(mp));
        const QString antes = retrato();
        Cls_OP op;
        Lancamento r = reverso();
        r.pa = pa;
        {
            mod_Coletor::NivelTransacao chamador(u"teste"_s);
            exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MARCA', 'DO CHAMADOR')"_s);
            QVERIFY(!lancar(op, r));
            QVERIFY_THROWS_EXCEPTION(platform::Error, chamador.commit());
        }
        QCOMPARE(retrato(), antes);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // Each reversal row must count as the reversal needs it, as the recalculation counts it: the
    // components back into raw material, the goods out of finished goods. In a warehouse held for
    // others a reversal of a type that is not a production one counts in its own direction:
    // refused, with nothing written and its caller's transaction undone, like its other
    // refusals, and the reason told.
    void estorno_no_sentido_data()
    {
        QTest::addColumn<QString>("mp");
        QTest::addColumn<QString>("pa");
        QTest::addColumn<QString>("saida");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("recusado"); // the product whose reversal is refused
        QTest::newRow("acabado de terceiros") << MP << u"TER"_s << u"SAI"_s << u"ENT"_s << PA;
        QTest::newRow("acabado de terceiros, entrada de produção")
            << MP << u"TER"_s << u"SAI"_s << u"ENTPROD"_s << QString();
        QTest::newRow("matéria-prima de terceiros") << u"TER"_s << PA_ALMX << u"SAI"_s << u"ENT"_s << C1;
        QTest::newRow("matéria-prima de terceiros, saída de produção")
            << u"TER"_s << PA_ALMX << u"SAIPROD"_s << u"ENT"_s << QString();
    }
    void estorno_no_sentido()
    {
        QFETCH(QString, mp);
        QFETCH(QString, pa);
        QFETCH(QString, saida);
        QFETCH(QString, entrada);
        QFETCH(QString, recusado);
        exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_terceiros) VALUES ('TER', 'DE TERCEIROS', 1)"_s);
        exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_producao) VALUES "
             u"('SAIPROD', 'CONSUMO', 'S', 1, 1), ('ENTPROD', 'PRODUCAO', 'E', 1, 1)"_s);
        exec(u"UPDATE Production_Order SET pror_mp_almx_fkey = '%1', pror_saida_moty_fkey = '%2', "
             u"pror_entrada_moty_fkey = '%3'"_s.arg(mp, saida, entrada));
        QStringList avisos;
        // Told once nothing of the call, nor of its caller's transaction, holds a lock.
        production::definir_aviso([&avisos](const QString& texto) {
            avisos << texto;
            QVERIFY(!mod_Coletor::gbTransacao_Aberta);
        });
        {
            Cls_OP op;
            Lancamento l;
            l.pa = pa;
            QVERIFY(lancar(op, l));
        }
        QCOMPARE(disponivel(PA, pa), 8.0);
        const QString antes = retrato();

        Cls_OP op;
        Lancamento r = reverso();
        r.pa = pa;
        bool estornado = false;
        {
            mod_Coletor::NivelTransacao chamador(u"teste"_s);
            estornado = lancar(op, r);
            if (estornado)
                chamador.commit();
            else
                QVERIFY_THROWS_EXCEPTION(platform::Error, chamador.commit());
        }
        production::definir_aviso({});

        QCOMPARE(estornado, recusado.isEmpty());
        if (estornado) {
            QVERIFY(avisos.isEmpty());
            QCOMPARE(disponivel(C1, mp), 2.349);
            QCOMPARE(disponivel(C2, mp), 3.0);
            QCOMPARE(disponivel(PA, pa), 0.0);
            QCOMPARE(estado().left(10), u"0.00 0.00 "_s);
            return;
        }
        QCOMPARE(avisos.size(), 1);
        const QString onde = recusado == PA ? pa : mp;
        const QString tipo = recusado == PA ? entrada : saida;
        QVERIFY2(avisos.first().contains(u"produto "_s + recusado) && avisos.first().contains(u"\""_s + tipo + u"\""_s)
                     && avisos.first().contains(u"almoxarifado "_s + onde),
                 qPrintable(avisos.first()));
        QCOMPARE(retrato(), antes);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // Each statement of a posting and of a reversal failing in turn, inside a caller's
    // transaction: the database as before, the caller's write gone, no level left open.
    void falha_em_cada_comando_data()
    {
        QTest::addColumn<int>("operacao"); // 0 posting, 1 reversal, 2 re-costing
        QTest::newRow("postagem") << 0;
        QTest::newRow("estorno") << 1;
        QTest::newRow("recusto") << 2;
    }
    void falha_em_cada_comando()
    {
        QFETCH(int, operacao);
        exec(u"UPDATE Production_Order SET pror_romaneio_concluido = 0"_s);
        historico(H3, C2, 1, QString());
        if (operacao > 0) {
            Cls_OP op;
            Lancamento l;
            QVERIFY(lancar(op, l));
        }
        QString recalculo;
        stock::definir_saida_critica([&](const QString& mensagem) { recalculo = mensagem; });
        const QString antes = retrato();
        int comando = 1;
        for (;; ++comando) {
            Cls_OP op;
            Lancamento l = operacao == 1 ? reverso() : Lancamento();
            bool feito = false;
            db->fail_statement(comando);
            try {
                mod_Coletor::NivelTransacao chamador(u"teste"_s);
                exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc) VALUES ('MARCA', 'DO CHAMADOR')"_s);
                const bool lancado = operacao == 2 ? op.Update_Cust_Prom(PROM1, true) : lancar(op, l);
                chamador.commit();
                feito = lancado;
            } catch (const platform::Error&) {
            }
            if (feito)
                break;
            QCOMPARE(retrato(), antes);
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
            QVERIFY(comando < 1000);
        }
        QVERIFY2(comando > 10, qPrintable(QString::number(comando)));
        QVERIFY(retrato() != antes);
        // The ledger recalculation's own failures were among them.
        QVERIFY(recalculo.startsWith(stock::MENSAGEM_ERRO_CRITICO));
    }

    void recusto_data()
    {
        QTest::addColumn<bool>("medio");
        QTest::addColumn<bool>("c2_comprado");
        QTest::addColumn<int>("postagens");
        QTest::addColumn<QString>("componentes"); // product:prhy_custo:valuation:consumption's cost
        QTest::addColumn<QString>("acabados"); // each goods row's unit cost
        QTest::newRow("médio") << true << true << 1 << u"C1:4.000:M:4.00 C2:1.500:M:1.50"_s << u"2.375"_s;
        QTest::newRow("última compra") << false << true << 1 << u"C1:3.500:R:3.50 C2:10.000:R:10.00"_s << u"4.250"_s;
        QTest::newRow("nunca comprado") << false << false << 1 << u"C1:3.500:R:3.50 C2:0.000:R:0.00"_s << u"1.750"_s;
        QTest::newRow("duas postagens de 2")
            << false << true << 2 << u"C1:3.500:R:3.50 C2:10.000:R:10.00"_s << u"8.500 8.500"_s;
    }
    // Components of 2 and 1 valued again, the goods at their total over each row's own
    // quantity; a goods row of no quantity keeps its cost.
    void recusto()
    {
        QFETCH(bool, medio);
        QFETCH(bool, c2_comprado);
        QFETCH(int, postagens);
        QFETCH(QString, componentes);
        QFETCH(QString, acabados);
        exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 2 WHERE prhy_pkey = '%1'"_s.arg(H1));
        exec(u"UPDATE Production_Order_Moviment_History SET prhy_saldo_utilizado = 1 WHERE prhy_pkey = '%1'"_s.arg(H2));
        exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_compra) VALUES "
             u"('COMPRA', 'COMPRA', 'E', 1, 1)"_s);
        exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, fiin_moty_fkey, fiin_in___date, fiin_date) VALUES "
             u"(NEWID(), 'NF1', 'COMPRA', '2026-03-05', '2026-03-05'), (NEWID(), 'NF2', 'COMPRA', '2026-03-16', "
             u"'2026-03-16')"_s);
        // Bought at 3.50 (and at 9 after the end day, not counted), C2 at 10.00.
        exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_unit_cust) SELECT "
             u"NEWID(), fiin_pkey, 'C1', CASE fiin_code WHEN 'NF1' THEN 3.5 ELSE 9 END FROM Fiscal_Document_In"_s);
        if (c2_comprado)
            exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_unit_cust) "
                 u"SELECT NEWID(), fiin_pkey, 'C2', 10 FROM Fiscal_Document_In WHERE fiin_code = 'NF1'"_s);
        for (int i = 0; i < postagens; ++i) {
            Cls_OP op;
            Lancamento l;
            l.produzir = 4.0 / postagens;
            l.perda = 0;
            l.valorizacao = 2;
            l.custo = 1;
            QVERIFY(lancar(op, l));
        }
        exec(u"INSERT INTO Kardex (kard_pkey, kard_data, kard_prod_fkey, kard_almx_fkey, kard_prom_fkey, kard_tipo, "
             u"kard_qtde, kard_custo, kard_moty_fkey) VALUES (9999, '2026-03-15 11:00:00', 'PA01', 'PA', '%1', 'E', 0, "
             u"5, 'ENT')"_s.arg(PROM1));
        Cls_OP op;
        QVERIFY(op.Update_Cust_Prom(PROM1, medio));
        QCOMPARE(texto(u"SELECT GROUP_CONCAT(t, ' ') FROM (SELECT prhy_prod_fkey || ':' || printf('%.3f', prhy_custo) "
                       u"|| ':' || prhy_tipo_valorizacao || ':' || printf('%.2f', kard_custo) AS t FROM "
                       u"Production_Order_Moviment_History INNER JOIN Kardex ON prhy_baixa_kard_fkey = kard_pkey "
                       u"ORDER BY 1)"_s),
                 componentes);
        QCOMPARE(texto(u"SELECT GROUP_CONCAT(c, ' ') FROM (SELECT printf('%.3f', kard_custo) AS c FROM Kardex WHERE "
                       u"kard_prod_fkey = 'PA01' AND kard_qtde <> 0 ORDER BY kard_pkey)"_s),
                 acabados);
        QCOMPARE(valor(u"SELECT kard_custo FROM Kardex WHERE kard_pkey = 9999"_s).toDouble(), 5.0);
        QCOMPARE(valor(u"SELECT prom_baseado_custo_medio FROM Production_Order_Moviment"_s).toBool(), medio);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // Nothing to value: False, nothing written, and a caller's transaction goes on. A thousandth
    // produced is something produced.
    void recusto_recusado_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("programacao");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("nada produzido") << u"prom_qty_produzido = 0"_s << PROM1 << false;
        QTest::newRow("abaixo do milésimo") << u"prom_qty_produzido = 0.0004"_s << PROM1 << false;
        QTest::newRow("nove milésimos") << u"prom_qty_produzido = 0.009"_s << PROM1 << true;
        QTest::newRow("sem data de fim") << u"prom_end__date = NULL"_s << PROM1 << false;
        QTest::newRow("desconhecida") << u"prom_qty = prom_qty"_s << PROM2 << false;
    }
    void recusto_recusado()
    {
        QFETCH(QString, ajuste);
        QFETCH(QString, programacao);
        QFETCH(bool, aceito);
        {
            Cls_OP op;
            Lancamento l;
            QVERIFY(lancar(op, l));
        }
        exec(u"UPDATE Production_Order_Moviment SET "_s + ajuste);
        const QString antes = retrato();
        Cls_OP op;
        mod_Coletor::NivelTransacao chamador(u"teste"_s);
        QCOMPARE(op.Update_Cust_Prom(programacao, true), aceito);
        chamador.commit();
        if (!aceito)
            QCOMPARE(retrato(), antes);
    }
};

QTEST_GUILESS_MAIN(TestProducaoOP)
#include "tst_producao_op.moc"
