// Supplier quotations: numbering over the table and per product and supplier, the preferred
// flag, the quantity rule, updates, deletion with the releases, and every write of a save in
// one level.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "products/Cls_Product_Quotation.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString P1 = u"##00000000000001"_s;
const QString P2 = u"##00000000000002"_s;
const QString D1 = u"01000001"_s;
const QString D2 = u"01000002"_s;

// chave is taken by value and filled by Save when it is empty, so the function returns the key of
// the new row; a non-empty chave makes Save work on that row instead.
QString salvar(const QString& produto, const QString& fornecedor, bool preferencial, double qtde = 0,
               QString chave = {})
{
    Cls_Product_Quotation cotacao;
    cotacao.setProd_Pkey(produto);
    cotacao.setDist_Pkey(fornecedor);
    cotacao.setPreco_Unitario(Currency::from_text(u"12.5"_s));
    cotacao.setPreco_NET(Currency::from_text(u"11.25"_s));
    cotacao.setPerc_IPI(5);
    cotacao.setPerc_ICMS(18);
    cotacao.setPreferencial(preferencial);
    cotacao.setQtde(qtde);
    cotacao.Save(chave);
    return chave;
}

} // namespace

class TestProductQuotation : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    // In the joined text, field 0 is the id, 1 the sequence, 8 the preferred flag and 9 the
    // quantity, as the section calls below read them; a null remark shows as NULL.
    QString linha(const QString& chave)
    {
        return db->raw_text(u"SELECT proq_id || '|' || proq_sequ || '|' || proq_prod_fkey || '|' || proq_dist_fkey || "
                            u"'|' || proq_unit_pric || '|' || proq_cust_sem_imposto || '|' || proq_ipi || '|' || "
                            u"proq_icms || '|' || proq_preferencial || '|' || proq_qty || '|' || proq_entrega || '|' "
                            u"|| proq_cuse_fkey || '|' || proq_data_cotacao || '|' || ifnull(proq_observacoes, "
                            u"'NULL') FROM Product_Quotation WHERE proq_pkey = '"_s
                            + chave + u"'"_s);
    }

private slots:
    // Each test function gets a fresh database, so ids and sequences start again at 1.
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void numeros_e_colunas()
    {
        const QString a = salvar(P1, D1, false);
        const QString b = salvar(P1, D1, false);
        const QString c = salvar(P1, D2, false);
        const QString d = salvar(P2, D1, false);
        // Two saves of the same pair must still get different keys.
        QVERIFY(!a.isEmpty() && a != b);
        // proq_id over the table, proq_sequ per product and supplier; unset values as the
        // class leaves them (zero date, quantity 1, empty remark).
        QCOMPARE(linha(a), u"1|1|##00000000000001|01000001|12.5|11.25|5|18|0|1|0|0000000000|1899-12-30 00:00:00|"_s);
        // b is the second quotation of the same pair, so it gets id 2 and sequence 2; c has a new
        // supplier and d a new product, so each restarts its sequence at 1 while the id keeps
        // counting.
        QCOMPARE(linha(b).section(u'|', 0, 1), u"2|2"_s);
        QCOMPARE(linha(c).section(u'|', 0, 1), u"3|1"_s);
        QCOMPARE(linha(d).section(u'|', 0, 1), u"4|1"_s);
        // The registration date comes from the test's default clock, not from any value set on the
        // class.
        QCOMPARE(db->raw_text(u"SELECT proq_regi_date FROM Product_Quotation WHERE proq_pkey = '"_s + a + u"'"_s),
                 testsupport::default_now().toString(u"yyyy-MM-dd hh:mm:ss"_s));
    }

    void quantidade_data()
    {
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QString>("gravada");
        // A zero or negative quantity is stored as 1, while fractions and whole numbers are stored
        // as given.
        QTest::newRow("zero") << 0.0 << u"1"_s;
        QTest::newRow("negativa") << -3.0 << u"1"_s;
        QTest::newRow("fração") << 0.5 << u"0.5"_s;
        QTest::newRow("inteira") << 7.0 << u"7"_s;
    }
    void quantidade()
    {
        QFETCH(double, qtde);
        QFETCH(QString, gravada);
        QCOMPARE(linha(salvar(P1, D1, false, qtde)).section(u'|', 9, 9), gravada);
    }

    void preferencial()
    {
        const QString a = salvar(P1, D1, true);
        const QString b = salvar(P1, D2, true);
        // This quotation is for another product, so the flag clearing done by later saves of P1
        // must leave it alone.
        const QString outro = salvar(P2, D1, true);
        // The second preferred quotation took the flag from the first, whatever its supplier;
        // another product's stays.
        QCOMPARE(linha(a).section(u'|', 8, 8), u"0"_s);
        QCOMPARE(linha(b).section(u'|', 8, 8), u"1"_s);
        QCOMPARE(linha(outro).section(u'|', 8, 8), u"1"_s);
        // One saved without the flag leaves the others as they are.
        salvar(P1, D1, false);
        QCOMPARE(linha(b).section(u'|', 8, 8), u"1"_s);
    }

    void atualizacao()
    {
        const QString a = salvar(P1, D1, false);
        // The pair P1/D1 now holds sequences 1 and 2, so the update of a (sequence 1) must give
        // 2+1 = 3.
        salvar(P1, D1, false);
        // A known registration date makes it possible to see that the update leaves it unchanged.
        db->exec(u"UPDATE Product_Quotation SET proq_regi_date = '2020-01-02 03:04:05' WHERE proq_pkey = '"_s + a
                 + u"'"_s);
        Cls_Product_Quotation cotacao;
        cotacao.setProd_Pkey(P1);
        cotacao.setDist_Pkey(D1);
        cotacao.setData_Cotacao(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        cotacao.setPreco_Unitario(Currency(3));
        cotacao.setEntrega_Dias(10);
        cotacao.setPerc_Desconto(2.5);
        cotacao.Observacoes = u"revista"_s;
        // Passing an existing key makes Save rewrite that row, and the key comes back unchanged.
        QString chave = a;
        cotacao.Save(chave);
        QCOMPARE(chave, a);
        // Id and registration kept; the sequence one past the largest of the pair, its own
        // included; everything else rewritten.
        QCOMPARE(linha(a), u"1|3|##00000000000001|01000001|3|0|0|0|0|1|10|0000000000|2024-05-06 07:08:09|revista"_s);
        QCOMPARE(db->raw_text(u"SELECT proq_regi_date FROM Product_Quotation WHERE proq_pkey = '"_s + a + u"'"_s),
                 u"2020-01-02 03:04:05"_s);
        // The discount is not part of linha, so it is read on its own; the replace puts the quoted
        // key where the ? stands.
        QCOMPARE(db->scalar(u"SELECT proq_desconto FROM Product_Quotation WHERE proq_pkey = ?"_s.replace(
                                u"?"_s, u"'"_s + a + u"'"_s))
                     .toDouble(),
                 2.5);
    }

    // Updating a quotation that is gone is refused, and the preferred flags it would have
    // cleared stay.
    void atualizacao_de_cotacao_removida()
    {
        const QString a = salvar(P1, D1, true);
        // No row has this key.
        QString sumida = u"{0BADC0DE-0000-4000-8000-000000000001}"_s;
        Cls_Product_Quotation cotacao;
        cotacao.setProd_Pkey(P1);
        cotacao.setDist_Pkey(D1);
        cotacao.setPreferencial(true);
        QVERIFY_THROWS_EXCEPTION(platform::Error, cotacao.Save(sumida));
        QCOMPARE(linha(a).section(u'|', 8, 8), u"1"_s);
        // The exception must leave the transaction level back at zero.
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    // The clearing of the flags and the insert are one level: an insert that fails leaves the
    // earlier preferred quotation as it was.
    void falha_desfaz_tudo_data()
    {
        QTest::addColumn<int>("comando");
        // The numbers index the statements of a save, as the comment in the test lists them; each
        // row makes one of the last three fail.
        QTest::newRow("próximo id") << 3;
        QTest::newRow("próxima sequência") << 4;
        QTest::newRow("inserção") << 5;
    }
    void falha_desfaz_tudo()
    {
        QFETCH(int, comando);
        // This earlier preferred quotation is the one whose flag the failing save would have
        // cleared.
        salvar(P1, D1, true);
        // The table's full text before the failing save; after the exception it must match
        // exactly, flag included.
        const QString antes = db->table_text(u"Product_Quotation"_s);
        // 1 the flags, 2 the key, then the numbers and the insert.
        db->fail_statement(comando);
        QVERIFY_THROWS_EXCEPTION(platform::Error, salvar(P1, D2, true));
        QCOMPARE(db->table_text(u"Product_Quotation"_s), antes);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }

    void numeros_lidos_sob_bloqueio()
    {
        // From here on, statements run on the shared connection are recorded so they can be
        // inspected afterwards.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        salvar(P1, D1, true);
        // The save reads two maxima, one for the id and one for the sequence, and each must appear
        // once among the recorded statements.
        const QStringList maximos = testsupport::comandos_com(gravadora, u"MAX(proq_"_s);
        QCOMPARE(maximos.size(), 2);
        for (const QString& sql : maximos) {
            // Each recorded maximum must start with the four-character "[T] " prefix, which mid(4)
            // strips below before asking for the query plan.
            QVERIFY2(sql.startsWith(u"[T] "_s), qPrintable(sql));
            QVERIFY2(sql.contains(u"WITH (UPDLOCK, HOLDLOCK)"_s), qPrintable(sql));
        }
        // Both maxima read down an index.
        for (const QString& sql : maximos)
            for (const QString& passo : testsupport::query_plan(db->connection(), sql.mid(4)))
                QVERIFY2(!passo.startsWith(u"SCAN Product_Quotation"_s) || passo.contains(u"INDEX"_s),
                         qPrintable(passo));
    }

    void exclusao()
    {
        const QString a = salvar(P1, D1, false);
        const QString b = salvar(P1, D2, false);
        // Each quotation gets one liberation row pointing at it.
        db->exec(u"INSERT INTO Requisition_Liberation (relh_pkey, relh_proq_fkey) VALUES (NEWID(), '"_s + a + u"')"_s);
        db->exec(u"INSERT INTO Requisition_Liberation (relh_pkey, relh_proq_fkey) VALUES (NEWID(), '"_s + b + u"')"_s);
        // Deleting a removes its own liberation and leaves b's liberation in place.
        QVERIFY(Cls_Product_Quotation().Delete(a));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Quotation"_s).toInt(), 1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Requisition_Liberation"_s).toInt(), 1);
        // Deleting a key that no row has still returns true and changes nothing.
        QVERIFY(Cls_Product_Quotation().Delete(u"{0BADC0DE-0000-4000-8000-000000000001}"_s));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Quotation"_s).toInt(), 1);

        const QString antes = db->table_text(u"Requisition_Liberation"_s) + db->table_text(u"Product_Quotation"_s);
        // Making the second statement of the delete fail must leave both the liberation and the
        // quotation in place, so both tables are compared together.
        db->fail_statement(2);
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Product_Quotation().Delete(b));
        QCOMPARE(db->table_text(u"Requisition_Liberation"_s) + db->table_text(u"Product_Quotation"_s), antes);
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
    }
};

QTEST_GUILESS_MAIN(TestProductQuotation)
#include "tst_product_quotation.moc"
