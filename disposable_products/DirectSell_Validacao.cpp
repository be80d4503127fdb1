/*
 * Loads the made-to-order screen's values, both when the screen opens and from a stored product.
 * The fiscal fields are filled by the standard disposable-product routines: copiar_fiscais moves
 * them into a ValoresDirectSell, the routine runs on that, and the result is copied back. A stored
 * product is loaded through the screen's cascade via TelaEncomenda. Validating the supplier fills
 * the type list, and a chosen type or name fills the names, lines and designers. So each of these
 * steps must come before the selection that reads its list. KYXLoad ends by rebuilding the
 * descriptions and checking the product's family.
 */
#include "core/Cls_Security.h"
#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Regras.h"
#include "disposable_products/DirectSell_Validacao_Comum.h"

using namespace Qt::Literals::StringLiterals;

namespace disposable_products {

namespace {

// A numeric field's value as the checks read it: two decimals, further ones cut.
double numero(const QString& texto)
{
    return mod_Coletor::Numero_Texto_SQL(texto, 2).toDouble();
}

} // namespace

void Verificar_Situacoes(const Pendencia& pendencia, const Lista& trib_a, const Lista& trib_b, const Lista& pis,
                         const Lista& cofins, const Lista& ipi, const QString& ncm)
{
    // Pairs each list with the text reported when nothing is selected in it, so this order is the
    // order of the pending items.
    const std::pair<const Lista*, QString> listas[] = {
        { &trib_a, u"CST ICMS - Origem"_s }, { &trib_b, u"CST ICMS"_s }, { &pis, u"CST PIS"_s },
        { &cofins, u"CST COFINS"_s },        { &ipi, u"CST IPI"_s },
    };
    for (const auto& [lista, descricao] : listas)
        if (!lista->selecionado())
            pendencia(descricao);
    // Only the digits are counted, so the mask's dots and "_" prompts are ignored: "1234.56.__"
    // gives 6 digits and fails, while "1234.56.78" gives 8 and passes.
    if (mod_Coletor::Somente_Numeros(ncm).size() != 8)
        pendencia(u"Classificação Fiscal do Produto (Código NCM) deve ter 8 dígitos."_s);
}

void Verificar_Aliquotas(const Pendencia& pendencia, const QString& icms, const QString& base_icms, const QString& ipi,
                         const QString& iss)
{
    // The limits are strictly greater-than, so 99 passes and 99.01 fails.
    if (numero(icms) > 99)
        pendencia(u"Alíquota do ICMS"_s);
    // Only the base may reach 100, so its default "100" passes.
    if (numero(base_icms) > 100)
        pendencia(u"Base de Cálculo do ICMS"_s);
    if (numero(ipi) > 99)
        pendencia(u"Alíquota do IPI"_s);
    if (numero(iss) > 99)
        pendencia(u"Alíquota do ISS"_s);
}

bool ValuesValidation(ValoresDirectSell& v, TelaDirectSell& tela)
{
    // A fresh instance per call, so each validation starts with no pending items.
    Cls_Security seguranca;
    const auto pendencia
        = [&](const QString& descricao) { seguranca.AddPendencia(descricao, Cls_Security::Especie_Nao_Permitido, {}); };

    // The else-if reports at most one of the two code problems. A manual code needs typed text,
    // and an automatic one needs a code pattern chosen.
    if (!v.optCode_Automatico && v.txtCodigo.trimmed().isEmpty())
        pendencia(u"Código do Produto ou Serviço"_s);
    else if (v.optCode_Automatico && !v.cboPadrao.selecionado())
        pendencia(u"Nenhum Padrão de Código foi especificado."_s);
    if (v.txtDesc_Prod.trimmed().isEmpty())
        pendencia(u"Descrição do Produto ou Serviço"_s);
    // Only the looked-up description counts, so a code typed without a found description fails.
    if (v.perFabricante.descricao.trimmed().isEmpty())
        pendencia(u"Fabricante ou Marca do Produto"_s);
    if (!v.cboUnidade.selecionado())
        pendencia(u"Unidade de Medida do Produto ou Serviço"_s);

    // Services skip the situations and the NCM, but the rates below are checked for every item
    // kind.
    if (v.optTipo_ProdutoAcabado)
        Verificar_Situacoes(pendencia, v.cboSituacao_Trib_A, v.cboSituacao_Trib_B, v.cboCST_PIS, v.cboCST_COFINS,
                            v.cboCST_IPI, v.mskClass_Fiscal);

    Verificar_Aliquotas(pendencia, v.txtAliquota_ICMS, v.txtBase_ICMS, v.txtAliquota_IPI, v.txtTax3_Rate);

    // The setting must be exactly "1". Any other value, empty included, leaves the price and the
    // supplier optional.
    const bool forcar_preco = mod_Coletor::Ler_Setting(u"DS_FORCAR_PRECO"_s) == u"1"_s;
    // A price that reads as 0 after the two-decimal cut counts as missing.
    if (forcar_preco && numero(v.txtSell_Pric) == 0)
        pendencia(u"O campo \"Preço de Venda\" é de preenchimento obrigatório (forçado via parâmetro)"_s);
    // The supplier is required only for a new product (CurrentKey empty).
    if (v.CurrentKey.isEmpty() && forcar_preco && !v.perFornecedor.preenchido())
        pendencia(u"O campo \"Fornecedor Preferencial\" é de preenchimento obrigatório (forçado via parâmetro)"_s);

    // Only the first two characters of the shown entry are compared, so any entry starting with
    // "99" brings up the question.
    if (!v.cboSPED_Tipo.selecionado()) {
        pendencia(u"O campo \"Tipo do Item (SPED Fiscal)\" é de preenchimento obrigatório."_s);
    } else if (v.cboSPED_Tipo.texto().left(2) == u"99"_s) {
        // Declining ends the validation with false before any pending item is shown. Confirming
        // carries on to the pending-item check.
        if (!tela.Perguntar(u"ATENÇÃO! o TIPO SPED selecionado (99-Outras) é genérico e só deve ser usado em casos "
                            u"especiais. Verifique se não existe uma classificação mais adequada para o item.\n\n"
                            u"Confirma lançamento assim mesmo?"_s))
            return false;
    }

    // No pending items means true without opening the pending-item window.
    if (seguranca.CountPendencias() < 1)
        return true;
    QString evento;
    // The window's answer is the result. The evento text is filled in but not read here.
    return seguranca.VerifyPendencias({}, {}, {}, evento, false, {});
}

} // namespace disposable_products
