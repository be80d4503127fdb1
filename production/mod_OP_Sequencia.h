#pragma once

#include <QString>

namespace mod_OP {

// Numbers one order's rows of a list 1, 2, 3 ... in their present order, row by row, in one
// level of the shared transaction. The table and its columns must be one of the order's
// numbered lists (services, general costs): any other name raises. A blank key renumbers
// nothing.
void Renumerar_Sequencia(const QString& sCampo_Sequencia, const QString& sTabela, const QString& sCampo_Chave,
                         const QString& sValor_Chave);

} // namespace mod_OP
