// The disposable-product screen's rules short of the save: its load (lists, defaults, the
// default manufacturer), the load of a stored product, the three lookups and the validation
// with its pending items.
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Regras.h"
#include "tests/disposable_products/tela_falsa.h"
#include "tests/support/ConexaoRepassada.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace disposable_products;

namespace {

// Two hundred spaces: the padding the expected list entries carry between the visible text and a
// trailing key or number. Tests read that tail from the right, as the code-pattern check does with
// right(50).trimmed().
const QString kBrancos = QString(200, u' ');

// One field of the values as text, by its control's name (a list: the selected entry's text).
QString campo(const ValoresDirectSell& v, const QString& nome)
{
    // Rebuilt on each call. The lambdas capture v by reference, which holds because the table dies
    // before the function returns. A list yields the text of its selected entry, so index -1 reads
    // as an empty string, which the data rows expect.
    const QHash<QString, std::function<QString()>> campos {
        { u"cboUnidade"_s, [&] { return v.cboUnidade.texto(); } },
        { u"cboCST_IPI"_s, [&] { return v.cboCST_IPI.texto(); } },
        { u"cboCST_PIS"_s, [&] { return v.cboCST_PIS.texto(); } },
        { u"cboCST_COFINS"_s, [&] { return v.cboCST_COFINS.texto(); } },
        { u"cboSituacao_Trib_A"_s, [&] { return v.cboSituacao_Trib_A.texto(); } },
        { u"cboSituacao_Trib_B"_s, [&] { return v.cboSituacao_Trib_B.texto(); } },
        { u"cboSPED_Tipo"_s, [&] { return v.cboSPED_Tipo.texto(); } },
        { u"txtAliquota_ICMS"_s, [&] { return v.txtAliquota_ICMS; } },
        { u"txtBase_ICMS"_s, [&] { return v.txtBase_ICMS; } },
        { u"txtAliquota_IPI"_s, [&] { return v.txtAliquota_IPI; } },
        { u"txtAliquota_PIS"_s, [&] { return v.txtAliquota_PIS; } },
        { u"txtAliquota_COFINS"_s, [&] { return v.txtAliquota_COFINS; } },
    };
    // QHash::value on a name missing from the table gives an empty std::function, and calling it
    // throws std::bad_function_call, so callers may pass only the names listed above.
    return campos.value(nome)();
}

// Changes the values by "field=value;..." (a list takes the index of its entry).
void alterar(ValoresDirectSell& v, const QString& alteracoes)
{
    // Pointers into v, so each change is written in place. "fabricante" and "fornecedor" reach
    // only the description half of their code/description fields.
    QHash<QString, QString*> textos {
        { u"txtCodigo"_s, &v.txtCodigo },
        { u"txtDesc_Prod"_s, &v.txtDesc_Prod },
        { u"txtAliquota_ICMS"_s, &v.txtAliquota_ICMS },
        { u"txtBase_ICMS"_s, &v.txtBase_ICMS },
        { u"txtAliquota_IPI"_s, &v.txtAliquota_IPI },
        { u"txtTax3_Rate"_s, &v.txtTax3_Rate },
        { u"txtSell_Pric"_s, &v.txtSell_Pric },
        { u"mskClass_Fiscal"_s, &v.mskClass_Fiscal },
        { u"fabricante"_s, &v.perFabricante.descricao },
        { u"fornecedor"_s, &v.perFornecedor.descricao },
        { u"CurrentKey"_s, &v.CurrentKey },
    };
    // List fields take the selected index rather than a text, so "cboPadrao=-1" clears the
    // selection.
    QHash<QString, Lista*> listas {
        { u"cboPadrao"_s, &v.cboPadrao },
        { u"cboUnidade"_s, &v.cboUnidade },
        { u"cboSituacao_Trib_A"_s, &v.cboSituacao_Trib_A },
        { u"cboSituacao_Trib_B"_s, &v.cboSituacao_Trib_B },
        { u"cboCST_PIS"_s, &v.cboCST_PIS },
        { u"cboCST_COFINS"_s, &v.cboCST_COFINS },
        { u"cboCST_IPI"_s, &v.cboCST_IPI },
        { u"cboSPED_Tipo"_s, &v.cboSPED_Tipo },
    };
    // SkipEmptyParts means an empty string changes nothing, which the "tudo preenchido" row relies
    // on.
    for (const QString& par : alteracoes.split(u';', Qt::SkipEmptyParts)) {
        // The name is everything before the first '='.
        const QString nome = par.section(u'=', 0, 0);
        // The value is everything after the first '=', so "txtCodigo= " stores one space and
        // "fabricante=" stores an empty description.
        const QString valor = par.section(u'=', 1);
        // "manual" and "servico" take no value: they clear the automatic-code and finished-product
        // options. An unknown name fails the running test through QFAIL, which returns from this
        // helper only.
        if (nome == u"manual"_s)
            v.optCode_Automatico = false;
        else if (nome == u"servico"_s)
            v.optTipo_ProdutoAcabado = false;
        else if (textos.contains(nome))
            *textos.value(nome) = valor;
        else if (listas.contains(nome))
            listas.value(nome)->indice = valor.toInt();
        else
            QFAIL(qPrintable(u"campo desconhecido: "_s + nome));
    }
}

} // namespace

// Each test gets a fresh shared database filled by cadastro_basico, a new fake screen and the fake
// authorization window. The helpers below run the load or hand out a values set that validates
// cleanly.
class TestDirectSellRegras : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::SharedDatabase> db;
    // The fake screen: tests read what it displayed from mostrados and preload its answers in
    // respostas, respostas_gravacao and resultados_pesquisa.
    TelaFalsa tela;

    // Runs the screen load against the current database, so rows inserted before the call show up
    // in the lists.
    ValoresDirectSell tela_carregada()
    {
        ValoresDirectSell v;
        Carregar_Tela(v, tela);
        return v;
    }

    // A values set that the "tudo preenchido" validation row expects to pass with no pending
    // items; the other tests break it one field at a time.
    ValoresDirectSell tela_valida() { return valores_validos(tela); }

private slots:
    // The database must exist before cadastro_basico fills it. The fake screen is reset so
    // scripted answers and recorded messages don't carry over between rows, and JanelaFalsa is
    // installed before any test reads its static counters.
    void init()
    {
        db = std::make_unique<testsupport::SharedDatabase>();
        cadastro_basico(*db);
        tela = TelaFalsa();
        JanelaFalsa::instalar();
    }
    // Hands Cls_Security an empty window before the database is dropped.
    void cleanup()
    {
        Cls_Security::Definir_Janela_Autorizacao({});
        db.reset();
    }

    // ' Bia ' and 'Bia' are distinct stored values that both show as "Bia", and the NULL designer
    // gives no entry, so three entries are expected.
    void listas_fixas_e_selecoes()
    {
        db->exec(u"INSERT INTO Product (prod_pkey, prod_designer) VALUES ('P1', ' Bia '), ('P2', 'Bia'), "
                 u"('P3', NULL), ('P4', 'Ana')"_s);
        const ValoresDirectSell v = tela_carregada();
        // On failure, prints every message the load displayed.
        QVERIFY2(tela.mostrados.isEmpty(), qPrintable(tela.mostrados.join(u'\n')));
        QVERIFY(v.salvar_habilitado);
        // The default manufacturer comes from the basic data: code 000001, description ACME.
        QCOMPARE(v.perFabricante.codigo, u"000001"_s);
        QCOMPARE(v.perFabricante.descricao, u"ACME"_s);
        QCOMPARE(v.mskClass_Fiscal, u"0000.00.00"_s);
        QCOMPARE(v.pagina, 0);
        QCOMPARE(v.txtBase_ICMS, QString()); // no setting: the design value goes too

        // A single code pattern: description, 200 spaces, then its key.
        QCOMPARE(v.cboPadrao.itens,
                 QStringList { u"Descartáveis"_s + kBrancos + u"{C0DE0000-0000-4000-8000-000000000002}"_s });
        QCOMPARE(v.cboPadrao.indice, 0);
        QCOMPARE(v.cboPadrao.texto().right(50).trimmed(), u"{C0DE0000-0000-4000-8000-000000000002}"_s);
        QCOMPARE(v.cboUnidade.itens, (QStringList { u"KG - Quilo"_s, u"UN - Unidade"_s, u"UNI - Unidade interna"_s }));
        // No unit default is set, so nothing is selected.
        QCOMPARE(v.cboUnidade.indice, -1);
        QCOMPARE(v.cboSituacao_Trib_A.itens, (QStringList { u"0 - Nacional"_s, u"1 - Estrangeira"_s }));
        QCOMPARE(v.cboSituacao_Trib_B.itens, (QStringList { u"00 - Tributada"_s, u"41 - Não tributada"_s }));
        QCOMPARE(v.cboCST_PIS.itens, (QStringList { u"01 - Alíquota básica"_s, u"49 - Outras"_s }));
        QCOMPARE(v.cboCST_COFINS.itens, (QStringList { u"01 - Alíquota básica"_s, u"49 - Outras"_s }));
        QCOMPARE(v.cboCST_IPI.itens,
                 (QStringList { u"<ITEM NÃO SUJEITO AO IPI>"_s, u"50 - Tributada"_s, u"99 - Outras"_s }));
        // CST IPI starts on its first entry, the "not subject to IPI" one, rather than on -1.
        QCOMPARE(v.cboCST_IPI.indice, 0);
        // The first history entry is a placeholder; each real entry ends with the padding and a
        // number.
        QCOMPARE(
            v.cboHistorico.itens,
            (QStringList { u"<< ESTE PRODUTO OU SERVIÇO NÃO POSSUI HISTÓRICO OU EXCESSÃO FISCAL >>"_s,
                           u"H1 - Isenção [Isento]"_s + kBrancos + u"12"_s, u"H2 [Diferido]"_s + kBrancos + u"13"_s }));
        QCOMPARE(v.cboHistorico.indice, 0);
        // With the placeholder selected, the "use" list has no selection and stays disabled.
        QCOMPARE(v.cboHistorico_Usar.indice, -1);
        QVERIFY(!v.historico_usar_habilitado());
        // Three scopes followed by 28 more entries, the last being "EX - Exterior".
        QCOMPARE(v.cboHistorico_Usar.itens.size(), 31);
        QCOMPARE(v.cboHistorico_Usar.itens.mid(0, 4),
                 (QStringList { u"SEMPRE"_s, u"DENTRO DO ESTADO"_s, u"FORA DO ESTADO"_s, u"AC - Acre"_s }));
        QCOMPARE(v.cboHistorico_Usar.itens.last(), u"EX - Exterior"_s);
        QCOMPARE(v.cboSPED_Tipo.itens, (QStringList { u"00 - Mercadoria"_s, u"99 - Outras"_s }));
        QCOMPARE(v.cboSPED_Tipo.indice, -1);
        // Distinct as stored, shown trimmed, in the order the server gives.
        QStringList designers = v.cboDesigner_itens;
        // Sorted first, since the server's order is not fixed.
        designers.sort();
        QCOMPARE(designers, (QStringList { u"Ana"_s, u"Bia"_s, u"Bia"_s }));
    }

    void sem_padrao_de_codigo()
    {
        // Turning the disposable flag off on every code pattern leaves the pattern list empty with
        // no selection.
        db->exec(u"UPDATE Product_Code_Schema SET paco_use_descartavel = 0"_s);
        const ValoresDirectSell v = tela_carregada();
        QVERIFY(v.cboPadrao.itens.isEmpty());
        QCOMPARE(v.cboPadrao.indice, -1);
    }

    // Each row stores one setting, loads the screen and reads one field through campo. "UN" must
    // pick "UN - Unidade", not "UNI - …", so the code must match whole. "U" and the ICMS "4" match
    // nothing and read as empty. An empty or unknown IPI code keeps the first entry. Rates are
    // kept as typed, with a comma or a dot.
    void padroes_fiscais_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("UN não escolhe UNI") << "CAD_PROD_DEFA_UN"
                                            << "UN"
                                            << "cboUnidade"
                                            << "UN - Unidade";
        QTest::newRow("UNI") << "CAD_PROD_DEFA_UN"
                             << "UNI"
                             << "cboUnidade"
                             << "UNI - Unidade interna";
        QTest::newRow("unidade desconhecida") << "CAD_PROD_DEFA_UN"
                                              << "U"
                                              << "cboUnidade"
                                              << "";
        QTest::newRow("IPI vazio") << "CAD_PROD_DEFA_CST_IPI"
                                   << ""
                                   << "cboCST_IPI"
                                   << "<ITEM NÃO SUJEITO AO IPI>";
        QTest::newRow("IPI 99") << "CAD_PROD_DEFA_CST_IPI"
                                << "99"
                                << "cboCST_IPI"
                                << "99 - Outras";
        QTest::newRow("IPI desconhecido") << "CAD_PROD_DEFA_CST_IPI"
                                          << "77"
                                          << "cboCST_IPI"
                                          << "<ITEM NÃO SUJEITO AO IPI>";
        QTest::newRow("origem") << "CAD_PROD_DEFA_CST_ICMS_A"
                                << "1"
                                << "cboSituacao_Trib_A"
                                << "1 - Estrangeira";
        QTest::newRow("CST ICMS") << "CAD_PROD_DEFA_CST_ICMS_B"
                                  << "41"
                                  << "cboSituacao_Trib_B"
                                  << "41 - Não tributada";
        QTest::newRow("CST ICMS caixa conta") << "CAD_PROD_DEFA_CST_ICMS_B"
                                              << "4"
                                              << "cboSituacao_Trib_B"
                                              << "";
        QTest::newRow("PIS") << "CAD_PROD_DEFA_CST_PIS"
                             << "49"
                             << "cboCST_PIS"
                             << "49 - Outras";
        QTest::newRow("COFINS") << "CAD_PROD_DEFA_CST_COFINS"
                                << "01"
                                << "cboCST_COFINS"
                                << "01 - Alíquota básica";
        QTest::newRow("SPED") << "CAD_PROD_DEFA_SPED"
                              << "99"
                              << "cboSPED_Tipo"
                              << "99 - Outras";
        QTest::newRow("alíquota ICMS") << "CAD_PROD_DEFA_ALIQ_ICMS"
                                       << "18"
                                       << "txtAliquota_ICMS"
                                       << "18";
        QTest::newRow("base ICMS") << "CAD_PROD_DEFA_ALIQ_BASE_ICMS"
                                   << "90"
                                   << "txtBase_ICMS"
                                   << "90";
        QTest::newRow("alíquota IPI") << "CAD_PROD_DEFA_ALIQ_IPI"
                                      << "5"
                                      << "txtAliquota_IPI"
                                      << "5";
        QTest::newRow("alíquota PIS") << "CAD_PROD_DEFA_ALIQ_PIS"
                                      << "1,65"
                                      << "txtAliquota_PIS"
                                      << "1,65";
        QTest::newRow("alíquota COFINS") << "CAD_PROD_DEFA_ALIQ_COFINS"
                                         << "7.6"
                                         << "txtAliquota_COFINS"
                                         << "7.6";
    }
    // nome must be one of campo's names, or the lookup throws.
    void padroes_fiscais()
    {
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        ajuste(*db, chave, valor);
        QCOMPARE(campo(tela_carregada(), nome), esperado);
    }

    // The database name chooses the starting page. These rows expect page 1 for the two names
    // beginning "BELQON_DORVIA", in either case, and 0 for "FABRICA" and for the bare "BELQON".
    void pagina_outros_data()
    {
        QTest::addColumn<QString>("banco");
        QTest::addColumn<int>("pagina");
        QTest::newRow("BELQON_DORVIA2") << "BELQON_DORVIA2" << 1;
        QTest::newRow("minúsculas") << "belqon_dorvia_teste" << 1;
        QTest::newRow("outro") << "FABRICA" << 0;
        QTest::newRow("curto") << "BELQON" << 0;
    }
    void pagina_outros()
    {
        QFETCH(QString, banco);
        QFETCH(int, pagina);
        // gsDatabase_Name is a global of mod_Coletor that the load reads, so it is set before the
        // load.
        mod_Coletor::gsDatabase_Name = banco;
        QCOMPARE(tela_carregada().pagina, pagina);
    }

    // Four ways to lack a usable default manufacturer; each row expects the same warning. A
    // zero-code manufacturer is added in some rows to show that a blank or company-only code does
    // not fall onto it.
    void fabricante_padrao_ausente_data()
    {
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<bool>("codigo_zero"); // a manufacturer keyed "01" and six zeros exists
        QTest::newRow("sem ajuste") << "" << false;
        QTest::newRow("fabricante inexistente") << "01999999" << false;
        // A blank code is no manufacturer: it is never zero-filled into the one of code zero.
        QTest::newRow("sem ajuste, fabricante de código zero") << "" << true;
        QTest::newRow("só a empresa, fabricante de código zero") << "01" << true;
    }
    void fabricante_padrao_ausente()
    {
        QFETCH(QString, padrao);
        QFETCH(bool, codigo_zero);
        // Inserted before the load, so a zero-fill of a blank code would find it.
        if (codigo_zero)
            db->exec(u"INSERT INTO Factory (fact_pkey, fact_code, fact_desc) VALUES ('01000000', '000000', 'ZERO')"_s);
        // An empty value removes the setting instead of storing an empty one.
        if (padrao.isEmpty())
            db->exec(u"DELETE FROM KYX_Setting WHERE sett_pkey = 'FACTORY_DEFAULT'"_s);
        else
            ajuste(*db, u"FACTORY_DEFAULT"_s, padrao);
        ValoresDirectSell v = tela_carregada();
        // Exactly one warning, and it comes from the load.
        QCOMPARE(tela.mostrados,
                 QStringList { u"aviso: Atenção! Não existe nenhum fabricante padrão configurado para os Produtos "
                               u"Especiais. Contacte o suporte técnico."_s });
        QVERIFY(!v.salvar_habilitado);
        QVERIFY(!v.perFabricante.habilitado);
        // Showing the manufacturer field enables it, but the save stays disabled.
        Aplicar_ShowFactory(v, true);
        QVERIFY(v.perFabricante.habilitado && v.ShowFactory && !v.salvar_habilitado);
        // Even with a manufacturer chosen afterwards, the save (Enter in the buy price too) is
        // refused without a question.
        v.perFabricante.codigo = u"1"_s;
        // Mode 1 looks up the typed code directly, as in the lookup rows.
        Consultar_Fabricante(v.perFabricante, 1, tela);
        // The save path. No new message, no success flag and no Product row show the refusal
        // happened before any question.
        cmdClose_Click(v, tela);
        QCOMPARE(tela.mostrados.size(), 1);
        QVERIFY(!v.Sucess);
        QCOMPARE(db->scalar(u"SELECT COUNT(*) FROM Product"_s).toInt(), 0);
    }

    // Switching to service (false) is expected to zero the ICMS base and both ICMS and IPI rates,
    // blank the NCM mask, clear both ICMS lists (-1 each, sum -2), enable ISS and disable the
    // ICMS/IPI fields. Switching back zeroes ISS, leaves the ICMS rate at "0", leaves both ICMS
    // lists at a sum of 0 and leaves the PIS rate and CST untouched.
    void regras_das_escolhas()
    {
        ValoresDirectSell v = tela_valida();
        v.txtAliquota_ICMS = u"18"_s;
        v.txtAliquota_PIS = u"1,65"_s;
        v.cboCST_PIS.indice = 1;
        Aplicar_Tipo_Item(v, false);
        QCOMPARE(v.txtBase_ICMS + v.txtAliquota_IPI + v.txtAliquota_ICMS, u"000"_s);
        QCOMPARE(v.mskClass_Fiscal, u"____.__.__"_s);
        QCOMPARE(v.cboSituacao_Trib_A.indice + v.cboSituacao_Trib_B.indice, -2);
        QVERIFY(v.iss_habilitado() && !v.campos_icms_ipi_habilitados());
        v.txtTax3_Rate = u"5"_s;
        Aplicar_Tipo_Item(v, true);
        QCOMPARE(v.txtTax3_Rate, u"0"_s);
        QCOMPARE(v.txtAliquota_ICMS, u"0"_s); // not given back
        QCOMPARE(v.mskClass_Fiscal, u"____.__.__"_s);
        QCOMPARE(v.cboSituacao_Trib_A.indice + v.cboSituacao_Trib_B.indice, 0);
        QCOMPARE(v.txtAliquota_PIS + v.cboCST_PIS.texto(), u"1,6549 - Outras"_s);

        // Entry 2 is a real history entry: "use" switches to "SEMPRE" and becomes enabled. The
        // placeholder at 0 clears it to -1 and disables it.
        Aplicar_Historico(v, 2);
        QCOMPARE(v.cboHistorico_Usar.texto(), u"SEMPRE"_s);
        QVERIFY(v.historico_usar_habilitado());
        Aplicar_Historico(v, 0);
        QCOMPARE(v.cboHistorico_Usar.indice, -1);
        QVERIFY(!v.historico_usar_habilitado());

        v.txtDescricaoTecnica = u"longa"_s;
        // The technical description is replaced by the new description even when it held other
        // text.
        Aplicar_Descricao(v, u"Nova"_s);
        QCOMPARE(v.txtDescricaoTecnica, u"Nova"_s);
    }

    // The mask is "____.__.__". Digits fill it from the left, so "1234567" gives "1234.56.7_".
    // Digits past the eighth are dropped, and input already dotted is kept.
    void ncm_exibido_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("exibido");
        QTest::newRow("vazio") << ""
                               << "____.__.__";
        QTest::newRow("oito dígitos") << "12345678"
                                      << "1234.56.78";
        QTest::newRow("já com pontos") << "1234.56.78"
                                       << "1234.56.78";
        QTest::newRow("sete dígitos") << "1234567"
                                      << "1234.56.7_";
        QTest::newRow("dígitos a mais") << "1234567890"
                                        << "1234.56.78";
    }
    void ncm_exibido()
    {
        QFETCH(QString, texto);
        QFETCH(QString, exibido);
        QCOMPARE(ncm_como_exibido(texto), exibido);
    }

    // ---- a stored product --------------------------------------------------------------------

    void produto_nao_encontrado_tem_aparencia_de_edicao()
    {
        // A key with no stored product: the screen still turns to edit mode, but CurrentKey stays
        // empty and the values from tela_valida remain.
        ValoresDirectSell v = tela_valida();
        KYXLoad(v, u"##00000000000099"_s, tela);
        QVERIFY(v.edicao);
        QVERIFY(v.CurrentKey.isEmpty());
        QCOMPARE(v.txtDesc_Prod, u"Caneta"_s);
        // The save then creates the product.
        tela.respostas_gravacao = { TelaDirectSell::Resposta::Sim };
        cmdClose_Click(v, tela);
        QVERIFY2(v.Sucess, qPrintable(tela.mostrados.join(u'\n')));
        // The saved product takes the first key and the bar code "DS-0001".
        QCOMPARE(v.CurrentKey, u"##00000000000001"_s);
        QCOMPARE(db->scalar(u"SELECT prod_bar__code FROM Product"_s).toString(), u"DS-0001"_s);
    }

    // Stored values carry surrounding blanks, codes missing from the lists and two pictures bound
    // as parameters. The load is expected to trim, match, keep defaults and clean up its picture
    // files.
    void carrega_produto()
    {
        // COFINS defaults to "01", so the stored '77', which matches no entry, leaves this default
        // selected.
        ajuste(*db, u"CAD_PROD_DEFA_CST_COFINS"_s, u"01"_s);
        ajuste(*db, u"CAD_PROD_DEFA_CST_PIS"_s, u"01"_s);
        QTemporaryDir temporaria;
        QVERIFY(temporaria.isValid());
        // TMPDIR is the Unix temporary path Qt reads, so the picture files land in this directory,
        // which is checked empty after the load.
        qputenv("TMPDIR", temporaria.path().toLocal8Bit());
        // The length is passed explicitly so the embedded zero byte stays part of the data.
        const QByteArray pequena("\x89PNG pequena\0x", 14);
        const QByteArray grande("grande", 6);
        // The two ? placeholders take the small and large pictures, in that order.
        db->connection().execute(
            u"INSERT INTO Product (prod_pkey, prod_sell_price, prod_fact_fkey, prod_desc, prod_desc_tecn, prod_unit, "
            u"prod_defa_tax1, prod_defa_tax2, prod_defa_tax3, prod_defa_tax1_base, prod_service, prod_trib_situ_a, "
            u"prod_trib_situ, prod_fisc_clas, prod_aliquota_pis, prod_aliquota_cofins, prod_cstp_fkey, "
            u"prod_cstc_fkey, prod_csti_fkey, prod_spti_fkey, prod_dimensoes, prod_acabamento, prod_designer, "
            u"prod_picture_small, prod_picture_large) VALUES ('##00000000000005', 12.5, '01000001', ' Caneta azul ', "
            u"'Caneta azul, tinta gel', 'UN ', 18, 5, 0, 90, NULL, '1', '41', ' 12345678 ', 1.65, 7.6, '49', '77', "
            u"NULL, '99 ', ' 10x2 ', ' fosco ', ' Bia ', ?, ?)"_s,
            nullptr, { pequena, grande });
        // The preferred quotation ties the product to supplier 01000007, whose stored reference '
        // REF-9 ' is expected back trimmed.
        db->exec(u"INSERT INTO Product_Quotation (proq_pkey, proq_prod_fkey, proq_dist_fkey, proq_preferencial) "
                 u"VALUES (NEWID(), '##00000000000005', '01000007', 1)"_s);
        db->exec(u"INSERT INTO Distributor_Product (disp_prod_fkey, disp_dist_fkey, disp_refe) VALUES "
                 u"('##00000000000005', '01000007', ' REF-9 ')"_s);
        // Records every command run on the shared connection. It is cleared after the screen load,
        // so only KYXLoad's commands are counted.
        auto& gravadora = testsupport::gravar_conexao_compartilhada();

        ValoresDirectSell v = tela_carregada();
        gravadora.comandos.clear();
        KYXLoad(v, u"##00000000000005"_s, tela);
        // Restored right after the load, so later tests see the normal temporary path.
        qunsetenv("TMPDIR");

        QCOMPARE(v.CurrentKey, u"##00000000000005"_s);
        QVERIFY(v.edicao);
        QCOMPARE(v.perFornecedor.codigo + u'|' + v.perFornecedor.descricao + u'|' + v.txtReferencia_Fornecedor,
                 u"000007|Fornecedor Sete|REF-9"_s);
        QCOMPARE(v.perFabricante.codigo + u'|' + v.perFabricante.descricao, u"000001|ACME"_s);
        // The stored 12.5 comes back written with a dot.
        QCOMPARE(v.txtSell_Pric, u"12.5"_s);
        QCOMPARE(v.txtDesc_Prod, u"Caneta azul"_s);
        QCOMPARE(v.txtDescricaoTecnica, u"Caneta azul, tinta gel"_s); // survives the description's rule
        QCOMPARE(v.cboUnidade.indice, -1); // stored with a blank: matches nothing
        QVERIFY(v.optTipo_ProdutoAcabado); // NULL service flag: a finished product
        QCOMPARE(v.txtTax3_Rate, u"0"_s);
        QCOMPARE(v.txtAliquota_ICMS + u'|' + v.txtAliquota_IPI + u'|' + v.txtBase_ICMS, u"18|5|90"_s);
        QCOMPARE(v.cboSituacao_Trib_A.texto() + u'|' + v.cboSituacao_Trib_B.texto(),
                 u"1 - Estrangeira|41 - Não tributada"_s);
        QCOMPARE(v.mskClass_Fiscal, u"1234.56.78"_s);
        QCOMPARE(v.txtAliquota_PIS + u'|' + v.txtAliquota_COFINS, u"1.65|7.6"_s);
        QCOMPARE(v.cboCST_PIS.texto(), u"49 - Outras"_s);
        QCOMPARE(v.cboCST_COFINS.texto(), u"01 - Alíquota básica"_s); // not in the list: the default stays
        QCOMPARE(v.cboCST_IPI.indice, 0);
        QCOMPARE(v.cboSPED_Tipo.texto(), u"99 - Outras"_s); // compared trimmed
        QCOMPARE(v.txtDimensoes + u'|' + v.txtAcabamento + u'|' + v.cboDesigner, u"10x2|fosco|Bia"_s);
        // Both pictures come back byte for byte, with empty tags.
        QCOMPARE(v.imgFoto[0].imagem, pequena);
        QCOMPARE(v.imgFoto[1].imagem, grande);
        QVERIFY(v.imgFoto[0].tag.isEmpty() && v.imgFoto[1].tag.isEmpty());
        // One temporary file per picture, named by a server GUID, and none left behind.
        QCOMPARE(testsupport::comandos_com(gravadora, u"NEWID()"_s).size(), 2);
        QVERIFY(QDir(temporaria.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }

    // A service product without quotation or pictures. The stored ICMS rate 18 still reads as "0",
    // the empty CST PIS selects nothing, and the supplier fields are cleared even though the
    // reference held text before the load.
    void produto_de_servico_sem_fotos()
    {
        db->exec(u"INSERT INTO Product (prod_pkey, prod_desc, prod_service, prod_defa_tax1, prod_trib_situ_a, "
                 u"prod_cstp_fkey, prod_csti_fkey) VALUES ('##00000000000006', 'Frete', 1, 18, '0', '', '50')"_s);
        auto& gravadora = testsupport::gravar_conexao_compartilhada();
        ValoresDirectSell v = tela_carregada();
        v.txtReferencia_Fornecedor = u"antes"_s;
        gravadora.comandos.clear();
        KYXLoad(v, u"##00000000000006"_s, tela);
        QVERIFY(!v.optTipo_ProdutoAcabado);
        QCOMPARE(v.txtAliquota_ICMS, u"0"_s); // the service rule, after the rates
        QCOMPARE(v.cboSituacao_Trib_A.texto(), u"0 - Nacional"_s);
        QCOMPARE(v.cboCST_PIS.indice, -1);
        QCOMPARE(v.cboCST_IPI.texto(), u"50 - Tributada"_s);
        QVERIFY(v.perFornecedor.codigo.isEmpty() && v.txtReferencia_Fornecedor.isEmpty());
        QVERIFY(v.imgFoto[0].imagem.isEmpty() && v.imgFoto[1].imagem.isEmpty());
        // No picture, so no GUID is requested.
        QVERIFY(testsupport::comandos_com(gravadora, u"NEWID()"_s).isEmpty());
    }

    // ---- lookups ---------------------------------------------------------------------------------

    void consultas_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("pesquisa");
        QTest::addColumn<QString>("esperado"); // code|description|key returned|valid
        QTest::newRow("fabricante preenchido com zeros") << "fabricante" << 1 << "1"
                                                         << ""
                                                         << "000001|ACME|01000001|1";
        QTest::newRow("fabricante inexistente") << "fabricante" << 1 << " 2 "
                                                << ""
                                                << "000002|||0";
        QTest::newRow("fabricante pesquisado") << "fabricante" << 0 << "9"
                                               << "01000001"
                                               << "000001|ACME|01000001|1";
        QTest::newRow("fabricante, pesquisa cancelada") << "fabricante" << 0 << "9"
                                                        << ""
                                                        << "9|antes|chave|0";
        QTest::newRow("fornecedor") << "fornecedor" << 1 << "7"
                                    << ""
                                    << "000007|Fornecedor Sete|01000007|1";
        QTest::newRow("fornecedor zero") << "fornecedor" << 1 << "0"
                                         << ""
                                         << "|Fornecedor Zero|01000000|1";
        QTest::newRow("fornecedor inexistente") << "fornecedor" << 1 << "5"
                                                << ""
                                                << "000005||01000005|0";
        QTest::newRow("fornecedor pesquisado") << "fornecedor" << 0 << ""
                                               << "01000007"
                                               << "000007|Fornecedor Sete|01000007|1";
        QTest::newRow("fornecedor, pesquisa cancelada") << "fornecedor" << 0 << "3"
                                                        << ""
                                                        << "3|antes|chave|0";
        QTest::newRow("cliente") << "cliente" << 1 << "0042"
                                 << ""
                                 << "0042|Cliente 42|010042|1";
        QTest::newRow("cliente sem zeros à esquerda") << "cliente" << 1 << "42"
                                                      << ""
                                                      << "42||0142|0";
        QTest::newRow("cliente pesquisado") << "cliente" << 0 << ""
                                            << "010042"
                                            << "0042|Cliente 42|010042|1";
        // A cancelled search leaves code, description and key as they were. Only this client row
        // still counts as valid, since the field already held a client code.
        QTest::newRow("cliente, pesquisa cancelada sobre um cliente") << "cliente" << 0 << "3"
                                                                      << ""
                                                                      << "3|antes|chave|1";
    }
    // The field starts with "antes" and "chave", so a cancelled search shows untouched values. The
    // key written to the field must equal the one returned.
    void consultas()
    {
        QFETCH(QString, campo);
        QFETCH(int, modo);
        QFETCH(QString, codigo);
        QFETCH(QString, pesquisa);
        QFETCH(QString, esperado);
        CampoCodigoDescricao c;
        c.codigo = codigo;
        c.descricao = u"antes"_s;
        c.chave = u"chave"_s;
        if (modo == 0)
            tela.resultados_pesquisa = { pesquisa };
        Consulta r;
        if (campo == u"fabricante"_s)
            r = Consultar_Fabricante(c, modo, tela);
        else if (campo == u"fornecedor"_s)
            r = Consultar_Fornecedor(c, modo, tela);
        else
            r = Consultar_Cliente(c, modo, tela);
        QCOMPARE(u"%1|%2|%3|%4"_s.arg(c.codigo, c.descricao, r.chave, r.valido ? u"1"_s : u"0"_s), esperado);
        QCOMPARE(c.chave, r.chave);
        // A manufacturer search displays one request: table, description column, key column and
        // title.
        if (modo == 0 && campo == u"fabricante"_s)
            QCOMPARE(tela.mostrados, QStringList { u"pesquisa: Factory|fact_desc|fact_pkey|||Fabricantes"_s });
    }

    // With an empty client field, a cancelled search is invalid, unlike the row whose field held
    // code "3".
    void cliente_vazio_pesquisa_cancelada()
    {
        CampoCodigoDescricao c;
        tela.resultados_pesquisa = { QString() };
        QVERIFY(!Consultar_Cliente(c, 0, tela).valido);
    }

    // ---- validation ------------------------------------------------------------------------------

    void validacao_data()
    {
        QTest::addColumn<QString>("alteracoes");
        QTest::addColumn<QString>("forcar_preco");
        QTest::addColumn<QStringList>("pendencias");
        QTest::newRow("tudo preenchido") << ""
                                         << "" << QStringList {};
        QTest::newRow("código manual vazio") << "manual;txtCodigo= "
                                             << "" << QStringList { "Código do Produto ou Serviço" };
        QTest::newRow("código manual") << "manual;txtCodigo=X1;cboPadrao=-1"
                                       << "" << QStringList {};
        QTest::newRow("sem padrão") << "cboPadrao=-1"
                                    << "" << QStringList { "Nenhum Padrão de Código foi especificado." };
        QTest::newRow("em ordem")
            << "txtDesc_Prod= "
               ";fabricante=;cboUnidade=-1;cboSituacao_Trib_A=-1;cboCST_IPI=-1;mskClass_Fiscal=1234.56.7_;"
               "txtAliquota_ICMS=99.5;txtBase_ICMS=100.01;txtAliquota_IPI=100;txtTax3_Rate=99.01;cboSPED_Tipo=-1"
            << ""
            << QStringList { "Descrição do Produto ou Serviço",
                             "Fabricante ou Marca do Produto",
                             "Unidade de Medida do Produto ou Serviço",
                             "CST ICMS - Origem",
                             "CST IPI",
                             "Classificação Fiscal do Produto (Código NCM) deve ter 8 dígitos.",
                             "Alíquota do ICMS",
                             "Base de Cálculo do ICMS",
                             "Alíquota do IPI",
                             "Alíquota do ISS",
                             "O campo \"Tipo do Item (SPED Fiscal)\" é de preenchimento obrigatório." };
        QTest::newRow("limites") << "txtAliquota_ICMS=99;txtBase_ICMS=100;txtAliquota_IPI=99,00;txtTax3_Rate=99"
                                 << "" << QStringList {};
        QTest::newRow("cortado em dois decimais") << "txtAliquota_ICMS=99.009"
                                                  << "" << QStringList {};
        QTest::newRow("listas fiscais de um produto acabado")
            << "cboSituacao_Trib_B=-1;cboCST_PIS=-1;cboCST_COFINS=-1"
            << "" << QStringList { "CST ICMS", "CST PIS", "CST COFINS" };
        QTest::newRow("serviço sem listas fiscais")
            << "servico;cboSituacao_Trib_A=-1;cboSituacao_Trib_B=-1;cboCST_PIS=-1;cboCST_COFINS=-1;cboCST_IPI=-1;"
               "mskClass_Fiscal=12__.__.__"
            << "" << QStringList {};
        QTest::newRow("preço forçado") << "txtSell_Pric=0;fornecedor="
                                       << "1"
                                       << QStringList { "O campo \"Preço de Venda\" é de preenchimento obrigatório "
                                                        "(forçado via parâmetro)",
                                                        "O campo \"Fornecedor Preferencial\" é de preenchimento "
                                                        "obrigatório (forçado via parâmetro)" };
        // An existing product needs no supplier, but a price of 0,001 is still missing.
        QTest::newRow("preço forçado, produto existente")
            << "txtSell_Pric=0,001;fornecedor=;CurrentKey=##00000000000001"
            << "1"
            << QStringList { "O campo \"Preço de Venda\" é de preenchimento obrigatório (forçado via parâmetro)" };
        QTest::newRow("forçar em S não força") << "txtSell_Pric=0;fornecedor="
                                               << "S" << QStringList {};
        QTest::newRow("preço e fornecedor dados") << "fornecedor=Sete"
                                                  << "1" << QStringList {};
    }
    // The setting is stored even when empty. Pending items are expected only in the authorization
    // window, each suffixed " (Não Permitido)", shown once, with nothing displayed on the fake
    // screen.
    void validacao()
    {
        QFETCH(QString, alteracoes);
        QFETCH(QString, forcar_preco);
        QFETCH(QStringList, pendencias);
        ajuste(*db, u"DS_FORCAR_PRECO"_s, forcar_preco);
        ValoresDirectSell v = tela_valida();
        alterar(v, alteracoes);
        const bool resultado = ValuesValidation(v, tela);
        QVERIFY(tela.mostrados.isEmpty());
        QCOMPARE(resultado, pendencias.isEmpty());
        QStringList mostradas;
        for (const QString& p : pendencias)
            mostradas << p + u" (Não Permitido)"_s;
        QCOMPARE(JanelaFalsa::itens, mostradas);
        QCOMPARE(JanelaFalsa::exibicoes, pendencias.isEmpty() ? 0 : 1);
        // Nobody may release these items: the window offers no release.
        QCOMPARE(JanelaFalsa::botao_habilitado, pendencias.isEmpty());
    }

    // The generic SPED type "99 - Outras" asks first, in every row. "No" fails without a window.
    // "Yes" passes unless another item is pending, in which case the window opens once and the
    // result is false.
    void sped_generico_data()
    {
        QTest::addColumn<bool>("sim");
        QTest::addColumn<bool>("outras_falhas");
        QTest::addColumn<bool>("resultado");
        QTest::addColumn<int>("janelas");
        QTest::newRow("não") << false << true << false << 0;
        QTest::newRow("sim, sem falhas") << true << false << true << 0;
        QTest::newRow("sim, com falhas") << true << true << false << 1;
    }
    void sped_generico()
    {
        QFETCH(bool, sim);
        QFETCH(bool, outras_falhas);
        QFETCH(bool, resultado);
        QFETCH(int, janelas);
        ValoresDirectSell v = tela_valida();
        // Index 1 is "99 - Outras" in the SPED list.
        v.cboSPED_Tipo.indice = 1;
        if (outras_falhas)
            v.txtDesc_Prod.clear();
        tela.respostas = { sim };
        QCOMPARE(ValuesValidation(v, tela), resultado);
        QCOMPARE(tela.mostrados,
                 QStringList { u"pergunta: ATENÇÃO! o TIPO SPED selecionado (99-Outras) é genérico e só deve ser "
                               u"usado em casos especiais. Verifique se não existe uma classificação mais adequada "
                               u"para o item.\n\nConfirma lançamento assim mesmo?"_s });
        QCOMPARE(JanelaFalsa::exibicoes, janelas);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDirectSellRegras)
#include "tst_direct_sell_regras.moc"
