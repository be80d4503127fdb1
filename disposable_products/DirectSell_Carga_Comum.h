#pragma once

#include "core/mod_Coletor.h"
#include "disposable_products/DirectSell_Valores.h"

#include <functional>

// What the disposable-product screen and its made-to-order variant load alike.
namespace disposable_products {

// The lists of the screen as it opens (code schemas, units, fiscal lists, fiscal histories and
// where they apply, SPED types, earlier designers), then the fiscal defaults of the settings.
void Encher_Listas(ValoresDirectSell& v);
void Aplicar_Padroes(ValoresDirectSell& v);

// The unit, the tax rates, the ICMS origin and situation, the NCM, the PIS and COFINS rates and
// the PIS, COFINS and IPI situations of the stored row; apos_aliquotas runs once the rates are in.
void Carregar_Fiscais(ValoresDirectSell& v, const mod_Coletor::Recordset& rs,
                      const std::function<void()>& apos_aliquotas = {});

// A stored picture through a temporary file of its own, removed once read; a column that
// cannot be copied leaves the holder as it was.
void Carregar_Foto(Foto& foto, const QVariant& coluna);

} // namespace disposable_products
