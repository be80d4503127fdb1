/*
 * Computes a product's confection cost from its composition row, as the sum of three parts: the
 * base material, the composition items and the composition's additional cost. The product's
 * composition key is read first. Each part is then priced by its own query against that key, using
 * the components' purchase price (prod_buy__pric) as it stands at the time of the call. The parts
 * share no state and can run in any order.
 */
#include "products/Cls_Product_Confection.h"

#include "core/mod_Coletor.h"
#include "products/valores_preco.h"

using namespace Qt::Literals::StringLiterals;

Currency Cls_Product_Confection::GetCust(const QString& sProd_Pkey)
{
    // texto_aparado trims the key. An empty result stops here, before any of the three part
    // queries run.
    const QString prco = products::texto_aparado(
        mod_Coletor::Buscar_Campo(u"prod_prco_fkey"_s, u"Product"_s, u"prod_pkey"_s, sProd_Pkey));
    if (prco.isEmpty())
        return {};
    // A part with no row or no items adds nothing. For example, a composition with only an
    // additional cost of 3.00 totals 3.00.
    return GetCust_Base(prco) + GetCust_Itens(prco) + GetCust_Adicional(prco);
}

Currency Cls_Product_Confection::GetCust_Base(const QString& sPrco_Pkey)
{
    // Only the first row returned is read.
    const auto rs = mod_Coletor::Executar_SQL(u"SELECT prco_base_qty, prco_base_comp, prco_base_larg, prco_prod_fkey "
                                              u"FROM Product_Composition "
                                              u"WHERE prco_pkey = ?"_s,
                                              nullptr, mod_Coletor::adOptionUnspecified, { sPrco_Pkey });
    if (rs.eof())
        return {};
    // Sizes below a centimetre and prices below a cent count: the four values are read with the
    // four decimals their columns hold, so "exactly 0" is 0.0000 and a negative size is one.
    const Currency qtde = products::moeda_cortada(rs.fields(u"prco_base_qty"_s), 4);
    const Currency comprimento = products::moeda_cortada(rs.fields(u"prco_base_comp"_s), 4);
    const Currency largura = products::moeda_cortada(rs.fields(u"prco_base_larg"_s), 4);
    const Currency preco
        = products::moeda_cortada(mod_Coletor::Buscar_Campo(u"prod_buy__pric"_s, u"Product"_s, u"prod_pkey"_s,
                                                            products::texto_aparado(rs.fields(u"prco_prod_fkey"_s))),
                                  4);
    const Currency zero;
    // A zero dimension is left out of the product instead of zeroing it. Price 2.5, quantity 3,
    // width 0.5 and length 2 give 7.5. With length 0 the result is 2.5 × 3 × 0.5 = 3.75.
    if (largura > zero && comprimento > zero)
        return products::produto_exato({ preco, qtde, largura, comprimento });
    if (largura > zero && comprimento == zero)
        return products::produto_exato({ preco, qtde, largura });
    if (largura == zero && comprimento > zero)
        return products::produto_exato({ preco, qtde, comprimento });
    if (largura == zero && comprimento == zero)
        return products::produto_exato({ preco, qtde });
    return {}; // a negative dimension
}

Currency Cls_Product_Confection::GetCust_Itens(const QString& sPrco_Pkey)
{
    // An item with a size of 0 or less is costed by quantity alone. Quantity 2, size 1.5 and price
    // 4 give 12; with size 0 the same item gives 8.
    const auto rs
        = mod_Coletor::Executar_SQL(u"SELECT SUM(CASE WHEN prit_size > 0 THEN prit_qty * prit_size * prod_buy__pric "
                                    u"ELSE prit_qty * prod_buy__pric END) AS Custo "
                                    u"FROM Product_Composition_Iten "
                                    u"INNER JOIN Product ON prit_prod_fkey = prod_pkey "
                                    u"WHERE prit_prco_fkey = ?"_s,
                                    nullptr, mod_Coletor::adOptionUnspecified, { sPrco_Pkey });
    // SQL SUM returns one row even when the composition has no items. That case therefore reaches
    // moeda_cortada as a null Custo, not through eof.
    return rs.eof() ? Currency() : products::moeda_cortada(rs.fields(u"Custo"_s));
}

Currency Cls_Product_Confection::GetCust_Adicional(const QString& sPrco_Pkey)
{
    // The additional cost is taken once from the composition row and is not scaled by any
    // quantity.
    return products::moeda_cortada(
        mod_Coletor::Buscar_Campo(u"prco_add__cust"_s, u"Product_Composition"_s, u"prco_pkey"_s, sPrco_Pkey));
}
