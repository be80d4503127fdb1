/*
 * Reads the three parts of an activity's pending balance and combines them. Each part is one
 * parameterised statement sent through a single query helper. The lock hint is spliced in between
 * the table name and the WHERE clause, so the programmed quantity is always read under it and the
 * other two parts only when travar is set. The overload that takes only keys reads the programming
 * first and then takes the same path as the other overload, which keeps the read order:
 * programming, appointments, RQDs.
 */
#include "routing/Saldo_Atividade.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"

namespace saldo_atividade {

namespace {

// The trailing blank lets the hint be concatenated straight before WHERE. An empty QString in its
// place leaves a plain read with the same statement text around it.
const QString kTrava = QStringLiteral("WITH (UPDLOCK, HOLDLOCK) ");

mod_Coletor::Recordset consultar(const QString& sql, const QVariantList& params)
{
    return mod_Coletor::Executar_SQL(sql, nullptr, mod_Coletor::adOptionUnspecified, params);
}

} // namespace

double quantidade_programada(const QString& prom_pkey)
{
    mod_Coletor::Recordset rs = consultar(QStringLiteral("SELECT prom_qty FROM Production_Order_Moviment ") + kTrava
                                              + QStringLiteral("WHERE prom_pkey = ?"),
                                          { prom_pkey });
    // A closed or empty recordset gives 0, so a programming that was deleted reads as nothing
    // programmed and the pending balance cannot be positive.
    return rs.is_open() && !rs.eof() ? core::numero(rs.fields(QStringLiteral("prom_qty"))) : 0.0;
}

double quantidade_concluida(const QString& flcr_id, bool travar)
{
    mod_Coletor::Recordset rs = consultar(QStringLiteral("SELECT ISNULL(SUM(prmd_qtde), 0) AS Total "
                                                         "FROM Production_Order_Moviment_Detail ")
                                              + (travar ? kTrava : QString()) + QStringLiteral("WHERE prmd_id = ?"),
                                          { flcr_id });
    // ISNULL turns the SUM over no rows into 0, so a scan code with no appointments still returns
    // one row holding 0. The eof test covers only a query that returns no row at all.
    return rs.eof() ? 0.0 : core::numero(rs.fields(0));
}

double saldo_rqd(const QString& prom_pkey, const QString& prod_pai_pkey, bool travar)
{
    mod_Coletor::Recordset rs = consultar(QStringLiteral("SELECT ISNULL(SUM(rrqd_qtde), 0) AS Saldo FROM RQD ")
                                              + (travar ? kTrava : QString())
                                              + QStringLiteral("WHERE rrqd_origem_prom_fkey = ? AND rrqd_prod_fkey = ? "
                                                               "AND rrqd_registro_ocorrencia = 0"),
                                          { prom_pkey, prod_pai_pkey });
    // Only rows with rrqd_registro_ocorrencia = 0 count, for this programming and this parent
    // product. A batch with no such RQD sums to 0 through ISNULL.
    return rs.eof() ? 0.0 : core::numero(rs.fields(0));
}

double pendente_travado(double programada, const QString& prom_pkey, const QString& prod_pai_pkey,
                        const QString& flcr_id)
{
    // The appointments are read into a local before the RQDs because C++ leaves the evaluation
    // order of the operands of the subtraction unspecified. Without this, the two locks could be
    // taken in either order.
    const double concluida = quantidade_concluida(flcr_id, true);
    // Nothing clamps the result. For example, 100 programmed less 62.5 pointed less 7.25 in RQD
    // gives 30.25, and 10 programmed with 12 pointed gives -2.
    return mod_Coletor::Numero_SQL(programada - concluida - saldo_rqd(prom_pkey, prod_pai_pkey, true), 3);
}

double pendente_travado(const QString& prom_pkey, const QString& prod_pai_pkey, const QString& flcr_id)
{
    // The programming is locked first, then the same path as the overload above runs.
    return pendente_travado(quantidade_programada(prom_pkey), prom_pkey, prod_pai_pkey, flcr_id);
}

} // namespace saldo_atividade
