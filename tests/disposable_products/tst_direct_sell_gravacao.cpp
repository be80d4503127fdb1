// The disposable product's save: the key and its prefix, the row's columns, the logs, the
// pictures, the fiscal history, the supplier's quotation and reference, the customer link;
// every write in one level, so that a failure anywhere leaves the database as it was.
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Regras.h"
#include "tests/disposable_products/tela_falsa.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace disposable_products;

namespace {

// These tables are dumped before and after a failing save to show nothing changed. A table the
// save writes but that is missing here would escape that check.
const QStringList kTabelas = { u"Product"_s,
                               u"Produto_Custo_Log"_s,
                               u"Produto_Preco_Log"_s,
                               u"Product_Quotation"_s,
                               u"Distributor_Product"_s,
                               u"Customer_Product"_s,
                               u"Product_Historicos_Fiscais"_s };

} // namespace

// Each test starts from cadastro_basico in a fresh shared database, a fresh TelaFalsa and the
// JanelaFalsa factory installed. Any authorization window the rules open therefore releases its
// items by itself.
class TestDirectSellGravacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Reassigned in init, so queued answers and recorded lines never carry from one test to the
    // next.
    TelaFalsa tela;
    // One temporary folder for the whole object. Picture files written by arquivo live there, and
    // a later file of the same name replaces the earlier one.
    QTemporaryDir pasta;

    // Each table of kTabelas as one line of text, for comparing before and after.
    QString tabelas()
    {
        QString texto;
        for (const QString& tabela : kTabelas)
            texto += tabela + u": "_s + db->table_text(tabela) + u'\n';
        return texto;
    }

    // Returns the full path, or an empty string when the file cannot be opened or is written
    // short.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return f.fileName();
    }

    // A new product with everything the save writes: supplier with reference, fiscal history,
    // customer link, both pictures.
    ValoresDirectSell completo()
    {
        ValoresDirectSell v = valores_validos(tela);
        // The comma in '7,5' is accepted: the product, the cost log and the quotation all hold
        // 7.5.
        v.txtBuy_Price = u"7,5"_s;
        v.txtSell_Pric = u"12.349"_s;
        v.txtAliquota_ICMS = u"18"_s;
        v.txtAliquota_IPI = u"5"_s;
        v.perFornecedor.codigo = u"7"_s;
        // The lookup from code 7 gives key 01000007, under which the quotation and the reference
        // are written.
        Consultar_Fornecedor(v.perFornecedor, 1, tela);
        // A 25-character reference; Distributor_Product keeps its first 20,
        // "REF-0123456789-ABCDE".
        v.txtReferencia_Fornecedor = u"REF-0123456789-ABCDEFGHIJ"_s;
        Aplicar_Historico(v, 1);
        v.cboHistorico_Usar.indice = 28; // SP - São Paulo
        v.perCliente.codigo = u"0042"_s;
        Consultar_Cliente(v.perCliente, 1, tela);
        // The blanks around the customer's code and description are trimmed, so Customer_Product
        // gets 'C-1' and 'Caneta do cliente'.
        v.txtMascara_Cliente_Codigo = u" C-1 "_s;
        v.txtMascara_Cliente_Descricao = u" Caneta do cliente "_s;
        // The two pictures have different contents, so the test can tell which column each one
        // went to.
        v.imgFoto[0].tag = arquivo(u"p.jpg"_s, "pequena");
        v.imgFoto[1].tag = arquivo(u"g.jpg"_s, "grande");
        return v;
    }

    // Reads one product's columns as text. The default key is the first key that a fresh database
    // hands out.
    QString produto(const QString& colunas, const QString& chave = u"##00000000000001"_s)
    {
        return db->raw_text(u"SELECT "_s + colunas + u" FROM Product WHERE prod_pkey = '"_s + chave + u"'"_s);
    }

private slots:
    void init()
    {
        QVERIFY(pasta.isValid());
        db = std::make_unique<testsupport::SharedDatabase>();
        cadastro_basico(*db);
        tela = TelaFalsa();
        // Installed before every test; cleanup removes the factory again.
        JanelaFalsa::instalar();
    }
    void cleanup()
    {
        // Clearing the factory keeps later tests from getting a window whose statics this test
        // filled.
        Cls_Security::Definir_Janela_Autorizacao({});
        db.reset();
    }

    // Columns: the prefix setting ("<ausente>" leaves it unset), a product already stored, and the
    // key the save must draw. The prefix is cut to two characters, and one letter, blanks aside,
    // falls back to '##'. The number is the highest stored one under the same prefix, ignoring
    // case, plus one, padded to 14 digits: 'ab00000000000007' leads to 'AB00000000000008', while
    // 'AC…' is not counted.
    void chave_data()
    {
        QTest::addColumn<QString>("prefixo");
        QTest::addColumn<QString>("existente");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("sem ajuste") << "<ausente>"
                                    << ""
                                    << "##00000000000001";
        QTest::newRow("vazio") << ""
                               << ""
                               << "##00000000000001";
        QTest::newRow("uma letra") << "A"
                                   << ""
                                   << "##00000000000001";
        QTest::newRow("branco e letra") << " A"
                                        << ""
                                        << "##00000000000001";
        QTest::newRow("três letras") << "ABC"
                                     << ""
                                     << "AB00000000000001";
        QTest::newRow("a seguinte") << ""
                                    << "##00000000000041"
                                    << "##00000000000042";
        QTest::newRow("só o prefixo conta") << "AB"
                                            << "##00000000000041"
                                            << "AB00000000000001";
        QTest::newRow("prefixo sem caixa") << "AB"
                                           << "ab00000000000007"
                                           << "AB00000000000008";
        QTest::newRow("prefixo vizinho") << "AB"
                                         << "AC00000000000009"
                                         << "AB00000000000001";
    }
    void chave()
    {
        QFETCH(QString, prefixo);
        QFETCH(QString, existente);
        QFETCH(QString, esperada);
        // Unless the row says "<ausente>", the setting is written.
        if (prefixo != u"<ausente>"_s)
            ajuste(*db, u"ERP_PRDESCTV_KEY_PREFIX"_s, prefixo);
        if (!existente.isEmpty())
            db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code) VALUES ('"_s + existente + u"', 'X')"_s);
        ValoresDirectSell v = valores_validos(tela);
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(v.CurrentKey, esperada);
        // The drawn key must sit on exactly one row.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product WHERE prod_pkey = '"_s + esperada + u"'"_s).toInt(), 1);
    }

    void chave_nao_numerica()
    {
        // The key's number part ends in a letter. The save then stops with one error beginning "A
        // chave de produto", and the screen gets no key.
        db->exec(u"INSERT INTO Product (prod_pkey) VALUES ('##0000000000004X')"_s);
        ValoresDirectSell v = valores_validos(tela);
        QVERIFY(!KYXSave(v, tela));
        QCOMPARE(tela.mostrados.size(), 1);
        QVERIFY2(tela.mostrados.first().startsWith(u"erro: Ocorreu a falha abaixo:\n\nA chave de produto"_s),
                 qPrintable(tela.mostrados.first()));
        QVERIFY(v.CurrentKey.isEmpty());
    }

    void produto_novo_completo()
    {
        ValoresDirectSell v = completo();
        // A 100-character description is stored whole, while prod_alia keeps 80 characters.
        v.txtDesc_Prod = QString(100, u'd');
        v.txtDescricaoTecnica = u" técnica "_s;
        v.txtDimensoes = u" 10x2 "_s;
        // The dimensions ' 10x2 ' and the designer 'Ana ' are stored with their blanks, while the
        // technical description is trimmed to 'técnica'.
        v.cboDesigner = u"Ana "_s;
        QVERIFY2(KYXSave(v, tela), qPrintable(tela.mostrados.join(u'\n')));
        // A successful new save shows nothing: no question, warning or error.
        QVERIFY(tela.mostrados.isEmpty());
        QCOMPARE(v.CurrentKey, u"##00000000000001"_s);
        // In order: the schema code DS-0001, fal3 and factory from the settings, type 2, buy 7.5
        // and sale 12.349 as typed, the first unit KG, rates 18, 5 and 0, bases of 100, list price
        // and accumulated sale 0, a short code present, and the test clock's date.
        QCOMPARE(produto(u"prod_bar__code || '|' || prod_fal3_fkey || '|' || prod_ente || '|' || prod_code || '|' || "
                         u"prod_type || '|' || prod_buy__pric || '|' || prod_sell_price || '|' || prod_fact_fkey || "
                         u"'|' || length(prod_desc) || '|' || length(prod_alia) || '|' || prod_desc_tecn || '|' || "
                         u"prod_unit || '|' || prod_defa_tax1 || '|' || prod_defa_tax2 || '|' || prod_defa_tax3 || "
                         u"'|' || prod_defa_tax2_base || '|' || prod_defa_tax3_base || '|' || prod_cuse_fkey || '|' "
                         u"|| prod_dimensoes || '|' || prod_designer || '|' || prod_list_pric || '|' || "
                         u"prod_acum_sell || '|' || (prod_codigo_resumido IS NOT NULL) || '|' || prod_regi_date"_s),
                 u"DS-0001|01999999|01|0000|2|7.5|12.349|01000001|100|80|técnica|KG|18|5|0|100|100|0000000000|"
                 u" 10x2 |Ana |0|0|1|"_s
                     + testsupport::default_now().toString(u"yyyy-MM-dd hh:mm:ss"_s));
        // Logs: the buy and the sale price, two decimals.
        QCOMPARE(db->raw_text(u"SELECT prclg_custo || '|' || prclg_fonte || '|' || prclg_observacoes FROM "
                              u"Produto_Custo_Log"_s),
                 u"7.5|Tela Produto Descartável|frm_DirectSell.KYXSave()"_s);
        // A sale price of 12.349 is logged as 12.34, so the two decimals are cut, not rounded, and
        // go to list 1.
        QCOMPARE(db->raw_text(u"SELECT prplg_preco || '|' || prplg_lista FROM Produto_Preco_Log"_s), u"12.34|1"_s);
        QCOMPARE(db->raw_text(u"SELECT prhi_prod_fkey || '|' || prhi_hifs_id || '|' || prhi_uso FROM "
                              u"Product_Historicos_Fiscais"_s),
                 u"##00000000000001|12|SP"_s);
        // The quotation carries the buy price 7.5 as both unit price and cost without tax, IPI 5,
        // ICMS 18, delivery 0, preferred, quantity 1, dated by the test clock.
        QCOMPARE(db->raw_text(u"SELECT proq_prod_fkey || '|' || proq_dist_fkey || '|' || proq_unit_pric || '|' || "
                              u"proq_cust_sem_imposto || '|' || proq_ipi || '|' || proq_icms || '|' || proq_entrega || "
                              u"'|' || proq_preferencial || '|' || proq_qty || '|' || proq_data_cotacao FROM "
                              u"Product_Quotation"_s),
                 u"##00000000000001|01000007|7.5|7.5|5|18|0|1|1|"_s
                     + testsupport::default_now().toString(u"yyyy-MM-dd hh:mm:ss"_s));
        // The reference is cut to 20 characters, with an empty product description and no export
        // date.
        QCOMPARE(db->raw_text(u"SELECT disp_prod_fkey || '|' || disp_dist_fkey || '|' || disp_refe || '|' || "
                              u"disp_prod_desc || '|' || ifnull(disp_expo_date, 'NULL') FROM Distributor_Product"_s),
                 u"##00000000000001|01000007|REF-0123456789-ABCDE||NULL"_s);
        // cusp_pkey is the product key followed directly by the customer key.
        QCOMPARE(db->raw_text(u"SELECT cusp_pkey || '|' || cusp_prod_fkey || '|' || cusp_cust_fkey || '|' || "
                              u"cusp_refe || '|' || cusp_prod_desc || '|' || ifnull(cusp_expo_date, 'NULL') FROM "
                              u"Customer_Product"_s),
                 u"##00000000000001010042|##00000000000001|010042|C-1|Caneta do cliente|NULL"_s);
        QCOMPARE(db->scalar(u"SELECT prod_picture_small FROM Product"_s).toByteArray(), QByteArray("pequena"));
        QCOMPARE(db->scalar(u"SELECT prod_picture_large FROM Product"_s).toByteArray(), QByteArray("grande"));

        // The same screen saved again is an update of that product.
        QVERIFY(KYXSave(v, tela));
        // v.CurrentKey now holds the key, so the second save updates and the product count stays
        // at 1.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 1);
    }

    void colunas_fiscais_data()
    {
        QTest::addColumn<bool>("servico");
        QTest::addColumn<int>("ipi");
        QTest::addColumn<int>("historico");
        QTest::addColumn<int>("uso");
        QTest::addColumn<QString>("fiscais");
        QTest::addColumn<QString>("historico_gravado");
        // Rows: service or not, IPI index, history entry, use index, then the expected fiscal
        // columns and history row. IPI index 0 stores NULL, 1 stores '50' and 2 stores '99'. A
        // service stores situation A 0, situation 41 and NCM 00000000, whatever the lists show.
        // History 0 with use -1 writes no row.
        QTest::newRow("produto acabado, IPI na primeira entrada")
            << false << 0 << 0 << -1 << "1|00|1234.56.78|0|1|01|01|NULL|00"
            << "";
        QTest::newRow("produto acabado com IPI") << false << 2 << 2 << 2 << "1|00|1234.56.78|0|1|01|01|99|00"
                                                 << "13|F";
        QTest::newRow("serviço") << true << 1 << 1 << 0 << "0|41|00000000|1|0|01|01|50|00"
                                 << "12|S";
        QTest::newRow("dentro do estado") << false << 0 << 1 << 1 << "1|00|1234.56.78|0|1|01|01|NULL|00"
                                          << "12|D";
    }
    void colunas_fiscais()
    {
        QFETCH(bool, servico);
        QFETCH(int, ipi);
        QFETCH(int, historico);
        QFETCH(int, uso);
        QFETCH(QString, fiscais);
        QFETCH(QString, historico_gravado);
        ValoresDirectSell v = valores_validos(tela);
        // Situation A is set to index 1 in every row. A finished product stores '1', while the
        // service row stores '0'.
        v.cboSituacao_Trib_A.indice = 1;
        v.cboCST_IPI.indice = ipi;
        if (servico)
            v.optTipo_ProdutoAcabado = false; // the lists keep what they show
        Aplicar_Historico(v, historico);
        v.cboHistorico_Usar.indice = uso;
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(produto(u"prod_trib_situ_a || '|' || prod_trib_situ || '|' || prod_fisc_clas || '|' || prod_service "
                         u"|| '|' || prod_acabado || '|' || prod_cstp_fkey || '|' || prod_cstc_fkey || '|' || "
                         u"ifnull(prod_csti_fkey, 'NULL') || '|' || prod_spti_fkey"_s),
                 fiscais);
        // At most one history row exists, so an empty text means none was written.
        QCOMPARE(db->raw_text(u"SELECT prhi_hifs_id || '|' || prhi_uso FROM Product_Historicos_Fiscais"_s),
                 historico_gravado);
    }

    void sem_fornecedor_nem_cliente()
    {
        // Put under the key the save is about to draw, so that the save, having no supplier,
        // reaches it.
        db->exec(u"INSERT INTO Product_Quotation (proq_pkey, proq_prod_fkey, proq_dist_fkey) VALUES (NEWID(), "
                 u"'##00000000000001', '01')"_s);
        ValoresDirectSell v = valores_validos(tela);
        v.perCliente.codigo = u"0042"_s; // typed, but no customer found
        QVERIFY(KYXSave(v, tela));
        // The deletions name the supplier "01" alone; nothing else of the supplier or customer.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Quotation"_s).toInt(), 0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Distributor_Product"_s).toInt(), 0);
        // A typed customer code that found nobody writes no customer link.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Customer_Product"_s).toInt(), 0);
    }

    // The supplier of code zero shows no code: its quotation and reference go under its own
    // key, and the next save (an update) replaces them there.
    void fornecedor_de_codigo_zero()
    {
        ValoresDirectSell v = valores_validos(tela);
        v.txtBuy_Price = u"3"_s;
        v.perFornecedor.codigo = u"0"_s;
        Consultar_Fornecedor(v.perFornecedor, 1, tela);
        QVERIFY(v.perFornecedor.codigo.isEmpty() && v.perFornecedor.preenchido());
        v.txtReferencia_Fornecedor = u"R0"_s;
        QVERIFY(KYXSave(v, tela));
        // The second save is an update. It replaces the quotation and reference, so one row of
        // each remains: price 3, preferred.
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(db->raw_text(u"SELECT group_concat(proq_dist_fkey || ':' || proq_unit_pric || ':' || "
                              u"proq_preferencial) FROM Product_Quotation"_s),
                 u"01000000:3:1"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(disp_dist_fkey || ':' || disp_refe) FROM Distributor_Product"_s),
                 u"01000000:R0"_s);
    }

    void codigo_manual_repetido()
    {
        // The stored bar code 'X1' clashes with the typed ' x1 ', because the check trims and
        // ignores case.
        db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code) VALUES ('P1', 'X1')"_s);
        ValoresDirectSell v = completo();
        v.optCode_Automatico = false;
        v.txtCodigo = u" x1 "_s;
        const QString antes = tabelas();
        QVERIFY(!KYXSave(v, tela));
        QCOMPARE(tela.mostrados,
                 QStringList { u"aviso: Já existe um produto com o mesmo código manual especificado. "
                               u"Substitua por outro e tente novamente."_s });
        // Refused before any write: every table is unchanged and no key was given.
        QCOMPARE(tabelas(), antes);
        QVERIFY(v.CurrentKey.isEmpty());
        // Another code goes through and takes the first key, which shows that the refused try drew
        // none.
        v.txtCodigo = u" X2 "_s;
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(v.CurrentKey, u"##00000000000001"_s);
        QCOMPARE(produto(u"prod_bar__code"_s), u"X2"_s);
    }

    // An update writes the common columns only, logs only the price, and the quotation it puts
    // in the chosen supplier's place carries the stored buy price (the field is not loaded).
    void atualizacao()
    {
        // The stored buy price has four decimals, 6.4321; the new quotation carries it as 6.432.
        db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_buy__pric, prod_desc) VALUES "
                 u"('##00000000000009', 'ANTIGO', 6.4321, 'Antigo')"_s);
        // Two preferred quotations, under suppliers 01000007 and 01000008.
        db->exec(u"INSERT INTO Product_Quotation (proq_pkey, proq_id, proq_prod_fkey, proq_dist_fkey, "
                 u"proq_preferencial, proq_sequ) VALUES (NEWID(), 1, '##00000000000009', '01000007', 1, 1), "
                 u"(NEWID(), 2, '##00000000000009', '01000008', 1, 1)"_s);
        ValoresDirectSell v = completo();
        KYXLoad(v, u"##00000000000009"_s, tela);
        // Loading shows supplier code 000007 from the stored quotations.
        QCOMPARE(v.perFornecedor.codigo, u"000007"_s);
        v.txtDesc_Prod = u"Novo"_s;
        v.txtBuy_Price = u"999"_s; // hidden, never loaded
        // The small tag is cleared and the product had no small picture, so it stays NULL; the
        // large picture is written from completo's file.
        v.imgFoto[0].tag.clear();
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(v.CurrentKey, u"##00000000000009"_s);
        // Bar code and buy price stay as stored, because an update writes neither.
        QCOMPARE(produto(u"prod_bar__code || '|' || prod_buy__pric || '|' || prod_desc"_s, v.CurrentKey),
                 u"ANTIGO|6.4321|Novo"_s);
        // An update writes only the price log: no cost log, history or customer link.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s).toInt(), 0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Produto_Preco_Log"_s).toInt(), 1);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Historicos_Fiscais"_s).toInt(), 0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Customer_Product"_s).toInt(), 0);
        // 01000007's quotation is replaced by one with the next id, 3, and the stored buy price.
        // 01000008 keeps id 2 and is no longer preferred.
        QCOMPARE(db->raw_text(u"SELECT group_concat(proq_dist_fkey || ':' || proq_id || ':' || proq_unit_pric || ':' "
                              u"|| proq_preferencial, ' ') FROM (SELECT * FROM Product_Quotation ORDER BY proq_id)"_s),
                 u"01000008:2:0:0 01000007:3:6.432:1"_s);
        QCOMPARE(db->scalar(u"SELECT prod_picture_small IS NULL FROM Product"_s).toInt(), 1);
        QCOMPARE(db->scalar(u"SELECT prod_picture_large FROM Product"_s).toByteArray(), QByteArray("grande"));
    }

    void etiquetas_das_fotos_data()
    {
        // What each tag does: empty keeps the stored picture, a readable file replaces it, a path
        // with no file keeps it, and "EXCLUIR" stores NULL.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("gravada");
        QTest::newRow("vazia") << ""
                               << "antiga";
        QTest::newRow("arquivo") << "novo"
                                 << "nova";
        QTest::newRow("arquivo inexistente") << "sumido"
                                             << "antiga";
        QTest::newRow("EXCLUIR") << "EXCLUIR"
                                 << "NULL";
    }
    void etiquetas_das_fotos()
    {
        QFETCH(QString, tag);
        QFETCH(QString, gravada);
        // The pictures are bound as byte parameters.
        db->connection().execute(
            u"INSERT INTO Product (prod_pkey, prod_picture_small, prod_picture_large) VALUES ('##00000000000003', ?, ?)"_s,
            nullptr, { QByteArray("antiga"), QByteArray("grande") });
        ValoresDirectSell v = valores_validos(tela);
        KYXLoad(v, u"##00000000000003"_s, tela);
        // "novo" and "sumido" stand for a written file and a path with no file; any other row's
        // text is used as the tag itself.
        if (tag == u"novo"_s)
            v.imgFoto[0].tag = arquivo(u"nova.jpg"_s, "nova");
        else if (tag == u"sumido"_s)
            v.imgFoto[0].tag = pasta.filePath(u"sumido.jpg"_s);
        else
            v.imgFoto[0].tag = tag;
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(db->raw_text(u"SELECT ifnull(prod_picture_small, 'NULL') || '|' || prod_picture_large FROM Product"_s),
                 gravada + u"|grande"_s);
    }

    // A picture file that is there but cannot be read: the save is not reported as done with
    // the picture missing; everything is undone, for a new product and an existing one alike.
    void foto_ilegivel_desfaz_tudo_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<bool>("novo");
        QTest::newRow("pequena, produto novo") << 0 << true;
        QTest::newRow("grande, produto existente") << 1 << false;
    }
    void foto_ilegivel_desfaz_tudo()
    {
        QFETCH(int, indice);
        QFETCH(bool, novo);
        // A file the system lists as a regular one whose reading fails.
        const QString ilegivel = u"/proc/self/mem"_s;
        // Skipped where that path is not a regular file, for example on systems without /proc.
        if (!QFileInfo(ilegivel).isFile())
            QSKIP("no unreadable regular file on this system");
        ValoresDirectSell v = completo();
        if (!novo) {
            db->connection().execute(
                u"INSERT INTO Product (prod_pkey, prod_desc, prod_picture_small, prod_picture_large) VALUES "
                u"('##00000000000005', 'Antigo', ?, ?)"_s,
                nullptr, { QByteArray("antiga"), QByteArray("grande") });
            KYXLoad(v, u"##00000000000005"_s, tela);
            // The other picture gets a good file, so the unreadable one is the only cause of
            // failure.
            v.imgFoto[1 - indice].tag = arquivo(u"boa.jpg"_s, "boa");
        }
        v.imgFoto[indice].tag = ilegivel;
        const QString antes = tabelas();
        QVERIFY(!KYXSave(v, tela));
        QCOMPARE(tela.mostrados.size(), 1);
        QVERIFY2(tela.mostrados.first().startsWith(u"erro: Ocorreu a falha abaixo:\n\nNão foi possível ler a imagem"_s),
                 qPrintable(tela.mostrados.first()));
        QCOMPARE(tabelas(), antes);
        // A new product leaves no row at all; an existing one keeps both old pictures.
        QCOMPARE(db->raw_text(u"SELECT group_concat(ifnull(prod_picture_small, 'NULL') || '|' || "
                              u"ifnull(prod_picture_large, 'NULL')) FROM Product"_s),
                 novo ? QString() : u"antiga|grande"_s);
        // An existing product keeps its key on the screen, while a new one gets none.
        QCOMPARE(v.CurrentKey, novo ? QString() : u"##00000000000005"_s);
        // No transaction is left open after the failure.
        QVERIFY(!db->connection().in_transaction());
    }

    // A failure at any statement of a new product's save: everything undone, the error box,
    // the product still new; the next save inserts.
    void falha_em_cada_comando()
    {
        int comandos = 0;
        // Statement n of the save is made to fail, with n growing until a save succeeds. n-1 is
        // then the number of statements a full new save runs.
        for (int n = 1;; ++n) {
            // A fresh database and screen for each n, so that neither the failing setting nor the
            // previous try carries over.
            cleanup();
            init();
            ValoresDirectSell v = completo();
            const QString antes = tabelas();
            db->fail_statement(n);
            const bool gravou = KYXSave(v, tela);
            if (gravou) {
                comandos = n - 1;
                break;
            }
            QCOMPARE(tela.mostrados.size(), 1);
            QVERIFY2(tela.mostrados.first().startsWith(u"erro: Ocorreu a falha abaixo:\n\nFalha simulada"_s),
                     qPrintable(tela.mostrados.first()));
            QCOMPARE(tabelas(), antes);
            QVERIFY(v.CurrentKey.isEmpty());
            // The nesting counter is back at 0, so no level is left open for the retry.
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
            QVERIFY(!db->connection().in_transaction());
            // Retrying the same values inserts under the first key, so the failed try left no key
            // or code in use.
            QVERIFY(KYXSave(v, tela));
            QCOMPARE(v.CurrentKey, u"##00000000000001"_s);
        }
        qInfo("a new product's save runs %d statements", comandos);
        // More than 15 statements, so the loop tried a failure at each of them.
        QVERIFY(comandos > 15);
    }

    void produto_removido_no_meio()
    {
        db->exec(
            u"INSERT INTO Product (prod_pkey, prod_desc, prod_fact_fkey) VALUES ('##00000000000004', 'x', '01000001')"_s);
        ValoresDirectSell v = completo();
        // After loading, the lists and NCM are set again so that validation passes.
        KYXLoad(v, u"##00000000000004"_s, tela);
        for (Lista* lista : { &v.cboUnidade, &v.cboSituacao_Trib_A, &v.cboSituacao_Trib_B, &v.cboCST_PIS,
                              &v.cboCST_COFINS, &v.cboSPED_Tipo })
            lista->indice = 0;
        v.mskClass_Fiscal = ncm_como_exibido(u"12345678"_s);
        // Deleted after loading, so the update finds no row to change.
        db->exec(u"DELETE FROM Product"_s);
        const QString antes = tabelas();
        // "Sim" to the save question, so the update is attempted.
        tela.respostas_gravacao = { TelaDirectSell::Resposta::Sim };
        cmdClose_Click(v, tela);
        // An update that touches no row ends in the critical message. The button stays enabled,
        // Sucess stays false and the key is kept.
        QVERIFY(!v.Sucess);
        QVERIFY(v.salvar_habilitado);
        QCOMPARE(
            tela.mostrados,
            (QStringList { u"pergunta: Confirma a gravação dos dados?"_s, u"crítico: Registro não atualizado!"_s }));
        QCOMPARE(tabelas(), antes);
        QCOMPARE(v.CurrentKey, u"##00000000000004"_s);
    }

    void confirmacao_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("gravou");
        // Only "Sim" saves. "Não" and "Cancelar" write nothing and leave the button enabled.
        QTest::newRow("sim") << int(TelaDirectSell::Resposta::Sim) << true;
        QTest::newRow("não") << int(TelaDirectSell::Resposta::Nao) << false;
        QTest::newRow("cancelar") << int(TelaDirectSell::Resposta::Cancelar) << false;
    }
    void confirmacao()
    {
        QFETCH(int, resposta);
        QFETCH(bool, gravou);
        ValoresDirectSell v = valores_validos(tela);
        // The answer travels through the data column as an int and is cast back here.
        tela.respostas_gravacao = { TelaDirectSell::Resposta(resposta) };
        cmdClose_Click(v, tela);
        QCOMPARE(v.Sucess, gravou);
        QCOMPARE(v.salvar_habilitado, !gravou);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), gravou ? 1 : 0);
        QCOMPARE(tela.mostrados, QStringList { u"pergunta: Confirma a gravação dos dados?"_s });
    }

    void desistencia_data()
    {
        QTest::addColumn<bool>("sim");
        QTest::newRow("sim") << true;
        QTest::newRow("não") << false;
    }
    void desistencia()
    {
        QFETCH(bool, sim);
        ValoresDirectSell v = valores_validos(tela);
        v.Sucess = true;
        tela.respostas = { sim };
        // "Sim" returns true and clears Sucess; "Não" returns false and keeps it set.
        QCOMPARE(cmdCancelar_Click(v, tela), sim);
        QCOMPARE(v.Sucess, !sim);
        QCOMPARE(tela.mostrados, QStringList { u"pergunta: Confirma desistência?"_s });
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 0);
    }

    // Validation refused: no question, nothing written, the button as it was.
    void validacao_recusada()
    {
        ValoresDirectSell v = valores_validos(tela);
        // An empty description fails validation.
        v.txtDesc_Prod.clear();
        cmdClose_Click(v, tela);
        QVERIFY(tela.mostrados.isEmpty());
        // The failed checks go to the pending-item window, shown once, rather than to the screen,
        // which stays silent.
        QCOMPARE(JanelaFalsa::exibicoes, 1);
        QVERIFY(v.salvar_habilitado && !v.Sucess);
    }

    // The numbers and codes the save draws are read inside its level, with the server's lock
    // hints, down an index.
    void leituras_sob_bloqueio_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::newRow("código do padrão") << false;
        QTest::newRow("código manual") << true;
    }
    void leituras_sob_bloqueio()
    {
        QFETCH(bool, manual);
        ValoresDirectSell v = completo();
        v.optCode_Automatico = !manual;
        v.txtCodigo = u"M-1"_s;
        // Records every statement on the shared connection; those run inside a transaction are
        // marked with a leading "[T] ".
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(KYXSave(v, tela));
        // Statements with UPDLOCK are the reads that draw the key, the code and the quotation
        // numbers.
        QStringList sorteios = testsupport::comandos_com(gravadora, u"UPDLOCK"_s);
        // The key, the code (the schema's codes or the manual one), the quotation's two numbers.
        QCOMPARE(sorteios.size(), 4);
        for (const QString& sql : sorteios) {
            QVERIFY2(sql.startsWith(u"[T] "_s), qPrintable(sql));
            // Every scan step in the plan must go through an index; a plain table scan fails the
            // test.
            for (const QString& passo : testsupport::query_plan(gravadora.interna(), sql.mid(4)))
                QVERIFY2(!passo.startsWith(u"SCAN "_s) || passo.contains(u"INDEX"_s),
                         qPrintable(sql + u": "_s + passo));
        }
        // Every write inside the one level.
        for (const QString& verbo : { u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s })
            for (const QString& sql : testsupport::comandos_com(gravadora, verbo))
                QVERIFY2(sql.startsWith(u"[T] "_s), qPrintable(sql));
    }
};

// No widget is shown, since the screen is TelaFalsa, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestDirectSellGravacao)
#include "tst_direct_sell_gravacao.moc"
