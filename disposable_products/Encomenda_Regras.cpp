/*
 * Small rules of the made-to-order screen, acting on the values alone or through TelaEncomenda.
 * They gate the save on a default manufacturer and adjust the fields for the calling document's
 * movement type and sale-order kind. They also keep the fiscal history's two lists consistent and
 * rebuild the description and dimension texts. The save button chains validation and save through
 * the shared confirmation routine.
 */
#include "disposable_products/Encomenda_Regras.h"

#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Gravacao_Comum.h"
#include "disposable_products/Guia_Encomenda.h"

using namespace Qt::Literals::StringLiterals;

namespace encomenda {

namespace {

const QString kSemFabricante = u"Atenção! Não existe nenhum fabricante padrão configurado para os Produtos Especiais. "
                               u"Contacte o suporte técnico."_s;

} // namespace

bool Verificar_Fabricante_Padrao(ValoresEncomenda& v, TelaEncomenda& tela)
{
    // Only whether it is set counts: the save writes it as stored.
    if (mod_Coletor::Ler_Setting(u"FACTORY_DEFAULT"_s).isEmpty()) {
        v.salvar_habilitado = false;
        tela.Avisar(kSemFabricante);
        return false;
    }
    // Returns the current flag rather than true, so a save disabled by an earlier check stays
    // disabled.
    return v.salvar_habilitado;
}

void Aplicar_Moty_Pkey(ValoresEncomenda& v, const QString& valor, TelaEncomenda& tela)
{
    v.Moty_Pkey = valor;
    // The comparison is exact. Any other value is only stored and leaves supplier, cost and price
    // as they were.
    if (valor != u"0072"_s)
        return;
    v.perFornecedor.codigo = u"9367"_s;
    // The lookup and guide rule run on the fixed supplier before the field is disabled, so the
    // operator cannot replace it.
    tela.Validar_Fornecedor(v);
    v.perFornecedor.habilitado = false;
    v.custo_visivel = true;
    v.preco_visivel = false;
}

void Aplicar_Sopo_Pkey(ValoresEncomenda& v, const QString& valor)
{
    v.Sopo_Pkey = valor;
    if (valor != u"003"_s)
        return;
    v.custo_visivel = true;
    v.preco_visivel = true;
}

void Aplicar_Historico(ValoresEncomenda& v, int indice)
{
    v.cboHistorico.indice = indice;
    // Index 0 (none) gives -1, and index 2 gives 0 when the list has entries. An empty list gives
    // -1, so the selection never points outside it.
    v.cboHistorico_Usar.indice = indice > 0 && !v.cboHistorico_Usar.itens.isEmpty() ? 0 : -1;
}

void Montar_Textos(ValoresEncomenda& v)
{
    const Textos t = Montar_Descricao(v.cboTipo_Produto.texto(), v.cboNome_Produto, v.txtDimensoes, v.txtAcabamento,
                                      v.txtInfo_Adiconal);
    v.txtDesc_Prod = t.descricao;
    v.txtDescricaoTecnica = t.descricao_tecnica;
}

void Montar_Dimensoes(ValoresEncomenda& v)
{
    // Passed in the order width [0], length [1], height [2].
    v.txtDimensoes = encomenda::Montar_Dimensoes(v.txtCubagem[0], v.txtCubagem[1], v.txtCubagem[2]);
}

void cmdClose_Click(ValoresEncomenda& v, TelaEncomenda& tela)
{
    // The shared routine decides whether and when each lambda runs. They capture v and tela by
    // reference, so the checks and the save act on these same values.
    disposable_products::gravacao::Salvar_Com_Confirmacao(
        v.salvar_habilitado, v.Sucess, tela, [&] { return ValuesValidation(v, tela); },
        [&] { return KYXSave(v, tela); });
}

} // namespace encomenda
