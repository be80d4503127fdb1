// The made-to-order product's save: its key series, the columns it writes differently from the
// standard screen, its extension row, the cost log of an existing product, the quotation's price;
// every write in one level, so that a failure anywhere leaves the database as it was.
#include "core/mod_Coletor.h"
#include "disposable_products/Encomenda_Regras.h"
#include "tests/disposable_products/tela_encomenda_falsa.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace encomenda;

namespace {

// tabelas() dumps these tables before and after a failed save; equal text shows that nothing was
// left behind.
const QStringList kTabelas
    = { u"Product"_s,           u"Product_Extensao"_s,    u"Produto_Custo_Log"_s, u"Produto_Preco_Log"_s,
        u"Product_Quotation"_s, u"Distributor_Product"_s, u"Customer_Product"_s,  u"Product_Historicos_Fiscais"_s };

// The first key of the series: "##" followed by 1 zero-padded to 14 digits.
const QString kChave = u"##00000000000001"_s;

} // namespace

class TestEncomendaGravacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // The fake screen. Its base.mostrados collects every message the save shows, and the tests
    // compare that list.
    TelaEncomendaFalsa tela;
    // Holds the picture files that completo() points the two image tags at. It lives as long as
    // the test object, so the files stay there between tests.
    QTemporaryDir pasta;

    // Builds one line per table in kTabelas, so a whole database state can be compared as a single
    // string.
    QString tabelas()
    {
        QString texto;
        for (const QString& tabela : kTabelas)
            texto += tabela + u": "_s + db->table_text(tabela) + u'\n';
        return texto;
    }

    // Returns the path of the written file. It returns an empty string if the file cannot be
    // opened or fewer bytes than given are written.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return f.fileName();
    }

    // A new product with everything the save writes: cubage, extension texts, fiscal history,
    // supplier with reference, both pictures, cost and price shown.
    ValoresEncomenda completo()
    {
        // The price "12,349" uses a comma decimal. The product keeps 12.349, while the quotation
        // expects 12.34, so the quotation cuts the price to two decimals rather than rounding it
        // to 12.35.
        ValoresEncomenda v = encomenda_valida(tela);
        v.custo_visivel = true;
        v.txtCusto = u"7,5"_s;
        v.txtSell_Pric = u"12,349"_s;
        v.txtAliquota_ICMS = u"18"_s;
        v.txtAliquota_IPI = u"5"_s;
        v.txtCubagem[0] = u"10"_s;
        v.txtCubagem[1] = u"20"_s;
        v.txtCubagem[2] = u"30"_s;
        // Expected results: the dimensions text is "10 x 20 x 30 H", and the cubage is stored as
        // height 30, width 10 and length 20.
        Montar_Dimensoes(v);
        // The spaces are kept in the extension row (" LUA "), but the description is built without
        // them ("MESA LUA ...").
        v.cboNome_Produto = u" LUA "_s;
        v.txtInfo_Adiconal = u" com gaveta "_s;
        // Twenty-seven characters with spaces. The supplier link expects "REF-0123456789-ABCDE":
        // trimmed and cut to 20 characters.
        v.txtReferencia_Fornecedor = u" REF-0123456789-ABCDEFGHIJ "_s;
        v.cboHistorico.indice = 1;
        v.cboHistorico_Usar.indice = 0;
        // The saved picture columns must hold these files' bytes, "pequena" and "grande".
        v.imgFoto[0].tag = arquivo(u"p.jpg"_s, "pequena");
        v.imgFoto[1].tag = arquivo(u"g.jpg"_s, "grande");
        Montar_Textos(v);
        return v;
    }

    // Reads the given column expression for one key, by default the first key of the series.
    QString produto(const QString& colunas, const QString& chave = kChave)
    {
        return db->raw_text(u"SELECT "_s + colunas + u" FROM Product WHERE prod_pkey = '"_s + chave + u"'"_s);
    }

    // An existing made-to-order product with an extension row, loaded into a valid screen.
    ValoresEncomenda existente()
    {
        // Product "##00000000000009" starts with cost 6.4321. The hidden-cost case expects this
        // value to stay on the product while the log records 6.43.
        db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_buy__pric, prod_desc, prod_fal3_fkey) VALUES "
                 u"('##00000000000009', 'ANTIGO', 6.4321, 'Antigo', '01999999')"_s);
        db->exec(u"INSERT INTO Product_Extensao (prext_prod_fkey, prext_varchar_01) VALUES ('##00000000000009', "
                 u"'velho')"_s);
        ValoresEncomenda v = completo();
        // Loading fills the screen from the database. The fields after it are chosen again so that
        // the loaded values pass the save's checks.
        KYXLoad(v, u"##00000000000009"_s, false, tela);
        v.cboTipo_Produto.selecionar_prefixo(u"MESA"_s, 4);
        tela.Tipo_Escolhido(v);
        v.cboNome_Produto = u" LUA "_s;
        tela.Nome_Escolhido(v);
        v.cboLinhaProduto.indice = 0;
        v.txtReferencia_Fornecedor = u"REF-9"_s;
        for (Lista* lista :
             { &v.cboUnidade, &v.cboSituacao_Trib_A, &v.cboSituacao_Trib_B, &v.cboCST_PIS, &v.cboCST_COFINS })
            lista->indice = 0;
        v.mskClass_Fiscal = disposable_products::ncm_como_exibido(u"12345678"_s);
        // Clears the messages left by loading, so each test sees only the messages from its own
        // save.
        tela.base.mostrados.clear();
        return v;
    }

private slots:
    // Every test starts with a fresh database, a fresh screen and the fake window installed.
    // falha_em_cada_comando calls cleanup and init itself to reset all of them between attempts.
    void init()
    {
        QVERIFY(pasta.isValid());
        db = std::make_unique<testsupport::SharedDatabase>();
        cadastro_encomenda(*db);
        tela = TelaEncomendaFalsa();
        JanelaFalsa::instalar();
    }
    void cleanup()
    {
        // Clears the authorization window, so no test leaves it set for the next one.
        Cls_Security::Definir_Janela_Autorizacao({});
        db.reset();
    }

    void chave_data()
    {
        QTest::addColumn<QString>("prefixo");
        QTest::addColumn<QString>("existente");
        QTest::addColumn<QString>("esperada");
        // "<ausente>" means the prefix setting is not written at all. A prefix setting does not
        // change the "##" series, and keys of another prefix do not count toward the next number.
        QTest::newRow("sem ajuste") << "<ausente>"
                                    << "" << kChave;
        QTest::newRow("ajuste de outro prefixo") << "AB"
                                                 << "" << kChave;
        // With "##00000000000041" already present, the next key is one higher: "##00000000000042".
        QTest::newRow("a seguinte") << "AB"
                                    << "##00000000000041"
                                    << "##00000000000042";
        QTest::newRow("outro prefixo não conta") << ""
                                                 << "AB00000000000077" << kChave;
    }
    void chave()
    {
        QFETCH(QString, prefixo);
        QFETCH(QString, existente);
        QFETCH(QString, esperada);
        if (prefixo != u"<ausente>"_s)
            ajuste(*db, u"ERP_PRDESCTV_KEY_PREFIX"_s, prefixo);
        if (!existente.isEmpty())
            db->exec(u"INSERT INTO Product (prod_pkey, prod_bar__code) VALUES ('"_s + existente + u"', 'X')"_s);
        ValoresEncomenda v = encomenda_valida(tela);
        QVERIFY2(KYXSave(v, tela), qPrintable(tela.base.mostrados.join(u'\n')));
        QCOMPARE(v.CurrentKey, esperada);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product WHERE prod_pkey = '"_s + esperada + u"'"_s).toInt(), 1);
    }

    void produto_novo_completo()
    {
        // FACTORY_DEFAULT "XYZ" is expected in prod_fact_fkey. The database name is cleared right
        // after the save and before any check, because a failing check returns early and would
        // otherwise leave the name set for later tests.
        ajuste(*db, u"FACTORY_DEFAULT"_s, u"XYZ"_s);
        mod_Coletor::gsDatabase_Name = u"TIRMALEO"_s;
        ValoresEncomenda v = completo();
        // Recording starts before the save, so every statement the save runs is captured.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        const bool gravou = KYXSave(v, tela);
        mod_Coletor::gsDatabase_Name.clear();
        QVERIFY2(gravou, qPrintable(tela.base.mostrados.join(u'\n')));
        QVERIFY(tela.base.mostrados.isEmpty());
        QCOMPARE(v.CurrentKey, kChave);
        // The cost "7,5" becomes 7.5 and the price "12,349" becomes 12.349. The long description
        // appends the additional text " com gaveta " to the short one, trimmed.
        QCOMPARE(produto(u"prod_bar__code || '|' || prod_fal3_fkey || '|' || prod_fact_fkey || '|' || prod_buy__pric "
                         u"|| '|' || prod_sell_price || '|' || prod_spti_fkey || '|' || prod_acabado || '|' || "
                         u"prod_service || '|' || prod_cubagem_altura || '|' || prod_cubagem_largura || '|' || "
                         u"prod_cubagem_comprimento || '|' || prod_tipr_fkey || '|' || prod_lnprd_id || '|' || "
                         u"prod_dimensoes || '|' || prod_desc || '|' || prod_desc_tecn"_s),
                 u"DS-0001|01999999|XYZ|7.5|12.349|01|1|0|30|10|20|T2|2|10 x 20 x 30 H|MESA LUA 10 x 20 x 30 H|"
                 u"MESA LUA 10 x 20 x 30 H com gaveta"_s);
        QCOMPARE(db->raw_text(u"SELECT prext_prod_fkey || '|' || prext_varchar_01 || '|' || prext_varchar_02 FROM "
                              u"Product_Extensao"_s),
                 kChave + u"| LUA | com gaveta "_s);
        // A new product: no cost log; never a price log or a customer link.
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s).toInt(), 0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Produto_Preco_Log"_s).toInt(), 0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Customer_Product"_s).toInt(), 0);
        QCOMPARE(db->raw_text(u"SELECT prhi_prod_fkey || '|' || prhi_hifs_id || '|' || prhi_uso FROM "
                              u"Product_Historicos_Fiscais"_s),
                 kChave + u"|12|S"_s);
        // The quotation row expects supplier "01000007", price 12.34 (cut from 12.349), IPI 5,
        // ICMS 18, and the preferred flag set.
        QCOMPARE(db->raw_text(u"SELECT proq_dist_fkey || '|' || proq_unit_pric || '|' || proq_ipi || '|' || proq_icms "
                              u"|| '|' || proq_preferencial FROM Product_Quotation"_s),
                 u"01000007|12.34|5|18|1"_s);
        QCOMPARE(db->raw_text(u"SELECT disp_dist_fkey || '|' || disp_refe || '|' || disp_prod_desc FROM "
                              u"Distributor_Product"_s),
                 u"01000007|REF-0123456789-ABCDE|"_s);
        QCOMPARE(db->scalar(u"SELECT prod_picture_small FROM Product"_s).toByteArray(), QByteArray("pequena"));
        QCOMPARE(db->scalar(u"SELECT prod_picture_large FROM Product"_s).toByteArray(), QByteArray("grande"));

        // The statement's order: cubage after the dimensions text, type and line closing it.
        const QStringList insercao = testsupport::comandos_com(gravadora, u"INSERT INTO Product ("_s);
        QCOMPARE(insercao.size(), 1);
        const QString colunas = insercao.first().section(u'(', 1, 1).section(u')', 0, 0);
        QVERIFY2(colunas.contains(u"prod_dimensoes, prod_cubagem_altura, prod_cubagem_largura, "
                                  u"prod_cubagem_comprimento, prod_acabamento"_s),
                 qPrintable(colunas));
        QVERIFY2(colunas.endsWith(u"prod_designer, prod_tipr_fkey, prod_lnprd_id"_s), qPrintable(colunas));
        // Every write inside the one level.
        for (const QString& verbo : { u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s })
            for (const QString& sql : testsupport::comandos_com(gravadora, verbo))
                QVERIFY2(sql.startsWith(u"[T] "_s), qPrintable(sql));
    }

    // The extension row inserted, then updated (every row of the product), its texts as typed;
    // an existing product's save writes one cost log, after the product's statement.
    void atualizacao_data()
    {
        QTest::addColumn<bool>("custo_visivel");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("log");
        // When the cost is visible, the typed "8,25" is written and logged as 8.25. When it is
        // hidden, the product keeps 6.4321 and the log records 6.43.
        QTest::newRow("custo à vista") << true << "8.25"
                                       << "8.25";
        QTest::newRow("custo escondido") << false << "6.4321"
                                         << "6.43";
    }
    void atualizacao()
    {
        QFETCH(bool, custo_visivel);
        QFETCH(QString, custo);
        QFETCH(QString, log);
        // A second extension row for the same product. The expected result shows both rows with
        // the new texts, so the update covers every row of the product, not just one.
        db->exec(u"INSERT INTO Product_Extensao (prext_prod_fkey, prext_varchar_01) VALUES ('##00000000000009', "
                 u"'duplicada')"_s);
        ValoresEncomenda v = existente();
        v.custo_visivel = custo_visivel;
        if (custo_visivel)
            v.txtCusto = u"8,25"_s;
        v.txtInfo_Adiconal = u" nova "_s;
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY2(KYXSave(v, tela), qPrintable(tela.base.mostrados.join(u'\n')));
        QCOMPARE(v.CurrentKey, u"##00000000000009"_s);
        QCOMPARE(produto(u"prod_bar__code || '|' || prod_buy__pric || '|' || prod_fal3_fkey"_s, v.CurrentKey),
                 u"ANTIGO|"_s + custo + u"|01999999"_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(prext_varchar_01 || ':' || prext_varchar_02, ',') FROM "
                              u"Product_Extensao"_s),
                 u" LUA : nova , LUA : nova "_s);
        QCOMPARE(db->raw_text(u"SELECT group_concat(prclg_custo || '|' || prclg_fonte || '|' || prclg_observacoes) "
                              u"FROM Produto_Custo_Log"_s),
                 log + u"|Tela de F6 - Cadastro de Produtos|frm_DirectSell_BELQON.KYXSave()"_s);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Produto_Preco_Log"_s).toInt(), 0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Historicos_Fiscais"_s).toInt(), 0);
        // Finds the first update of Product and the last insert into the cost log. The check below
        // requires the log to come after the product's statement.
        qsizetype produto_em = -1;
        qsizetype log_em = -1;
        for (qsizetype i = 0; i < gravadora.comandos.size(); ++i) {
            if (gravadora.comandos[i].startsWith(u"UPDATE Product SET"_s) && produto_em < 0)
                produto_em = i;
            if (gravadora.comandos[i].contains(u"Produto_Custo_Log"_s) && gravadora.comandos[i].startsWith(u"INSERT"_s))
                log_em = i;
        }
        QVERIFY(produto_em >= 0 && log_em > produto_em);
        // The update writes the cost column only when the cost is visible.
        QCOMPARE(gravadora.comandos[produto_em].contains(u"prod_buy__pric"_s), custo_visivel);
    }

    // The quotation's price: the sale price, or the cost when only the cost shows.
    void preco_da_cotacao_data()
    {
        QTest::addColumn<bool>("preco_visivel");
        QTest::addColumn<bool>("custo_visivel");
        QTest::addColumn<QString>("preco");
        // The quotation's price and its cost without tax both receive the same value. The
        // product's cost is 0 whenever the cost is hidden.
        QTest::newRow("preço") << true << false << "12.34";
        QTest::newRow("ambos") << true << true << "12.34";
        QTest::newRow("só o custo") << false << true << "7.5";
    }
    void preco_da_cotacao()
    {
        QFETCH(bool, preco_visivel);
        QFETCH(bool, custo_visivel);
        QFETCH(QString, preco);
        ValoresEncomenda v = completo();
        v.preco_visivel = preco_visivel;
        v.custo_visivel = custo_visivel;
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(db->raw_text(u"SELECT proq_unit_pric || '|' || proq_cust_sem_imposto FROM Product_Quotation"_s),
                 preco + u'|' + preco);
        QCOMPARE(produto(u"prod_buy__pric"_s), custo_visivel ? u"7.5"_s : u"0"_s);
    }

    // Without a supplier found, an existing product's save deletes the company's own "supplier"
    // rows and writes neither quotation nor link; an empty reference writes no link.
    void fornecedor_e_referencia()
    {
        ValoresEncomenda v = existente();
        db->exec(u"INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe) VALUES "
                 u"('##00000000000009', '01000007', 'OLD')"_s);
        // A reference of only spaces counts as empty. The existing link "OLD" must be gone after
        // the save, and one quotation is written.
        v.txtReferencia_Fornecedor = u"  "_s;
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Distributor_Product"_s).toInt(), 0);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Quotation"_s).toInt(), 1);
        // With no supplier at all, a second save leaves the quotation count at 1: it adds no
        // quotation and does not remove the earlier one.
        v.perFornecedor = {};
        QVERIFY(KYXSave(v, tela));
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Quotation"_s).toInt(), 1);
    }

    void sem_padrao_de_codigo()
    {
        // Turns off the code schema for made-to-order products. The save must stop with the
        // warning, before it writes anything or gives out a key.
        db->exec(u"UPDATE Product_Code_Schema SET paco_use_descartavel = 0"_s);
        ValoresEncomenda v = completo();
        const QString antes = tabelas();
        QVERIFY(!KYXSave(v, tela));
        QCOMPARE(tela.base.mostrados, QStringList { u"aviso: Nenhum Padrão de Código foi especificado."_s });
        QCOMPARE(tabelas(), antes);
        QVERIFY(v.CurrentKey.isEmpty());
    }

    // A failure at any statement of a new product's save: everything undone, the error box, the
    // product still new; the next save inserts.
    void falha_em_cada_comando_data()
    {
        QTest::addColumn<bool>("novo");
        QTest::newRow("novo") << true;
        QTest::newRow("existente") << false;
    }
    void falha_em_cada_comando()
    {
        QFETCH(bool, novo);
        int comandos = 0;
        // Fails statement n on attempt n, starting over from a fresh database each time. The first
        // n whose save succeeds is past the last statement, so the save ran n - 1 statements. Each
        // failure must show one error box, leave the tables and the key as they were, and close
        // the level. The save that follows must then succeed.
        for (int n = 1;; ++n) {
            cleanup();
            init();
            ValoresEncomenda v = novo ? completo() : existente();
            const QString chave = v.CurrentKey;
            const QString antes = tabelas();
            db->fail_statement(n);
            if (KYXSave(v, tela)) {
                comandos = n - 1;
                break;
            }
            QCOMPARE(tela.base.mostrados.size(), 1);
            QVERIFY2(tela.base.mostrados.first().startsWith(u"erro: Ocorreu a falha abaixo:\n\nFalha simulada"_s),
                     qPrintable(tela.base.mostrados.first()));
            QCOMPARE(tabelas(), antes);
            QCOMPARE(v.CurrentKey, chave);
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
            QVERIFY(!db->connection().in_transaction());
            QVERIFY(KYXSave(v, tela));
        }
        qInfo("the save runs %d statements", comandos);
        // Requires more than ten statements, which shows the loop went through many failure points
        // rather than passing on its first attempts.
        QVERIFY(comandos > 10);
    }

    // A picture file that is there but cannot be read: nothing is written, the error box says
    // why, and the product is still new.
    void foto_que_nao_se_le()
    {
        // Exists as a plain file, yet every read of it fails.
        const QString ilegivel = u"/proc/self/mem"_s;
        if (!QFileInfo(ilegivel).isFile())
            QSKIP("no file here that exists and cannot be read");
        ValoresEncomenda v = completo();
        v.imgFoto[1].tag = ilegivel;
        const QString antes = tabelas();
        QVERIFY(!KYXSave(v, tela));
        QCOMPARE(tela.base.mostrados.size(), 1);
        QVERIFY2(
            tela.base.mostrados.first().startsWith(u"erro: Ocorreu a falha abaixo:\n\nNão foi possível ler a imagem"_s),
            qPrintable(tela.base.mostrados.first()));
        QCOMPARE(tabelas(), antes);
        QVERIFY(v.CurrentKey.isEmpty());
    }

    void produto_removido_no_meio()
    {
        ValoresEncomenda v = existente();
        // Removes the product after it was loaded. The update then matches no row, so the save is
        // reported as not updated, and the empty extension table shows that the extension write
        // was undone too.
        db->exec(u"DELETE FROM Product"_s);
        db->exec(u"DELETE FROM Product_Extensao"_s);
        const QString antes = tabelas();
        // Queues the answer the confirmation question will receive.
        tela.base.respostas_gravacao = { TelaEncomenda::Resposta::Sim };
        cmdClose_Click(v, tela);
        // No window may be opened when the save fails.
        QVERIFY2(JanelaFalsa::itens.isEmpty(), qPrintable(JanelaFalsa::itens.join(u'|')));
        QVERIFY(!v.Sucess);
        QVERIFY(v.salvar_habilitado);
        QCOMPARE(
            tela.base.mostrados,
            (QStringList { u"pergunta: Confirma a gravação dos dados?"_s, u"crítico: Registro não atualizado!"_s }));
        QCOMPARE(tabelas(), antes);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product_Extensao"_s).toInt(), 0);
    }

    void confirmacao_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("gravou");
        QTest::newRow("sim") << int(TelaEncomenda::Resposta::Sim) << true;
        QTest::newRow("não") << int(TelaEncomenda::Resposta::Nao) << false;
    }
    void confirmacao()
    {
        QFETCH(int, resposta);
        QFETCH(bool, gravou);
        ValoresEncomenda v = encomenda_valida(tela);
        tela.base.respostas_gravacao = { TelaEncomenda::Resposta(resposta) };
        cmdClose_Click(v, tela);
        // "Sim" saves the product and disables the save button. "Não" writes nothing and leaves
        // the button enabled.
        QCOMPARE(v.Sucess, gravou);
        QCOMPARE(v.salvar_habilitado, !gravou);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), gravou ? 1 : 0);

        // A save button a check disabled refuses without asking.
        ValoresEncomenda w = encomenda_valida(tela);
        w.salvar_habilitado = false;
        cmdClose_Click(w, tela);
        QVERIFY(tela.base.mostrados.isEmpty() && !w.Sucess);
    }

    // The reads the save draws from run inside its level, with the server's lock hints.
    void leituras_sob_bloqueio()
    {
        ValoresEncomenda v = completo();
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        QVERIFY(KYXSave(v, tela));
        // At least three locked reads are expected. Each must carry the four-character "[T] "
        // mark, and it is stripped before the statement's plan is asked for on the inner
        // connection.
        const QStringList sorteios = testsupport::comandos_com(gravadora, u"UPDLOCK"_s);
        QVERIFY2(sorteios.size() >= 3, qPrintable(sorteios.join(u'\n')));
        for (const QString& sql : sorteios) {
            QVERIFY2(sql.startsWith(u"[T] "_s), qPrintable(sql));
            // Any full scan in the plan must go through an index.
            for (const QString& passo : testsupport::query_plan(gravadora.interna(), sql.mid(4)))
                QVERIFY2(!passo.startsWith(u"SCAN "_s) || passo.contains(u"INDEX"_s),
                         qPrintable(sql + u": "_s + passo));
        }
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestEncomendaGravacao)
#include "tst_encomenda_gravacao.moc"
