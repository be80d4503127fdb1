/*
 * Answers the three picking procedures with SQL on the embedded connection, each body reading its
 * inputs by parameter name. The pending query keeps allocation lines with something left to pick,
 * the insert records one picking and hands its id back through @chave, and the kardex link updates
 * one picking in place; only the insert manages a transaction.
 */
#include "database/Procedimentos_Picking.h"

#include "platform/db/Connection.h"

namespace database {

using platform::db::Connection;
using platform::db::Parameter;
using platform::db::parameter_value;
using platform::db::Recordset;

namespace {

// The picked quantity of each line, netted: a line's pickings may cancel one another.
const QString kPendente = QStringLiteral("MAX(prhy_saldo_alocado) - ISNULL(SUM(pomhp_qtde), 0)");

Recordset itens_pendentes(Connection& conexao, QList<Parameter>& params)
{
    // kPendente appears in both the select list and HAVING, so a line whose pickings reach its
    // allocation drops out: an allocation of 10 with pickings 6 and 4 gives 0 and no row. The LEFT
    // JOIN keeps lines with no picking, where the ISNULL makes the sum 0.
    return conexao.execute(QStringLiteral("SELECT prhy_id, MAX(prhy_prod_fkey) AS prhy_prod_fkey, ") + kPendente
                               + QStringLiteral(" AS Pendente FROM Production_Order_Moviment_History "
                                                "LEFT JOIN Production_Order_Moviment_History_Picking "
                                                "ON pomhp_prhy_id = prhy_id "
                                                "WHERE prhy_prom_fkey = ? GROUP BY prhy_id HAVING ")
                               + kPendente + QStringLiteral(" > 0 ORDER BY prhy_id"),
                           nullptr, { parameter_value(params, QStringLiteral("@prhy_prom_fkey")) });
}

Recordset alocacao_inserir(Connection& conexao, QList<Parameter>& params)
{
    // The new row's id is read back under the write lock of the insert, so no other picking
    // can come between: the caller's transaction holds it, or one of the body's own.
    const bool propria = !conexao.in_transaction();
    // A caller's open transaction is left for the caller to commit or roll back; only one begun
    // here is ended here.
    if (propria)
        conexao.begin();
    try {
        conexao.execute(QStringLiteral("INSERT INTO Production_Order_Moviment_History_Picking (pomhp_prhy_id, "
                                       "pomhp_sessa_id, pomhp_qtde, pomhp_localizacao, pomhp_lote) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        nullptr,
                        { parameter_value(params, QStringLiteral("@pomhp_prhy_id")),
                          parameter_value(params, QStringLiteral("@pomhp_sessa_id")),
                          parameter_value(params, QStringLiteral("@pomhp_qtde")),
                          parameter_value(params, QStringLiteral("@pomhp_localizacao")),
                          parameter_value(params, QStringLiteral("@pomhp_lote")) });
        // MAX(pomhp_id) stands for the new row's id, which holds only because no other insert can
        // land between the two statements.
        const QVariant chave = conexao
                                   .execute(QStringLiteral(
                                       "SELECT MAX(pomhp_id) AS chave FROM Production_Order_Moviment_History_Picking"))
                                   .fields(0);
        if (propria)
            conexao.commit();
        // @chave is written only once the insert and the read have succeeded; a caller that passed
        // no @chave gets no id back, without error.
        if (Parameter* saida = platform::db::find_parameter(params, QStringLiteral("@chave")))
            saida->value = chave;
    } catch (...) {
        // Undoes only a transaction this body began, then rethrows the original error.
        if (propria)
            conexao.rollback();
        throw;
    }
    return Recordset();
}

Recordset associar_kardex(Connection& conexao, QList<Parameter>& params)
{
    conexao.execute(QStringLiteral("UPDATE Production_Order_Moviment_History_Picking SET pomhp_origem_kard_fkey = ?, "
                                   "pomhp_destino_kard_fkey = ? WHERE pomhp_id = ?"),
                    nullptr,
                    { parameter_value(params, QStringLiteral("@pomhp_origem_kard_fkey")),
                      parameter_value(params, QStringLiteral("@pomhp_destino_kard_fkey")),
                      parameter_value(params, QStringLiteral("@pomhp_id")) });
    return Recordset();
}

} // namespace

void register_procedimentos_picking(platform::db::ProcedureRegistry& registry)
{
    registry.add(QStringLiteral("sp_uscPicking_Principal_Itens_Pendentes_Carregar"), itens_pendentes);
    registry.add(QStringLiteral("sp_clsOrdem_Producao_Alocacao_Picking_Inserir"), alocacao_inserir);
    registry.add(QStringLiteral("sp_clsOrdem_Producao_Alocacao_Picking_Transferir_Associar_Kardex"), associar_kardex);
}

} // namespace database
