/*
 * Holds the installed form set in one function-local static: installing replaces the whole set,
 * and readers share a reference to it.
 */
#include "finance/Formularios_Caixa.h"

namespace finance {

namespace {

Formularios_Caixa& instalados()
{
    static Formularios_Caixa formularios;
    return formularios;
}

} // namespace

void instalar_formularios_caixa(Formularios_Caixa formularios)
{
    instalados() = std::move(formularios);
}

const Formularios_Caixa& formularios_caixa()
{
    return instalados();
}

} // namespace finance
