// The creation of production orders: numbers and classifications, the columns an order takes,
// its dependency and log event, the explosion of its bill of materials into items and child
// orders, the child orders of an existing order, and a creation undone whole on any failure.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "tests/production/producao_fixture.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/QuantidadesHostis.h"

#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <limits>

using namespace producao_teste;

namespace {

// Each test gets a new shared database from init, seeded by plantar plus three products and two
// cascading exit movement types, and loses it in cleanup. The montagem, componente and estoque
// helpers build bills of materials and stock rows, and each case then drives Cls_OP through criar,
// Add or Add_Cascata. The text readers (itens, filhas, reservas, retrato) turn the resulting rows
// into sorted strings so that a single QCOMPARE checks a whole result. Failure cases take a
// retrato before the call and compare it afterwards, then check that no transaction level is left
// open. Most cases are data-driven, with the rows in the matching _data slot and read back through
// QFETCH.
const QString S = u"S1"_s; // a semi-finished component with a bill of its own
const QString S2 = u"S2"_s;
const QString P = u"PH"_s; // a phantom sub-assembly

// The arguments of a creation, with the values most tests pass.
struct Pedido
{
    QString produto = PA;
    double qtde = 10;
    // The zero date-time stands for no forecast: colunas_da_ordem shows it stored as NULL in both
    // forecast columns.
    QDateTime previsao = production::DATA_HORA_ZERO;
    // Empty asks for an automatic number; any text given is padded to ten characters, as the
    // numero_e_classificacao rows show.
    QString numero;
    QString entrada = u"ENT"_s;
    QString saida = u"SAI"_s;
    QString selo, seli, pror_dep;
    double dep_qtde = 0;
    // Passed by reference: wip_de_picking shows Add replacing it with the picking warehouse it
    // chose.
    QString wip = WIP;
    Tipo_Valorizacao valorizacao = 1;
    // Add writes the memo it stored back into this field, trimmed or with a line break appended,
    // so tests compare the field after the call.
    QString memo;
    QString post;
    QString classificacao;
    bool previsao_lead_time = false;
    bool forcar_cascata = false;
    // The memo of the security event the creation logs; explosao counts events by it to find the
    // child's own event.
    QString log;
};

// Maps a Pedido onto the positional arguments of Cls_OP::Add and fixes the arguments no test
// varies. The Pedido is taken by non-const reference because Add writes memo, post and wip back
// into it.
bool criar(Cls_OP& op, Pedido& p)
{
    return op.Add(p.produto, p.qtde, p.previsao, p.numero, p.entrada, p.saida, QString(), p.selo, p.seli, p.pror_dep,
                  p.dep_qtde, testsupport::default_now(), MP, u"PA"_s, p.wip, p.valorizacao, p.memo, QString(), false,
                  QString(), 0, QString(), p.post, QString(), QString(), p.classificacao, p.previsao_lead_time, false,
                  false, false, p.forcar_cascata, QString(), QString(), p.log);
}

// The error a creation raises, as "number source: description"; empty when it raised none.
QString erro_de(const std::function<void()>& acao)
{
    // Only platform::Error is caught and formatted; any other exception passes through to the
    // test. For example, number -1, source "Cls_OP.Add()" and a description give "-1 Cls_OP.Add():
    // description".
    try {
        acao();
    } catch (const platform::Error& e) {
        return u"%1 %2: %3"_s.arg(e.number()).arg(e.source(), e.description());
    }
    return QString();
}

} // namespace

// Every slot runs against the database that init creates, so rows written in one test never reach
// the next.
class TestCriacaoOP : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql) { db->exec(sql); }
    QVariant valor(const QString& sql) { return db->scalar(sql); }

    // Inserts a bill header whose post key is "POST-" plus the bill key, so a creation's post can
    // be checked against it. A true fantasma sets prmo_use_child to 1. An empty produto leaves the
    // bill linked to no product, as the offline bill in explosao is.
    void montagem(const QString& produto, const QString& chave, bool fantasma = false)
    {
        exec(u"INSERT INTO Product_Mount (prmo_pkey, prmo_use_child, prmo_post_fkey) VALUES ('%1', %2, 'POST-%1')"_s
                 .arg(chave)
                 .arg(fantasma ? 1 : 0));
        if (!produto.isEmpty())
            exec(u"UPDATE Product SET prod_prmo_fkey = '%1' WHERE prod_pkey = '%2'"_s.arg(chave, produto));
    }
    // Adds one line to a bill. ordem sets prmi_order so that repeated components keep their
    // sequence, and an empty offline becomes SQL NULL rather than a quoted empty key.
    void componente(const QString& chave, const QString& produto, double qtde, int ordem = 0,
                    const QString& offline = {})
    {
        exec(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty, prmi_order, "
             u"prmi_offline_prmo_fkey) VALUES (NEWID(), '%1', '%2', %3, %4, %5)"_s.arg(chave, produto)
                 .arg(qtde)
                 .arg(ordem)
                 .arg(offline.isEmpty() ? u"NULL"_s : u"'%1'"_s.arg(offline)));
    }
    // Sets a product's actual quantity in one warehouse. A negative quantity (such as -100 in WIP)
    // makes the stock short, which drives the cascade into creating child orders.
    void estoque(const QString& produto, const QString& almx, double qtde)
    {
        exec(u"INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_actu_qty) VALUES (NEWID(), '%1', "
             u"'%2', %3)"_s.arg(produto, almx)
                 .arg(qtde));
    }
    // The order's items as "product estrutura/requisitado", by product.
    QString itens(const QString& ordem)
    {
        // Sorting by product gives one fixed string for a given set of items. An order with no
        // items yields an empty string through IFNULL rather than NULL.
        return db->raw_text(
            u"SELECT IFNULL(GROUP_CONCAT(t, ' '), '') FROM (SELECT poit_prod_fkey || ' ' || "
            u"(poit_qty_estrutura + 0) || '/' || (poit_qty_requisitado + 0) AS t FROM "
            u"Production_Order_Moviment_Itens WHERE poit_pror_fkey = '%1' ORDER BY poit_prod_fkey)"_s.arg(ordem));
    }
    // The order's items as "product estrutura/requisitado" at their columns' decimals.
    QString itens_exatos(const QString& ordem)
    {
        // Prints the per-unit structure with 8 decimals and the requisition with 4, so 0.0125 per
        // unit over 1000 reads "0.01250000/12.5000".
        return db->raw_text(u"SELECT IFNULL(GROUP_CONCAT(t, ' '), '') FROM (SELECT poit_prod_fkey || ' ' || "
                            u"printf('%.8f', poit_qty_estrutura) || '/' || printf('%.4f', poit_qty_requisitado) AS t "
                            u"FROM Production_Order_Moviment_Itens WHERE poit_pror_fkey = '%1' ORDER BY "
                            u"poit_prod_fkey)"_s.arg(ordem));
    }
    // The reservations above 0 as "product warehouse quantity", by product and warehouse.
    QString reservas_por_produto()
    {
        // Leaves out zero reservations and joins through Stock, so each entry names the product
        // and warehouse actually reserved.
        return db->raw_text(u"SELECT IFNULL(GROUP_CONCAT(t, ' '), '') FROM (SELECT stoc_prod_fkey || ' ' || "
                            u"stoc_almx_fkey || ' ' || printf('%.4f', stol_qty) AS t FROM Stock_Lock INNER JOIN Stock "
                            u"ON stol_stoc_fkey = stoc_pkey WHERE stol_qty > 0 ORDER BY stoc_prod_fkey, "
                            u"stoc_almx_fkey)"_s);
    }
    // The child orders of an order as "product quantity class", by class.
    QString filhas(const QString& ordem)
    {
        // Rows are ordered by classification, so children 7.1 and 7.2 always appear in that order,
        // joined by " | ". A NULL forecast prints as "-".
        return db->raw_text(u"SELECT IFNULL(GROUP_CONCAT(t, ' | '), '') FROM (SELECT pror_prod_fkey || ' ' || "
                            u"(podp_qty + 0) || ' ' || pror_classificacao || ' ' || IFNULL(pror_prev_date, '-') AS t "
                            u"FROM Production_Order_Dependency INNER JOIN Production_Order ON podp_pror_fkey = "
                            u"pror_pkey WHERE podp_dep_pror_fkey = '%1' ORDER BY pror_classificacao)"_s.arg(ordem));
    }
    // Everything a creation writes, to compare before and after one that failed.
    QString retrato()
    {
        // Counts orders, items, dependencies, events, locks and stock rows, and sums the locked
        // quantity. Any row that a failed creation leaves behind, or any lock it moves, changes
        // this string.
        return db->raw_text(
            u"SELECT (SELECT COUNT(*) FROM Production_Order) || ',' || (SELECT COUNT(*) FROM "
            u"Production_Order_Moviment_Itens) || ',' || (SELECT COUNT(*) FROM Production_Order_Dependency) || ',' || "
            u"(SELECT COUNT(*) FROM Security_Events) || ',' || (SELECT COUNT(*) FROM Stock_Lock) || ',' || "
            u"(SELECT IFNULL(SUM(stoc_lock_qty), 0) FROM Stock) || ',' || (SELECT COUNT(*) FROM Stock)"_s);
    }
    // Keyed by the item's primary key, so a refit that reproduces the same quantities on the same
    // items compares equal.
    QString reservas()
    {
        return db->raw_text(u"SELECT IFNULL(GROUP_CONCAT(t, ';'), '') FROM (SELECT stol_poit_fkey || ':' || "
                            u"(stol_qty + 0) AS t FROM Stock_Lock ORDER BY 1)"_s);
    }

private slots:
    // Sets the database name to a neutral value, because the customer-specific branches
    // (clientes_por_nome_do_banco, the family case of explosao) switch on
    // mod_Coletor::gsDatabase_Name.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        plantar(*db);
        exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey) VALUES ('S1', 'A SEMI', '01000001'), "
             u"('S2', 'B SEMI', '01000001'), ('PH', 'FANTASMA', '01000001')"_s);
        // SAIC moves stock and cascades. SAINMC cascades without moving stock, which the "saída
        // sem estoque" row uses to show that no child is made.
        exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_op_cascata) VALUES "
             u"('SAIC', 'SAIDA EM CASCATA', 'S', 1, 1), ('SAINMC', 'SAIDA CASCATA SEM ESTOQUE', 'S', 0, 1)"_s);
        mod_Coletor::gsDatabase_Name = u"PLANTA"_s;
    }
    // Resetting the pointer drops the database, so the next init starts from the seed again.
    void cleanup() { db.reset(); }

    void numero_e_classificacao_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<bool>("automatico");
        QTest::addColumn<QString>("classificacao");
        // With no number given, the first automatic number is 1: padded to ten digits, with
        // classification "1".
        QTest::newRow("primeira automática") << QString() << u"0000000001"_s << true << u"1"_s;
        QTest::newRow("texto curto completado") << u"ABC"_s << u"0000000ABC"_s << false << u"ABC"_s;
        // A value that already has ten characters is stored unchanged.
        QTest::newRow("retrabalho mantido") << u"RQ00000042"_s << u"RQ00000042"_s << false << u"RQ00000042"_s;
        QTest::newRow("número dado") << u"77"_s << u"0000000077"_s << false << u"77"_s;
    }
    void numero_e_classificacao()
    {
        QFETCH(QString, numero);
        QFETCH(QString, documento);
        QFETCH(bool, automatico);
        QFETCH(QString, classificacao);
        Cls_OP op;
        Pedido p;
        p.numero = numero;
        // Each row creates one order with the given number and then one automatic order, to show
        // how the two interact.
        QVERIFY(criar(op, p));
        QCOMPARE(op.Documento(), documento);
        const QString chave = op.Pror_Pkey();
        QCOMPARE(
            valor(u"SELECT pror_docu_numb_auto FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(chave)).toBool(),
            automatico);
        QCOMPARE(
            valor(u"SELECT pror_classificacao FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(chave)).toString(),
            classificacao);
        // A custom number is not counted by the automatic ones.
        Pedido seguinte;
        QVERIFY(criar(op, seguinte));
        // Only rows flagged pror_docu_numb_auto count toward the next automatic number. After a
        // custom number the next automatic order is still 1; after an automatic one it is 2.
        QCOMPARE(op.Documento(), automatico ? u"0000000002"_s : u"0000000001"_s);
        QCOMPARE(valor(u"SELECT pror_classificacao FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(op.Pror_Pkey()))
                     .toString(),
                 automatico ? u"2"_s : u"1"_s);
    }

    // The last automatic number is read from the top of its index, so only numbers of one width
    // may be there: one that would not fit ten digits is refused, and nothing is written.
    void numero_de_onze_digitos_recusado()
    {
        // An automatic 9999999999 already exists, so the next number would be 10000000000, which
        // needs eleven digits.
        exec(u"INSERT INTO Production_Order (pror_pkey, pror_docu_numb, pror_docu_numb_auto) VALUES (NEWID(), "
             u"'9999999999', 1)"_s);
        const QString antes = retrato();
        Cls_OP op;
        Pedido p;
        // The number's arithmetic is an int's on both backends: past it the batch itself is refused.
        QVERIFY_THROWS_EXCEPTION(platform::Error, criar(op, p));
        // The refusal happens inside the creation's own transaction, so the database still matches
        // the snapshot.
        QCOMPARE(retrato(), antes);
        // A level counter of 0 shows the creation closed every transaction level it opened, even
        // though it threw.
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void classificacao_sob_o_pai_data()
    {
        // Each entry is a classification and its order, split on the slash when the row is
        // inserted.
        QTest::addColumn<QStringList>("existentes"); // "class/ordem"
        QTest::addColumn<QString>("esperada");
        QTest::addColumn<int>("ordem");
        // Among the entries under 123, the direct children are 123.1 (order 0) and 123.2 (order
        // 1); the grandchild 123.1.1 does not count. The new child is therefore 123.3, with order
        // 2.
        QTest::newRow("terceira filha") << QStringList { u"123/0"_s, u"123.1/0"_s, u"123.2/1"_s, u"123.1.1/7"_s }
                                        << u"123.3"_s << 2;
        // 1234.5 is not under 123, and 123.1.1 is a grandchild, so 123 has no direct child and the
        // new order becomes 123.1 with order 0.
        QTest::newRow("primeira filha") << QStringList { u"123/0"_s, u"1234.5/9"_s, u"123.1.1/7"_s } << u"123.1"_s << 0;
    }
    void classificacao_sob_o_pai()
    {
        QFETCH(QStringList, existentes);
        QFETCH(QString, esperada);
        QFETCH(int, ordem);
        for (const QString& e : existentes)
            exec(u"INSERT INTO Production_Order (pror_pkey, pror_classificacao, pror_classificacao_ordem) VALUES "
                 u"(NEWID(), '%1', %2)"_s.arg(e.section(u'/', 0, 0), e.section(u'/', 1)));
        Cls_OP op;
        Pedido p;
        // Giving a classification makes the new order a child under it rather than a new top-level
        // number.
        p.classificacao = u"123"_s;
        QVERIFY(criar(op, p));
        const QString where = u" FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(op.Pror_Pkey());
        QCOMPARE(valor(u"SELECT pror_classificacao"_s + where).toString(), esperada);
        QCOMPARE(valor(u"SELECT pror_classificacao_ordem"_s + where).toInt(), ordem);
    }

    void ordem_de_classificacao_alem_de_16_bits()
    {
        // The existing child already has order 32767, the largest 16-bit value, so the next one
        // (32768) cannot be stored and the creation is refused.
        exec(u"INSERT INTO Production_Order (pror_pkey, pror_classificacao, pror_classificacao_ordem) VALUES "
             u"(NEWID(), '9.1', 32767)"_s);
        const QString antes = retrato();
        Cls_OP op;
        Pedido p;
        p.classificacao = u"9"_s;
        QVERIFY_THROWS_EXCEPTION(platform::Error, criar(op, p));
        QCOMPARE(retrato(), antes);
    }

    void colunas_da_ordem()
    {
        // The spaces around the memo and the technical description test trimming. The lead time of
        // 4 days is used later by the second order.
        exec(u"UPDATE Product SET prod_memo_producao = ' X ', prod_desc_tecn = ' Técnica ', prod_lead_time = 4 "
             u"WHERE prod_pkey = 'PA01'"_s);
        montagem(PA, u"M-PA"_s);
        Cls_OP op;
        Pedido p;
        QVERIFY(criar(op, p));
        const QString where = u" FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(op.Pror_Pkey());
        // No forecast: both dates NULL, and the loaded order reads the zero date-time.
        QVERIFY(valor(u"SELECT pror_prev_date"_s + where).isNull());
        QVERIFY(valor(u"SELECT pror_prev_date_original"_s + where).isNull());
        QCOMPARE(op.Data_Previsao(), production::DATA_HORA_ZERO);
        // The stored memo ' X ' is trimmed, and Add writes the trimmed text back into the Pedido.
        QCOMPARE(valor(u"SELECT pror_memo"_s + where).toString(), u"X"_s);
        QCOMPARE(p.memo, u"X"_s);
        QCOMPARE(valor(u"SELECT pror_desc_tecn"_s + where).toString(), u"Técnica"_s);
        // The post comes from the product's bill, which montagem names "POST-M-PA".
        QCOMPARE(p.post, u"POST-M-PA"_s);
        QCOMPARE(valor(u"SELECT pror_post_fkey"_s + where).toString(), u"POST-M-PA"_s);
        QCOMPARE(valor(u"SELECT pror_custo_sugerido"_s + where).toString(), u"M"_s);

        // With no production memo on the product, the memo given by the caller is stored with
        // "\r\n" appended.
        exec(u"UPDATE Product SET prod_memo_producao = NULL WHERE prod_pkey = 'PA01'"_s);
        Pedido com_memo;
        com_memo.memo = u"A"_s;
        com_memo.previsao = QDateTime(QDate(2026, 6, 20), QTime(0, 0));
        com_memo.previsao_lead_time = true;
        QVERIFY(criar(op, com_memo));
        const QString where2 = u" FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(op.Pror_Pkey());
        QCOMPARE(valor(u"SELECT pror_memo"_s + where2).toString(), u"A\r\n"_s);
        // The forecast from the lead time: the server's clock plus the order's days; the
        // original forecast stays.
        QCOMPARE(valor(u"SELECT pror_prev_date"_s + where2).toDateTime(), testsupport::default_now().addDays(4));
        QCOMPARE(valor(u"SELECT pror_prev_date_original"_s + where2).toDateTime(),
                 QDateTime(QDate(2026, 6, 20), QTime(0, 0)));
    }

    void clientes_por_nome_do_banco_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("tipo");
        // The name is matched without regard to case, and the match is exact: the lower-case name
        // still maps to type 005, while a longer name that starts with the same letters maps to
        // none.
        QTest::newRow("qx em minúsculas") << u"qx"_s << u"005"_s;
        QTest::newRow("QX2 não é QX") << u"QX2"_s << QString();
        QTest::newRow("verdalis em minúsculas") << u"verdalis"_s << u"001"_s;
        QTest::newRow("outro banco") << u"PLANTA"_s << QString();
    }
    void clientes_por_nome_do_banco()
    {
        QFETCH(QString, banco);
        QFETCH(QString, tipo);
        // A sale order and its item are needed, because the customer type is derived from a
        // creation that has both.
        const QString selo = u"{5E000000-0000-4000-8000-000000000001}"_s;
        const QString seli = u"{5F000000-0000-4000-8000-000000000001}"_s;
        exec(u"INSERT INTO Sell_Order (selo_pkey, selo_docu_numb, selo_sopo_fkey) VALUES ('%1', '1', '01001')"_s.arg(
            selo));
        // The customer's warehouse keys are GUIDs, longer than this schema's: its columns here.
        db->raw_text(u"ALTER TABLE Production_Order RENAME COLUMN pror_pa_almx_fkey TO pror_pa_almx_fkey_curta"_s);
        db->raw_text(u"ALTER TABLE Production_Order ADD COLUMN pror_pa_almx_fkey VARCHAR(50) COLLATE TSQL_TEXT"_s);
        db->raw_text(u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_selo_fkey, seli_prod_fkey, seli_almx_fkey) VALUES "
                     u"('%1', '%2', 'PA01', '{88e6e432-0948-44af-b028-31535fd77dd0}')"_s.arg(seli, selo));
        // Set after the inserts, so only the creation itself runs under the name being tested.
        mod_Coletor::gsDatabase_Name = banco;
        Cls_OP op;
        Pedido p;
        p.selo = selo;
        p.seli = seli;
        QVERIFY(criar(op, p));
        QCOMPARE(valor(u"SELECT ISNULL(pror_poty_fkey, '') FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(
                           op.Pror_Pkey()))
                     .toString(),
                 tipo);
    }

    // The rework disposition's call, argument for argument.
    void chamada_do_retrabalho()
    {
        // Order 7 already exists with classification '7' and order 0, so a new order classified
        // under '7' becomes its first child.
        exec(u"INSERT INTO Production_Order (pror_pkey, pror_docu_numb, pror_classificacao, "
             u"pror_classificacao_ordem) VALUES ('%1', '0000000007', '7', 0)"_s.arg(OP1));
        montagem(PA, u"M-PA"_s);
        componente(u"M-PA"_s, C1, 2);
        estoque(C1, MP, 100);
        Cls_OP op;
        QString wip = WIP;
        QString memo = u"Retrabalho da OP 0000000007"_s;
        QString post;
        // Passes every argument of Add positionally. The number RQ00000042 is ten characters long
        // and is kept as given.
        const bool criada = op.Add(PA, 5.0, QDateTime(QDate(2026, 6, 20), QTime(0, 0)), u"RQ00000042"_s, u"ENT"_s,
                                   u"SAI"_s, QString(), QString(), QString(), QString(), 0, testsupport::default_now(),
                                   MP, u"PA"_s, wip, 1, memo, u"001"_s, false, QString(), 0, QString(), post, u"NBR"_s,
                                   QString(), u"7"_s, false, false, false, false, false, QString(), QString(),
                                   u"OP Gerada via Disposição OP de Retrabalho. Prod_Pkey = PA01"_s);
        QVERIFY(criada);
        QVERIFY(!op.Pror_Pkey().isEmpty());
        const QString where = u" FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(op.Pror_Pkey());
        // The parent '7' has no children yet, so the new order is classified 7.1.
        QCOMPARE(valor(u"SELECT pror_classificacao"_s + where).toString(), u"7.1"_s);
        QCOMPARE(valor(u"SELECT pror_docu_numb"_s + where).toString(), u"RQ00000042"_s);
        QCOMPARE(valor(u"SELECT COUNT(*) FROM Security_Events WHERE seev_docu_numb = 'RQ00000042' AND seev_access = "
                       u"1 AND seev_memo = 'OP Gerada via Disposição OP de Retrabalho. Prod_Pkey = PA01' AND "
                       u"seev_cuse_access = '0000000000' AND seev_access_date = '2026-03-10'"_s)
                     .toInt(),
                 1);
        // A bill of 2 C1 per unit on an order of 5 gives a requisition of 2 × 5 = 10.
        QCOMPARE(itens(op.Pror_Pkey()), u"C1 2/10"_s);
        // There are 100 units of C1 in MP, so the full 10 is reserved on the single item.
        QCOMPARE(reservas(),
                 u"%1:10"_s.arg(valor(u"SELECT poit_pkey FROM Production_Order_Moviment_Itens"_s).toString()));

        // Made to fail: nothing written and no order loaded.
        const QString antes = retrato();
        Cls_OP outro;
        // Arms a failure on the tenth statement, which falls within the same kind of creation that
        // just succeeded.
        db->fail_statement(10);
        QVERIFY_THROWS_EXCEPTION(platform::Error,
                                 outro.Add(PA, 5.0, production::DATA_HORA_ZERO, u"RQ00000043"_s, u"ENT"_s, u"SAI"_s,
                                           QString(), QString(), QString(), QString(), 0, testsupport::default_now(),
                                           MP, u"PA"_s, wip, 1, memo, u"001"_s, false, QString(), 0, QString(), post,
                                           QString(), QString(), u"7"_s, false, false, false, false, false, QString(),
                                           QString(), u"log"_s));
        // A failed Add leaves the object with no order loaded, so Pror_Pkey is empty.
        QCOMPARE(outro.Pror_Pkey(), QString());
        QCOMPARE(retrato(), antes);
    }

    void dependencia_so_com_pedido()
    {
        const QString antes = retrato();
        Cls_OP op;
        Pedido p;
        p.selo = u"{5E000000-0000-4000-8000-000000000001}"_s;
        // A sale order without a sale item is rejected by Add_Dependency. The whole creation is
        // then undone, and the outer level counter ends at 0.
        QCOMPARE(erro_de([&] { criar(op, p); }), u"-1 Cls_OP.Add_Dependency(): Parâmetros de dependente incorreto"_s);
        QCOMPARE(retrato(), antes);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));

        // Inside a caller's transaction: the caller cannot commit what is left.
        {
            // Opens a transaction level on behalf of a caller, so the creation runs nested inside
            // it.
            mod_Coletor::NivelTransacao chamador;
            QVERIFY_THROWS_EXCEPTION(platform::Error, criar(op, p));
            // The failure inside is carried up to the caller's level, so the caller cannot commit
            // what remains.
            QVERIFY_THROWS_EXCEPTION(platform::Error, chamador.commit());
        }
        // Once the caller's scope ends, the database again equals the snapshot taken before the
        // first attempt.
        QCOMPARE(retrato(), antes);
    }

    // No order, dependency or item is made of a quantity no goods can have: the order's or the
    // dependency's is refused with False and a warning, an item's need beyond it is the
    // creation's error; nothing is written either way.
    void quantidade_impossivel_data()
    {
        QTest::addColumn<QString>("campo"); // "ordem", "dependência", or "componente": 1e10 of 1e5 each
        QTest::addColumn<double>("qtde");
        // Each hostile quantity is tried both as the order's quantity and as the dependency's
        // quantity.
        for (const auto& h : quantidades_hostis) {
            QTest::addRow("ordem de %s", h.nome) << u"ordem"_s << h.valor;
            QTest::addRow("dependência de %s", h.nome) << u"dependência"_s << h.valor;
        }
        // An order of 1e10 with a bill line of 1e5 per unit needs 1e15 of the component: each
        // quantity alone passes, but the item's need is refused.
        QTest::newRow("componente de 1e15") << u"componente"_s << 1e10;
    }
    void quantidade_impossivel()
    {
        QFETCH(QString, campo);
        QFETCH(double, qtde);
        montagem(PA, u"M-PA"_s);
        // Only the component row needs the large per-unit quantity; the other rows use 1 so that
        // the order or dependency quantity alone is what gets refused.
        componente(u"M-PA"_s, C1, campo == u"componente"_s ? 1e5 : 1);
        const QString antes = retrato();
        Cls_OP op;
        Pedido p;
        if (campo == u"dependência"_s) {
            // A sale item key is set so that the creation builds a dependency, which is what
            // carries dep_qtde.
            p.seli = u"{5E000000-0000-4000-8000-000000000001}"_s;
            p.dep_qtde = qtde;
        } else {
            p.qtde = qtde;
        }
        if (campo == u"componente"_s) {
            const QString erro = erro_de([&] { criar(op, p); });
            // Only the start of the message is fixed, since the rest of it describes the refused
            // need.
            QVERIFY2(erro.startsWith(u"-1 Cls_OP.Add_Itens_New(): A quantidade "_s), qPrintable(erro));
        } else {
            // ignoreMessage makes the test fail if this warning is not emitted, so it also checks
            // that the refusal is reported.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Cls_OP\\.Add\\(\\): quantidade recusada "_s));
            bool criada = true;
            // The refusal is a false return, not an exception, so erro_de gets nothing to catch.
            QCOMPARE(erro_de([&] { criada = criar(op, p); }), QString());
            QVERIFY(!criada);
        }
        QCOMPARE(retrato(), antes);
        QCOMPARE(op.Pror_Pkey(), QString());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void wip_de_picking()
    {
        // With picking enabled and no warehouse flagged for picking yet, the creation must fail.
        exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_WIP_PICKING', '1')"_s);
        const QString antes = retrato();
        Cls_OP op;
        Pedido p;
        QCOMPARE(
            erro_de([&] { criar(op, p); }),
            u"-1 Cls_OP.Add(): Nenhum almoxarifado de WIP para picking está cadastrado; a ordem não foi criada."_s);
        QCOMPARE(retrato(), antes);
        // A failed creation leaves the caller's wip untouched.
        QCOMPARE(p.wip, WIP);

        // Flagging X3 gives the creation a picking warehouse. It is written to the order and back
        // into p.wip in place of the WIP that was passed.
        exec(u"UPDATE Almoxarifados SET almx_wip_picking = 1 WHERE almx_pkey = 'X3'"_s);
        QVERIFY(criar(op, p));
        QCOMPARE(p.wip, X3);
        const QString where = u" FROM Production_Order WHERE pror_pkey = '%1'"_s.arg(op.Pror_Pkey());
        QCOMPARE(valor(u"SELECT pror_wip_almx_fkey"_s + where).toString(), X3);
        QCOMPARE(valor(u"SELECT pror_wip_picking"_s + where).toBool(), true);
    }

    void explosao_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("saida");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("filhas");
        QTest::newRow("componente") << u"componente"_s << 10.0 << u"SAI"_s << u"C1 2/20"_s << QString();
        // The phantom is not an item: its 2 per unit multiplies C2's 3, giving 6 per unit and 60
        // for an order of 10.
        QTest::newRow("fantasma") << u"fantasma"_s << 10.0 << u"SAI"_s << u"C2 6/60"_s << QString();
        QTest::newRow("fantasma de 1.257")
            << u"fantasma 1.257"_s << 10.0 << u"SAI"_s << u"C2 2.514/25.14"_s << QString();
        // Two lines of C1 (2 and 3) become one item of 5 per unit, 50 in total.
        QTest::newRow("duas vezes") << u"duas vezes"_s << 10.0 << u"SAI"_s << u"C1 5/50"_s << QString();
        // The phantom's line names an offline bill, and that bill is exploded instead of the
        // phantom's own: C1 at 2 × 4 = 8, not C2 at 3.
        QTest::newRow("montagem offline") << u"offline"_s << 10.0 << u"SAI"_s << u"C1 8/80"_s << QString();
        // For the A rows, WIP stock is set to A − 20. At A 25 the 5 in stock is still below the
        // need of 20, yet no child is made.
        QTest::newRow("A 25") << u"A 25"_s << 10.0 << u"SAIC"_s << u"S1 2/20"_s << QString();
        // At A 15 the stock is −5, and a child S1 of 5 is made, classified 1.1.
        QTest::newRow("A 15") << u"A 15"_s << 10.0 << u"SAIC"_s << u"S1 2/20"_s << u"S1 5 1.1 -"_s;
        QTest::newRow("A 0") << u"A 0"_s << 10.0 << u"SAIC"_s << u"S1 2/20"_s << u"S1 20 1.1 -"_s;
        QTest::newRow("integral") << u"integral"_s << 10.0 << u"SAIC"_s << u"S1 2/20"_s << u"S1 20 1.1 -"_s;
        // Same stock as A 0, but the exit type moves no stock, so no child is made.
        QTest::newRow("saída sem estoque") << u"A 0"_s << 10.0 << u"SAINMC"_s << u"S1 2/20"_s << QString();
        // When the database name is exactly QX, C2 (in family 01930101) is left out of the items.
        // Under the name QX2 it is kept.
        QTest::newRow("família QX") << u"QX"_s << 10.0 << u"SAI"_s << u"C1 2/20"_s << QString();
        QTest::newRow("família fora do QX") << u"família"_s << 10.0 << u"SAI"_s << u"C1 2/20 C2 1/10"_s << QString();
        // C1 is short (19 in stock for a need of 20) and has the bar code set in this case; with
        // product 0163010100010002 present, the item is that product instead of C1.
        QTest::newRow("substituto") << u"substituto"_s << 10.0 << u"SAI"_s << u"0163010100010002 2/20"_s << QString();
        QTest::newRow("substituto sem produto")
            << u"substituto ausente"_s << 10.0 << u"SAI"_s << u"C1 2/20"_s << QString();
        QTest::newRow("substituto sem estoque movido")
            << u"substituto"_s << 10.0 << u"SAINM"_s << u"C1 2/20"_s << QString();
        // With a quantity of 0 the item still carries its per-unit structure (5) but requires
        // nothing.
        QTest::newRow("ordem sem quantidade") << u"duas vezes"_s << 0.0 << u"SAI"_s << u"C1 5/0"_s << QString();
    }
    void explosao()
    {
        QFETCH(QString, caso);
        QFETCH(double, qtde);
        QFETCH(QString, saida);
        QFETCH(QString, esperado);
        QFETCH(QString, filhas);
        montagem(PA, u"M-PA"_s);
        Cls_OP op;
        if (caso == u"componente") {
            componente(u"M-PA"_s, C1, 2);
        } else if (caso.startsWith(u"fantasma")) {
            montagem(P, u"M-PH"_s, true);
            componente(u"M-PA"_s, P, caso.endsWith(u"1.257") ? 1.257 : 2);
            componente(u"M-PH"_s, C2, caso.endsWith(u"1.257") ? 2 : 3);
        } else if (caso == u"duas vezes") {
            componente(u"M-PA"_s, C1, 2, 1);
            componente(u"M-PA"_s, C1, 3, 2);
        } else if (caso == u"offline") {
            montagem(P, u"M-PH"_s, true);
            montagem(QString(), u"M-OFF"_s);
            componente(u"M-PA"_s, P, 2, 0, u"M-OFF"_s);
            componente(u"M-PH"_s, C2, 3);
            componente(u"M-OFF"_s, C1, 4);
        } else if (caso.startsWith(u"A ") || caso == u"integral") {
            montagem(S, u"M-S1"_s);
            componente(u"M-PA"_s, S, 2);
            componente(u"M-S1"_s, C2, 1);
            // A = work-in-process stock + the need (20) + what is in production.
            const double a = caso == u"integral" ? 25 : caso.mid(2).toDouble();
            // The stock is A minus the need of 20, so "A 0" leaves −20 and the whole need goes
            // into a child.
            estoque(S, WIP, a - 20);
            if (caso == u"integral") {
                // The integral case runs Add_Cascata with integral set on a separate order before
                // the creation. The row then expects a child for the full 20, even though 5 is in
                // stock.
                ordem(*db, 50, OP3, 1);
                QVERIFY(op.Add_Cascata(OP3, true, QString()));
            }
        } else if (caso == u"QX" || caso == u"família") {
            componente(u"M-PA"_s, C1, 2);
            componente(u"M-PA"_s, C2, 1);
            exec(u"UPDATE Product SET prod_fal3_fkey = '01930101' WHERE prod_pkey = 'C2'"_s);
            // Only the exact name QX excludes the family. QX2 shows that the match is not a
            // prefix.
            mod_Coletor::gsDatabase_Name = caso == u"QX" ? u"QX"_s : u"QX2"_s;
        } else if (caso.startsWith(u"substituto")) {
            componente(u"M-PA"_s, C1, 2);
            // The bar code has spaces around it, and the stock of 19 is one short of the need of 2
            // × 10.
            exec(u"UPDATE Product SET prod_bar__code = ' qx-17220 ' WHERE prod_pkey = 'C1'"_s);
            estoque(C1, MP, 19);
            if (caso == u"substituto")
                exec(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES ('0163010100010002', 'SUBSTITUTO')"_s);
        }
        Pedido p;
        p.qtde = qtde;
        p.saida = saida;
        p.log = u"criação"_s;
        QVERIFY(criar(op, p));
        // Created with no classification, the parent is the only order classified '1'; a child
        // would be '1.1'.
        const QString pai
            = valor(u"SELECT pror_pkey FROM Production_Order WHERE pror_classificacao = '1'"_s).toString();
        QCOMPARE(op.Pror_Pkey(), pai);
        QCOMPARE(itens(pai), esperado);
        QCOMPARE(this->filhas(pai), filhas);
        if (!filhas.isEmpty()) {
            // The child: its own items and event, and its parent's sale order, none here.
            const QString filha = valor(u"SELECT podp_pror_fkey FROM Production_Order_Dependency WHERE "
                                        u"podp_dep_pror_fkey = '%1'"_s.arg(pai))
                                      .toString();
            // A child of n S1 needs C2 at 1 per unit, so its single item is "C2 1/n", where n
            // comes from the expected child string.
            QCOMPARE(itens(filha), u"C2 1/%1"_s.arg(filhas.section(u' ', 1, 1)));
            // One event for the parent and one for the child, both with the creation's memo.
            QCOMPARE(valor(u"SELECT COUNT(*) FROM Security_Events WHERE seev_memo = 'criação'"_s).toInt(), 2);
            QVERIFY(valor(u"SELECT podp_seli_fkey FROM Production_Order_Dependency WHERE podp_pror_fkey = '%1'"_s.arg(
                              filha))
                        .isNull());
        }
        // The reservations the creation left are what a new fitting gives.
        const QString antes = reservas();
        // Refitting every order with Ajustar_Empenho must leave the reservations the creation
        // wrote unchanged.
        for (const QString& ordem_criada :
             db->raw_text(u"SELECT GROUP_CONCAT(pror_pkey, ' ') FROM Production_Order"_s).split(u' '))
            op.Ajustar_Empenho(ordem_criada, QString());
        QCOMPARE(reservas(), antes);
    }

    // A bill's small quantities per unit, as its items, reservations and capacity use them.
    void estrutura_nas_casas_da_coluna_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("itens");
        QTest::addColumn<QString>("reservas");
        QTest::addColumn<QString>("capacidade");
        // 0.0125 × 1000 = 12.5 of C1 and 0.0009 × 1000 = 0.9 of C2. Capacity is the lower of 100 /
        // 0.0125 = 8000 and 0.45 / 0.0009 = 500.
        QTest::newRow("0.0125 e 0.0009 por unidade")
            << u"componentes"_s << 1000.0 << u"C1 0.01250000/12.5000 C2 0.00090000/0.9000"_s
            << u"C1 MP 12.5000 C2 MP 0.9000"_s << u"500.0000"_s;
        // 0.5 × 0.0125 = 0.00625 per unit, which is 6.25 for 1000, and 10 / 0.00625 = 1600 can be
        // served.
        QTest::newRow("0.0125 sob fantasma de 0.5")
            << u"fantasma"_s << 1000.0 << u"C2 0.00625000/6.2500"_s << u"C2 MP 6.2500"_s << u"1600.0000"_s;
        // The reservation keeps the procedure's quantities with their thousandths, as every
        // reservation does: a need of 0.125 is reserved whole.
        QTest::newRow("necessidade de 0.125 reservada inteira")
            << u"centésimos"_s << 10.0 << u"C1 0.01250000/0.1250"_s << u"C1 MP 0.1250"_s << u"8000.0000"_s;
        // The stock is read with its thousandths: 0.125 in stock makes one unit of 0.125.
        QTest::newRow("0.125 por unidade, 0.125 em estoque")
            << u"oitavo"_s << 1.0 << u"C1 0.12500000/0.1250"_s << u"C1 MP 0.1250"_s << u"1.0000"_s;
    }
    void estrutura_nas_casas_da_coluna()
    {
        QFETCH(QString, caso);
        QFETCH(double, qtde);
        QFETCH(QString, itens);
        QFETCH(QString, reservas);
        QFETCH(QString, capacidade);
        montagem(PA, u"M-PA"_s);
        if (caso == u"componentes") {
            componente(u"M-PA"_s, C1, 0.0125, 1);
            componente(u"M-PA"_s, C2, 0.0009, 2);
            estoque(C1, MP, 100);
            estoque(C2, MP, 0.45);
        } else if (caso == u"fantasma") {
            montagem(P, u"M-PH"_s, true);
            componente(u"M-PA"_s, P, 0.5);
            componente(u"M-PH"_s, C2, 0.0125);
            estoque(C2, MP, 10);
        } else if (caso == u"oitavo") {
            componente(u"M-PA"_s, C1, 0.125);
            estoque(C1, MP, 0.125);
        } else {
            componente(u"M-PA"_s, C1, 0.0125);
            estoque(C1, MP, 100);
        }
        Cls_OP op;
        Pedido p;
        p.qtde = qtde;
        QVERIFY(criar(op, p));
        QCOMPARE(itens_exatos(op.Pror_Pkey()), itens);
        QCOMPARE(reservas_por_produto(), reservas);
        // Capacidade_Atendimento returns its results through these two references.
        double possivel = 0;
        double pendente = 0;
        op.Capacidade_Atendimento(op.Pror_Pkey(), MP, false, possivel, pendente);
        QCOMPARE(QString::number(possivel, 'f', 4), capacidade);
        // Nothing has been produced yet, so the whole order quantity is still pending.
        QCOMPARE(pendente, qtde);
    }

    // A component listed more than once adds each later line as the first is written.
    void componente_repetido_data()
    {
        QTest::addColumn<QList<double>>("linhas");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("itens");
        // A single line of 0.025 serves as the reference that the split rows must match.
        QTest::newRow("uma linha de 0.025") << QList<double> { 0.025 } << 10.0 << u"C1 0.02500000/0.2500"_s;
        QTest::newRow("0.0125 duas vezes") << QList<double> { 0.0125, 0.0125 } << 10.0 << u"C1 0.02500000/0.2500"_s;
        // 0.001 three times gives 0.003 per unit, and 0.009 for 3.
        QTest::newRow("0.001 três vezes") << QList<double> { 0.001, 0.001, 0.001 } << 3.0 << u"C1 0.00300000/0.0090"_s;
        // 1.5 + 0.0008 = 1.5008 per unit, and 7.504 for 5.
        QTest::newRow("1.5 e 0.0008") << QList<double> { 1.5, 0.0008 } << 5.0 << u"C1 1.50080000/7.5040"_s;
        // A negative line is subtracted: 2 − 0.0125 = 1.9875 per unit, and 19.875 for 10.
        QTest::newRow("linha negativa") << QList<double> { 2, -0.0125 } << 10.0 << u"C1 1.98750000/19.8750"_s;
    }
    void componente_repetido()
    {
        QFETCH(QList<double>, linhas);
        QFETCH(double, qtde);
        QFETCH(QString, itens);
        montagem(PA, u"M-PA"_s);
        for (int i = 0; i < linhas.size(); ++i)
            componente(u"M-PA"_s, C1, linhas[i], i + 1);
        Cls_OP op;
        Pedido p;
        p.qtde = qtde;
        QVERIFY(criar(op, p));
        QCOMPARE(itens_exatos(op.Pror_Pkey()), itens);
    }

    // A phantom's own quantity multiplies the level below as the bill holds it.
    void fantasma_pela_quantidade_da_lista_data()
    {
        QTest::addColumn<double>("fantasma");
        QTest::addColumn<double>("componente");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("itens");
        // 0.005 × 100 = 0.5 of C2 per unit, and 500 for 1000.
        QTest::newRow("fantasma de 0.005") << 0.005 << 100.0 << 1000.0 << u"C2 0.50000000/500.0000"_s;
        // 0.125 × 4 = 0.5 per unit, and 4 for 8.
        QTest::newRow("fantasma de 0.125") << 0.125 << 4.0 << 8.0 << u"C2 0.50000000/4.0000"_s;
        // Products whose binary value falls just below the decimal one.
        QTest::newRow("fantasma de 0.29") << 0.29 << 1.0 << 100.0 << u"C2 0.29000000/29.0000"_s;
        QTest::newRow("fantasma de 0.57") << 0.57 << 1.0 << 100.0 << u"C2 0.57000000/57.0000"_s;
    }
    void fantasma_pela_quantidade_da_lista()
    {
        QFETCH(double, fantasma);
        QFETCH(double, componente);
        QFETCH(double, qtde);
        QFETCH(QString, itens);
        montagem(PA, u"M-PA"_s);
        montagem(P, u"M-PH"_s, true);
        this->componente(u"M-PA"_s, P, fantasma);
        this->componente(u"M-PH"_s, C2, componente);
        Cls_OP op;
        Pedido p;
        p.qtde = qtde;
        QVERIFY(criar(op, p));
        QCOMPARE(itens_exatos(op.Pror_Pkey()), itens);
    }

    // A bill that contains itself, through a phantom or through child orders, is refused.
    void estrutura_que_contem_a_si_mesma_data()
    {
        QTest::addColumn<bool>("por_filhas");
        QTest::newRow("fantasma") << false;
        QTest::newRow("ordens filhas") << true;
    }
    void estrutura_que_contem_a_si_mesma()
    {
        QFETCH(bool, por_filhas);
        montagem(PA, u"M-PA"_s);
        componente(u"M-PA"_s, C1, 1);
        // PA contains S1 and S1 contains PA. The negative WIP stock makes the cascade create child
        // orders and so reach the cycle.
        if (por_filhas) {
            montagem(S, u"M-S1"_s);
            componente(u"M-PA"_s, S, 1);
            componente(u"M-S1"_s, C2, 1);
            componente(u"M-S1"_s, PA, 1);
            estoque(S, WIP, -100);
            estoque(PA, WIP, -100);
        } else {
            montagem(P, u"M-PH"_s, true);
            componente(u"M-PA"_s, P, 1);
            // The phantom lists itself, so exploding it never reaches a level without a phantom.
            componente(u"M-PH"_s, P, 1);
        }
        const QString antes = retrato();
        Cls_OP op;
        Pedido p;
        // SAIC is used so that a cycle through child orders is actually followed.
        p.saida = u"SAIC"_s;
        QCOMPARE(erro_de([&] { criar(op, p); }),
                 u"-1 Cls_OP.Add_Itens_Recursive(): Estrutura do produto contém a si mesma."_s);
        QCOMPARE(retrato(), antes);
        QCOMPARE(op.Pror_Pkey(), QString());
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // Each statement of a creation with a child order failing in turn: the database as before,
    // no level left open and no order loaded.
    void falha_em_cada_comando()
    {
        montagem(PA, u"M-PA"_s);
        montagem(S, u"M-S1"_s);
        componente(u"M-PA"_s, C1, 2);
        componente(u"M-PA"_s, S, 1);
        componente(u"M-S1"_s, C2, 1);
        estoque(C1, MP, 100);
        estoque(C2, MP, 100);
        estoque(S, WIP, -100);
        const QString antes = retrato();
        // Starting at 1, each loop arms a failure one statement later, until the creation finishes
        // without reaching the armed statement.
        int comando = 1;
        for (;; ++comando) {
            Cls_OP op;
            Pedido p;
            p.saida = u"SAIC"_s;
            p.log = u"log"_s;
            // A new Cls_OP and Pedido on each loop, so an order loaded by a previous attempt
            // cannot mask a failure to unload it.
            db->fail_statement(comando);
            bool criada = false;
            try {
                criada = criar(op, p);
            } catch (const platform::Error&) {
            }
            // The first successful attempt ends the loop; every earlier attempt must have left
            // nothing behind.
            if (criada)
                break;
            QCOMPARE(retrato(), antes);
            QCOMPARE(op.Pror_Pkey(), QString());
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
            // Caps the loop so a creation that never succeeds ends the test instead of running
            // forever.
            QVERIFY(comando < 500);
        }
        // At least 30 statements were each failed in turn and rolled back.
        QVERIFY2(comando > 30, qPrintable(QString::number(comando)));
        // Past the armed connection, which would fail the test's own statement.
        QCOMPARE(filhas(db->raw_text(u"SELECT pror_pkey FROM Production_Order WHERE pror_classificacao = '1'"_s))
                     .section(u' ', 0, 2),
                 u"S1 10 1.1"_s);
    }

    void cascata_data()
    {
        QTest::addColumn<double>("livre");
        QTest::addColumn<double>("em_producao");
        QTest::addColumn<bool>("integral");
        QTest::addColumn<QString>("filhas");
        // The free stock of −6 is the shortfall, so a child of 6 is made. Its forecast is the
        // parent's 2026-06-20 less S1's 5-day lead time.
        QTest::newRow("livre -6") << -6.0 << 0.0 << false << u"S1 6 7.1 2026-06-15 00:00:00"_s;
        // The 3 already in production cover part of the shortfall, leaving −6 + 3 = 3.
        QTest::newRow("3 em produção") << -6.0 << 3.0 << false << u"S1 3 7.1 2026-06-15 00:00:00"_s;
        // Integral ignores the 50 free and the 3 in production, and orders the item's full 10.
        QTest::newRow("integral") << 50.0 << 3.0 << true << u"S1 10 7.1 2026-06-15 00:00:00"_s;
        // A shortfall of 12 is capped at the item's requirement of 10.
        QTest::newRow("livre -12") << -12.0 << 0.0 << false << u"S1 10 7.1 2026-06-15 00:00:00"_s;
        // With no shortfall, no child order is made.
        QTest::newRow("coberto") << 0.0 << 0.0 << false << QString();
    }
    void cascata()
    {
        QFETCH(double, livre);
        QFETCH(double, em_producao);
        QFETCH(bool, integral);
        QFETCH(QString, filhas);
        // The parent's forecast and classification are set directly, so the child's date and its
        // class 7.1 follow from them.
        ordem(*db, 7, OP1, 5);
        exec(
            u"UPDATE Production_Order SET pror_prev_date = '2026-06-20', pror_classificacao = '7' WHERE pror_id = 7"_s);
        item(*db, IT1, OP1, S, 2, 10);
        exec(u"UPDATE Product SET prod_lead_time = 5 WHERE prod_pkey = 'S1'"_s);
        montagem(S, u"M-S1"_s);
        componente(u"M-S1"_s, C2, 1);
        // The free WIP stock of S1 for each row; negative values are the shortfall.
        estoque(S, WIP, livre);
        // An open order for S1 with an ENT entry type stands for quantity already in production.
        if (em_producao > 0)
            exec(u"INSERT INTO Production_Order (pror_pkey, pror_prod_fkey, pror_qty, pror_entrada_moty_fkey) VALUES "
                 u"(NEWID(), 'S1', %1, 'ENT')"_s.arg(em_producao));
        Cls_OP op;
        // The log text is passed as "cascata"; op is left holding the last child created, whose
        // items are checked next.
        QVERIFY(op.Add_Cascata(OP1, integral, u"cascata"_s));
        QCOMPARE(this->filhas(OP1), filhas);
        if (!filhas.isEmpty())
            QCOMPARE(itens(op.Pror_Pkey()), u"C2 1/%1"_s.arg(filhas.section(u' ', 1, 1)));
    }

    // The child orders of an existing order take the required quantity as it is stored.
    void cascata_da_quantidade_requerida_data()
    {
        QTest::addColumn<double>("estrutura");
        QTest::addColumn<bool>("integral");
        QTest::addColumn<double>("livre");
        QTest::addColumn<QString>("filhas");
        // 0.0125 × 10 = 0.125. The child's quantity and its dependency both equal the stored
        // requirement.
        QTest::newRow("0.125 integral") << 0.0125 << true << 0.0 << u"S1 0.1250/0.1250"_s;
        QTest::newRow("0.009 integral") << 0.0009 << true << 0.0 << u"S1 0.0090/0.0090"_s;
        // A shortfall of 0.2 is larger than the requirement of 0.125, so the child is capped at
        // 0.125.
        QTest::newRow("0.125 com estoque livre negativo") << 0.0125 << false << -0.2 << u"S1 0.1250/0.1250"_s;
        // 0.025 × 10 = 0.25 is needed, but only the −0.125 shortfall is ordered.
        QTest::newRow("0.25 com -0.125 em processo") << 0.025 << false << -0.125 << u"S1 0.1250/0.1250"_s;
    }
    void cascata_da_quantidade_requerida()
    {
        QFETCH(double, estrutura);
        QFETCH(bool, integral);
        QFETCH(double, livre);
        QFETCH(QString, filhas);
        montagem(PA, u"M-PA"_s);
        montagem(S, u"M-S1"_s);
        componente(u"M-PA"_s, S, estrutura);
        componente(u"M-S1"_s, C2, 1);
        // A free quantity of 0 writes no stock row at all.
        if (livre != 0)
            estoque(S, WIP, livre);
        Cls_OP op;
        Pedido p;
        QVERIFY(criar(op, p));
        const QString pai = op.Pror_Pkey();
        // The default exit type does not cascade during creation, so children appear only through
        // Add_Cascata.
        QCOMPARE(this->filhas(pai), QString());
        QVERIFY(op.Add_Cascata(pai, integral, QString()));
        QCOMPARE(db->raw_text(u"SELECT IFNULL(GROUP_CONCAT(t, ' | '), '') FROM (SELECT pror_prod_fkey || ' ' || "
                              u"printf('%.4f', pror_qty) || '/' || printf('%.4f', podp_qty) AS t "
                              u"FROM Production_Order_Dependency INNER JOIN Production_Order ON podp_pror_fkey = "
                              u"pror_pkey WHERE podp_dep_pror_fkey = '%1' ORDER BY pror_classificacao)"_s.arg(pai)),
                 filhas);
    }

    void cascata_previsoes_data()
    {
        QTest::addColumn<QString>("previsao");
        QTest::addColumn<QString>("lead2");
        QTest::addColumn<QString>("filhas");
        // The dates are chained: S1 gets 20 − 5 = 15, and S2 gets S1's 15 − 3 = 12.
        QTest::newRow("5 e 3 dias") << u"'2026-06-20'"_s << u"3"_s
                                    << u"S1 10 7.1 2026-06-15 00:00:00 | S2 10 7.2 2026-06-12 00:00:00"_s;
        // With no lead time, S2 keeps the same date as S1, the 15th.
        QTest::newRow("sem lead time") << u"'2026-06-20'"_s << u"NULL"_s
                                       << u"S1 10 7.1 2026-06-15 00:00:00 | S2 10 7.2 2026-06-15 00:00:00"_s;
        // When the parent has no forecast, no child gets one either.
        QTest::newRow("pai sem previsão") << u"NULL"_s << u"3"_s << u"S1 10 7.1 - | S2 10 7.2 -"_s;
    }
    void cascata_previsoes()
    {
        QFETCH(QString, previsao);
        QFETCH(QString, lead2);
        QFETCH(QString, filhas);
        ordem(*db, 7, OP1, 5);
        exec(u"UPDATE Production_Order SET pror_prev_date = %1, pror_classificacao = '7' WHERE pror_id = 7"_s.arg(
            previsao));
        item(*db, IT1, OP1, S, 2, 10);
        item(*db, IT2, OP1, S2, 2, 10);
        exec(u"UPDATE Product SET prod_lead_time = 5 WHERE prod_pkey = 'S1'"_s);
        exec(u"UPDATE Product SET prod_lead_time = %1 WHERE prod_pkey = 'S2'"_s.arg(lead2));
        montagem(S, u"M-S1"_s);
        montagem(S2, u"M-S2"_s);
        estoque(S, WIP, -100);
        estoque(S2, WIP, -100);
        Cls_OP op;
        QVERIFY(op.Add_Cascata(OP1, false, QString()));
        QCOMPARE(this->filhas(OP1), filhas);
    }

    void cascata_recusa_e_para()
    {
        Cls_OP op;
        // An order that does not exist, and a key that is only blank, both give false without
        // throwing.
        QVERIFY(!op.Add_Cascata(OP2, false, QString()));
        QVERIFY(!op.Add_Cascata(u" "_s, false, QString()));

        // Exit type that moves no stock: nothing to make.
        ordem(*db, 7, OP1, 5, u"SAINM"_s);
        item(*db, IT1, OP1, S, 2, 10);
        montagem(S, u"M-S1"_s);
        estoque(S, WIP, -100);
        QVERIFY(op.Add_Cascata(OP1, true, QString()));
        QCOMPARE(filhas(OP1), QString());

        // A child that cannot be created ends the run: the next component gets none.
        exec(u"UPDATE Production_Order SET pror_saida_moty_fkey = 'SAI' WHERE pror_id = 7"_s);
        item(*db, IT2, OP1, S2, 2, 10);
        montagem(S2, u"M-S2"_s);
        // S1's bill contains S1 itself, so creating its child fails with the self-containment
        // error.
        componente(u"M-S1"_s, S, 1);
        estoque(S2, WIP, -100);
        QVERIFY_THROWS_EXCEPTION(platform::Error, op.Add_Cascata(OP1, true, QString()));
        // The failure rolls back the whole run, including any child order already made for another
        // component.
        QCOMPARE(filhas(OP1), QString());
    }

    // What only the server runs: the hints of the number's read, and the index reads.
    void travas_e_indices_no_servidor()
    {
        // Records every statement on the shared connection so the batch text and plans can be
        // inspected.
        testsupport::ConexaoGravadora& gravadora = testsupport::gravar_conexao_compartilhada(true);
        Cls_OP op;
        Pedido p;
        p.classificacao = u"5"_s;
        QVERIFY(criar(op, p));
        const QStringList lote = testsupport::comandos_com(gravadora, u"DECLARE @codigo"_s);
        // The automatic number is read and assigned in a single batch, under an UPDLOCK, HOLDLOCK
        // read of the maximum.
        QCOMPARE(lote.size(), 1);
        QVERIFY2(lote[0].startsWith(u"[T] "_s), qPrintable(lote[0]));
        QVERIFY2(lote[0].contains(u"SET @codigo = (SELECT ISNULL(MAX(pror_docu_numb), 0)+1 FROM Production_Order "
                                  u"WITH (UPDLOCK, HOLDLOCK) WHERE pror_docu_numb_auto = 1)"_s),
                 qPrintable(lote[0]));

        const QString maximo
            = testsupport::query_plan(gravadora.interna(),
                                      u"SELECT ISNULL(MAX(pror_docu_numb), 0)+1 FROM Production_Order WHERE "
                                      u"pror_docu_numb_auto = 1"_s)
                  .join(u'\n');
        // The plan for the maximum must seek the auto-number index and never scan the table.
        QVERIFY2(maximo.contains(u"IX_Production_Order_pror_docu_numb_auto"_s) && !maximo.contains(u"SCAN "_s),
                 qPrintable(maximo));
        const QStringList filhas = testsupport::comandos_com(gravadora, u"pror_classificacao LIKE"_s);
        QCOMPARE(filhas.size(), 1);
        // The first four characters are the recorded prefix, and the parameter is replaced by the
        // classification '5' so the plan can be obtained.
        const QString plano
            = testsupport::query_plan(gravadora.interna(), filhas[0].mid(4).replace(u'?', u"'5'"_s)).join(u'\n');
        QVERIFY2(plano.contains(u"IX_Production_Order_pror_classificacao"_s) && !plano.contains(u"SCAN "_s),
                 qPrintable(plano));
        // A bill is added so that the second creation reads its items, making the join of items
        // and bills visible to the recorder.
        montagem(PA, u"M-PA"_s);
        componente(u"M-PA"_s, C1, 1);
        QVERIFY(criar(op, p));
        const QStringList itens_lidos
            = testsupport::comandos_com(gravadora, u"FROM Product INNER JOIN Product_Mount"_s);
        QVERIFY(!itens_lidos.isEmpty());
        const QString plano_itens
            = testsupport::query_plan(gravadora.interna(), itens_lidos[0].mid(4).replace(u'?', u"'PA01'"_s))
                  .join(u'\n');
        QVERIFY2(plano_itens.contains(u"IX_Product_Mount_Iten_prmi_prmo_fkey"_s) && !plano_itens.contains(u"SCAN "_s),
                 qPrintable(plano_itens));
    }
};

// Runs the slots without a GUI application; the moc file supplies the Q_OBJECT code for this
// class.
QTEST_GUILESS_MAIN(TestCriacaoOP)
#include "tst_criacao_op.moc"
