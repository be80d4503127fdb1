// Variant grades: children made as copies of the parent row, found again and refreshed, their
// supplier references replaced, the whole call undone by a failure.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "platform/db/Connection.h"
#include "products/Cls_Product.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The parent's key; filhos() and two other queries repeat this literal inside their SQL, so
// changing it here alone breaks them.
const QString PAI = u"P000000000000001"_s;

// A template row: template id, level, code and description complements, switched off.
struct Linha_Grade
{
    int nivel;
    QVariant codigo;
    QVariant descricao;
    // 0 keeps the row in the grade; a row given 1 is switched off and produces no child.
    QVariant inativo = 0;
};

// The server as another terminal meets it: just before the first copy into Product runs, that
// terminal takes the key the copy carries, and the server refuses the duplicate.
class ServidorConcorrente final : public testsupport::ConexaoRepassada
{
public:
    using ConexaoRepassada::ConexaoRepassada;

    // Reports the server backend while every statement still runs on the wrapped connection
    // underneath.
    platform::db::Backend backend() const override { return platform::db::Backend::Odbc; }
    // Counts refused inserts; only the first matching insert is refused, so a retry passes
    // through.
    int recusas = 0;

protected:
    platform::db::Recordset do_execute(const QString& sql, qint64* rows_affected, const QVariantList& params,
                                       int timeout_seconds) override
    {
        // Only a statement starting exactly with "INSERT INTO Product (" is intercepted, and only
        // while recusas is 0.
        if (recusas == 0 && sql.startsWith(u"INSERT INTO Product ("_s)) {
            ++recusas;
            // Written through inner(), so this override does not see it; params.value(0) is the
            // copy's first bound value, which the test treats as the key.
            inner().execute(u"INSERT INTO Product (prod_pkey, prod_desc) VALUES (?, 'outro terminal')"_s, nullptr,
                            { params.value(0) });
            // Error 2627 with a duplicate-key message is what the test expects Gerar_Grade to
            // catch and answer with a new key: the child then lands on ##00000000000002 because
            // ##00000000000001 is taken.
            throw platform::Error(2627, u"ODBC"_s,
                                  u"Violation of PRIMARY KEY constraint 'PK_Product'. Cannot insert duplicate key "
                                  u"in object 'dbo.Product'."_s);
        }
        return ConexaoRepassada::do_execute(sql, rows_affected, params, timeout_seconds);
    }
};

} // namespace

// Lets QList<Linha_Grade> be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(QList<Linha_Grade>)

class TestProductGrade : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;

    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db->connection().execute(sql, nullptr, params).fields(0).toInt();
    }
    // Every row gets the same template id, 7 by default, matching the default template id that
    // pai() gives the parent.
    void modelo(const QList<Linha_Grade>& linhas, int progr = 7)
    {
        for (const Linha_Grade& l : linhas)
            exec(u"INSERT INTO Produto_Grade_Desdobramento (pgdsd_progr_id, pgdsd_nivel, pgdsd_complemento_codigo, "
                 u"pgdsd_complemento_descricao, pgdsd_inativo) VALUES (?, ?, ?, ?, ?)"_s,
                 { progr, l.nivel, l.codigo, l.descricao, l.inativo });
    }
    // The barcode ' CAM ' carries spaces on both sides and the description an apostrophe doubled
    // for SQL; the expected children show 'CAM' and "D'Água".
    void pai(const QVariant& progr = 7, double preco = 10)
    {
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_alia, prod_desc_ecf, prod_fisc_clas, "
             u"prod_sell_price, prod_gain_perc, prod_progr_id, prod_prmo_fkey, prod_prco_fkey, prod_unit, "
             u"prod_codigo_resumido, prod_regi_date) VALUES (?, ' CAM ', 'Camisa D''Água', ' Cam ', 'CAMISA ECF', "
             u"'6109', ?, 30, ?, 'M1', 'C1', 'UN', '5', '2020-01-01')"_s,
             { PAI, preco, progr });
        // One supplier reference F1/R1 on the parent, which the children are expected to receive.
        exec(u"INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe) VALUES (?, 'F1', 'R1')"_s,
             { PAI });
    }
    // The children of the parent, one text each: key | code | description | template row id.
    QString filhos()
    {
        // The ordered subquery makes GROUP_CONCAT follow key order; with no children the result is
        // empty, which pro_fora_de_grade compares with QString().
        return db->raw_text(u"SELECT GROUP_CONCAT(prod_pkey || '|' || prod_bar__code || '|' || prod_desc || '|' || "
                            u"IFNULL(prod_pgdsd_id, 'NULL'), ';') FROM (SELECT * FROM Product WHERE "
                            u"prod_grade_pai_prod_fkey = 'P000000000000001' ORDER BY prod_pkey)"_s);
    }

private slots:
    void init() { db = std::make_unique<testsupport::SharedDatabase>(); }
    void cleanup() { db.reset(); }

    void grade_de_dois_niveis()
    {
        // Three level-1 rows and eight level-2 rows, of which only AZ and VD take part: "(NOVO)"
        // is skipped, BR is switched off and PR has no description, so 3 × 2 = 6 children.
        modelo({ { 1, u"P"_s, u"Pequena"_s },
                 { 1, u"M"_s, u"Média"_s },
                 { 1, u"G"_s, u"Grande"_s },
                 { 2, u"AZ"_s, u"Azul"_s },
                 { 2, u"VD"_s, u"Verde"_s },
                 { 2, u"(NOVO)"_s, u"x"_s },
                 { 2, u"BR"_s, u"Branca"_s, 1 },
                 { 2, u"PR"_s, QVariant() } });
        pai();
        // A column added after the schema was built; the child still receives 'valor', so the copy
        // takes whatever columns Product has at run time.
        db->raw_text(u"ALTER TABLE Product ADD COLUMN prod_coluna_nova VARCHAR(10) COLLATE TSQL_TEXT"_s);
        exec(u"UPDATE Product SET prod_coluna_nova = 'valor' WHERE prod_pkey = ?"_s, { PAI });
        Cls_Product().Gerar_Grade(PAI);
        // Code = trimmed parent barcode + level-1 code + level-2 code, e.g. CAM + G + AZ = CAMGAZ;
        // the description appends each level's text, e.g. "Camisa D'Água" + " Grande" + " Azul".
        QCOMPARE(filhos(),
                 u"##00000000000001|CAMGAZ|Camisa D'Água Grande Azul|NULL;"
                 u"##00000000000002|CAMGVD|Camisa D'Água Grande Verde|NULL;"
                 u"##00000000000003|CAMMAZ|Camisa D'Água Média Azul|NULL;"
                 u"##00000000000004|CAMMVD|Camisa D'Água Média Verde|NULL;"
                 u"##00000000000005|CAMPAZ|Camisa D'Água Pequena Azul|NULL;"
                 u"##00000000000006|CAMPVD|Camisa D'Água Pequena Verde|NULL"_s);
        // The copy table's column for a variant child; everything else from the parent.
        QCOMPARE(db->raw_text(u"SELECT prod_alia || '|' || IFNULL(prod_prmo_fkey, 'NULL') || '|' || "
                              u"IFNULL(prod_prco_fkey, 'NULL') || '|' || IFNULL(prod_progr_id, 'NULL') || '|' || "
                              u"prod_regi_date || '|' || prod_upda_date || '|' || prod_codigo_resumido || '|' || "
                              u"prod_desc_ecf || '|' || prod_unit || '|' || prod_sell_price || '|' || "
                              u"prod_coluna_nova FROM Product WHERE prod_pkey = '##00000000000001'"_s),
                 u"Cam|NULL|NULL|NULL|2026-03-10 08:00:00|2026-03-10 08:00:00|6|CAMISA ECF|UN|10|valor"_s);
        // The parent's short code '5' plus six new ones, all different; the first child got '6'.
        QCOMPARE(count(u"SELECT COUNT(DISTINCT prod_codigo_resumido) FROM Product"_s), 7);
        // The parent's reference plus one copy for each of the six children.
        QCOMPARE(count(u"SELECT COUNT(*) FROM Distributor_Product WHERE disp_dist_fkey = 'F1' AND disp_refe = 'R1'"_s),
                 7);
    }

    void nada_a_gerar_data()
    {
        QTest::addColumn<QList<Linha_Grade>>("linhas");
        QTest::addColumn<QVariant>("progr");
        // Level 2 has only a blank code and a switched-off row, so no combination exists and
        // nothing is created.
        QTest::newRow("nível sem linha que participa")
            << QList<Linha_Grade> { { 1, u"P"_s, u"Pequena"_s }, { 2, u" "_s, u"Azul"_s }, { 2, u"VD"_s, u"V"_s, 1 } }
            << QVariant(7);
        QTest::newRow("todas desligadas, vazias ou novas") << QList<Linha_Grade> {
            { 1, u"P"_s, u"Pequena"_s, 1 }, { 1, QVariant(), u"M"_s }, { 1, u"G"_s, u" (NOVO) "_s }
        } << QVariant(7);
        // A parent with a null template id generates nothing even though template rows exist.
        QTest::newRow("pai sem modelo") << QList<Linha_Grade> { { 1, u"P"_s, u"Pequena"_s } } << QVariant();
    }
    void nada_a_gerar()
    {
        QFETCH(QList<Linha_Grade>, linhas);
        QFETCH(QVariant, progr);
        modelo(linhas);
        pai(progr);
        Cls_Product().Gerar_Grade(PAI);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Product"_s), 1);
        // No nested transaction level may be left open after a call that created nothing.
        QCOMPARE(mod_Coletor::gobjConexao->nested().depth(), 0);
    }

    void pai_que_e_filho_nao_gera()
    {
        modelo({ { 1, u"P"_s, u"Pequena"_s } });
        pai();
        // The parent is itself marked as a child of another product, so no grade is made from it.
        exec(u"UPDATE Product SET prod_grade_pai_prod_fkey = 'OUTRO' WHERE prod_pkey = ?"_s, { PAI });
        Cls_Product().Gerar_Grade(PAI);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Product"_s), 1);
    }

    void segunda_chamada_so_atualiza_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<double>("preco_pai");
        QTest::addColumn<QString>("preco_filho");
        // Without the setting, children keep their price 10 after the parent's price changes.
        QTest::newRow("sem ajuste mantém o preço") << QString() << 12.3456 << u"10"_s;
        // 12.3456 is cut to 12.34, not rounded to 12.35.
        QTest::newRow("ajuste 1 corta em dois decimais") << u"1"_s << 12.3456 << u"12.34"_s;
        // 0.29 stays 0.29, so the two-decimal cut does not lose a cent to floating-point error.
        QTest::newRow("ajuste 1 com 0.29") << u"1"_s << 0.29 << u"0.29"_s;
        QTest::newRow("ajuste diferente de 1") << u"S"_s << 12.3456 << u"10"_s;
    }
    void segunda_chamada_so_atualiza()
    {
        QFETCH(QString, ajuste);
        QFETCH(double, preco_pai);
        QFETCH(QString, preco_filho);
        if (!ajuste.isNull())
            exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('ERP_GRADE_UPT_PRECO', ?)"_s, { ajuste });
        modelo({ { 1, u"P"_s, u"Pequena"_s }, { 1, u"G"_s, u"Grande"_s } });
        pai();
        Cls_Product().Gerar_Grade(PAI);
        const QString antes = filhos();
        exec(u"UPDATE Product SET prod_sell_price = ?, prod_desc_ecf = 'NOVA ECF' WHERE prod_pkey = ?"_s,
             { preco_pai, PAI });
        // The parent's references are swapped for F2; after the second call all three rows say F2,
        // so the children's F1 references were replaced, not added to.
        exec(u"DELETE FROM Distributor_Product"_s);
        exec(u"INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe) VALUES (?, 'F2', 'R2')"_s,
             { PAI });
        Cls_Product().Gerar_Grade(PAI);
        // Keys, codes, descriptions and template ids match the first run, so the second call
        // updates rather than creates.
        QCOMPARE(filhos(), antes);
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(prod_sell_price || '|' || prod_desc_ecf, ';') FROM Product "
                              u"WHERE prod_grade_pai_prod_fkey = 'P000000000000001'"_s),
                 preco_filho + u"|NOVA ECF;"_s + preco_filho + u"|NOVA ECF"_s);
        QCOMPARE(db->raw_text(u"SELECT GROUP_CONCAT(disp_dist_fkey, ';') FROM Distributor_Product"_s), u"F2;F2;F2"_s);
    }

    void filho_de_um_nivel_achado_pela_linha()
    {
        modelo({ { 1, u"P"_s, u"Pequena"_s } });
        pai();
        Cls_Product().Gerar_Grade(PAI);
        // The child keeps key ...0001 and its code becomes CAMPP, so it was found by its template
        // row id 1, not by its old code CAMP.
        exec(u"UPDATE Produto_Grade_Desdobramento SET pgdsd_complemento_codigo = 'PP'"_s);
        Cls_Product().Gerar_Grade(PAI);
        QCOMPARE(filhos(), u"##00000000000001|CAMPP|Camisa D'Água Pequena|1"_s);
    }

    void produto_fora_de_grade_com_o_codigo_e_adotado_sem_virar_filho()
    {
        modelo({ { 1, u"P"_s, u"Pequena"_s } });
        pai();
        // A loose product already holding the code a child would get, CAMP.
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc) VALUES ('AVULSO', 'CAMP', 'antigo')"_s);
        Cls_Product().Gerar_Grade(PAI);
        QCOMPARE(filhos(), QString());
        // The loose product takes the child's description and ECF text yet stays outside the
        // grade, with no parent key.
        QCOMPARE(db->raw_text(u"SELECT prod_desc || '|' || prod_desc_ecf || '|' || IFNULL(prod_grade_pai_prod_fkey, "
                              u"'NULL') FROM Product WHERE prod_pkey = 'AVULSO'"_s),
                 u"Camisa D'Água Pequena|CAMISA ECF|NULL"_s);
    }

    void descricao_cortada_em_240()
    {
        modelo({ { 1, u"P"_s, QString(250, u'x') } });
        pai();
        Cls_Product().Gerar_Grade(PAI);
        // A 250-character complement yields a description of exactly 240 characters.
        QCOMPARE(count(u"SELECT LEN(prod_desc) FROM Product WHERE prod_grade_pai_prod_fkey = ?"_s, { PAI }), 240);
    }

    void chave_tomada_no_servidor_e_tentada_de_novo()
    {
        modelo({ { 1, u"P"_s, u"Pequena"_s } });
        pai();
        // The wrapper takes ownership of the current connection; after the move gobjConexao is
        // empty until reset hands it the wrapper.
        auto* servidor = new ServidorConcorrente(std::move(mod_Coletor::gobjConexao));
        mod_Coletor::gobjConexao.reset(servidor);
        Cls_Product().Gerar_Grade(PAI);
        QCOMPARE(servidor->recusas, 1);
        QCOMPARE(filhos(), u"##00000000000002|CAMP|Camisa D'Água Pequena|1"_s);
    }

    // On a server the key's read holds the "##" range until the child is written, inside the
    // grade's one level, which the shared flags show while it lasts.
    void chave_lida_sob_bloqueio_no_servidor()
    {
        modelo({ { 1, u"P"_s, u"Pequena"_s }, { 1, u"G"_s, u"Grande"_s } });
        pai();
        auto& gravadora = testsupport::gravar_conexao_compartilhada(true);
        Cls_Product().Gerar_Grade(PAI);
        // Two children, so two key reads, each issued with UPDLOCK and HOLDLOCK inside the
        // transaction marked [T].
        const QStringList chaves = testsupport::comandos_com(gravadora, u"ORDER BY prod_pkey DESC"_s);
        QCOMPARE(chaves.size(), 2);
        for (const QString& achado : chaves)
            QVERIFY2(achado.startsWith(u"[T] SELECT TOP 1 prod_pkey FROM Product WITH (UPDLOCK, HOLDLOCK) WHERE"_s),
                     qPrintable(achado));
        // Every insert also runs inside the transaction.
        for (const QString& achado : testsupport::comandos_com(gravadora, u"INSERT INTO"_s))
            QVERIFY2(achado.startsWith(u"[T] "_s), qPrintable(achado));
        // Once the call ends the shared transaction level is back to 0 and no transaction is
        // flagged open.
        QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        QVERIFY(!mod_Coletor::gbTransacao_Aberta);
    }

    void falha_no_terceiro_filho_desfaz_a_chamada()
    {
        modelo({ { 1, u"A"_s, u"a"_s }, { 1, u"B"_s, u"b"_s }, { 1, u"C"_s, u"c"_s } });
        pai();
        Cls_Product().Gerar_Grade(PAI); // the statements of one child, counted below
        // The first run only proves the statement path; its children and their references are
        // deleted so the next call creates all three again.
        exec(u"DELETE FROM Product WHERE prod_pkey <> ?"_s, { PAI });
        exec(u"DELETE FROM Distributor_Product WHERE disp_prod_fkey <> ?"_s, { PAI });
        // Parent, levels, rows, setting; per new child three searches, (the first one) the column
        // list, key, insert and references: the third child's insert.
        db->fail_statement(4 + 7 + 6 + 5);
        QVERIFY_THROWS_EXCEPTION(platform::Error, Cls_Product().Gerar_Grade(PAI));
        // Only the parent and its own reference remain, so the two children already written were
        // undone as well.
        QCOMPARE(count(u"SELECT COUNT(*) FROM Product"_s), 1);
        QCOMPARE(count(u"SELECT COUNT(*) FROM Distributor_Product"_s), 1);
        QCOMPARE(mod_Coletor::gobjConexao->nested().depth(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProductGrade)
#include "tst_product_grade.moc"
