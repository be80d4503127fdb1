/*
 * Checks an operator's right to an operation with one parameterised COUNT query, which unions the
 * users linked directly with the members of linked groups, and reads the total back through the
 * shared number conversion.
 */
#include "core/mod_Coletor_Direitos.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"

namespace mod_Coletor {

bool Operador_Habilitado_Operacao(const QString& sCuse_Pkey, const QVariant& sOper_Pkey)
{
    // The keys travel as parameters: the user key comes from a scanned badge.
    const QString sql = QStringLiteral("SELECT COUNT(0) AS Total ") + QStringLiteral("FROM (")
        + QStringLiteral("    SELECT CAST(DECRYPTBYPASSPHRASE(CAST(opusr_oper_id AS VARCHAR(MAX)), opusr_cuse_fkey) AS "
                         "VARCHAR(MAX)) AS Usuario")
        + QStringLiteral("    FROM Operations_and_Activities_User")
        + QStringLiteral("    INNER JOIN Operations_and_Activities ON opusr_oper_id = oper_id")
        + QStringLiteral("    WHERE oper_pkey = ?") + QStringLiteral("    UNION")
        + QStringLiteral("    SELECT cusg_cuse_fkey AS Usuario") + QStringLiteral("    FROM (")
        + QStringLiteral("        SELECT CAST(CAST(DECRYPTBYPASSPHRASE(CAST(opgrp_oper_id AS VARCHAR(MAX)), "
                         "opgrp_cgrp_fkey) AS VARCHAR(MAX)) AS UNIQUEIDENTIFIER) AS Grupo")
        + QStringLiteral("        FROM Operations_and_Activities_Group")
        + QStringLiteral("        INNER JOIN Operations_and_Activities ON opgrp_oper_id = oper_id")
        + QStringLiteral("        WHERE oper_pkey = ?") + QStringLiteral("    ) AS X")
        + QStringLiteral("    INNER JOIN KYX_Users_Groups ON X.Grupo = KYX_Users_Groups.cusg_cgrp_fkey")
        + QStringLiteral(") AS X_User ") + QStringLiteral("WHERE X_User.Usuario = ?");
    // A NULL operation key is bound as a default QString, the same for both marks.
    const QString oper = sOper_Pkey.isNull() ? QString() : sOper_Pkey.toString();
    // The values follow the order of the "?" marks: the operation key once for each branch of the
    // UNION, then the user key for the outer WHERE.
    Recordset rs = Executar_SQL(sql, nullptr, adOptionUnspecified, { oper, oper, sCuse_Pkey });
    // Whatever type the driver gives the count becomes a "." number text before the comparison, so
    // 3 reads back as "3.00", that is 3.0, and counts as enabled.
    const bool habilitado = Numero_Texto_SQL(rs.fields(QStringLiteral("Total")), 2).toDouble() > 0;
    rs.close();
    return habilitado;
}

} // namespace mod_Coletor
