/*
 * Removes a customer's order attribute rows only on databases that hold both of that customer's
 * tables, checking for them before the DELETE runs.
 */
#include "production/Atributos_QX.h"

#include "core/mod_Coletor.h"

using namespace Qt::Literals::StringLiterals;

namespace mod_Specific_Production_Customer {

// Asks the shared connection registered under this module's name whether both tables exist.
bool tabelas_do_cliente()
{
    auto& conexao = mod_Coletor::conexao_compartilhada(u"mod_Specific_Production_Customer"_s);
    return conexao.has_table(u"Process_Flow_Report_QX_Attributes"_s) && conexao.has_table(u"QX_Relacao_EPS"_s);
}

void Excluir_Atributos_QX(const QString& sPror_Pkey)
{
    if (!tabelas_do_cliente())
        return;
    mod_Coletor::Executar_SQL(u"DELETE FROM Process_Flow_Report_QX_Attributes WHERE flqx_pror_fkey = ?"_s, nullptr,
                              mod_Coletor::adExecuteNoRecords, { sPror_Pkey });
}

} // namespace mod_Specific_Production_Customer
