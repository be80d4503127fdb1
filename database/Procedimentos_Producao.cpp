/*
 * Computes the pending components of a production order for the embedded database. The order's
 * quantity less its production, plus its deviations, less its non-conformance quantity gives what
 * is still to make; each structure item's need is that times its structure quantity, split between
 * the WIP and raw-material warehouses. The result always carries the same seven typed columns.
 */
#include "database/Procedimentos_Producao.h"

#include "platform/db/Connection.h"

#include <algorithm>
#include <cmath>

namespace database {

using platform::db::Connection;
using platform::db::Parameter;
using platform::db::parameter_value;
using platform::db::Recordset;

namespace {

double numero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Quantities are kept with four decimals, as the columns hold them.
double quatro_casas(double v)
{
    // std::round rounds halfway cases away from zero before the division restores the scale.
    return std::round(v * 10000.0) / 10000.0;
}

Recordset levantar_pendencia(Connection& conexao, QList<Parameter>& params)
{
    const QMetaType texto = QMetaType::fromType<QString>();
    const QMetaType decimal = QMetaType::fromType<double>();
    const QStringList nomes { QStringLiteral("poit_pkey"),          QStringLiteral("poit_prod_fkey"),
                              QStringLiteral("Empenhar_Almx_MP"),   QStringLiteral("Empenhar_Almx_WIP"),
                              QStringLiteral("Utilizado_Romaneio"), QStringLiteral("pror_mp_almx_fkey"),
                              QStringLiteral("pror_wip_almx_fkey") };
    const QList<QMetaType> tipos { texto, texto, decimal, decimal, decimal, texto, texto };
    QList<QVariantList> linhas;

    const QVariant pror = parameter_value(params, QStringLiteral("@pror_pkey"));
    const QVariant poit = parameter_value(params, QStringLiteral("@poit_pkey"));
    Recordset ordem = conexao.execute(QStringLiteral("SELECT pror_qty, pror_prod_fkey, pror_mp_almx_fkey, "
                                                     "pror_wip_almx_fkey, pror_romaneio_concluido "
                                                     "FROM Production_Order WHERE pror_pkey = ?"),
                                      nullptr, { pror });
    // A missing order, and one whose romaneio flag holds any nonzero value, give the empty but
    // typed recordset.
    if (ordem.eof() || numero(ordem.fields(4)) != 0)
        return Recordset(nomes, tipos, linhas);

    Recordset producao = conexao.execute(QStringLiteral("SELECT ISNULL(SUM(prom_qty_produzido), 0), "
                                                        "ISNULL(SUM(prom_qty_desvio), 0) "
                                                        "FROM Production_Order_Moviment WHERE prom_pror_fkey = ?"),
                                         nullptr, { pror });
    // Only the order's own product counts and occurrence records are left out; with no match the
    // SUM reads as 0.
    const double rqd = numero(
        conexao
            .execute(QStringLiteral("SELECT ISNULL(SUM(rrqd_qtde), 0) FROM RQD "
                                    "INNER JOIN Production_Order_Moviment ON rrqd_origem_prom_fkey = prom_pkey "
                                    "WHERE prom_pror_fkey = ? AND rrqd_prod_fkey = ? AND rrqd_registro_ocorrencia = 0"),
                     nullptr, { pror, ordem.fields(1) })
            .fields(0));
    // Example: qty 100, produced 70, deviations 5, rqd 10 give 25; produced 120 would give -25,
    // held at 0.
    const double pendente
        = std::max(0.0, numero(ordem.fields(0)) - numero(producao.fields(0)) + numero(producao.fields(1)) - rqd);

    QString sql
        = QStringLiteral("SELECT poit_pkey, poit_prod_fkey, poit_qty_estrutura, ISNULL(("
                         "SELECT SUM(pomhp_qtde) FROM Production_Order_Moviment_History_Picking "
                         "INNER JOIN Production_Order_Moviment_History ON pomhp_prhy_id = prhy_id "
                         "WHERE prhy_poit_fkey = poit_pkey AND prhy_baixa_kard_fkey IS NULL), 0) AS separado "
                         "FROM Production_Order_Moviment_Itens WHERE poit_pror_fkey = ? AND poit_prom_fkey IS NULL");
    QVariantList valores { pror };
    // A null, empty or all-blank @poit_pkey means every item of the order.
    if (poit.isValid() && !poit.isNull() && !poit.toString().trimmed().isEmpty()) {
        sql += QStringLiteral(" AND poit_pkey = ?");
        valores << poit;
    }
    sql += QStringLiteral(" ORDER BY poit_pkey");
    for (Recordset itens = conexao.execute(sql, nullptr, valores); !itens.eof(); itens.move_next()) {
        // Example: structure quantity 0.3333 times pending 25 gives 8.3325.
        const double necessidade = quatro_casas(numero(itens.fields(2)) * pendente);
        // The separado column sums only pickings whose line has no baixa kardex yet; it is clamped
        // to 0..need, so 10 picked against a need of 8.3325 reserves 8.3325 in WIP.
        const double wip = quatro_casas(std::clamp(numero(itens.fields(3)), 0.0, necessidade));
        // Raw material gets the rest of the need, rounded again so no floating-point remainder
        // shows; Utilizado_Romaneio is always 0 and the warehouse keys come from the order.
        linhas << QVariantList { itens.fields(0), itens.fields(1), quatro_casas(necessidade - wip), wip, 0.0,
                                 ordem.fields(2), ordem.fields(3) };
    }
    return Recordset(nomes, tipos, linhas);
}

} // namespace

void register_procedimentos_producao(platform::db::ProcedureRegistry& registry)
{
    registry.add(QStringLiteral("sp_clsOrdem_Producao_Item_Levantar_Pendencia"), levantar_pendencia);
}

} // namespace database
