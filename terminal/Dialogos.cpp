/*
 * Builds the listing queries behind the terminal's pick-lists and returns consultar's recordsets
 * as they come. Every search text and key is bound in the order its placeholder appears. Searches
 * are wrapped in % on both sides, so the typed text matches anywhere, and any % or _ in it still
 * acts as a LIKE wildcard.
 */
#include "terminal/Dialogos.h"

#include "terminal/consultar.h"

namespace terminal {

namespace {

QString contendo(const QString& busca)
{
    return QStringLiteral("%") + busca + QStringLiteral("%");
}

} // namespace

mod_Coletor::Recordset listar_equipamentos(const QString& busca, bool somente_centro, const QString& referencia)
{
    QString sql = QStringLiteral("SELECT ISNULL(ouqu_desc, '') + '[' + ISNULL(ouqu_memo, '') + ']' AS Equipamento, "
                                 "ouqu_pkey FROM Our_Equipments WHERE (ouqu_desc LIKE ? OR ouqu_memo LIKE ?)");
    // The same pattern is bound twice, once per LIKE. An empty search gives %% and lists every
    // equipment with a non-null description or memo.
    QVariantList valores { contendo(busca), contendo(busca) };
    if (somente_centro) {
        sql += QStringLiteral(" AND ouqu_centr_id IN (SELECT ouqu_centr_id FROM Our_Equipments WHERE ouqu_pkey = ?)");
        // Appended after the two patterns, since its placeholder comes after theirs in the WHERE.
        valores << referencia;
    }
    sql += QStringLiteral(" ORDER BY ouqu_desc");
    return consultar(sql, valores);
}

mod_Coletor::Recordset listar_justificativas(const QString& busca)
{
    QString sql = QStringLiteral("SELECT oper_pkey, oper_desc, oper_memo FROM Operations_and_Activities "
                                 "WHERE oper_inativo = 0 AND oper_coletor = 1");
    QVariantList valores;
    // Only the test trims: a non-empty search is bound with its spaces, so a trailing space
    // narrows the match.
    if (!busca.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND oper_desc LIKE ?");
        valores << contendo(busca);
    }
    return consultar(sql, valores);
}

mod_Coletor::Recordset listar_valores_atributo(const QString& cttr_pkey)
{
    return consultar(QStringLiteral("SELECT cadf_value AS Valor FROM Custom_Attributes_Defaults "
                                    "WHERE cadf_cttr_fkey = ? ORDER BY cadf_value"),
                     { cttr_pkey });
}

mod_Coletor::Recordset listar_atividades_retrabalho()
{
    return consultar(QStringLiteral("SELECT '' AS S, oper_desc AS Atividade, oper_memo AS [Observações], oper_pkey "
                                    "FROM Operations_and_Activities WHERE oper_op_retrabalho = 1 ORDER BY oper_desc"),
                     {});
}

mod_Coletor::Recordset listar_materiais_operacao(const QString& oper_pkey)
{
    return consultar(QStringLiteral("SELECT prod_desc, operp_prod_fkey FROM Operations_and_Activities_Product "
                                    "INNER JOIN Product ON operp_prod_fkey = prod_pkey WHERE operp_oper_fkey = ? "
                                    "ORDER BY prod_desc"),
                     { oper_pkey });
}

} // namespace terminal
