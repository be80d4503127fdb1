// The made-to-order screen's lists from a supplier's product guide, and the texts it builds.
#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "disposable_products/Guia_Encomenda.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Turns each keyed list item back into its type description, so lists can be compared by name.
QStringList descricoes(const QStringList& itens)
{
    QStringList d;
    for (const QString& item : itens)
        d << encomenda::Descricao_Tipo(item);
    return d;
}

QString tipo(const QString& chave, const QString& descricao)
{
    // Builds a list item carrying its key the way the screen's lists hold them; chave_do_item with
    // width 10 recovers the key.
    return core::item_com_chave(descricao, chave);
}

} // namespace

class TestGuiaEncomenda : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        db->exec(u"INSERT INTO Product_Type (tipr_pkey, tipr_desc) VALUES ('T1', 'POLTRONA'), ('T2', 'MESA'), "
                 u"('T3', 'CADEIRA'), ('T4', 'SOFÁ')"_s);
        db->exec(u"INSERT INTO Linha_Produto (lnprd_id, lnprd_nome) VALUES (1, 'LINHA OURO'), (2, 'LINHA AÇO'), "
                 u"(3, 'LINHA BRONZE')"_s);
        // Supplier 01000010 buys three names of MESA and one of CADEIRA; "LUA D'ÁGUA" three times.
        db->exec(u"INSERT INTO BELQON_Produtos_Guia (belqon_progu_dist_fkey, belqon_progu_tipr_fkey, "
                 u"belqon_progu_nome, belqon_progu_prolp_id, belqon_progu_designer) VALUES "
                 u"('01000010', 'T2', 'LUA D''ÁGUA', 1, 'ANA'), "
                 u"('01000010', 'T2', 'LUA D''ÁGUA', 2, NULL), "
                 u"('01000010', 'T2', 'LUA D''ÁGUA', 1, ''), "
                 u"('01000010', 'T2', 'ARCO', 3, 'BRUNO'), "
                 u"('01000010', 'T3', 'ARCO', 3, NULL), "
                 u"('01000020', 'T1', 'NUVEM', 2, 'CAIO')"_s);
        db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_designer) VALUES ('P1', 'A', ' ZECA '), "
                 u"('P2', 'B', NULL), ('P3', 'C', 'ZECA')"_s);
    }
    void cleanup() { db.reset(); }

    void lists_follow_the_guide_or_the_whole_register()
    {
        // Counts guide rows, not distinct names, so the three LUA D'ÁGUA rows count three times: 5
        // in all; an unknown supplier gives 0.
        QCOMPARE(encomenda::Contar_Guia(u"01000010"_s), 5);
        QCOMPARE(encomenda::Contar_Guia(u"01000099"_s), 0);
        // Two types, by description; one only; none given: the whole register.
        QCOMPARE(descricoes(encomenda::Tipos_Produto(u"01000010"_s)), (QStringList { u"CADEIRA"_s, u"MESA"_s }));
        QCOMPARE(descricoes(encomenda::Tipos_Produto(u"01000020"_s)), QStringList { u"POLTRONA"_s });
        QCOMPARE(descricoes(encomenda::Tipos_Produto(QString())),
                 (QStringList { u"CADEIRA"_s, u"MESA"_s, u"POLTRONA"_s, u"SOFÁ"_s }));
        QCOMPARE(core::chave_do_item(encomenda::Tipos_Produto(u"01000020"_s).first(), 10), u"T1"_s);

        const QString mesa = tipo(u"T2"_s, u"MESA"_s);
        // One entry per guide row: a name held three times is listed three times.
        QCOMPARE(encomenda::Nomes_Guia(u"01000010"_s, mesa),
                 (QStringList { u"ARCO"_s, u"LUA D'ÁGUA"_s, u"LUA D'ÁGUA"_s, u"LUA D'ÁGUA"_s }));
        // The distinct lines of those rows, found through a name with an apostrophe and blanks.
        const QStringList linhas = encomenda::Linhas_Guia(u"01000010"_s, mesa, u" LUA D'ÁGUA "_s);
        QCOMPARE(linhas.size(), 2);
        QCOMPARE(core::aparar(linhas.at(0).left(100)), u"LINHA AÇO"_s);
        QCOMPARE(core::chave_do_item(linhas.at(1), 10), u"1"_s);
        QCOMPARE(encomenda::Linhas_Produto().size(), 3);
        // The type's designers, neither NULL nor empty; none for CADEIRA.
        QCOMPARE(encomenda::Designers_Guia(u"01000010"_s, mesa), (QStringList { u"ANA"_s, u"BRUNO"_s }));
        QVERIFY(encomenda::Designers_Guia(u"01000010"_s, tipo(u"T3"_s, u"CADEIRA"_s)).isEmpty());
        // Earlier products' designers, trimmed (the server's DISTINCT keeps both spellings).
        QStringList anteriores = encomenda::Designers_Anteriores();
        anteriores.removeDuplicates();
        QCOMPARE(anteriores, QStringList { u"ZECA"_s });
    }

    void a_supplier_of_zeros_stands_for_none_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<bool>("zeros");
        // Only a code made of zeros to exactly the given length counts as none; four zeros for a
        // maximum of six do not.
        QTest::newRow("zeros to the length") << u"000000"_s << 6 << true;
        QTest::newRow("shorter") << u"0000"_s << 6 << false;
        QTest::newRow("a supplier") << u"009367"_s << 6 << false;
        QTest::newRow("empty") << QString() << 6 << false;
    }
    void a_supplier_of_zeros_stands_for_none()
    {
        QFETCH(QString, codigo);
        QFETCH(int, maximo);
        QFETCH(bool, zeros);
        QCOMPARE(encomenda::Codigo_So_Zeros(codigo, maximo), zeros);
        // The supplier key is the six-digit code with "01" put in front.
        QCOMPARE(encomenda::Chave_Fornecedor(u"009367"_s), u"01009367"_s);
    }

    void texts_from_the_parts_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("dimensoes");
        QTest::addColumn<QString>("acabamento");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("tecnica");
        // Parts are joined by single spaces and the name is trimmed, while the double space inside
        // the finish is kept. The extra information appears only in the technical text.
        QTest::newRow("all parts") << u"MESA"_s << u" ARCO "_s << u"10 x 20"_s << u"LACA  BRANCA"_s << u"PÉS DE FERRO"_s
                                   << u"MESA ARCO 10 x 20 LACA  BRANCA"_s
                                   << u"MESA ARCO 10 x 20 LACA  BRANCA PÉS DE FERRO"_s;
        // A finish made only of blanks is left out, leaving the name on its own.
        QTest::newRow("the name alone") << QString() << u"ARCO"_s << QString() << u"  "_s << QString() << u"ARCO"_s
                                        << u"ARCO"_s;
        QTest::newRow("nothing") << QString() << QString() << QString() << QString() << QString() << QString()
                                 << QString();
        // A 150-character type enters the texts cut to its first 100 characters.
        const QString longa = QString(150, u'T');
        QTest::newRow("a type of 150 enters with 100") << longa << u"N"_s << QString() << QString() << QString()
                                                       << QString(100, u'T') + u" N"_s << QString(100, u'T') + u" N"_s;
        const QString nome = QString(130, u'N');
        // The description is cut at 120 characters, while the technical text keeps the whole name
        // and the information.
        QTest::newRow("the description cut at 120") << u"MESA"_s << nome << QString() << QString() << u"INFO"_s
                                                    << (u"MESA "_s + nome).left(120) << u"MESA "_s + nome + u" INFO"_s;
    }
    void texts_from_the_parts()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(QString, dimensoes);
        QFETCH(QString, acabamento);
        QFETCH(QString, info);
        // The type is handed in as a keyed item, as the screen's list holds it; an empty type
        // stays empty.
        const QString item = tipo.isEmpty() ? QString() : core::item_com_chave(tipo, u"T9"_s);
        const encomenda::Textos t = encomenda::Montar_Descricao(item, nome, dimensoes, acabamento, info);
        QTEST(t.descricao, "descricao");
        QTEST(t.descricao_tecnica, "tecnica");
    }

    void dimensions_from_the_three_values_data()
    {
        QTest::addColumn<QString>("l");
        QTest::addColumn<QString>("p");
        QTest::addColumn<QString>("h");
        QTest::addColumn<QString>("texto");
        // The first value prints plainly, and the height ends in " H". When the first value is
        // zero and the second is not, the text starts with "Ø". Decimals are cut, not rounded:
        // 30,999 becomes 30,99, and 10,50 becomes 10,5.
        QTest::newRow("all three") << u"10"_s << u"20"_s << u"30"_s << u"10 x 20 x 30 H"_s;
        QTest::newRow("width and height") << u"10"_s << u"0"_s << u"30"_s << u"10 x 30 H"_s;
        QTest::newRow("length and height") << u"0"_s << u"20"_s << u"30"_s << u"Ø 20 x 30 H"_s;
        QTest::newRow("height alone") << QString() << QString() << u"30"_s << u"30 H"_s;
        QTest::newRow("width alone") << u"10"_s << u"0"_s << u"0"_s << u"10"_s;
        QTest::newRow("length alone") << u"0"_s << u"20"_s << u"0"_s << u"20"_s;
        QTest::newRow("width and length") << u"10"_s << u"20"_s << u"0"_s << u"10 x 20"_s;
        // Rebuilt from the three values: a length set to 0 leaves it out at once.
        QTest::newRow("length set to 0") << u"10"_s << u"0,00"_s << u"30"_s << u"10 x 30 H"_s;
        QTest::newRow("all 0") << u"0"_s << u""_s << u"0,00"_s << QString();
        QTest::newRow("negative counts as none") << u"-5"_s << u"20"_s << u"30"_s << u"Ø 20 x 30 H"_s;
        QTest::newRow("decimals as shown") << u"10,50"_s << u"20,25"_s << u"30,999"_s << u"10,5 x 20,25 x 30,99 H"_s;
    }
    void dimensions_from_the_three_values()
    {
        QFETCH(QString, l);
        QFETCH(QString, p);
        QFETCH(QString, h);
        const QLocale antes;
        // The Brazilian locale is made the default, so comma decimals are read and written; the
        // previous default is restored before comparing, so other tests keep theirs.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        const QString texto = encomenda::Montar_Dimensoes(l, p, h);
        QLocale::setDefault(antes);
        QTEST(texto, "texto");
    }

    void reads_the_guide_on_its_index()
    {
        // The guide lookup by supplier and type, ordered by name, must use the index on those
        // three columns; the full plan is printed if it does not.
        const QString plano = testsupport::query_plan(
                                  db->connection(),
                                  u"SELECT belqon_progu_nome FROM BELQON_Produtos_Guia WHERE belqon_progu_dist_fkey = "
                                  u"'01000010' AND belqon_progu_tipr_fkey = 'T2' ORDER BY belqon_progu_nome"_s)
                                  .join(u'\n');
        QVERIFY2(plano.contains(u"IX_BELQON_Produtos_Guia_dist_tipr_nome"_s), qPrintable(plano));
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestGuiaEncomenda)
#include "tst_guia_encomenda.moc"
