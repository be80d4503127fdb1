#include "terminal/Inicio.h"

#include "core/mod_Coletor.h"

namespace terminal {

std::array<bool, 3> tipos_permitidos(const QString& oper_pkey)
{
    if (oper_pkey.isEmpty())
        return { false, false, false };
    const bool retrabalho
        = mod_Coletor::Buscar_Campo(QStringLiteral("oper_op_retrabalho"), QStringLiteral("operations_and_activities"),
                                    QStringLiteral("oper_pkey"), oper_pkey)
              .toBool();
    if (retrabalho)
        return { false, false, true };
    return { true, true, false };
}

} // namespace terminal
