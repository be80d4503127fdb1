/*
 * Checks the made-to-order screen's values before they are saved. Each missing or unset field adds
 * a pendency to one Cls_Security collector, and the checks shared with the direct-sale screen add
 * theirs to the same collector. The function returns true when nothing was collected; otherwise it
 * shows the pendencies together and returns VerifyPendencias's answer.
 */
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Validacao_Comum.h"
#include "disposable_products/Encomenda_Regras.h"

using namespace Qt::Literals::StringLiterals;

namespace encomenda {

namespace {

// A numeric field's value as the checks read it: two decimals, further ones cut.
double numero(const QString& texto)
{
    return mod_Coletor::Numero_Texto_SQL(texto, 2).toDouble();
}

} // namespace

bool ValuesValidation(ValoresEncomenda& v, TelaEncomenda&)
{
    Cls_Security seguranca;
    // Every failure is recorded as a "not permitted" pendency with its description, so the whole
    // list is shown at once rather than stopping at the first.
    const auto pendencia
        = [&](const QString& descricao) { seguranca.AddPendencia(descricao, Cls_Security::Especie_Nao_Permitido, {}); };

    if (v.txtDesc_Prod.trimmed().isEmpty())
        pendencia(u"Descrição do Produto ou Serviço"_s);
    if (!v.cboUnidade.selecionado())
        pendencia(u"Unidade de Medida do Produto ou Serviço"_s);
    disposable_products::Verificar_Situacoes(pendencia, v.cboSituacao_Trib_A, v.cboSituacao_Trib_B, v.cboCST_PIS,
                                             v.cboCST_COFINS, v.cboCST_IPI, v.mskClass_Fiscal);
    disposable_products::Verificar_Aliquotas(pendencia, v.txtAliquota_ICMS, v.txtBase_ICMS, v.txtAliquota_IPI,
                                             v.txtTax3_Rate);

    // Checked only when the price is visible and the setting DS_FORCAR_PRECO is "1". The test
    // !(value > 0) also catches an empty field, because numero reads it as 0.
    if (v.preco_visivel && !(numero(v.txtSell_Pric) > 0) && mod_Coletor::Ler_Setting(u"DS_FORCAR_PRECO"_s) == u"1"_s)
        pendencia(u"O campo \"Preço de Venda\" é de preenchimento obrigatório (forçado via parâmetro)"_s);
    if (v.custo_visivel && !(numero(v.txtCusto) > 0))
        pendencia(u"O campo \"Custo do Produto\" é de preenchimento obrigatório"_s);
    // A new item is always bought from someone, whatever the price setting says.
    if (v.CurrentKey.isEmpty() && !v.perFornecedor.preenchido())
        pendencia(u"O campo \"Fornecedor Preferencial\" é de preenchimento obrigatório (forçado via parâmetro)"_s);
    if (v.txtReferencia_Fornecedor.trimmed().isEmpty())
        pendencia(u"O campo \"Ref. do Fornecedor\" é de preenchimento obrigatório."_s);
    if (!v.cboLinhaProduto.selecionado())
        pendencia(u"O campo \"Linha do Produto\" é de preenchimento obrigatório."_s);
    if (!v.cboTipo_Produto.selecionado())
        pendencia(u"O campo \"Tipo de Produto\" é de preenchimento obrigatório."_s);

    // With nothing collected the save goes on without showing anything.
    if (seguranca.CountPendencias() < 1)
        return true;
    QString evento;
    return seguranca.VerifyPendencias({}, {}, {}, evento, false, {});
}

} // namespace encomenda
