#pragma once

#include <QString>
#include <QVariant>

namespace mod_Coletor {

// Whether the user (`cuse_pkey`) may record appointments on the operation (`oper_pkey`, any
// value, taken as text): linked to it directly or through one of his groups. The suite keeps
// those links enciphered by the server with the operation's numeric id as pass phrase; the
// server deciphers them in the one query. Database failures reach the caller.
bool Operador_Habilitado_Operacao(const QString& sCuse_Pkey, const QVariant& sOper_Pkey);

} // namespace mod_Coletor
