/*
 * Turns row values into money by way of their decimal text, and multiplies amounts exactly in 128
 * bits, rounding only once, at the end.
 */
#include "products/valores_preco.h"

#include "core/mod_Coletor_Conversoes.h"
#include "platform/Error.h"
#include "products/formula_preco.h"

using namespace Qt::Literals::StringLiterals;

namespace products {

Currency moeda_cortada(const QVariant& valor, int casas)
{
    return Currency::from_text(mod_Coletor::Numero_Texto_SQL(valor, casas));
}

QString texto_aparado(const QVariant& valor)
{
    return valor.isValid() && !valor.isNull() ? valor.toString().trimmed() : QString();
}

Currency produto_exato(std::initializer_list<Currency> fatores)
{
    const auto estouro = [] { throw platform::Error(6, u"Currency"_s, u"Estouro"_s); };
    // Starting from one whole, each factor multiplies the units by its own units and the scale by
    // a whole, so that after n factors produto / escala is again in units.
    Inteiro128 produto = Currency::kUnitsPerWhole;
    Inteiro128 escala = 1;
    for (const Currency fator : fatores) {
        if (__builtin_mul_overflow(produto, Inteiro128(fator.units()), &produto))
            estouro();
        if (__builtin_mul_overflow(escala, Inteiro128(Currency::kUnitsPerWhole), &escala))
            estouro();
    }
    // produto / escala is the value in ten-thousandths, rounded half away from zero.
    Inteiro128 unidades = produto / escala;
    const Inteiro128 resto = produto % escala;
    // A remainder of half the scale or more rounds away from zero, in the direction of the
    // product's sign.
    if ((resto < 0 ? -resto : resto) * 2 >= escala)
        unidades += produto < 0 ? -1 : 1;
    // The rounded result must still fit money's 64-bit units.
    if (unidades > std::numeric_limits<qint64>::max() || unidades < std::numeric_limits<qint64>::min())
        estouro();
    return Currency::from_units(qint64(unidades));
}

} // namespace products
