// The price-update list, its review through the form the host supplies, and the price update:
// costs, the ten prices from markups or a formula, logs, invoice marks and the kits above.
#include "core/mod_Coletor.h"
#include "platform/Error.h"
#include "products/Cls_Product.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keys of the test products: P1 and P2 are plain products, while KIT and KIT2 get a composition or
// a mount in the kit tests. FIIN is the key of the single incoming invoice that nota() inserts.
const QString P1 = u"##00000000000001"_s;
const QString P2 = u"##00000000000002"_s;
const QString KIT = u"##00000000000003"_s;
const QString KIT2 = u"##00000000000004"_s;
const QString FIIN = u"{F1000000-0000-4000-8000-000000000001}"_s;

// The review form as a test answers it: records the rows, and confirms or not when shown.
class FormaFalsa : public Formulario_Atualiza_Preco
{
public:
    // One list of cells per row added since the last FormatGrid. An ao_mostrar callback may edit
    // these cells to play the user's marks, and TextMatrix reads the edited cells back.
    QList<QStringList> linhas;
    // Counts calls to mostrar_modal. A forced Show leaves it at 0, which is how a test tells that
    // the form was skipped.
    int mostrado = 0;
    // When true, mostrar_modal ends by calling cmdOk_Click, as a user pressing OK would. When
    // false, sucesso stays false and Sucess reports that.
    bool confirmar = true;
    // Runs inside mostrar_modal before the confirm step. Its checks therefore see the rows exactly
    // as Show filled them, and its edits are what Show reads afterwards.
    std::function<void(FormaFalsa&)> ao_mostrar;
    bool sucesso = false;

    // Each Show starts from an empty grid; the count argument is ignored.
    void FormatGrid(qint32&) override { linhas.clear(); }
    void adicionar_linha(const Linha_Atualiza_Preco& l) override { linhas << l.celulas; }
    // Counts a header row above the data rows, so TextMatrix shifts the row down by one. For
    // example, three data rows give Rows() == 4, and rows 1 to 3 read linhas[0] to linhas[2].
    int Rows() const override { return int(linhas.size()) + 1; }
    QString TextMatrix(int row, int col) const override { return linhas.at(row - 1).at(col); }
    void cmdOk_Click() override { sucesso = true; }
    void mostrar_modal() override
    {
        ++mostrado;
        // Reset on every showing, so a confirmed earlier showing cannot make a later unconfirmed
        // one report success.
        sucesso = false;
        if (ao_mostrar)
            ao_mostrar(*this);
        if (confirmar)
            cmdOk_Click();
    }
    bool Sucess() const override { return sucesso; }
};

// The host that Cls_Product_Price reaches through definir_host. It hands out the one FormaFalsa,
// counts form unloads, and collects formula warnings in avisos so tests can compare their text.
class HostFalso : public Host_Atualiza_Preco
{
public:
    FormaFalsa forma;
    int descarregado = 0;
    QStringList avisos;
    Formulario_Atualiza_Preco& gfrmAtualiza_Preco() override { return forma; }
    void descarregar_formulario() override { ++descarregado; }
    void aviso_formula(const QString& m) override { avisos << m; }
};

} // namespace

// Every test gets a fresh database and a fresh host from init. Cleanup detaches the host before it
// drops the database.
class TestProductPrice : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // Kept as a shared pointer so that the same object given to definir_host stays readable by the
    // test.
    std::shared_ptr<HostFalso> host;

    // Runs a statement with positional parameters and discards any result.
    void exec(const QString& sql, const QVariantList& params = {}) { db->connection().execute(sql, nullptr, params); }
    QString texto(const QString& sql) { return db->raw_text(sql); }
    // Inserts a product with the given cost, 1234.5 in the first sell price, and the same margin
    // in all ten gain columns. It also fixes the update date, the user 'ANTIGO' and the export
    // date, so tests can see which of these an update touches. The key's last character names the
    // code and description: P1 gives COD-1 and Produto 1, which review rows and warnings quote.
    void produto(const QString& pkey, const QVariant& custo, const QVariant& margem = 0)
    {
        exec(u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_buy__pric, prod_sell_price, "
             u"prod_gain_perc, prod_gain_per2, prod_gain_per3, prod_gain_per4, prod_gain_per5, prod_gain_per6, "
             u"prod_gain_per7, prod_gain_per8, prod_gain_per9, prod_gain_per10, prod_upda_date, prod_cuse_fkey, "
             u"prod_expo_date) VALUES (?, ?, ?, ?, 1234.5, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2020-01-02', 'ANTIGO', "
             u"'2020-01-03')"_s,
             { pkey, u"COD-"_s + pkey.right(1), u"Produto "_s + pkey.right(1), custo, margem, margem, margem, margem,
               margem, margem, margem, margem, margem, margem });
    }
    // Joins price lists 1, 2 and 10 with commas. A product whose prices were left alone reads
    // 1234.5,0,0.
    QString precos(const QString& pkey)
    {
        return texto(u"SELECT prod_sell_price || ',' || prod_sell_pric2 || ',' || prod_sell_pric10 FROM Product WHERE "
                     u"prod_pkey = '"_s
                     + pkey + u"'"_s);
    }
    // Orders by prplg_id so the joined text follows insertion order. Tests compare it with an
    // empty QString when the product logged no price.
    QString logs_de_preco(const QString& pkey)
    {
        return texto(
            u"SELECT GROUP_CONCAT(prplg_lista || '=' || prplg_preco, ',') FROM (SELECT * FROM Produto_Preco_Log "
            u"WHERE prplg_prod_fkey = '"_s
            + pkey + u"' ORDER BY prplg_id)"_s);
    }
    // Every one of the ten price lists of P1 holds the price, and each logged it.
    void dez_listas_com(const QString& preco)
    {
        QStringList dez;
        QStringList logs;
        for (int n = 1; n <= 10; ++n) {
            dez << preco;
            logs << QString::number(n) + u"="_s + preco;
        }
        // Reads the ten lists of every product. The tests that call this have P1 as their only
        // product, so there is a single row.
        QCOMPARE(
            texto(u"SELECT prod_sell_price || ',' || prod_sell_pric2 || ',' || prod_sell_pric3 || ',' || "
                  u"prod_sell_pric4 || ',' || prod_sell_pric5 || ',' || prod_sell_pric6 || ',' || prod_sell_pric7 "
                  u"|| ',' || prod_sell_pric8 || ',' || prod_sell_pric9 || ',' || prod_sell_pric10 FROM Product"_s),
            dez.join(u','));
        QCOMPARE(logs_de_preco(P1), logs.join(u','));
    }
    // Returns the first column of the query as an integer, for COUNT queries.
    int contar(const QString& sql) { return db->scalar(sql).toInt(); }
    // Inserts invoice FIIN with one item for the product, with fiit_upda_cust NULL. Tests read
    // that column to learn whether the update marked the item: NULL means untouched, otherwise 0
    // or 1.
    void nota(const QString& prod)
    {
        exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code) VALUES (?, 'NF') "_s, { FIIN });
        exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_upda_cust) VALUES "
             u"(NEWID(), ?, ?, NULL)"_s,
             { FIIN, prod });
    }
    // UpdatePrice takes the source by reference and may rewrite it (see fonte_vazia). The "NF 1"
    // passed here is what the cost logs are expected to carry.
    bool atualizar(Cls_Product_Price& preco, bool transacao = false)
    {
        QString fonte = u"NF 1"_s;
        return preco.UpdatePrice(transacao, fonte);
    }

private slots:
    // Brazilian Portuguese becomes the default locale, so review cells use a decimal comma and dot
    // thousands separators, as in "1.500,00".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        host = std::make_shared<HostFalso>();
        // Every test starts with a host set; revisao_recusada clears it partway through to check
        // the failure.
        Cls_Product_Price::definir_host(host);
    }
    void cleanup()
    {
        // The host goes first so no test leaves a dangling host behind its dropped database.
        Cls_Product_Price::definir_host(nullptr);
        db.reset();
    }

    // The costs in "#0.0000" of the user's locale: a comma, no thousands separators.
    void revisao_data()
    {
        // One row per pair of current and new cost. Each row gives the cells the review is
        // expected to show for the current cost, the new cost, the direction and the variation.
        QTest::addColumn<QVariant>("custo_atual");
        QTest::addColumn<QString>("novo");
        QTest::addColumn<QString>("atual_texto");
        QTest::addColumn<QString>("novo_texto");
        QTest::addColumn<QString>("direcao");
        QTest::addColumn<QString>("variacao");
        // A missing current cost shows as zero and yields SOBE with a 0,00 % variation, so no
        // division by a zero cost takes place.
        QTest::newRow("sem custo atual") << QVariant() << u"8"_s << u"0,0000"_s << u"8,0000"_s << u"SOBE"_s
                                         << u"0,00 %"_s;
        QTest::newRow("custo zero") << QVariant(0) << u"8"_s << u"0,0000"_s << u"8,0000"_s << u"SOBE"_s << u"0,00 %"_s;
        // A drop from 10 to 8 is 2 / 10, which gives 20,00 %.
        QTest::newRow("desce") << QVariant(10) << u"8"_s << u"10,0000"_s << u"8,0000"_s << u"DESCE"_s << u"20,00 %"_s;
        QTest::newRow("igual") << QVariant(10) << u"10"_s << u"10,0000"_s << u"10,0000"_s << u"IGUAL"_s << u"0,00 %"_s;
        // The current cost is shown cut to two places (10.0099 becomes 10,0000), while the new
        // cost keeps four places. The variation is 0.0099 / 10 ≈ 0.099 %, shown as 0,10 %.
        QTest::newRow("atual cortado") << QVariant(u"10.0099"_s) << u"10.0099"_s << u"10,0000"_s << u"10,0099"_s
                                       << u"SOBE"_s << u"0,10 %"_s;
        // A rise from 1 to 12 is 1100 %. The percent cell uses a thousands separator, unlike the
        // cost cells.
        QTest::newRow("sobe com milhares")
            << QVariant(1) << u"12"_s << u"1,0000"_s << u"12,0000"_s << u"SOBE"_s << u"1.100,00 %"_s;
        // (1234567.5 − 987654.32) / 987654.32 = 0.25, which gives 25,00 %. The current cost is cut
        // to 987654,32 first.
        QTest::newRow("milhões sem separador") << QVariant(u"987654.3210"_s) << u"1234567.5"_s << u"987654,3200"_s
                                               << u"1234567,5000"_s << u"SOBE"_s << u"25,00 %"_s;
    }

    void revisao()
    {
        QFETCH(QVariant, custo_atual);
        QFETCH(QString, novo);
        QFETCH(QString, atual_texto);
        QFETCH(QString, novo_texto);
        QFETCH(QString, direcao);
        QFETCH(QString, variacao);
        produto(P1, custo_atual);
        // Stock of 1500 for P1, which the review shows as "1.500,00".
        exec(u"INSERT INTO Stock (stoc_pkey, stoc_ente, stoc_site, stoc_prod_fkey, stoc_almx_fkey, stoc_seri_numb, "
             u"stoc_actu_qty) VALUES (NEWID(), '01', '001', ?, 'A1', '0', 1500)"_s,
             { P1 });
        Cls_Product_Price preco;
        // The third argument becomes the item quantity, shown as "2,50".
        preco.AddProduct(P1, Currency::from_text(novo), 2.5);
        QVERIFY(preco.Show(false, false, QString()));
        QCOMPARE(host->forma.linhas.size(), 1);
        // The cells in order are two empty mark columns, code, description, current and new cost,
        // direction, variation, quantity, stock, first sell price, and the product key.
        QCOMPARE(host->forma.linhas[0],
                 QStringList({ u""_s, u""_s, u"COD-1"_s, u"Produto 1"_s, atual_texto, novo_texto, direcao, variacao,
                               u"2,50"_s, u"1.500,00"_s, u"1.234,50"_s, P1 }));
    }

    void marcas_da_revisao()
    {
        produto(P1, 10);
        Cls_Product_Price preco;
        preco.AddProduct(P1, 8);
        preco.AddProduct(P1, 9); // the same product twice: two rows, two entries
        // A key with no product row still becomes a row, which makes three rows and three entries.
        preco.AddProduct(u"##99999999999999"_s, 7);

        // Forced: no form shown, the marks are the flags.
        QVERIFY(preco.Show(true, false, QString()));
        QCOMPARE(host->forma.mostrado, 0);
        QCOMPARE(host->forma.linhas.size(), 3);
        for (qint16 i = 1; i <= 3; ++i)
            QVERIFY(preco.Item(i).Selected_Custo && !preco.Item(i).Selected_Listas_de_Preco);
        QCOMPARE(host->descarregado, 1);

        // Not forced: the setting marks the cost; the user changes marks, only "x" counts.
        exec(u"INSERT INTO KYX_Setting (sett_pkey, sett_valu) VALUES ('FIIN_UPD_CUSTO_DEFAULT', '1')"_s);
        host->forma.ao_mostrar = [](FormaFalsa& f) {
            QCOMPARE(f.linhas[0][0], u"x"_s);
            QCOMPARE(f.linhas[0][1], u""_s);
            f.linhas[0][1] = u"x"_s;
            // Only a lowercase "x" counts as a mark, so row 2 ends with neither mark.
            f.linhas[1][0] = u"X"_s;
            // Clearing row 3's cost mark unmarks that item.
            f.linhas[2][0] = u""_s;
        };
        QVERIFY(preco.Show(false, false, QString()));
        QCOMPARE(host->forma.mostrado, 1);
        QVERIFY(preco.Item(1).Selected_Custo && preco.Item(1).Selected_Listas_de_Preco);
        QVERIFY(!preco.Item(2).Selected_Custo && !preco.Item(2).Selected_Listas_de_Preco);
        QVERIFY(!preco.Item(3).Selected_Custo);

        // Left unconfirmed: false, marks as they were, the form stays loaded.
        host->forma.ao_mostrar = [](FormaFalsa& f) { f.linhas[1][0] = u"x"_s; };
        host->forma.confirmar = false;
        // Show returns false and keeps the earlier marks, even though row 2 was marked "x" on the
        // form.
        QVERIFY(!preco.Show(false, false, QString()));
        QVERIFY(!preco.Item(2).Selected_Custo);
        // Still 2: the confirmed Show raised it from 1, and the unconfirmed one left it alone.
        QCOMPARE(host->descarregado, 2);

        // Another mode: no rows from Show.
        host->forma.confirmar = true;
        host->forma.ao_mostrar = {};
        // In mode 2, Show adds no rows and still returns true.
        preco.setMode(2);
        QVERIFY(preco.Show(false, false, QString()));
        QCOMPARE(host->forma.linhas.size(), 0);
    }

    void revisao_recusada()
    {
        Cls_Product_Price preco;
        try {
            // An empty list is refused with an Error whose number is -1, along with the source and
            // message checked below.
            preco.Show(true, true, QString());
            QFAIL("lista vazia aceita");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), -1);
            QCOMPARE(e.source(), u"Cls_Product_Price.Show()"_s);
            QCOMPARE(e.description(), u"Não há nenhum produto na lista de atualizações"_s);
        }
        preco.AddProduct(P1, 1);
        // With no host set, Show on a non-empty list also throws.
        Cls_Product_Price::definir_host(nullptr);
        QVERIFY_THROWS_EXCEPTION(platform::Error, preco.Show(true, true, QString()));
    }

    void lista_tem_limite()
    {
        Cls_Product_Price preco;
        // 32767 is the largest qint16, which is the type Count returns.
        for (int i = 0; i < 32767; ++i)
            preco.AddProduct(P1, 1);
        QCOMPARE(preco.Count(), qint16(32767));
        try {
            // The 32768th entry throws an Error with number 6 and leaves the count unchanged.
            preco.AddProduct(P1, 1);
            QFAIL("a lista passou do limite");
        } catch (const platform::Error& e) {
            QCOMPARE(e.number(), 6);
        }
        QCOMPARE(preco.Count(), qint16(32767));
        // Defaults for an entry added with only key and cost: quantity 0, no invoice key, and both
        // marks set.
        QCOMPARE(preco.Item(1).Fiit_Qtde, 0.0);
        QVERIFY(preco.Item(1).Fiin_Pkey.isEmpty() && preco.Item(1).Selected_Custo
                && preco.Item(1).Selected_Listas_de_Preco);
    }

    void lista_vazia_e_outro_modo()
    {
        Cls_Product_Price preco;
        // An empty list updates nothing and still returns true.
        QVERIFY(atualizar(preco));
        produto(P1, 1);
        nota(P1);
        preco.AddProduct(P1, 10, 1, FIIN);
        // In mode 2, even with mounted kits switched on, UpdatePrice returns true and empties the
        // list. The cost stays 1, the invoice item stays NULL, and no cost log is written.
        preco.setMode(2);
        preco.setUpdateMounted(true);
        QVERIFY(atualizar(preco));
        QCOMPARE(preco.Count(), qint16(0));
        QCOMPARE(texto(u"SELECT prod_buy__pric FROM Product"_s), u"1"_s);
        QCOMPARE(texto(u"SELECT IFNULL(fiit_upda_cust, 'nulo') FROM Fiscal_Document_In_Item"_s), u"nulo"_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s), 0);
    }

    void precos_pelas_margens_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QVariant>("margem");
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("log");
        // Cost 10 with a 33.333 % margin gives 13.3333. Prices keep three places (13.333), while
        // logs keep two (13.33).
        QTest::newRow("margem cortada") << u""_s << u"10"_s << QVariant(u"33.333"_s) << u"13.333"_s << u"13.33"_s;
        // That database name is matched regardless of case, and it rounds 13.3333 up to the next
        // whole number, 14.
        QTest::newRow("JNQ_SOLVANE arredonda para cima")
            << u"jnq_solvane"_s << u"10"_s << QVariant(u"33.333"_s) << u"14"_s << u"14"_s;
        // 10 × 1.30 = 13 is already whole and stays 13.
        QTest::newRow("JNQ_SOLVANE mantém o inteiro")
            << u"JNQ_SOLVANE"_s << u"10"_s << QVariant(30) << u"13"_s << u"13"_s;
        // 10.005 is stored as is but logged as 10: cut to 10.00, not rounded to 10.01.
        QTest::newRow("três casas no preço e duas no log")
            << u""_s << u"10.005"_s << QVariant(0) << u"10.005"_s << u"10"_s;
        // A null margin acts as 0, so the price equals the cost.
        QTest::newRow("margem nula") << u""_s << u"10"_s << QVariant() << u"10"_s << u"10"_s;
    }

    void precos_pelas_margens()
    {
        QFETCH(QString, banco);
        QFETCH(QString, custo);
        QFETCH(QVariant, margem);
        QFETCH(QString, preco);
        QFETCH(QString, log);
        // A global read by the update; each row sets its own value.
        mod_Coletor::gsDatabase_Name = banco;
        produto(P1, 1, margem);
        Cls_Product_Price lista;
        lista.AddProduct(P1, Currency::from_text(custo));
        QVERIFY(atualizar(lista));
        // Each list shows the same price because produto gives all ten lists one margin.
        QCOMPARE(precos(P1), preco + u","_s + preco + u","_s + preco);
        QString esperado;
        for (int n = 1; n <= 10; ++n)
            esperado += (n > 1 ? u","_s : QString()) + QString::number(n) + u"="_s + log;
        QCOMPARE(logs_de_preco(P1), esperado);
        // The cost log holds the cost cut to two places, printed without trailing zeros, followed
        // by the source and the method name in the observations.
        QCOMPARE(
            texto(u"SELECT prclg_custo || '|' || prclg_fonte || '|' || prclg_observacoes FROM Produto_Custo_Log"_s),
            QString::number(Currency::from_text(custo).cut(2).to_text(2).toDouble()) + u"|NF 1|"_s
                + u"Cls_Product_Price.UpdatePrice()"_s);
    }

    void formula_de_preco_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("preco"); // "" when the prices stay
        // 10 × 1.5 = 15 for a sell-price formula ("PV").
        QTest::newRow("custo vezes 1,5") << u"@CUSTO_REPOSICAO * 1.5"_s << u"PV"_s << u"15"_s;
        // (10 + 2.5) × 2 = 25, using FRETE and MARGEM_BASE from P1's parameter rows.
        QTest::newRow("parâmetros nomeados") << u"(@CUSTO_REPOSICAO + FRETE) * MARGEM_BASE"_s << u"PV"_s << u"25"_s;
        // A formula of type "PC" is not applied to sell prices, so the margin of 0 gives 10.
        QTest::newRow("outro tipo de fórmula: margens") << u"@CUSTO_REPOSICAO * 1.5"_s << u"PC"_s << u"10"_s;
        // This row and the three below leave the prices alone and raise one warning each.
        QTest::newRow("subconsulta") << u"(SELECT 1) * @CUSTO_REPOSICAO"_s << u"PV"_s << u""_s;
        QTest::newRow("nome desconhecido") << u"@CUSTO_REPOSICAO * IMPOSTO"_s << u"PV"_s << u""_s;
        // FRETE − 2.5 is zero, so this divides by zero.
        QTest::newRow("divisão por zero") << u"@CUSTO_REPOSICAO / (FRETE - 2.5)"_s << u"PV"_s << u""_s;
        // The test below also checks that the product row is still there.
        QTest::newRow("comando anexado") << u"1; DELETE FROM Product"_s << u"PV"_s << u""_s;
    }

    void formula_de_preco()
    {
        QFETCH(QString, formula);
        QFETCH(QString, tipo);
        QFETCH(QString, preco);
        mod_Coletor::gsDatabase_Name = u"JNQ_SOLVANE"_s; // no rounding with a formula
        produto(P1, 1);
        nota(P1);
        // The formula row has key 'F' and the row's type.
        exec(u"INSERT INTO Price_Parameters_Formula (prpf_pkey, prpf_formula, prpf_tipo_formula) VALUES ('F', ?, ?)"_s,
             { formula, tipo });
        // Two parameter names tied to formula F, which the formula text refers to by name.
        exec(u"INSERT INTO Price_Parameters (prpr_pkey, prpr_formula_name, prpr_prpf_fkey) VALUES ('A', 'FRETE', 'F'), "
             u"('B', 'MARGEM_BASE', 'F')"_s);
        // P1's values for the two parameters: FRETE 2.5 and MARGEM_BASE 2.
        exec(u"INSERT INTO Product_Price_Parameters (pppr_prod_fkey, pppr_prpr_fkey, pppr_valor) VALUES (?, 'A', 2.5), "
             u"(?, 'B', 2)"_s,
             { P1, P1 });
        Cls_Product_Price lista;
        lista.AddProduct(P1, 10, 1, FIIN);
        QVERIFY(atualizar(lista));
        // The cost and the invoice mark are written whether or not the formula succeeds.
        QCOMPARE(texto(u"SELECT prod_buy__pric FROM Product"_s), u"10"_s);
        QCOMPARE(texto(u"SELECT fiit_upda_cust FROM Fiscal_Document_In_Item"_s), u"1"_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Product"_s), 1);
        // When the formula fails, prices stay at 1234.5,0,0, no price log is written, and one
        // warning names the product by code and description.
        if (preco.isEmpty()) {
            QCOMPARE(precos(P1), u"1234.5,0,0"_s);
            QCOMPARE(logs_de_preco(P1), QString());
            QCOMPARE(host->avisos,
                     QStringList({ u"Houve um problema na aplicação da fórmula de preço de venda no produto [COD-1] - "
                                   u"[Produto 1]. Apenas o custo foi alterado, não havendo atualização de preço de "
                                   u"venda."_s }));
        } else {
            QCOMPARE(precos(P1), preco + u","_s + preco + u","_s + preco);
            QVERIFY(host->avisos.isEmpty());
        }
    }

    void parametro_negativo_apos_menos_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("custo");
        QTest::addColumn<QString>("preco");
        // AJUSTE is −2, so 10 − (−2) = 12. The negative value after a minus must subtract as one
        // operand.
        QTest::newRow("parâmetro negativo") << u"@CUSTO_REPOSICAO-AJUSTE"_s << u"10"_s << u"12"_s;
        // −2 − (−3) = 1: both the parameter and the cost are negative.
        QTest::newRow("custo negativo") << u"AJUSTE-@CUSTO_REPOSICAO"_s << u"-3"_s << u"1"_s;
        // 10 × −(−2) = 20.
        QTest::newRow("negativo após vezes e menos") << u"@CUSTO_REPOSICAO*-AJUSTE"_s << u"10"_s << u"20"_s;
    }

    void parametro_negativo_apos_menos()
    {
        QFETCH(QString, formula);
        QFETCH(QString, custo);
        QFETCH(QString, preco);
        produto(P1, 1);
        exec(u"INSERT INTO Price_Parameters_Formula (prpf_pkey, prpf_formula, prpf_tipo_formula) VALUES "
             u"('F', ?, 'PV')"_s,
             { formula });
        exec(
            u"INSERT INTO Price_Parameters (prpr_pkey, prpr_formula_name, prpr_prpf_fkey) VALUES ('A', 'AJUSTE', 'F')"_s);
        exec(u"INSERT INTO Product_Price_Parameters (pppr_prod_fkey, pppr_prpr_fkey, pppr_valor) VALUES (?, 'A', -2)"_s,
             { P1 });
        Cls_Product_Price lista;
        lista.AddProduct(P1, Currency::from_text(custo));
        QVERIFY(atualizar(lista));
        QVERIFY2(host->avisos.isEmpty(), qPrintable(host->avisos.join(u'\n')));
        // All ten lists hold the price, and each logged it.
        dez_listas_com(preco);
    }

    void formula_com_seis_parametros_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("preco");
        // 14.8599…: the product of the two chains no longer overflows before its cut.
        QTest::newRow("margens e impostos") << u"ROUND((@CUSTO_REPOSICAO/(1-ICMS/100)/(1-PIS/100)/(1-COFINS/100)) * "
                                               u"(1/(1-COMISSAO/100)/(1-FRETE/100)/(1-DESPESA/100)), 2)"_s
                                            << u"14.86"_s;
        // A parameter put in as "2.00" works as ROUND's places: 6.666666 rounds to 6.67.
        QTest::newRow("casas de parâmetro") << u"ROUND(@CUSTO_REPOSICAO / 3 * FATOR, CASAS)"_s << u"6.67"_s;
    }

    void formula_com_seis_parametros()
    {
        QFETCH(QString, formula);
        QFETCH(QString, preco);
        produto(P1, 1);
        exec(u"INSERT INTO Price_Parameters_Formula (prpf_pkey, prpf_formula, prpf_tipo_formula) VALUES "
             u"('F', ?, 'PV')"_s,
             { formula });
        // Each parameter row uses its name as its key and gets P1's value. Parameters the formula
        // does not use raise no warning, since both rows share all eight.
        const QList<std::pair<QString, QString>> parametros { { u"ICMS"_s, u"18"_s },    { u"PIS"_s, u"1.65"_s },
                                                              { u"COFINS"_s, u"7.6"_s }, { u"COMISSAO"_s, u"5"_s },
                                                              { u"FRETE"_s, u"3"_s },    { u"DESPESA"_s, u"2"_s },
                                                              { u"FATOR"_s, u"2"_s },    { u"CASAS"_s, u"2"_s } };
        for (const auto& [nome, valor] : parametros) {
            exec(u"INSERT INTO Price_Parameters (prpr_pkey, prpr_formula_name, prpr_prpf_fkey) VALUES (?, ?, 'F')"_s,
                 { nome, nome });
            exec(
                u"INSERT INTO Product_Price_Parameters (pppr_prod_fkey, pppr_prpr_fkey, pppr_valor) VALUES (?, ?, ?)"_s,
                { P1, nome, valor });
        }
        Cls_Product_Price lista;
        lista.AddProduct(P1, 10);
        QVERIFY(atualizar(lista));
        QVERIFY2(host->avisos.isEmpty(), qPrintable(host->avisos.join(u'\n')));
        dez_listas_com(preco);
    }

    void formula_extrema_no_meio_da_lista_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("preco"); // of the middle product; "" when its prices stay
        // Places past every digit: the price is 0, as the server rounds it.
        QTest::newRow("casas muito negativas") << u"ROUND(@CUSTO_REPOSICAO * FATOR, -2147483646)"_s << u"0"_s;
        // Rounding 38 nines up needs 39 digits: an overflow, the warning, and the list goes on.
        QTest::newRow("38 noves") << u"ROUND(99999999999999999999999999999999999999, -38) * FATOR"_s << u""_s;
    }

    void formula_extrema_no_meio_da_lista()
    {
        QFETCH(QString, formula);
        QFETCH(QString, preco);
        produto(P1, 1);
        produto(P2, 1);
        // KIT has a 50 % margin: 30 × 1.5 = 45.
        produto(KIT, 1, 50);
        exec(u"INSERT INTO Price_Parameters_Formula (prpf_pkey, prpf_formula, prpf_tipo_formula) VALUES "
             u"('F', ?, 'PV')"_s,
             { formula });
        exec(
            u"INSERT INTO Price_Parameters (prpr_pkey, prpr_formula_name, prpr_prpf_fkey) VALUES ('A', 'FATOR', 'F')"_s);
        // Only P2 has a value for FATOR. P1 and KIT, which have no parameter rows, are priced by
        // their margins (10 and 45) with no warning.
        exec(
            u"INSERT INTO Product_Price_Parameters (pppr_prod_fkey, pppr_prpr_fkey, pppr_valor) VALUES (?, 'A', 1.5)"_s,
            { P2 });
        Cls_Product_Price lista;
        lista.AddProduct(P1, 10);
        lista.AddProduct(P2, 20);
        lista.AddProduct(KIT, 30);
        // The list goes on past P2, whatever happens to P2's formula.
        QVERIFY(atualizar(lista));
        QCOMPARE(texto(u"SELECT GROUP_CONCAT(prod_buy__pric, ',') FROM (SELECT prod_buy__pric FROM Product ORDER BY "
                       u"prod_pkey)"_s),
                 u"10,20,30"_s);
        QCOMPARE(precos(P1), u"10,10,10"_s);
        QCOMPARE(precos(KIT), u"45,45,45"_s);
        // Every product's cost is logged, including P2's when its price fails.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s), 3);
        if (preco.isEmpty()) {
            QCOMPARE(precos(P2), u"1234.5,0,0"_s);
            QCOMPARE(logs_de_preco(P2), QString());
            QCOMPARE(host->avisos.size(), 1);
            QVERIFY(host->avisos[0].contains(u"[COD-2] - [Produto 2]"_s));
        } else {
            QCOMPARE(precos(P2), preco + u","_s + preco + u","_s + preco);
            // Ten price logs, one per list.
            QCOMPARE(contar(u"SELECT COUNT(*) FROM Produto_Preco_Log WHERE prplg_prod_fkey = '"_s + P2 + u"'"_s), 10);
            QVERIFY(host->avisos.isEmpty());
        }
    }

    void colunas_escritas()
    {
        // Cost mark off, with the purchase date and quotation date set: only those columns.
        produto(P1, 1);
        nota(P1);
        Cls_Product_Price lista;
        lista.setLast_Fiin_Date(QDate(2026, 2, 1));
        lista.setQuotation_Date(QDate(2026, 2, 3));
        // The fifth argument is the cost mark (off) and the sixth the list mark (on). The buy
        // cost, the prices and the logs stay as they were. The last invoice cost and both dates
        // are written, and the invoice item gets 0.
        lista.AddProduct(P1, Currency::from_text(u"7.5"_s), 1, FIIN, false, true);
        QVERIFY(atualizar(lista));
        QCOMPARE(texto(u"SELECT prod_buy__pric || '|' || prod_last_fiin_cust || '|' || prod_last_fiin_date || '|' || "
                       u"prod_moqu_dia_fkey || '|' || prod_cuse_fkey || '|' || prod_sell_price FROM Product"_s),
                 u"1|7.5|2026-02-01 00:00:00|2026-02-03 00:00:00|ANTIGO|1234.5"_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s)
                     + contar(u"SELECT COUNT(*) FROM Produto_Preco_Log"_s),
                 0);
        QCOMPARE(texto(u"SELECT fiit_upda_cust FROM Fiscal_Document_In_Item"_s), u"0"_s);

        // VOLDRAMIS: the update date and user stay, the export date is cleared.
        mod_Coletor::gsDatabase_Name = u"Voldramis"_s;
        // The earlier update emptied the list, so this adds its only entry. With the cost marked
        // and the lists not, the cost becomes 8 while the prices stay.
        lista.AddProduct(P1, 8, 0, QString(), true, false);
        QVERIFY(atualizar(lista));
        QCOMPARE(texto(u"SELECT prod_buy__pric || '|' || prod_upda_date || '|' || prod_cuse_fkey || '|' || "
                       u"IFNULL(prod_expo_date, 'nulo') || '|' || prod_sell_price FROM Product"_s),
                 u"8|2020-01-02 00:00:00|ANTIGO|nulo|1234.5"_s);
        // Without that database name, the user column gets the value compared below and the update
        // date moves.
        mod_Coletor::gsDatabase_Name.clear();
        lista.AddProduct(P1, 9, 0, QString(), true, false);
        QVERIFY(atualizar(lista));
        QCOMPARE(texto(u"SELECT prod_cuse_fkey FROM Product"_s), u"0000000000"_s);
        QVERIFY(texto(u"SELECT prod_upda_date FROM Product"_s) != u"2020-01-02 00:00:00"_s);
    }

    void produto_inexistente_sem_logs()
    {
        nota(u"##99999999999999"_s);
        Cls_Product_Price lista;
        // The key has no product row but does have an invoice item.
        lista.AddProduct(u"##99999999999999"_s, 5, 1, FIIN);
        QString fonte;
        // It returns true with no logs and no product created, and the invoice item is still
        // marked 1.
        QVERIFY(lista.UpdatePrice(false, fonte));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s)
                     + contar(u"SELECT COUNT(*) FROM Produto_Preco_Log"_s),
                 0);
        QCOMPARE(texto(u"SELECT fiit_upda_cust FROM Fiscal_Document_In_Item"_s), u"1"_s);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Product"_s), 0);
    }

    void fonte_vazia()
    {
        produto(P1, 1);
        Cls_Product_Price lista;
        lista.AddProduct(P1, 5, 0, QString(), true, false);
        QString fonte;
        // An empty source is replaced in the caller's string and in the cost log.
        QVERIFY(lista.UpdatePrice(false, fonte));
        QCOMPARE(fonte, u"Não Especificado"_s);
        QCOMPARE(texto(u"SELECT prclg_fonte FROM Produto_Custo_Log"_s), u"Não Especificado"_s);
    }

    void kits_recalculados_num_nivel()
    {
        // KIT is confected from P1 and mounted from P1 and P2; KIT2 holds KIT and is not followed.
        produto(P1, 1);
        produto(P2, 3);
        produto(KIT, 100);
        produto(KIT2, 200);
        // KIT gets a composition and a mount, while KIT2 is mounted from KIT.
        exec(u"UPDATE Product SET prod_prco_fkey = 'C', prod_prmo_fkey = 'M' WHERE prod_pkey = ?"_s, { KIT });
        exec(u"UPDATE Product SET prod_prmo_fkey = 'M2' WHERE prod_pkey = ?"_s, { KIT2 });
        // Composition 'C' takes 4 of P1.
        exec(u"INSERT INTO Product_Composition (prco_pkey, prco_prod_fkey, prco_base_qty) VALUES ('C', ?, 4)"_s,
             { P1 });
        // Mount M adds 0.5 to its items' costs, and M2 adds nothing.
        exec(u"INSERT INTO Product_Mount (prmo_pkey, prmo_add__cust) VALUES ('M', 0.5), ('M2', 0)"_s);
        exec(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty) VALUES "
             u"(NEWID(), 'M', ?, 2), (NEWID(), 'M', ?, 1), (NEWID(), 'M2', ?, 1)"_s,
             { P1, P2, KIT });
        nota(P1);
        Cls_Product_Price lista;
        lista.setUpdateConfected(true);
        lista.setUpdateMounted(true);
        lista.setLast_Fiin_Date(QDate(2026, 2, 1));
        lista.AddProduct(P1, 2, 1, FIIN);
        QVERIFY(atualizar(lista));
        // Confection 4 × 2 = 8, then mount 2 × 2 + 3 + 0.5 = 7.5, which stays.
        QCOMPARE(
            texto(u"SELECT prod_buy__pric || '|' || prod_last_fiin_cust || '|' || prod_last_fiin_date FROM Product "
                  u"WHERE prod_pkey = '"_s
                  + KIT + u"'"_s),
            u"7.5|7.5|2026-02-01 00:00:00"_s);
        // KIT logs twice, confection before mount, which gives 8 then 7.5.
        QCOMPARE(texto(u"SELECT GROUP_CONCAT(prclg_custo, ',') FROM (SELECT prclg_custo FROM Produto_Custo_Log WHERE "
                       u"prclg_prod_fkey = '"_s
                       + KIT + u"' ORDER BY prclg_id)"_s),
                 u"8,7.5"_s);
        // KIT2 keeps 200: only kits whose parts are in the list are recalculated, one level deep.
        QCOMPARE(texto(u"SELECT prod_buy__pric FROM Product WHERE prod_pkey = '"_s + KIT2 + u"'"_s), u"200"_s);
        // A successful update empties the list.
        QCOMPARE(lista.Count(), qint16(0));
    }

    void transacao_desfeita_deixa_o_objeto_como_antes()
    {
        // P1 with its invoice and P2 feed KIT (confected from P1) and KIT2 (mounted from both):
        // an update of two passes.
        const auto montar = [this] {
            produto(P1, 1, 10);
            produto(P2, 1);
            produto(KIT, 100);
            produto(KIT2, 200, 5);
            exec(u"UPDATE Product SET prod_prco_fkey = 'C' WHERE prod_pkey = ?"_s, { KIT });
            exec(u"UPDATE Product SET prod_prmo_fkey = 'M' WHERE prod_pkey = ?"_s, { KIT2 });
            exec(u"INSERT INTO Product_Composition (prco_pkey, prco_prod_fkey, prco_base_qty) VALUES ('C', ?, 4)"_s,
                 { P1 });
            exec(u"INSERT INTO Product_Mount (prmo_pkey, prmo_add__cust) VALUES ('M', 0.5)"_s);
            exec(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty) VALUES "
                 u"(NEWID(), 'M', ?, 2), (NEWID(), 'M', ?, 1)"_s,
                 { P1, P2 });
            nota(P1);
        };
        // P1 comes with its invoice and both marks; P2 comes with only the cost mark and no
        // invoice.
        const auto preparar = [](Cls_Product_Price& lista) {
            lista.setUpdateConfected(true);
            lista.setUpdateMounted(true);
            lista.setLast_Fiin_Date(QDate(2026, 2, 1));
            lista.AddProduct(P1, 2, 1, FIIN);
            lista.AddProduct(P2, 3, 0, QString(), true, false);
        };
        // Snapshot of costs, prices, last invoice costs, both logs and the invoice mark, for
        // comparing runs.
        const auto estado = [this] {
            return texto(u"SELECT GROUP_CONCAT(prod_pkey || '=' || prod_buy__pric || '/' || prod_sell_price || '/' || "
                         u"prod_sell_pric10 || '/' || IFNULL(prod_last_fiin_cust, '-'), ',') FROM (SELECT * FROM "
                         u"Product ORDER BY prod_pkey)"_s)
                + u"\n"_s
                + texto(u"SELECT GROUP_CONCAT(prclg_prod_fkey || '=' || prclg_custo || '|' || prclg_fonte, ',') FROM "
                        u"(SELECT * FROM Produto_Custo_Log ORDER BY prclg_id)"_s)
                + u"\n"_s
                + texto(u"SELECT GROUP_CONCAT(prplg_prod_fkey || ':' || prplg_lista || '=' || prplg_preco, ',') FROM "
                        u"(SELECT * FROM Produto_Preco_Log ORDER BY prplg_id)"_s)
                + u"\n"_s + texto(u"SELECT IFNULL(fiit_upda_cust, 'nulo') FROM Fiscal_Document_In_Item"_s);
        };
        // Snapshot of the list object's entries and kit counts, to show a failed update leaves the
        // object unchanged.
        const auto entradas = [](const Cls_Product_Price& lista) {
            QStringList e { QString::number(lista.Count()) };
            for (qint16 i = 1; i <= lista.Count(); ++i) {
                const Price_Update_Item& item = lista.Item(i);
                e << item.Prod_Pkey + u"|"_s + item.New_Cust.to_text() + u"|"_s + QString::number(item.Fiit_Qtde)
                        + u"|"_s + item.Fiin_Pkey + u"|"_s + QString::number(item.Selected_Custo) + u"|"_s
                        + QString::number(item.Selected_Listas_de_Preco);
            }
            return e.join(u',') + u" kits "_s + QString::number(lista.Count_Confected()) + u"/"_s
                + QString::number(lista.Count_Mounted());
        };

        montar();
        {
            Cls_Product_Price lista;
            preparar(lista);
            QVERIFY(atualizar(lista, true));
        }
        const QString limpo = estado();
        // Confection 4 × 2 = 8 for KIT; mount 2 × 2 + 3 + 0.5 = 7.5 for KIT2.
        QVERIFY2(limpo.contains(KIT + u"=8/8/8/8,"_s) && limpo.contains(KIT2 + u"=7.5/7.875/7.875/7.5"_s),
                 qPrintable(limpo));

        int comando = 1;
        // Each pass rebuilds the database and makes statement number comando fail. Once comando is
        // beyond the update's last statement, no failure occurs and the loop ends.
        for (;; ++comando) {
            db.reset();
            db = std::make_unique<testsupport::SharedDatabase>();
            montar();
            Cls_Product_Price lista;
            preparar(lista);
            const QString antes = entradas(lista);
            db->fail_statement(comando);
            try {
                atualizar(lista, true);
                break; // past the last statement
            } catch (const platform::Error&) {
            }
            // The rolled-back update left the object's entries and kit counts as they were.
            QCOMPARE(entradas(lista), antes);
            // The same object, asked again, makes the same update as a clean run.
            QVERIFY(atualizar(lista, true));
            QCOMPARE(estado(), limpo);
            QCOMPARE(lista.Count(), qint16(0));
        }
        // More than 20 failure points were tried, so the update ran at least that many statements.
        QVERIFY2(comando > 20, qPrintable(QString::number(comando)));
    }

    void transacao_desfaz_tudo()
    {
        int comando = 1;
        // The same scheme with a single mounted kit: every failure must roll back everything.
        for (;; ++comando) {
            db.reset();
            db = std::make_unique<testsupport::SharedDatabase>();
            produto(P1, 1, 10);
            produto(P2, 1);
            produto(KIT, 100);
            exec(u"UPDATE Product SET prod_prmo_fkey = 'M' WHERE prod_pkey = ?"_s, { KIT });
            exec(u"INSERT INTO Product_Mount (prmo_pkey) VALUES ('M')"_s);
            exec(u"INSERT INTO Product_Mount_Iten (prmi_pkey, prmi_prmo_fkey, prmi_prod_fkey, prmi_qty) VALUES "
                 u"(NEWID(), 'M', ?, 2)"_s,
                 { P1 });
            nota(P1);
            // Costs and first prices before the update, for comparison after the failure.
            const QString antes = texto(u"SELECT GROUP_CONCAT(prod_buy__pric || '/' || prod_sell_price, ',') FROM "
                                        u"Product"_s);
            Cls_Product_Price lista;
            lista.setUpdateMounted(true);
            lista.AddProduct(P1, 2, 1, FIIN);
            lista.AddProduct(P2, 3, 0, QString(), true, false);
            db->fail_statement(comando);
            try {
                atualizar(lista, true);
                break; // past the last statement
            } catch (const platform::Error&) {
            }
            QCOMPARE(texto(u"SELECT GROUP_CONCAT(prod_buy__pric || '/' || prod_sell_price, ',') FROM Product"_s),
                     antes);
            QCOMPARE(contar(u"SELECT COUNT(*) FROM Produto_Custo_Log"_s)
                         + contar(u"SELECT COUNT(*) FROM Produto_Preco_Log"_s),
                     0);
            QCOMPARE(texto(u"SELECT IFNULL(fiit_upda_cust, 'nulo') FROM Fiscal_Document_In_Item"_s), u"nulo"_s);
            // The failure leaves no transaction level open.
            QCOMPARE(mod_Coletor::giTransacao_Nivel, qint16(0));
        }
        QVERIFY2(comando > 20, qPrintable(QString::number(comando)));
        // After the run that succeeded, KIT costs 2 × 2 = 4, because a mount with no added cost
        // adds nothing.
        QCOMPARE(texto(u"SELECT prod_buy__pric FROM Product WHERE prod_pkey = '"_s + KIT + u"'"_s), u"4"_s);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestProductPrice)
#include "tst_product_price.moc"
