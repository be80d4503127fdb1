/*
 * Loads the made-to-order screen's values, both when the screen opens and from a stored product.
 * The fiscal fields are filled by the standard disposable-product routines: copiar_fiscais moves
 * them into a ValoresDirectSell, the routine runs on that, and the result is copied back. A stored
 * product is loaded through the screen's cascade via TelaEncomenda. Validating the supplier fills
 * the type list, and a chosen type or name fills the names, lines and designers. So each of these
 * steps must come before the selection that reads its list. KYXLoad ends by rebuilding the
 * descriptions and checking the product's family.
 */
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Carga_Comum.h"
#include "disposable_products/Encomenda_Regras.h"
#include "disposable_products/Guia_Encomenda.h"

using namespace Qt::Literals::StringLiterals;

namespace encomenda {

namespace {

// The fields both screens fill alike, copied between their values.
template <class De, class Para> void copiar_fiscais(const De& de, Para& para)
{
    // Lists are copied whole, entries and selection together, so the target shows the source's
    // choices. No field outside this set is touched.
    para.cboUnidade = de.cboUnidade;
    para.txtAliquota_ICMS = de.txtAliquota_ICMS;
    para.txtBase_ICMS = de.txtBase_ICMS;
    para.txtAliquota_IPI = de.txtAliquota_IPI;
    para.txtAliquota_PIS = de.txtAliquota_PIS;
    para.txtAliquota_COFINS = de.txtAliquota_COFINS;
    para.txtTax3_Rate = de.txtTax3_Rate;
    para.cboSituacao_Trib_A = de.cboSituacao_Trib_A;
    para.cboSituacao_Trib_B = de.cboSituacao_Trib_B;
    para.cboCST_IPI = de.cboCST_IPI;
    para.cboCST_PIS = de.cboCST_PIS;
    para.cboCST_COFINS = de.cboCST_COFINS;
    para.mskClass_Fiscal = de.mskClass_Fiscal;
    para.cboHistorico = de.cboHistorico;
    para.cboHistorico_Usar = de.cboHistorico_Usar;
}

QString aparado(const QVariant& valor)
{
    return mod_Coletor::value_text(valor).trimmed();
}

// A cubage column as its field shows it: two decimals, NULL as 0.
QString cubagem(const QVariant& valor)
{
    // A NULL column becomes "0" before formatting, so it shows as zero with two decimals rather
    // than as empty text.
    return mod_Coletor::Numero_Texto_SQL(valor.isNull() ? u"0"_s : mod_Coletor::value_text(valor), 2);
}

// The first entry whose key (its trimmed last n characters) is the value; none otherwise.
void selecionar_chave(Lista& lista, const QString& valor, qsizetype n)
{
    // Cleared first, so a value found nowhere leaves no entry selected instead of an earlier one.
    lista.indice = -1;
    for (int i = 0; i < lista.itens.size(); ++i)
        if (lista.itens.at(i).right(n).trimmed() == valor) {
            lista.indice = i;
            return;
        }
}

void carregar_produto(ValoresEncomenda& v, const QString& sProd_Pkey, const mod_Coletor::Recordset& rs,
                      TelaEncomenda& tela)
{
    v.CurrentKey = sProd_Pkey;
    // Cleared so that a product without a preferred supplier shows no reference left from an
    // earlier load.
    v.txtReferencia_Fornecedor.clear();

    const QString fornecedor = aparado(mod_Coletor::Buscar_Campo(
        u"proq_dist_fkey"_s, u"Product_Quotation"_s, u"proq_prod_fkey"_s, sProd_Pkey, u"AND proq_preferencial = 1"_s));
    if (!fornecedor.isEmpty()) {
        // The field takes the stored key from its third character on: "AB0042" gives "0042". The
        // reference query below uses the whole key.
        v.perFornecedor.codigo = fornecedor.mid(2);
        // Runs before the type is searched below, because this validation fills the type list
        // through the guide rule.
        tela.Validar_Fornecedor(v);
        const auto referencia
            = mod_Coletor::Executar_SQL(u"SELECT TOP 1 disp_refe FROM Distributor_Product WHERE "
                                        u"disp_prod_fkey = ? AND disp_dist_fkey = ?"_s,
                                        nullptr, mod_Coletor::adOptionUnspecified, { sProd_Pkey, fornecedor });
        v.txtReferencia_Fornecedor = referencia.eof() ? QString() : aparado(referencia.fields(0));
    }

    v.txtSell_Pric = mod_Coletor::value_text(rs.fields(u"prod_sell_price"_s));
    // The cost is loaded whatever its visibility. The save later decides whether it is written.
    v.txtCusto = mod_Coletor::value_text(rs.fields(u"prod_buy__pric"_s));

    // The standard screen's fiscal load, over its own values holding this screen's lists.
    disposable_products::ValoresDirectSell fiscais;
    // This screen's lists go in first, so the standard load selects within them. The copy back
    // then brings the selections and fiscal values home.
    copiar_fiscais(v, fiscais);
    disposable_products::Carregar_Fiscais(fiscais, rs);
    copiar_fiscais(fiscais, v);

    // Cleared so that a NULL type leaves none selected. Tipo_Escolhido runs only when a matching
    // entry exists, so names, lines and designers are filled only then.
    v.cboTipo_Produto.indice = -1;
    const QVariant tipo = rs.fields(u"prod_tipr_fkey"_s);
    if (!tipo.isNull()) {
        selecionar_chave(v.cboTipo_Produto, mod_Coletor::value_text(tipo), kLarguraChaveTipo);
        if (v.cboTipo_Produto.selecionado())
            tela.Tipo_Escolhido(v);
    }

    const auto extensao = mod_Coletor::Executar_SQL(
        u"SELECT prext_varchar_01, prext_varchar_02 FROM Product_Extensao WHERE prext_prod_fkey = ?"_s, nullptr,
        mod_Coletor::adOptionUnspecified, { sProd_Pkey });
    if (!extensao.eof()) {
        v.cboNome_Produto = aparado(extensao.fields(0));
        // The name is set as if chosen, so its lines are in the list before the product's line is
        // selected below.
        tela.Nome_Escolhido(v);
        v.txtInfo_Adiconal = aparado(extensao.fields(1));
    }

    v.cboLinhaProduto.indice = -1;
    const QVariant linha = rs.fields(u"prod_lnprd_id"_s);
    if (!linha.isNull())
        selecionar_chave(v.cboLinhaProduto, aparado(linha), kLarguraChaveLinha);

    v.txtDimensoes = aparado(rs.fields(u"prod_dimensoes"_s));
    v.txtAcabamento = aparado(rs.fields(u"prod_acabamento"_s));
    v.cboDesigner = aparado(rs.fields(u"prod_designer"_s));

    // The indices follow the struct: [2] height, [0] width, [1] length.
    v.txtCubagem[2] = cubagem(rs.fields(u"prod_cubagem_altura"_s));
    v.txtCubagem[0] = cubagem(rs.fields(u"prod_cubagem_largura"_s));
    v.txtCubagem[1] = cubagem(rs.fields(u"prod_cubagem_comprimento"_s));
    // The fields' change rebuilds the text: it follows the values, as every later change does.
    Montar_Dimensoes(v);

    // Index 0 is the small picture and 1 the large, as in imgFoto. A NULL column clears the
    // picture so that none from earlier remains.
    const char* const fotos[2] = { "prod_picture_small", "prod_picture_large" };
    for (int i = 0; i < 2; ++i) {
        const QVariant coluna = rs.fields(QString::fromLatin1(fotos[i]));
        if (coluna.isNull())
            v.imgFoto[i].imagem.clear();
        else
            disposable_products::Carregar_Foto(v.imgFoto[i], coluna);
    }
}

} // namespace

void Carregar_Tela(ValoresEncomenda& v, TelaEncomenda& tela)
{
    // The zeroed NCM is copied into padrao, so the standard defaults are applied over it before
    // the fiscal fields come back into v.
    v.mskClass_Fiscal = disposable_products::ncm_como_exibido(u"00000000"_s);
    // A missing default manufacturer disables the save, but the lists and defaults are still
    // filled.
    Verificar_Fabricante_Padrao(v, tela);
    disposable_products::ValoresDirectSell padrao;
    padrao.mskClass_Fiscal = v.mskClass_Fiscal;
    disposable_products::Encher_Listas(padrao);
    disposable_products::Aplicar_Padroes(padrao);
    copiar_fiscais(padrao, v);
}

void KYXLoad(ValoresEncomenda& v, const QString& sProd_Pkey, bool bAlteracao_Descricao, TelaEncomenda& tela)
{
    // Disabled before the query, so even a key that names no product leaves the fiscal history
    // off.
    v.historico_habilitado = false;
    const auto rs = mod_Coletor::Executar_SQL(u"SELECT * FROM Product WHERE prod_pkey = ?"_s, nullptr,
                                              mod_Coletor::adOptionUnspecified, { sProd_Pkey });
    // A key that names no product skips the load, and CurrentKey keeps its earlier value.
    if (!rs.eof())
        carregar_produto(v, sProd_Pkey, rs, tela);
    Montar_Textos(v);

    if (bAlteracao_Descricao)
        return;
    // The family is read again by CurrentKey. When CurrentKey is empty, familia is empty and
    // passes only if the setting is also empty.
    const QString familia = v.CurrentKey.isEmpty()
        ? QString()
        : mod_Coletor::value_text(
            mod_Coletor::Buscar_Campo(u"prod_fal3_fkey"_s, u"Product"_s, u"prod_pkey"_s, v.CurrentKey));
    // Exact text comparison. A mismatch disables the save, which nothing here enables again, and
    // shows kNaoEncomenda.
    if (familia != mod_Coletor::Ler_Setting(u"PROD_DESCARTAVEL_FAL3"_s)) {
        v.salvar_habilitado = false;
        tela.Avisar(kNaoEncomenda);
    }
}

} // namespace encomenda
