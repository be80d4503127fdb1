// What the routing-sheet editor reads: the order's product, the products with a route, the
// batch's sheet with and without the product filter, and the filter's entries.
#include "routing/Ficha_Circulante_Leitura.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Seeds one production order with its product, its components, their routes, two operations and
// two equipments, plus sheet rows over two batches. It then checks what the editor's read
// functions return from them. Every test reads the same data set, which init rebuilds in a fresh
// SharedDatabase. The sheet rows include one complete set for LOTE1, rows pointing at a missing
// equipment, operation or product, and one row of LOTE2. The expected lists therefore show both
// the ordering and the rows that are left out.
const QString ORDEM = u"{B0000000-0000-4000-8000-000000000001}"_s;
const QString LOTE1 = u"{A0000000-0000-4000-8000-000000000001}"_s;
const QString LOTE2 = u"{A0000000-0000-4000-8000-000000000002}"_s;
// A batch with no sheet rows, and also passed as an order key that matches no order.
const QString VAZIO = u"{A0000000-0000-4000-8000-000000000009}"_s;
const QString TORNEAR = u"{C0000000-0000-4000-8000-000000000001}"_s;
const QString SOLDAR = u"{C0000000-0000-4000-8000-000000000002}"_s; // blocked
// No Operations_and_Activities row has this key, so the row using it has an operation that is
// gone.
const QString SEM_OPERACAO = u"{C0000000-0000-4000-8000-0000000000FF}"_s;

} // namespace

class TestFichaCirculanteLeitura : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }

    // The position code is derived from the position: -1 gives "00", and any other value gives
    // position times ten, so 2 gives "20". All values are bound as parameters.
    void linha(const QString& id, const QString& lote, int ordem, int sequencia, const QString& produto,
               const QString& operacao, const QString& equipamento, double tempo = 0)
    {
        exec(u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_pror_fkey, flcr_prom_fkey, flcr_prod_fkey, "
             u"flcr_oper_fkey, flcr_ouqu_fkey, flcr_oper_code, flcr_tempo_padrao, flcr_id, flcr_order, "
             u"flcr_sequencia) VALUES (NEWID(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             { ORDEM, lote, produto, operacao, equipamento, ordem < 0 ? u"00"_s : QString::number(ordem * 10), tempo,
               id, ordem, sequencia });
    }

    // The scan codes in the order the function returned them, so the comparisons check the order
    // too.
    static QStringList ids(const std::vector<ficha_circulante::Linha_Ficha>& linhas)
    {
        QStringList r;
        for (const auto& l : linhas)
            r << l.flcr_id;
        return r;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        exec(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES ('EIXO', 'Eixo'), ('BUCHA', 'Bucha'), "
             u"('ARRUELA', 'Arruela'), ('PINO', 'Pino')"_s);
        exec(u"INSERT INTO Operations_and_Activities (oper_pkey, oper_id, oper_desc, oper_bloqueio) VALUES "
             u"(?, 1, 'Tornear', 0), (?, 2, 'Soldar', 1)"_s,
             { TORNEAR, SOLDAR });
        exec(u"INSERT INTO Our_Equipments (ouqu_pkey, ouqu_desc, ouqu_memo) VALUES ('030001', 'Torno', 'CNC 2'), "
             u"('010000', 'Retrabalho', NULL)"_s);
        // The order makes EIXO from BUCHA and ARRUELA; PINO has a route but is not in the order,
        // ARRUELA is in the order without a route. BUCHA's route key carries trailing blanks.
        exec(u"INSERT INTO Production_Order (pror_id, pror_pkey, pror_prod_fkey) VALUES (1, ?, 'EIXO')"_s, { ORDEM });
        exec(u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prod_fkey) VALUES "
             u"(NEWID(), ?, 'BUCHA'), (NEWID(), ?, 'ARRUELA')"_s,
             { ORDEM, ORDEM });
        // 'BUCHA  ' still counts as BUCHA's route; the expected "Bucha=BUCHA." shows that the
        // returned key comes back without the blanks.
        exec(u"INSERT INTO Process_Flow (prfl_pkey, prfl_child_prod_fkey, prfl_oper_fkey) VALUES "
             u"(NEWID(), 'EIXO', ?), (NEWID(), 'EIXO', ?), (NEWID(), 'BUCHA  ', ?), (NEWID(), 'PINO', ?)"_s,
             { TORNEAR, SOLDAR, TORNEAR, TORNEAR });

        // The batch's sheet: the main route, a rework sequence, a rework order's appended row,
        // rows that lost their equipment, operation or product, and another batch's row.
        linha(u"X000000001"_s, LOTE1, 1, 0, u"EIXO"_s, TORNEAR, u"030001"_s, 12.349);
        linha(u"X000000002"_s, LOTE1, 2, 0, u"BUCHA"_s, SOLDAR, u"030001"_s, 3);
        linha(u"X000000003"_s, LOTE1, 1, 1, u"BUCHA"_s, TORNEAR, u"010000"_s);
        linha(u"X000000004"_s, LOTE1, -1, 0, u"EIXO"_s, TORNEAR, u"030001"_s);
        // No Our_Equipments row has key 999999, so this row has lost its equipment.
        linha(u"X000000005"_s, LOTE1, 3, 0, u"EIXO"_s, TORNEAR, u"999999"_s);
        linha(u"X000000006"_s, LOTE1, 4, 0, u"EIXO"_s, TORNEAR, QString());
        // The helper binds a null equipment; this update turns it into an empty string, so a blank
        // key is covered along with a null one.
        exec(u"UPDATE Process_Flow_Report SET flcr_ouqu_fkey = '' WHERE flcr_id = 'X000000006'"_s);
        linha(u"X000000007"_s, LOTE1, 5, 0, u"EIXO"_s, SEM_OPERACAO, u"030001"_s);
        linha(u"X000000008"_s, LOTE1, 6, 0, u"SUMIDO"_s, TORNEAR, u"030001"_s);
        linha(u"X000000009"_s, LOTE2, 1, 0, u"PINO"_s, TORNEAR, u"030001"_s);
    }
    void cleanup() { db.reset(); }

    void order_product_and_products_with_a_route()
    {
        // An order key with no order gives an empty string, not an error.
        QCOMPARE(ficha_circulante::Produto_Da_Ordem(ORDEM), u"EIXO"_s);
        QCOMPARE(ficha_circulante::Produto_Da_Ordem(VAZIO), QString());
        QStringList lista;
        // Only the order's product and its components count: PINO has a route but is not in the
        // order, and ARRUELA is in the order with no route. The list is sorted by description.
        for (const auto& p : ficha_circulante::Produtos_Com_Roteiro(ORDEM))
            lista << p.prod_desc + u'=' + p.prfl_child_prod_fkey + u'.';
        QCOMPARE(lista, (QStringList { u"Bucha=BUCHA."_s, u"Eixo=EIXO."_s }));
        QVERIFY(ficha_circulante::Produtos_Com_Roteiro(VAZIO).empty());
    }

    void sheet_data()
    {
        QTest::addColumn<QString>("lote");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("empty batch") << VAZIO << QString() << QStringList {};
        QTest::newRow("whole sheet: -1 first, rework sequence mixed in by position, incomplete rows left out")
            << LOTE1 << QString() << QStringList { u"X000000004"_s, u"X000000001"_s, u"X000000003"_s, u"X000000002"_s };
        QTest::newRow("filter on one product keeps its rows in position")
            << LOTE1 << u"BUCHA"_s << QStringList { u"X000000003"_s, u"X000000002"_s };
        QTest::newRow("filter on the order's product")
            << LOTE1 << u"EIXO"_s << QStringList { u"X000000004"_s, u"X000000001"_s };
        // PINO's only row belongs to LOTE2, so LOTE1 has none.
        QTest::newRow("filter on a product outside the sheet") << LOTE1 << u"PINO"_s << QStringList {};
    }

    void sheet()
    {
        QFETCH(QString, lote);
        QFETCH(QString, produto);
        QFETCH(QStringList, esperado);
        QCOMPARE(ids(ficha_circulante::Carregar_Ficha(lote, produto)), esperado);
    }

    // What the grid shows of a row, and the blocked operation it paints.
    void sheet_row_content()
    {
        const auto linhas = ficha_circulante::Carregar_Ficha(LOTE1);
        QCOMPARE(linhas.size(), size_t(4));
        // Index 1 is X000000001, since the -1 row comes first.
        const auto& l = linhas[1];
        QCOMPARE(l.flcr_id, u"X000000001"_s);
        QCOMPARE(l.prod_desc, u"Eixo"_s);
        QCOMPARE(l.flcr_oper_code, u"10"_s);
        QCOMPARE(l.oper_desc, u"Tornear"_s);
        QCOMPARE(l.ouqu_desc + u" - "_s + l.ouqu_memo, u"Torno - CNC 2"_s);
        QCOMPARE(l.flcr_tempo_padrao, 12.34);
        QCOMPARE(l.flcr_order, qint16(1));
        QCOMPARE(l.flcr_ouqu_fkey, u"030001"_s);
        QCOMPARE(l.flcr_oper_fkey, TORNEAR);
        QCOMPARE(l.flcr_pkey.size(), 38);
        QCOMPARE(l.oper_bloqueio, false);
        // Index 3 is X000000002, whose operation, Soldar, is blocked.
        QCOMPARE(linhas[3].oper_bloqueio, true);
        QCOMPARE(linhas[0].flcr_order, qint16(-1));
        QCOMPARE(linhas[0].flcr_oper_code, u"00"_s);
    }

    void filter_entries()
    {
        QVERIFY(ficha_circulante::Carregar_Filtro_Ficha(VAZIO).empty());
        QStringList chaves;
        for (const auto& p : ficha_circulante::Carregar_Filtro_Ficha(LOTE1)) {
            const QString texto = ficha_circulante::Texto_Item_Filtro(p);
            // An entry's text is the description, 200 blanks, then the product key;
            // Chave_Item_Filtro takes the key back out of it.
            QCOMPARE(texto, p.prod_desc + QString(200, u' ') + p.flcr_prod_fkey);
            chaves << ficha_circulante::Chave_Item_Filtro(texto);
        }
        // Each product once, by description; the row whose product is gone gives no entry.
        QCOMPARE(chaves, (QStringList { u"BUCHA"_s, u"EIXO"_s }));
    }

    void filter_entry_text()
    {
        // Leading and trailing blanks of the description are dropped but the double blank inside
        // it is kept, and the key still comes back whole.
        const QString texto = ficha_circulante::Texto_Item_Filtro({ u"P000000000000016"_s, u"  Eixo  longo "_s });
        QCOMPARE(texto, u"Eixo  longo"_s + QString(200, u' ') + u"P000000000000016"_s);
        QCOMPARE(ficha_circulante::Chave_Item_Filtro(texto), u"P000000000000016"_s);
    }
};

QTEST_GUILESS_MAIN(TestFichaCirculanteLeitura)
#include "tst_ficha_circulante_leitura.moc"
