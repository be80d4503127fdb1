// The product object: the "##" key rule, the row-copy texts, the whole-number check, guarded
// deletion with its satellites, the cost and price logs and the member objects.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "products/Cls_Product.h"
#include "products/product_key.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Tests Cls_Product and next_product_key against a fresh test database for each test function. The
// helpers write rows straight through the shared connection. produto adds a bare Product row.
// satelites adds one row to each table a deletion clears, plus a stock lock, one cost-log row and
// one price-log row. restos reads all those counts back as one comma-separated text, and the
// deletion tests compare that text before and after calling Delete. Data-driven pairs (name_data,
// then name) feed rows to the key, fraction and cost-log checks.
const QString P1 = u"##00000000000001"_s;
// Key of the Stock row that satelites creates. The Stock_Lock row points at it, and restos reaches
// the lock only through this row.
const QString STOC = u"{5C000000-0000-4000-8000-000000000001}"_s;

} // namespace

class TestProduct : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    // Reads the first column of the first row as an int, for single-value queries such as
    // COUNT(*).
    int count(const QString& sql, const QVariantList& params = {})
    {
        auto rs = db->connection().execute(sql, nullptr, params);
        return rs.fields(0).toInt();
    }
    // Inserts a Product row with key pkey. An empty codigo makes the bar code equal to the key,
    // and an empty unidade leaves prod_unit NULL. For example, produto(P1) stores bar code
    // ##00000000000001 and no unit.
    void produto(const QString& pkey, const QString& codigo = {}, const QString& unidade = {})
    {
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_unit) VALUES (?, ?, ?, ?)"_s,
             { pkey, codigo.isEmpty() ? pkey : codigo, u"Produto "_s + pkey,
               unidade.isEmpty() ? QVariant() : QVariant(unidade) });
    }

    // One row in each table the deletion empties, for product pkey.
    void satelites(const QString& pkey, const QString& stoc)
    {
        // Each of the nine tables gets a row holding only the product key, which is enough for the
        // counts in restos.
        for (const auto& [tabela, coluna] :
             QList<std::pair<QString, QString>> { { u"Customer_Price"_s, u"cupr_prod_fkey"_s },
                                                  { u"Customer_Product"_s, u"cusp_prod_fkey"_s },
                                                  { u"Distributor_Product"_s, u"disp_prod_fkey"_s },
                                                  { u"Product_Historicos_Fiscais"_s, u"prhi_prod_fkey"_s },
                                                  { u"Product_Quotation"_s, u"proq_prod_fkey"_s },
                                                  { u"Product_Similar"_s, u"prsi_prod_fkey"_s },
                                                  { u"Product_Techinical"_s, u"prte_prod_fkey"_s },
                                                  { u"Product_Price_Parameters"_s, u"pppr_prod_fkey"_s },
                                                  { u"Product_Extensao"_s, u"prext_prod_fkey"_s } })
            exec(u"INSERT INTO %1 (%2) VALUES (?)"_s.arg(tabela, coluna), { pkey });
        // The stock row is keyed by stoc so that the Stock_Lock below can reference it. The lock
        // has no product column of its own.
        exec(u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb) "
             u"VALUES (?, '01', '001', ?, 'A1', '0')"_s,
             { stoc, pkey });
        exec(u"INSERT INTO Stock_Lock (stol_pkey, stol_stoc_fkey) VALUES (NEWID(), ?)"_s, { stoc });
        QString fonte = u"teste"_s;
        // Both logs are written through Cls_Product itself, so restos starts at one cost-log row
        // and one price-log row for the product.
        Cls_Product().Gerar_Log_Custo_Reposicao(pkey, 1, fonte, {});
        Cls_Product().Gerar_Log_Preco_Venda(pkey, 2, 1, fonte, {});
    }

    // Rows of the product in every table the deletion empties, and its price-log rows.
    QString restos(const QString& pkey)
    {
        // Returns thirteen counts in a fixed order, ending with Product itself, then the price-log
        // count after the word precos; that count is kept apart because Delete leaves the price
        // log. A full set reads 1,1,1,1,1,1,1,1,1,1,1,1,1 precos 1. The key is pasted into the SQL
        // text, which only works for quote-free keys like the ones used here.
        return db->raw_text(u"SELECT (SELECT count(*) FROM Customer_Price WHERE cupr_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Customer_Product WHERE cusp_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Distributor_Product WHERE disp_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Product_Historicos_Fiscais WHERE prhi_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Product_Quotation WHERE proq_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Product_Similar WHERE prsi_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Product_Techinical WHERE prte_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Product_Price_Parameters WHERE pppr_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Stock_Lock WHERE stol_stoc_fkey IN "
                            u"(SELECT stoc_pkey FROM Stock WHERE stoc_prod_fkey = '%1')) || ',' || "
                            u"(SELECT count(*) FROM Stock WHERE stoc_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Produto_Custo_Log WHERE prclg_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Product_Extensao WHERE prext_prod_fkey = '%1') || ',' || "
                            u"(SELECT count(*) FROM Product WHERE prod_pkey = '%1') || ' precos ' || "
                            u"(SELECT count(*) FROM Produto_Preco_Log WHERE prplg_prod_fkey = '%1')"_s.arg(pkey));
    }

private slots:
    // QtTest calls init before every test function and every data row, so each case starts on a
    // new database and no rows carry over.
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void chave_nova_data()
    {
        QTest::addColumn<QStringList>("guardadas");
        QTest::addColumn<QString>("proxima");
        // With no stored keys the sequence starts at 1.
        QTest::newRow("nenhuma") << QStringList {} << u"##00000000000001"_s;
        // The numeric part is incremented as a number, so 99 becomes 100, still zero-padded to 14
        // digits.
        QTest::newRow("depois de 99") << QStringList { u"##00000000000098"_s, u"##00000000000099"_s }
                                      << u"##00000000000100"_s;
        // Only keys starting with ## count. #Z, $9999, P999999999999999 and # are ignored, so the
        // highest counted value is 5 and the result is 6.
        QTest::newRow("outras chaves não contam")
            << QStringList { u"##00000000000005"_s, u"#Z"_s, u"$9999"_s, u"P999999999999999"_s, u"#"_s }
            << u"##00000000000006"_s;
        // When no stored key has the ## form, the result is the same as on an empty table.
        QTest::newRow("só outras chaves") << QStringList { u"#$1"_s, u"9"_s, u"#"_s } << u"##00000000000001"_s;
        // Past the 32-bit range: the number is carried as a 64-bit integer.
        QTest::newRow("além de 32 bits") << QStringList { u"##00009999999999"_s } << u"##00010000000000"_s;
    }
    void chave_nova()
    {
        QFETCH(QStringList, guardadas);
        QFETCH(QString, proxima);
        for (const QString& chave : guardadas)
            produto(chave);
        // next_product_key reads the keys through the connection it is given, so it sees the rows
        // inserted just above.
        QCOMPARE(products::next_product_key(db->connection()), proxima);
    }

    // A key that starts with ## but has a non-digit in its number raises an error, whereas keys
    // without the ## prefix are silently skipped.
    void chave_nao_numerica_falha()
    {
        produto(u"##00000000000007"_s);
        produto(u"##0000000000000X"_s);
        QVERIFY_THROWS_EXCEPTION(platform::Error, products::next_product_key(db->connection()));
    }

    void copia_le_as_colunas_a_cada_chamada()
    {
        Cls_Product produto_obj;
        QString insert, select;
        // Get_Sql_Duplicate returns its result through the two out parameters: an INSERT column
        // list, and a SELECT of the same columns filtered by a key placeholder.
        produto_obj.Get_Sql_Duplicate(P1, insert, select);
        QVERIFY(insert.startsWith(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, "_s));
        // Later migrations add columns after these: only the order is pinned, not the last one.
        QVERIFY(insert.contains(u", prod_gain_per9, prod_gain_per10"_s) && insert.endsWith(u") "_s));
        QVERIFY(select.startsWith(u" SELECT prod_pkey, prod_bar__code, prod_desc, "_s));
        QVERIFY(select.contains(u", prod_gain_per9, prod_gain_per10"_s)
                && select.endsWith(u" FROM Product WHERE prod_pkey = ?"_s));

        // A column added at run time, past the layer (which runs no DDL of this kind).
        db->raw_text(u"ALTER TABLE Product ADD COLUMN prod_nova_coluna VARCHAR(10) COLLATE TSQL_TEXT"_s);
        // The same object is called again after the ALTER, and the new column now appears at the
        // end. This shows the column list is read anew on each call.
        produto_obj.Get_Sql_Duplicate(P1, insert, select);
        QVERIFY(insert.endsWith(u", prod_nova_coluna) "_s));
        QVERIFY(select.contains(u", prod_nova_coluna FROM"_s));

        // The two halves copy the row as they stand (the key replaced, as every child does).
        produto(P1);
        // The quoted values ('x''y' is the SQL form of x'y) check that the copy moves data through
        // SQL without rebuilding it as text.
        exec(u"UPDATE Product SET prod_nova_coluna = 'x''y', prod_desc = 'D''Água' WHERE prod_pkey = ?"_s, { P1 });
        // Replacing the first selected column with a literal key makes the joined statement copy
        // row P1 into ##00000000000002. P1 is bound to the WHERE placeholder.
        select.replace(u" SELECT prod_pkey,"_s, u" SELECT '##00000000000002',"_s);
        exec(insert + select, { P1 });
        QCOMPARE(db->raw_text(u"SELECT prod_nova_coluna || '|' || prod_desc FROM Product WHERE prod_pkey = "
                              u"'##00000000000002'"_s),
                 u"x'y|D'Água"_s);
    }

    void quantidade_fracionada_data()
    {
        QTest::addColumn<QVariant>("so_inteiro");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("aceita");
        // Only a unit marked true refuses a fraction. False and NULL both accept 2.5, and a whole
        // 3.0 is accepted even with the mark.
        QTest::newRow("sem a marca aceita 2.5") << QVariant(false) << u"C1"_s << 2.5 << true;
        QTest::newRow("marca nula aceita 2.5") << QVariant() << u"C1"_s << 2.5 << true;
        QTest::newRow("com a marca aceita 3") << QVariant(true) << u"C1"_s << 3.0 << true;
        QTest::newRow("com a marca recusa 2.5") << QVariant(true) << u"C1"_s << 2.5 << false;
        // The code is matched after trimming, so '  C1 ' still finds the product and 2.5 is
        // refused.
        QTest::newRow("brancos em volta do código") << QVariant(true) << u"  C1 "_s << 2.5 << false;
        // A code with no matching product accepts the value instead of failing.
        QTest::newRow("código desconhecido") << QVariant(true) << u"C9"_s << 2.5 << true;
    }
    void quantidade_fracionada()
    {
        QFETCH(QVariant, so_inteiro);
        QFETCH(QString, codigo);
        QFETCH(double, valor);
        QFETCH(bool, aceita);
        // The unit row is created for each case with the mark under test; produto then ties code
        // C1 to unit UN.
        exec(u"INSERT INTO Unit_Measure (unme_pkey, unme_only_int) VALUES ('UN', ?)"_s, { so_inteiro });
        produto(P1, u"C1"_s, u"UN"_s);
        QCOMPARE(Cls_Product().Get_Aceita_Qtde_Fracionada_ByCode(codigo, valor), aceita);
    }

    void quantidade_fracionada_sem_unidade()
    {
        // Unit XX has no Unit_Measure row, and in that case the fraction is accepted.
        produto(P1, u"C1"_s, u"XX"_s);
        QVERIFY(Cls_Product().Get_Aceita_Qtde_Fracionada_ByCode(u"C1"_s, 2.5));
    }

    void exclusao_apaga_tudo_menos_o_log_de_precos()
    {
        produto(P1);
        satelites(P1, STOC);
        produto(u"##00000000000002"_s);
        satelites(u"##00000000000002"_s, u"{5C000000-0000-4000-8000-000000000002}"_s);
        // Before deletion, each of the thirteen counts and the price-log count is one.
        QCOMPARE(restos(P1), u"1,1,1,1,1,1,1,1,1,1,1,1,1 precos 1"_s);

        // erro is preset so the test can check that a successful Delete leaves it unchanged.
        QString erro = u"antes"_s;
        QVERIFY(Cls_Product().Delete(P1, erro));
        QCOMPARE(erro, u"antes"_s);
        // All thirteen counts drop to zero, while the price-log row stays.
        QCOMPARE(restos(P1), u"0,0,0,0,0,0,0,0,0,0,0,0,0 precos 1"_s);
        // Another product's rows are untouched.
        QCOMPARE(restos(u"##00000000000002"_s), u"1,1,1,1,1,1,1,1,1,1,1,1,1 precos 1"_s);
    }

    void exclusao_sem_dependentes()
    {
        produto(P1);
        QString erro;
        // Delete succeeds even when the product has no satellite rows.
        QVERIFY(Cls_Product().Delete(P1, erro));
        QCOMPARE(count(u"SELECT COUNT(*) FROM Product"_s), 0);
    }

    // The check for use is the first statement, then the fourteen deletions.
    void exclusao_falha_em_qualquer_comando_data()
    {
        QTest::addColumn<int>("comando");
        // Fifteen cases, one for each statement Delete issues.
        for (int n = 1; n <= 15; ++n)
            QTest::addRow("comando %d", n) << n;
    }
    void exclusao_falha_em_qualquer_comando()
    {
        QFETCH(int, comando);
        produto(P1);
        satelites(P1, STOC);
        // fail_statement makes the numbered statement fail. Cases 2 to 15 fail after some
        // deletions have already run, and the unchanged counts show those deletions are undone
        // too.
        db->fail_statement(comando);
        QString erro;
        QVERIFY(!Cls_Product().Delete(P1, erro));
        // Failure is reported through the false return value and a non-empty erro, not through an
        // exception.
        QVERIFY(!erro.isEmpty());
        QCOMPARE(restos(P1), u"1,1,1,1,1,1,1,1,1,1,1,1,1 precos 1"_s);
    }

    void falha_dentro_da_transacao_do_chamador()
    {
        produto(P1);
        satelites(P1, STOC);
        // Statement 5 is one of the deletions, so some rows have already been removed inside the
        // caller's transaction when it fails.
        db->fail_statement(5);
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        QString erro;
        QVERIFY(!Cls_Product().Delete(P1, erro));
        // After the inner failure, the caller's confirm throws platform::Error instead of
        // committing, and the counts show every deletion was rolled back.
        QVERIFY_THROWS_EXCEPTION(platform::Error, mod_Coletor::Transacao(mod_Coletor::TRANSACAO_CONFIRMAR));
        QCOMPARE(restos(P1), u"1,1,1,1,1,1,1,1,1,1,1,1,1 precos 1"_s);
    }

    void exclusao_recusada_em_uso_data()
    {
        QTest::addColumn<QString>("uso");
        // Each row puts P1 in use in a different way. The last three add product ##00000000000009,
        // which names P1 in one of three parent-key columns.
        QTest::newRow("kardex")
            << u"INSERT INTO Kardex (kard_pkey, kard_prod_fkey, kard_almx_fkey) VALUES (1, ?, 'A1')"_s;
        QTest::newRow("ordem de produção")
            << u"INSERT INTO Production_Order (pror_pkey, pror_prod_fkey) VALUES (NEWID(), ?)"_s;
        QTest::newRow("item de pedido de venda")
            << u"INSERT INTO Sell_Order_Iten (seli_pkey, seli_prod_fkey) VALUES (NEWID(), ?)"_s;
        QTest::newRow("lote") << u"INSERT INTO Lote (lote_prod_fkey, lote_numero) VALUES (?, 'L1')"_s;
        QTest::newRow("filho de grade")
            << u"INSERT INTO Product (prod_pkey, prod_grade_pai_prod_fkey) VALUES ('##00000000000009', ?)"_s;
        QTest::newRow("filho de extintor")
            << u"INSERT INTO Product (prod_pkey, prod_extin_grade_prod_fkey) VALUES ('##00000000000009', ?)"_s;
        QTest::newRow("filho de cilindro")
            << u"INSERT INTO Product (prod_pkey, prod_cilin_grade_prod_fkey) VALUES ('##00000000000009', ?)"_s;
    }
    void exclusao_recusada_em_uso()
    {
        QFETCH(QString, uso);
        produto(P1);
        satelites(P1, STOC);
        // The usage row is bound to P1 through its single placeholder.
        exec(uso, { P1 });
        QString erro;
        QVERIFY(!Cls_Product().Delete(P1, erro));
        // The refusal uses this fixed message and removes nothing, not even the satellite rows.
        QCOMPARE(erro, u"O produto possui movimentações ou está em uso e não pode ser excluído."_s);
        QCOMPARE(restos(P1), u"1,1,1,1,1,1,1,1,1,1,1,1,1 precos 1"_s);
    }

    void log_de_custo_data()
    {
        QTest::addColumn<QString>("fonte");
        QTest::addColumn<QString>("nota");
        QTest::addColumn<QString>("build");
        QTest::addColumn<double>("custo");
        QTest::addColumn<QString>("fonte_depois");
        QTest::addColumn<QString>("linha");
        // With a blank source, both the log and the caller's variable get Não Especificado, and a
        // blank note is stored as empty text. 12.34567 is stored as 12.345, so digits past the
        // third decimal are dropped, not rounded.
        QTest::newRow("fonte em branco") << u"   "_s << u"  "_s << QString() << 12.34567 << u"Não Especificado"_s
                                         << u"2026-03-10 08:00:00|0000000000|12.345|Não Especificado|Orvenar - ||"_s;
        // Source and note are trimmed in the log, but the caller's source keeps its spaces,
        // because only a blank source is written back.
        QTest::newRow("fonte e nota aparadas") << u" Tela X "_s << u" nota "_s << QString() << -1.0 << u" Tela X "_s
                                               << u"2026-03-10 08:00:00|0000000000|-1|Tela X|Orvenar - |nota|"_s;
        // The build text is cut to 19 characters, which leaves three trailing spaces, and then
        // trimmed to 5.0.123 build 45. A null note still stores empty text.
        QTest::newRow("build de mais de 19")
            << u"F"_s << QString() << u"5.0.123 build 45   xyz"_s << 0.0 << u"F"_s
            << u"2026-03-10 08:00:00|0000000000|0|F|Orvenar - 5.0.123 build 45|"_s + QString() + u"|"_s;
    }
    void log_de_custo()
    {
        QFETCH(QString, fonte);
        QFETCH(QString, nota);
        QFETCH(QString, build);
        QFETCH(double, custo);
        QFETCH(QString, fonte_depois);
        QFETCH(QString, linha);
        // The build is read from the global mod_Coletor::gsBuild. It is set only around the call
        // and cleared before the checks, so later cases see none.
        mod_Coletor::gsBuild = build;
        Cls_Product().Gerar_Log_Custo_Reposicao(P1, custo, fonte, nota);
        mod_Coletor::gsBuild.clear();
        QCOMPARE(fonte, fonte_depois);
        // typeof is appended to show that the note column holds text rather than NULL in every
        // row.
        QCOMPARE(
            db->raw_text(u"SELECT prclg_data || '|' || prclg_cuse_fkey || '|' || prclg_custo || '|' || "
                         u"prclg_fonte || '|' || prclg_build || '|' || prclg_observacoes || '|' || "
                         u"typeof(prclg_observacoes) FROM Produto_Custo_Log WHERE prclg_prod_fkey = '%1'"_s.arg(P1)),
            linha + u"text"_s);
    }

    void log_de_preco()
    {
        QString fonte;
        // The price log follows the cost-log rules: a blank source is replaced and written back,
        // the note is trimmed, and 12.34567 is kept as 12.345. List number 7 is stored as given.
        Cls_Product().Gerar_Log_Preco_Venda(P1, 12.34567, 7, fonte, u" Cls_Product_Price.UpdatePrice() "_s);
        QCOMPARE(fonte, u"Não Especificado"_s);
        QCOMPARE(
            db->raw_text(u"SELECT prplg_cuse_fkey || '|' || prplg_preco || '|' || prplg_lista || '|' || "
                         u"prplg_fonte || '|' || prplg_build || '|' || prplg_observacoes FROM Produto_Preco_Log"_s),
            u"0000000000|12.345|7|Não Especificado|Orvenar - |Cls_Product_Price.UpdatePrice()"_s);
    }

    void log_volta_com_a_transacao_do_chamador()
    {
        QString fonte = u"F"_s;
        // Both logs are written inside a transaction the caller opened, so rolling it back empties
        // both log tables; the logs do not commit on their own.
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_INICIAR);
        Cls_Product().Gerar_Log_Custo_Reposicao(P1, 1, fonte, {});
        Cls_Product().Gerar_Log_Preco_Venda(P1, 1, 1, fonte, {});
        mod_Coletor::Transacao(mod_Coletor::TRANSACAO_DESFAZER);
        QCOMPARE(count(u"SELECT (SELECT COUNT(*) FROM Produto_Custo_Log) + (SELECT COUNT(*) FROM Produto_Preco_Log)"_s),
                 0);
    }

    // Five distinct member objects, each replaceable by the caller; released in the order of
    // their declaration, and a member a caller still holds outlives the product.
    void objetos_membros()
    {
        QStringList liberados;
        // A templated lambda, called as operator()<T>, that returns a shared_ptr whose deleter
        // records the name before deleting. The release order can then be read from liberados.
        const auto rastreado = [&liberados]<typename T>(const QString& nome) {
            return std::shared_ptr<T>(new T, [&liberados, nome](T* objeto) {
                liberados << nome;
                delete objeto;
            });
        };
        std::shared_ptr<Cls_Product_Price> guardado;
        {
            Cls_Product p;
            // A set of the raw pointers has five entries only if all default objects are distinct.
            const QSet<const void*> distintos { p.DirectSell.get(), p.Product_Price.get(), p.Confection.get(),
                                                p.Mount.get(), p.Techinical.get() };
            QCOMPARE(distintos.size(), 5);
            QVERIFY(!distintos.contains(nullptr));
            // The caller's objects in every variable: the product holds them, in the table's
            // order, and drops its own.
            p.Techinical = rastreado.operator()<Cls_Product_Techinical>(u"Techinical"_s);
            p.Mount = rastreado.operator()<Cls_Product_Mount>(u"Mount"_s);
            p.Confection = rastreado.operator()<Cls_Product_Confection>(u"Confection"_s);
            p.Product_Price = rastreado.operator()<Cls_Product_Price>(u"Product_Price"_s);
            p.DirectSell = rastreado.operator()<Cls_Product_DirectSell>(u"DirectSell"_s);
            // liberados is still empty, because the assignments dropped only the untracked
            // defaults.
            QVERIFY(liberados.isEmpty());
            // guardado shares ownership of the Product_Price member, so that member must outlive
            // the product.
            guardado = p.Product_Price;
        }
        // Leaving the block destroys p and releases four members in this order. Product_Price is
        // missing because guardado still holds it.
        QCOMPARE(liberados, QStringList({ u"DirectSell"_s, u"Confection"_s, u"Mount"_s, u"Techinical"_s }));
        // A use_count of 1 shows the product kept no other reference to the object.
        QCOMPARE(guardado.use_count(), 1);
        guardado.reset();
        QCOMPARE(liberados.last(), u"Product_Price"_s);
    }
};

QTEST_GUILESS_MAIN(TestProduct)
#include "tst_product.moc"
