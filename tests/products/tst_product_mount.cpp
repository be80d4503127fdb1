// Confection and mount costs from the components' current costs, and the bill snapshot kept
// for a sale-order item.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString KIT = u"##00000000000001"_s;
const QString BASE = u"##00000000000002"_s;
const QString C1 = u"##00000000000003"_s;
const QString C2 = u"##00000000000004"_s;
const QString BOM = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString PRCO = u"{C0000000-0000-4000-8000-000000000001}"_s;
const QString SELI = u"{5E000000-0000-4000-8000-000000000001}"_s;

} // namespace

class TestProductMount : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    QVariant valor(const QString& sql, const QVariantList& params = {})
    {
        return db->connection().execute(sql, nullptr, params).fields(0);
    }
    // The barcode repeats the key; cost is passed as text so three- and four-decimal prices reach
    // the column unchanged.
    void produto(const QString& pkey, const QString& custo, const QVariant& prmo = {}, const QVariant& prco = {})
    {
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_buy__pric, prod_prmo_fkey, "
             u"prod_prco_fkey) VALUES (?, ?, ?, ?, ?, ?)"_s,
             { pkey, pkey, u"Produto "_s + pkey, custo, prmo, prco });
    }
    // Every item uses BASE as its composition base with quantity 1.5 and orientation 'V', values
    // the copy test expects to survive.
    void item(const QString& prmo, const QString& prod, const QString& qtde, const QString& tamanho, int ordem)
    {
        exec(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty, prmi_size, "
             u"prmi_order, prmi_composicao_base, prmi_composicao_base_qty, prmi_composicao_orientacao) "
             u"VALUES (NEWID(), ?, ?, ?, ?, ?, ?, 1.5, 'V')"_s,
             { prmo, prod, qtde, tamanho, ordem, BASE });
    }
    // The snapshots of SELI, one text: header count and its items in order.
    QString copias()
    {
        // The result is "headers:items", with items as product/quantity/order in order; IFNULL
        // gives "" after the colon when no items exist, e.g. "1:" or "0:".
        return db->raw_text(
            u"SELECT (SELECT COUNT(*) FROM Product_Mount WHERE prmo_seli_fkey = '"_s + SELI
            + u"') || ':' || "
              u"IFNULL((SELECT GROUP_CONCAT(prmi_prod_fkey || '/' || prmi_qty || '/' || prmi_order, ',') FROM "
              u"(SELECT prmi_prod_fkey, prmi_qty, prmi_order FROM Product_Mount_Iten JOIN Product_Mount ON "
              u"prmi_prmo_fkey = prmo_pkey WHERE prmo_seli_fkey = '"_s
            + SELI + u"' ORDER BY prmi_order)), '')"_s);
    }

private slots:
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void custo_da_base_confeccionada_data()
    {
        QTest::addColumn<QString>("qtde");
        QTest::addColumn<QString>("largura");
        QTest::addColumn<QString>("comprimento");
        QTest::addColumn<QString>("custo");
        // 10.009 × 2 × 0.5 × 3 = 30.027; with one measure 0, only the other multiplies: 10.009 × 2
        // × 3 = 60.054.
        QTest::newRow("largura e comprimento") << u"2"_s << u"0.5"_s << u"3"_s << u"30.0270"_s;
        QTest::newRow("só comprimento") << u"2"_s << u"0"_s << u"3"_s << u"60.0540"_s;
        QTest::newRow("só largura") << u"2"_s << u"0.5"_s << u"0"_s << u"10.0090"_s;
        QTest::newRow("nenhuma medida") << u"2"_s << u"0"_s << u"0"_s << u"20.0180"_s;
        // A negative width gives a cost of 0, not a negative one.
        QTest::newRow("largura negativa") << u"2"_s << u"-1"_s << u"3"_s << u"0.0000"_s;
        QTest::newRow("quantidade de três casas") << u"0.125"_s << u"0"_s << u"0"_s << u"1.2511"_s;
        // 0.339 × 0.339 × 10.009 = 1.15024…, shown with four decimals as 1.1502.
        QTest::newRow("medidas de três casas") << u"1"_s << u"0.339"_s << u"0.339"_s << u"1.1502"_s;
    }

    void custo_da_base_confeccionada()
    {
        QFETCH(QString, qtde);
        QFETCH(QString, largura);
        QFETCH(QString, comprimento);
        QFETCH(QString, custo);
        produto(BASE, u"10.009"_s); // the base's cost counts with its third decimal
        produto(KIT, u"0"_s, {}, PRCO);
        exec(u"INSERT INTO Product_Composition (prco_pkey, prco_prod_fkey, prco_base_qty, prco_base_larg, "
             u"prco_base_comp, prco_add__cust) VALUES (?, ?, ?, ?, ?, 0)"_s,
             { PRCO, BASE, qtde, largura, comprimento });
        // to_text shows four decimals.
        QCOMPARE(Cls_Product_Confection().GetCust(KIT).to_text(), custo);
    }

    // Sizes and prices below a centimetre or a cent count with the decimals their columns hold.
    void custo_da_base_abaixo_do_centimetro_data()
    {
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("qtde");
        QTest::addColumn<QString>("largura");
        QTest::addColumn<QString>("comprimento");
        QTest::addColumn<QString>("custo");
        // 10 × 1 × 0.005 × 3 = 0.15, so a 5 mm width keeps its third decimal.
        QTest::newRow("largura de 5 mm") << u"10"_s << u"1"_s << u"0.005"_s << u"3"_s << u"0.1500"_s;
        QTest::newRow("largura de 9 mm, sem comprimento") << u"10"_s << u"2"_s << u"0.009"_s << u"0"_s << u"0.1800"_s;
        QTest::newRow("comprimento de 4 mm") << u"10"_s << u"1"_s << u"0.5"_s << u"0.004"_s << u"0.0200"_s;
        // 0.0095 × 1000 = 9.5, so the price keeps its fourth decimal.
        QTest::newRow("preço abaixo de um centavo") << u"0.0095"_s << u"1000"_s << u"0"_s << u"0"_s << u"9.5000"_s;
        QTest::newRow("largura negativa abaixo do centímetro")
            << u"10"_s << u"1"_s << u"-0.005"_s << u"3"_s << u"0.0000"_s;
        // 10 × 0.125 × 3 = 3.75.
        QTest::newRow("quantidade de 0.125") << u"10"_s << u"0.125"_s << u"0"_s << u"3"_s << u"3.7500"_s;
    }

    void custo_da_base_abaixo_do_centimetro()
    {
        QFETCH(QString, preco);
        QFETCH(QString, qtde);
        QFETCH(QString, largura);
        QFETCH(QString, comprimento);
        QFETCH(QString, custo);
        produto(BASE, preco);
        produto(KIT, u"0"_s, {}, PRCO);
        exec(u"INSERT INTO Product_Composition (prco_pkey, prco_prod_fkey, prco_base_qty, prco_base_larg, "
             u"prco_base_comp, prco_add__cust) VALUES (?, ?, ?, ?, ?, 0)"_s,
             { PRCO, BASE, qtde, largura, comprimento });
        QCOMPARE(Cls_Product_Confection().GetCust(KIT).to_text(), custo);
    }

    void custo_da_confeccao_com_itens()
    {
        produto(BASE, u"10"_s);
        produto(C1, u"3.333"_s);
        produto(C2, u"2"_s);
        produto(KIT, u"0"_s, {}, PRCO);
        exec(u"INSERT INTO Product_Composition (prco_pkey, prco_prod_fkey, prco_base_qty, prco_add__cust) "
             u"VALUES (?, ?, 1, 1.259)"_s,
             { PRCO, BASE });
        // 2 × 3.333 (size 0) + 3 × 2.5 × 2 = 21.666, cut once after the sum.
        exec(u"INSERT INTO Product_Composition_Iten (prit_pkey, prit_prco_fkey, prit_prod_fkey, prit_qty, prit_size) "
             u"VALUES (NEWID(), ?, ?, 2, 0), (NEWID(), ?, ?, 3, 2.5)"_s,
             { PRCO, C1, PRCO, C2 });
        QCOMPARE(Cls_Product_Confection().GetCust(KIT).to_text(), u"32.9100"_s); // 10 + 21.66 + 1.25
        // A product without a composition costs 0.
        produto(u"##00000000000009"_s, u"5"_s);
        QCOMPARE(Cls_Product_Confection().GetCust(u"##00000000000009"_s).to_text(), u"0.0000"_s);
        // An unknown key also gives 0 instead of an error.
        QCOMPARE(Cls_Product_Confection().GetCust(u"##99999999999999"_s).to_text(), u"0.0000"_s);
    }

    void custo_da_montagem()
    {
        produto(C1, u"3.333"_s);
        produto(C2, u"2"_s);
        produto(KIT, u"0"_s, BOM);
        exec(u"INSERT INTO Product_Mount (prmo_pkey, prmo_add__cust) VALUES (?, 0.5)"_s, { BOM });
        // The header's added cost of 0.5 is the whole cost while the bill has no items.
        QCOMPARE(Cls_Product_Mount().GetCust(KIT).to_text(), u"0.5000"_s); // no items yet
        item(BOM, C1, u"2"_s, u"0"_s, 1);
        item(BOM, C2, u"3"_s, u"2.5"_s, 2);
        // 0.5 + 2 × 3.333 + 3 × 2.5 × 2 = 22.166, shown cut as 22.16.
        QCOMPARE(Cls_Product_Mount().GetCust(KIT).to_text(), u"22.1600"_s);
        // The components' current costs count, not those copied into the items.
        exec(u"UPDATE Product SET prod_buy__pric = 4 WHERE prod_pkey = ?"_s, { C2 });
        // With C2 at 4: 0.5 + 6.666 + 3 × 2.5 × 4 = 37.166, cut to 37.16.
        QCOMPARE(Cls_Product_Mount().GetCust(KIT).to_text(), u"37.1600"_s);
        QCOMPARE(Cls_Product_Mount().GetCust(u"##99999999999999"_s).to_text(), u"0.0000"_s);
        // C1 has no bill of its own, so its mount cost is 0.
        QCOMPARE(Cls_Product_Mount().GetCust(C1).to_text(), u"0.0000"_s);
    }

    void novo_cabecalho()
    {
        // With true, the new header has use-child 1, added cost 0, no memo and no sale item, with
        // a registration date set.
        const QString chave = Cls_Product_Mount().Generate_Prmo(true);
        QCOMPARE(db->raw_text(u"SELECT prmo_use_child || '|' || prmo_add__cust || '|' || prmo_cuse_fkey || '|' || "
                              u"IFNULL(prmo_memo, 'nulo') || '|' || IFNULL(prmo_seli_fkey, 'nulo') || '|' || "
                              u"(prmo_regi_date IS NOT NULL) FROM Product_Mount WHERE prmo_pkey = '"_s
                              + chave + u"'"_s),
                 u"1|0|0000000000|nulo|nulo|1"_s);
    }

    void copia_da_ficha_para_o_item()
    {
        produto(C1, u"1"_s);
        produto(C2, u"2"_s);
        produto(KIT, u"0"_s, BOM);
        exec(u"INSERT INTO Product_Mount (prmo_pkey, prmo_add__cust, prmo_use_child) VALUES (?, 7, 1)"_s, { BOM });
        // The items are inserted against their order, so the copy listing C1 first shows it
        // follows prmi_order.
        item(BOM, C2, u"3"_s, u"2.5"_s, 2);
        item(BOM, C1, u"2"_s, u"0"_s, 1);
        Cls_Product_Mount mount;
        mount.Registrar_Historico_Ficha_Tecnica(KIT, SELI);
        QCOMPARE(copias(), u"1:"_s + C1 + u"/2/1,"_s + C2 + u"/3/2"_s);

        // The bill changes; a second copy replaces the first.
        exec(u"DELETE FROM Product_Mount_Iten WHERE prmi_prod_fkey = ?"_s, { C1 });
        mount.Registrar_Historico_Ficha_Tecnica(KIT, SELI);
        // Still a single header for SELI, now holding only C2.
        QCOMPARE(copias(), u"1:"_s + C2 + u"/3/2"_s);
        // New keys, the composition columns kept, a header of its own that copies nothing.
        QCOMPARE(
            db->raw_text(u"SELECT COUNT(DISTINCT prmi_pkey) || '|' || GROUP_CONCAT(prmi_composicao_base || '/' || "
                         u"prmi_composicao_base_qty || '/' || prmi_composicao_orientacao || '/' || prmi_size, ',') "
                         u"FROM Product_Mount_Iten"_s),
            u"2|"_s + BASE + u"/1.5/V/2.5,"_s + BASE + u"/1.5/V/2.5"_s);
        // The copy's header has added cost 0 and use-child 0 even though the bill has 7 and 1.
        QCOMPARE(db->raw_text(u"SELECT prmo_add__cust || '|' || prmo_use_child FROM Product_Mount WHERE "
                              u"prmo_seli_fkey IS NOT NULL"_s),
                 u"0|0"_s);
        // The kit still points to the original bill, not to the copy.
        QCOMPARE(valor(u"SELECT prod_prmo_fkey FROM Product WHERE prod_pkey = ?"_s, { KIT }).toString(), BOM);

        // A product without a bill leaves the item's copy.
        produto(u"##00000000000009"_s, u"1"_s);
        mount.Registrar_Historico_Ficha_Tecnica(u"##00000000000009"_s, SELI);
        QCOMPARE(copias(), u"1:"_s + C2 + u"/3/2"_s);

        // A blank sale-item key throws, and no header is added: the count stays at the bill plus
        // the one copy.
        QVERIFY_THROWS_EXCEPTION(platform::Error, mount.Registrar_Historico_Ficha_Tecnica(KIT, u" "_s));
        QCOMPARE(valor(u"SELECT COUNT(*) FROM Product_Mount"_s).toInt(), 2);
    }

    void falha_mantem_a_copia_anterior_data()
    {
        QTest::addColumn<int>("comando");
        // 1 reads the bill, 2 holds the item's copies, 3 and 4 delete them, 5 draws the key,
        // 6 writes the header, 7 copies the items, 8 links the header to the item.
        for (int n = 1; n <= 8; ++n)
            QTest::addRow("comando %d", n) << n;
    }

    void falha_mantem_a_copia_anterior()
    {
        QFETCH(int, comando);
        produto(C1, u"1"_s);
        produto(KIT, u"0"_s, BOM);
        exec(u"INSERT INTO Product_Mount (prmo_pkey) VALUES (?)"_s, { BOM });
        item(BOM, C1, u"2"_s, u"0"_s, 1);
        Cls_Product_Mount mount;
        mount.Registrar_Historico_Ficha_Tecnica(KIT, SELI);
        const QString antes = copias();
        const QString cabecalho
            = valor(u"SELECT prmo_pkey FROM Product_Mount WHERE prmo_seli_fkey = ?"_s, { SELI }).toString();
        // The bill's quantity changes to 5, so a successful recopy would differ from antes; only a
        // fully undone call leaves it equal.
        exec(u"UPDATE Product_Mount_Iten SET prmi_qty = 5 WHERE prmi_prmo_fkey = ?"_s, { BOM });

        db->fail_statement(comando);
        QVERIFY_THROWS_EXCEPTION(platform::Error, mount.Registrar_Historico_Ficha_Tecnica(KIT, SELI));
        QCOMPARE(copias(), antes);
        QCOMPARE(valor(u"SELECT prmo_pkey FROM Product_Mount WHERE prmo_seli_fkey = ?"_s, { SELI }).toString(),
                 cabecalho);
        // Only the bill and the one earlier copy exist, so a failed call leaves no half-written
        // header.
        QCOMPARE(valor(u"SELECT COUNT(*) FROM Product_Mount"_s).toInt(), 2);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }
};

QTEST_GUILESS_MAIN(TestProductMount)
#include "tst_product_mount.moc"
