// The made-to-order screen's rules: the default manufacturer, what the calling document shows,
// the checks in their order and the load of a stored product.
#include "core/mod_Coletor.h"
#include "disposable_products/Encomenda_Regras.h"
#include "tests/disposable_products/tela_encomenda_falsa.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

using namespace encomenda;

namespace {

// Checks the rules of namespace encomenda against a fake screen and a shared database that is
// rebuilt for each test and seeded by cadastro_encomenda. Carregar_Tela fills a ValoresEncomenda
// with the lists and defaults. Aplicar_Moty_Pkey and Aplicar_Sopo_Pkey set what the calling
// document shows. ValuesValidation sends pending items to JanelaFalsa. KYXLoad fills the values
// from a stored product, and the tests call it after Carregar_Tela. kTodasPendencias lists every
// item ValuesValidation can report, in its order, and rows pick from it by index: 8–11 are the
// four rates, 12 the forced sale price, 13 the cost, 14 the preferred supplier and 15 the
// supplier's reference.
const QStringList kTodasPendencias = {
    u"Descrição do Produto ou Serviço"_s,
    u"Unidade de Medida do Produto ou Serviço"_s,
    u"CST ICMS - Origem"_s,
    u"CST ICMS"_s,
    u"CST PIS"_s,
    u"CST COFINS"_s,
    u"CST IPI"_s,
    u"Classificação Fiscal do Produto (Código NCM) deve ter 8 dígitos."_s,
    u"Alíquota do ICMS"_s,
    u"Base de Cálculo do ICMS"_s,
    u"Alíquota do IPI"_s,
    u"Alíquota do ISS"_s,
    u"O campo \"Preço de Venda\" é de preenchimento obrigatório (forçado via parâmetro)"_s,
    u"O campo \"Custo do Produto\" é de preenchimento obrigatório"_s,
    u"O campo \"Fornecedor Preferencial\" é de preenchimento obrigatório (forçado via parâmetro)"_s,
    u"O campo \"Ref. do Fornecedor\" é de preenchimento obrigatório."_s,
    u"O campo \"Linha do Produto\" é de preenchimento obrigatório."_s,
    u"O campo \"Tipo de Produto\" é de preenchimento obrigatório."_s,
};

} // namespace

// Qt Test runs init and cleanup around every test function and every data row, so each row starts
// on its own database and a blank fake screen.
class TestEncomendaRegras : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Fake screen the rules write to. Its base.mostrados records, in order, each message and
    // cascade step shown, and the tests compare that list whole.
    TelaEncomendaFalsa tela;

    // A stored made-to-order product of supplier 7: type MESA, name LUA, line AÇO, height only.
    void produto_gravado(const QString& familia = u"01999999"_s)
    {
        db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_fal3_fkey, prod_sell_price, prod_buy__pric, "
                 u"prod_unit, prod_tipr_fkey, prod_lnprd_id, prod_cubagem_altura, prod_dimensoes, prod_acabamento, "
                 u"prod_designer, prod_defa_tax1, prod_defa_tax3, prod_trib_situ_a, prod_trib_situ, prod_fisc_clas) "
                 u"VALUES ('##00000000000005', 'Antiga', '"_s
                 + familia
                 + u"', 12.5, 7.25, 'KG', 'T2', 2, 30, ' velho ', ' Laca ', ' ANA ', 18, 2, '1', '41', "
                   u"'12345678')"_s);
        // The extension row holds the name and the additional text, both padded so the load's
        // trimming shows.
        db->exec(u"INSERT INTO Product_Extensao (prext_prod_fkey, prext_varchar_01, prext_varchar_02) VALUES "
                 u"('##00000000000005', ' LUA ', ' tampo de vidro ')"_s);
        // Preferred quotation of distributor key 01000007; the load shows its code, 000007, in the
        // supplier field.
        db->exec(u"INSERT INTO Product_Quotation (proq_pkey, proq_id, proq_prod_fkey, proq_dist_fkey, "
                 u"proq_preferencial, proq_sequ) VALUES (NEWID(), 1, '##00000000000005', '01000007', 1, 1)"_s);
        // Supplier's reference, padded; the load reads it back as R-9.
        db->exec(u"INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe) VALUES "
                 u"('##00000000000005', '01000007', ' R-9 ')"_s);
    }

private slots:
    // Runs for every row: a new database with the made-to-order cadastre, a blank fake screen so
    // mostrados starts empty, and JanelaFalsa installed as the pending-items window.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        cadastro_encomenda(*db);
        tela = TelaEncomendaFalsa();
        JanelaFalsa::instalar();
    }
    void cleanup()
    {
        // The authorisation window is emptied before the database goes, so the next test starts
        // with none set.
        Cls_Security::Definir_Janela_Autorizacao({});
        db.reset();
    }

    // An absent or empty FACTORY_DEFAULT disables the save. Any non-empty value enables it, even
    // XYZ, which names no manufacturer.
    void fabricante_padrao_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("ausente") << "<ausente>" << false;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("um que não existe") << "XYZ" << true;
        QTest::newRow("o cadastrado") << "01000001" << true;
    }
    void fabricante_padrao()
    {
        QFETCH(QString, valor);
        QFETCH(bool, habilitado);
        // The setting is removed first so the "ausente" row really has none; every other row
        // writes it back with its own value.
        db->exec(u"DELETE FROM KYX_Setting WHERE sett_pkey = 'FACTORY_DEFAULT'"_s);
        if (valor != u"<ausente>"_s)
            ajuste(*db, u"FACTORY_DEFAULT"_s, valor);
        ValoresEncomenda v;
        Carregar_Tela(v, tela);
        QCOMPARE(v.salvar_habilitado, habilitado);
        // Only a disabled save shows a message: the warning, with the fake screen's "aviso: "
        // prefix.
        QCOMPARE(tela.base.mostrados,
                 habilitado ? QStringList {}
                            : QStringList { u"aviso: Atenção! Não existe nenhum fabricante padrão configurado para os "
                                            u"Produtos Especiais. Contacte o suporte técnico."_s });
        // The fiscal lists and their defaults are those of the standard screen; the guide's wait.
        QVERIFY(!v.cboUnidade.itens.isEmpty());
        // Defaults of a new product: IPI situation at index 0 and the NCM mask all zeros.
        QCOMPARE(v.cboCST_IPI.indice, 0);
        QCOMPARE(v.mskClass_Fiscal, u"0000.00.00"_s);
        QVERIFY(v.cboTipo_Produto.itens.isEmpty() && v.cboLinhaProduto.itens.isEmpty());
        // Nothing enables the button again.
        Verificar_Fabricante_Padrao(v, tela);
        QCOMPARE(v.salvar_habilitado, habilitado);
    }

    // Only the exact Moty "0072" locks the supplier to 009367, shows the cost and hides the price.
    // A trailing blank ("0072 ") or "72" count as any other document. A Sopo of exactly "003"
    // shows both cost and price; "03" does not.
    void documento_chamador_data()
    {
        QTest::addColumn<QString>("moty");
        QTest::addColumn<QString>("sopo");
        QTest::addColumn<QString>("fornecedor"); // code|description|enabled
        QTest::addColumn<bool>("custo");
        QTest::addColumn<bool>("preco");
        // "0072" alone: supplier filled and locked (enabled 0), cost shown, price hidden.
        QTest::newRow("0072") << "0072"
                              << ""
                              << "009367|Fornecedor da Encomenda|0" << true << false;
        // Sopo "003" adds the price back while the supplier stays locked.
        QTest::newRow("0072 e 003") << "0072"
                                    << "003"
                                    << "009367|Fornecedor da Encomenda|0" << true << true;
        // The key is not trimmed: "0072 " leaves the supplier empty and enabled and hides the
        // cost.
        QTest::newRow("0072 com branco") << "0072 "
                                         << ""
                                         << "||1" << false << true;
        QTest::newRow("72") << "72"
                            << ""
                            << "||1" << false << true;
        QTest::newRow("nenhum") << ""
                                << ""
                                << "||1" << false << true;
        // "003" without "0072": cost and price both visible, supplier free.
        QTest::newRow("só 003") << ""
                                << "003"
                                << "||1" << true << true;
        QTest::newRow("03") << ""
                            << "03"
                            << "||1" << false << true;
    }
    // Moty is applied before Sopo, and both keys are kept exactly as given, blanks included.
    void documento_chamador()
    {
        QFETCH(QString, moty);
        QFETCH(QString, sopo);
        QFETCH(QString, fornecedor);
        QFETCH(bool, custo);
        QFETCH(bool, preco);
        ValoresEncomenda v;
        Aplicar_Moty_Pkey(v, moty, tela);
        Aplicar_Sopo_Pkey(v, sopo);
        QCOMPARE(v.Moty_Pkey, moty);
        QCOMPARE(v.Sopo_Pkey, sopo);
        // Packs code, description and the enabled flag as 0 or 1 so a single compare checks the
        // supplier field against the row's text.
        QCOMPARE(
            u"%1|%2|%3"_s.arg(v.perFornecedor.codigo, v.perFornecedor.descricao).arg(int(v.perFornecedor.habilitado)),
            fornecedor);
        QCOMPARE(v.custo_visivel, custo);
        QCOMPARE(v.preco_visivel, preco);
    }

    // forcar is the value written to DS_FORCAR_PRECO; "<ausente>" leaves the setting out.
    // pendencias is the exact list expected in the window.
    void validacao_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("forcar");
        QTest::addColumn<QStringList>("pendencias");
        QTest::newRow("válida") << "válida"
                                << "1" << QStringList {};
        // All values empty, and the rates set above their limits, so every item is reported, in
        // kTodasPendencias order.
        QTest::newRow("tudo em falta, na ordem") << "vazia"
                                                 << "1" << kTodasPendencias;
        // With DS_FORCAR_PRECO at 0 only the price item (index 12) drops out; the list is items
        // 0–11 followed by items 13–17.
        QTest::newRow("preço sem forçar") << "vazia"
                                          << "0" << QStringList(kTodasPendencias).mid(0, 12) + kTodasPendencias.mid(13);
        // A hidden price is not checked, even at 0.
        QTest::newRow("preço escondido") << "preço escondido"
                                         << "1" << QStringList {};
        QTest::newRow("preço negativo") << "preço negativo"
                                        << "1" << QStringList { kTodasPendencias.at(12) };
        // A visible cost of 0,001 is reported like a missing one.
        QTest::newRow("custo zero à vista") << "custo zero"
                                            << "1" << QStringList { kTodasPendencias.at(13) };
        // The supplier is reported both with the setting absent and with it at 0, while the item's
        // text still says it is forced.
        QTest::newRow("fornecedor, sem ajuste") << "sem fornecedor"
                                                << "<ausente>" << QStringList { kTodasPendencias.at(14) };
        QTest::newRow("fornecedor, ajuste 0") << "sem fornecedor"
                                              << "0" << QStringList { kTodasPendencias.at(14) };
        // A product with a CurrentKey may be saved without a supplier.
        QTest::newRow("fornecedor de um existente") << "existente sem fornecedor"
                                                    << "1" << QStringList {};
        QTest::newRow("referência em branco") << "referência em branco"
                                              << "1" << QStringList { kTodasPendencias.at(15) };
        // Limits that still pass: ICMS rate 99, ICMS base 100, IPI 99,009, ISS 99.
        QTest::newRow("limites das alíquotas") << "limites"
                                               << "1" << QStringList {};
        // One step beyond each limit (99,01, 100,01, 100, 99,5) gives exactly items 8–11.
        QTest::newRow("acima dos limites") << "acima dos limites"
                                           << "1" << kTodasPendencias.mid(8, 4);
    }
    void validacao()
    {
        QFETCH(QString, caso);
        QFETCH(QString, forcar);
        QFETCH(QStringList, pendencias);
        if (forcar != u"<ausente>"_s)
            ajuste(*db, u"DS_FORCAR_PRECO"_s, forcar);
        // Starts from valid values so each case below changes only what it names.
        ValoresEncomenda v = encomenda_valida(tela);
        if (caso == u"vazia"_s) {
            // The empty case replaces everything, then makes the cost visible and sets the four
            // rates over their limits so their items are reported too.
            v = ValoresEncomenda();
            v.custo_visivel = true;
            v.txtAliquota_ICMS = u"99,01"_s;
            v.txtBase_ICMS = u"100,01"_s;
            v.txtAliquota_IPI = u"100"_s;
            v.txtTax3_Rate = u"99,5"_s;
        } else if (caso == u"preço escondido"_s) {
            v.preco_visivel = false;
            v.txtSell_Pric = u"0"_s;
        } else if (caso == u"preço negativo"_s) {
            v.txtSell_Pric = u"-1"_s;
        } else if (caso == u"custo zero"_s) {
            v.custo_visivel = true;
            v.txtCusto = u"0,001"_s;
        } else if (caso == u"sem fornecedor"_s) {
            v.perFornecedor = {};
        } else if (caso == u"existente sem fornecedor"_s) {
            v.perFornecedor = {};
            v.CurrentKey = u"##00000000000001"_s;
        } else if (caso == u"referência em branco"_s) {
            v.txtReferencia_Fornecedor = u"   "_s;
        } else if (caso == u"limites"_s) {
            v.txtAliquota_ICMS = u"99"_s;
            v.txtBase_ICMS = u"100"_s;
            v.txtAliquota_IPI = u"99,009"_s;
            v.txtTax3_Rate = u"99"_s;
        } else if (caso == u"acima dos limites"_s) {
            v.txtAliquota_ICMS = u"99,01"_s;
            v.txtBase_ICMS = u"100,01"_s;
            v.txtAliquota_IPI = u"100"_s;
            v.txtTax3_Rate = u"99,5"_s;
        }
        // Cleared before the check so a value left by an earlier test cannot show through.
        JanelaFalsa::botao_habilitado = false;
        const bool resultado = ValuesValidation(v, tela);
        // Pending items go only to JanelaFalsa; nothing reaches the screen's message list.
        QVERIFY(tela.base.mostrados.isEmpty());
        QCOMPARE(resultado, pendencias.isEmpty());
        QStringList mostradas;
        // Each shown item carries a trailing " (…)" that is cut at its last " (". For example "CST
        // PIS (x)" compares as "CST PIS".
        for (const QString& item : JanelaFalsa::itens)
            mostradas << item.left(item.lastIndexOf(u" ("_s));
        QCOMPARE(mostradas, pendencias);
        // The window is shown exactly once when anything is pending, and never otherwise.
        QCOMPARE(JanelaFalsa::exibicoes, pendencias.isEmpty() ? 0 : 1);
    }

    // A stored made-to-order product: its supplier's guide, its type, name, line, designer,
    // prices, cubage and extension texts, descriptions rebuilt; the save allowed.
    void carga_de_um_item_de_encomenda()
    {
        produto_gravado();
        ValoresEncomenda v;
        Carregar_Tela(v, tela);
        // false: changing a product outside the made-to-order family is not allowed for this load.
        KYXLoad(v, u"##00000000000005"_s, false, tela);
        QCOMPARE(v.CurrentKey, u"##00000000000005"_s);
        QVERIFY(v.salvar_habilitado);
        QVERIFY(!v.historico_habilitado);
        // The load cascades in this order: supplier, then type, then name. Each step is logged by
        // the fake screen.
        QCOMPARE(tela.base.mostrados,
                 (QStringList { u"cascata: fornecedor 000007"_s, u"cascata: tipo"_s, u"cascata: nome LUA"_s }));
        QVERIFY(v.modo_guia);
        QCOMPARE(v.perFornecedor.codigo, u"000007"_s);
        QCOMPARE(v.txtReferencia_Fornecedor, u"R-9"_s);
        QCOMPARE(Descricao_Tipo(v.cboTipo_Produto.texto()), u"MESA"_s);
        QCOMPARE(v.cboNome_Produto, u"LUA"_s);
        QCOMPARE(v.txtInfo_Adiconal, u"tampo de vidro"_s);
        // The line's text begins with "LINHA AÇO "; only its first ten characters are compared.
        QCOMPARE(v.cboLinhaProduto.texto().left(10), u"LINHA AÇO "_s);
        QCOMPARE(v.cboDesigner, u"ANA"_s);
        QCOMPARE(v.txtAcabamento, u"Laca"_s);
        // Numero_Texto_SQL writes a number with two decimals and a point, so 12,5 and 12.5 both
        // compare as 12.50.
        QCOMPARE(mod_Coletor::Numero_Texto_SQL(v.txtSell_Pric, 2), u"12.50"_s);
        QCOMPARE(mod_Coletor::Numero_Texto_SQL(v.txtCusto, 2), u"7.25"_s);
        QCOMPARE(v.cboUnidade.texto().left(2), u"KG"_s);
        // The ISS rate comes from prod_defa_tax3 (2).
        QCOMPARE(v.txtTax3_Rate.toDouble(), 2.0);
        QCOMPARE(v.cboSituacao_Trib_A.texto().left(1), u"1"_s);
        QCOMPARE(v.cboSituacao_Trib_B.texto().left(2), u"41"_s);
        // The stored 12345678 comes back in the 0000.00.00 mask.
        QCOMPARE(v.mskClass_Fiscal, u"1234.56.78"_s);
        // Height alone: the other two read 0, and the text follows the values.
        QCOMPARE(mod_Coletor::Numero_Texto_SQL(v.txtCubagem[0], 2), u"0.00"_s);
        QCOMPARE(mod_Coletor::Numero_Texto_SQL(v.txtCubagem[1], 2), u"0.00"_s);
        QCOMPARE(mod_Coletor::Numero_Texto_SQL(v.txtCubagem[2], 2), u"30.00"_s);
        QCOMPARE(v.txtDimensoes, u"30 H"_s);
        // The description joins type, name, dimensions and finish; the technical description
        // appends the additional text.
        QCOMPARE(v.txtDesc_Prod, u"MESA LUA 30 H Laca"_s);
        QCOMPARE(v.txtDescricaoTecnica, u"MESA LUA 30 H Laca tampo de vidro"_s);
    }

    // Refusal happens for a family other than the made-to-order one, or for a key of no product,
    // unless the change is allowed. The key with an apostrophe must be taken as an unknown key.
    void carga_de_outra_familia_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("familia");
        QTest::addColumn<bool>("alteracao");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("encomenda") << "##00000000000005"
                                   << "01999999" << false << true;
        QTest::newRow("outra família") << "##00000000000005"
                                       << "01030101" << false << false;
        QTest::newRow("outra família, alteração permitida") << "##00000000000005"
                                                            << "01030101" << true << true;
        QTest::newRow("chave inexistente") << "##00000000000077"
                                           << "01999999" << false << false;
        QTest::newRow("chave inexistente, permitida") << "##00000000000077"
                                                      << "01999999" << true << true;
        // SQL text inside the key: treated as a key of no product, and the single Product row is
        // still there afterwards.
        QTest::newRow("chave com apóstrofo") << "'; DELETE FROM Product --"
                                             << "01999999" << false << false;
    }
    void carga_de_outra_familia()
    {
        QFETCH(QString, chave);
        QFETCH(QString, familia);
        QFETCH(bool, alteracao);
        QFETCH(bool, habilitado);
        produto_gravado(familia);
        ValoresEncomenda v;
        Carregar_Tela(v, tela);
        KYXLoad(v, chave, alteracao, tela);
        QCOMPARE(v.salvar_habilitado, habilitado);
        // kNaoEncomenda is shown exactly when the save ends disabled.
        QCOMPARE(tela.base.mostrados.contains(u"aviso: "_s + kNaoEncomenda), !habilitado);
        // Filled all the same when it exists; a key of none leaves CurrentKey as it was.
        QCOMPARE(v.CurrentKey, chave == u"##00000000000005"_s ? chave : QString());
        QCOMPARE(v.cboNome_Produto, chave == u"##00000000000005"_s ? u"LUA"_s : QString());
        // Whatever the key, the load never adds or removes a product.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 1);
        // A save button once disabled stays so.
        if (!habilitado) {
            // Even a second load of the right key with changes allowed does not enable the save
            // again.
            KYXLoad(v, u"##00000000000005"_s, true, tela);
            QVERIFY(!v.salvar_habilitado);
        }
    }

    // The family setting empty and no product: nothing to refuse, a save creates one.
    void carga_sem_familia_configurada()
    {
        // Without PROD_DESCARTAVEL_FAL3 there is no family to compare, so even the unknown key
        // "nada" leaves the save enabled and shows nothing.
        db->exec(u"DELETE FROM KYX_Setting WHERE sett_pkey = 'PROD_DESCARTAVEL_FAL3'"_s);
        ValoresEncomenda v;
        Carregar_Tela(v, tela);
        KYXLoad(v, u"nada"_s, false, tela);
        QVERIFY(v.salvar_habilitado);
        QVERIFY(v.CurrentKey.isEmpty());
        QVERIFY(tela.base.mostrados.isEmpty());
    }

    // The supplier's guide lost the product's type; no preferred quotation; no extension row.
    void carga_sem_tipo_nem_fornecedor()
    {
        produto_gravado();
        // The guide of distributor 01000007 keeps a row but loses type T2. The type stays
        // unselected, the cascade skips the type step, and the description loses MESA.
        db->exec(u"DELETE FROM BELQON_Produtos_Guia WHERE belqon_progu_tipr_fkey = 'T2'"_s);
        db->exec(u"INSERT INTO BELQON_Produtos_Guia (belqon_progu_dist_fkey, belqon_progu_tipr_fkey, "
                 u"belqon_progu_nome) VALUES ('01000007', 'T3', 'BANCO')"_s);
        ValoresEncomenda v;
        Carregar_Tela(v, tela);
        KYXLoad(v, u"##00000000000005"_s, false, tela);
        QVERIFY(!v.cboTipo_Produto.selecionado());
        QCOMPARE(v.txtDesc_Prod, u"LUA 30 H Laca"_s);
        QCOMPARE(tela.base.mostrados, (QStringList { u"cascata: fornecedor 000007"_s, u"cascata: nome LUA"_s }));

        // Without the quotation there is no supplier, so the guide and its types stay empty.
        // Without the extension row the name typed beforehand is kept.
        db->exec(u"DELETE FROM Product_Quotation"_s);
        db->exec(u"DELETE FROM Product_Extensao"_s);
        ValoresEncomenda w;
        Carregar_Tela(w, tela);
        w.cboNome_Produto = u"digitado"_s;
        // The fake screen is shared by both loads, so the first load's messages are cleared first.
        tela.base.mostrados.clear();
        KYXLoad(w, u"##00000000000005"_s, false, tela);
        QVERIFY(tela.base.mostrados.isEmpty());
        QVERIFY(w.perFornecedor.codigo.isEmpty() && w.cboTipo_Produto.itens.isEmpty());
        QCOMPARE(w.cboNome_Produto, u"digitado"_s);
    }

    // Pictures fill the holders; tags stay empty; a NULL column empties its holder.
    void carga_das_fotos()
    {
        produto_gravado();
        // The picture is bound as a parameter, so the bytes are stored as they are.
        db->connection().execute(u"UPDATE Product SET prod_picture_small = ? WHERE prod_pkey = '##00000000000005'"_s,
                                 nullptr, { QByteArray("pequena") });
        ValoresEncomenda v;
        Carregar_Tela(v, tela);
        // Put in the large holder so the test can see the NULL column empty it.
        v.imgFoto[1].imagem = "antiga";
        KYXLoad(v, u"##00000000000005"_s, false, tela);
        QCOMPARE(v.imgFoto[0].imagem, QByteArray("pequena"));
        QVERIFY(v.imgFoto[1].imagem.isEmpty());
        QVERIFY(v.imgFoto[0].tag.isEmpty() && v.imgFoto[1].tag.isEmpty());
    }
};

// GUI-less main: these rules run without widgets, on the fake screen.
QTEST_GUILESS_MAIN(TestEncomendaRegras)
#include "tst_encomenda_regras.moc"
