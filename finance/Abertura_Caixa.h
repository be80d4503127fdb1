#pragma once

#include <QString>

namespace finance {

// What our cash-opening form calls: the workstation's desk account, and the opening itself.

// The bank account of this workstation's desk (its own row's, else the default row's); empty
// when there is none.
QString conta_caixa_da_estacao();

// Opens a desk on this workstation on the account, at the workstation's now, and returns its
// key. A desk already open there (another terminal was quicker) is kept and its key returned:
// the check and the insert hold the lock together. A blank account or workstation raises.
QString abrir_caixa(const QString& conta);

} // namespace finance
