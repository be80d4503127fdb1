#pragma once

#include "disposable_products/DirectSell_Valores.h"

#include <QString>
#include <functional>

// The checks the disposable-product screen and its made-to-order variant run alike; each
// failure is handed to pendencia with its text.
namespace disposable_products {

using Pendencia = std::function<void(const QString&)>;

// The ICMS origin and situation, the PIS, COFINS and IPI situations chosen, and an NCM of
// eight digits.
void Verificar_Situacoes(const Pendencia& pendencia, const Lista& trib_a, const Lista& trib_b, const Lista& pis,
                         const Lista& cofins, const Lista& ipi, const QString& ncm);

// The rates within their limits: ICMS, IPI and ISS up to 99, the ICMS base up to 100.
void Verificar_Aliquotas(const Pendencia& pendencia, const QString& icms, const QString& base_icms, const QString& ipi,
                         const QString& iss);

} // namespace disposable_products
