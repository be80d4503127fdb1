/*
 * Reads one batch programming row by key into the object's fields, turning null dates into invalid
 * QDateTime values. It also counts that programming's appointment detail rows. Delete touches no
 * data.
 */
#include "production/Cls_OP_Moviment.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Conversoes.h"
#include "core/valores.h"

namespace {

QDateTime data_hora(const QVariant& v)
{
    // A missing or SQL NULL column gives a default, invalid QDateTime instead of a converted null.
    return v.isValid() && !v.isNull() ? v.toDateTime() : QDateTime();
}

} // namespace

bool Cls_OP_Moviment::KYXLoad(const QString& sProm_Pkey)
{
    // Set before the query, so CurrentKey reports the requested key even when no row matches.
    m_current_key = sProm_Pkey;
    auto rs = mod_Coletor::Executar_SQL(QStringLiteral("SELECT * FROM Production_Order_Moviment WHERE prom_pkey = ?"),
                                        nullptr, mod_Coletor::adOptionUnspecified, { sProm_Pkey });
    // A closed or empty result means no such programming: the other fields keep their previous
    // values.
    if (!rs.is_open() || rs.eof())
        return false;
    m_pror_pkey = core::texto(rs.fields(QStringLiteral("prom_pror_fkey")));
    m_emissao = data_hora(rs.fields(QStringLiteral("prom_regi_date")));
    m_previsao = data_hora(rs.fields(QStringLiteral("prom_prev_date")));
    m_previsao_inicio = data_hora(rs.fields(QStringLiteral("prom_start_date")));
    m_saldo_programado = Currency::from_variant(rs.fields(QStringLiteral("prom_qty")));
    m_saldo_produzido = Currency::from_variant(rs.fields(QStringLiteral("prom_qty_produzido")));
    m_sequencia = core::texto(rs.fields(QStringLiteral("prom_qty_sequencia")));
    m_memo = core::texto(rs.fields(QStringLiteral("prom_memo")));
    m_user_owner = core::texto(rs.fields(QStringLiteral("prom_cuse_fkey")));
    // The stored number is truncated toward zero by the qint32 cast, so 2.9 becomes 2.
    m_tipo = qint32(core::numero(rs.fields(QStringLiteral("prom_tipo"))));
    m_moty_entrada = core::texto(rs.fields(QStringLiteral("prom_entrada_almx_moty_fkey")));
    m_moty_saida = core::texto(rs.fields(QStringLiteral("prom_saida_almx_moty_fkey")));
    // Only the planned lot is trimmed; the other texts keep any padding the column returns.
    m_lote_previsto = core::aparar(core::texto(rs.fields(QStringLiteral("prom_lote_previsto"))));
    return true;
}

QVariant Cls_OP_Moviment::Delete(const QString& sProm_Pkey)
{
    Q_UNUSED(sProm_Pkey);
    // Returns an invalid QVariant and deletes nothing.
    return {};
}

bool Cls_OP_Moviment::Has_Appointment(const QString& sProm_Pkey)
{
    const QVariant total
        = mod_Coletor::Buscar_Campo(QStringLiteral("COUNT(0)"), QStringLiteral("Production_Order_Moviment_Detail"),
                                    QStringLiteral("prmd_prom_fkey"), sProm_Pkey);
    // The count is formatted with two decimals and read back as a double. A count of 3 gives 3.0
    // and true; no detail rows gives false.
    return mod_Coletor::Numero_Texto_SQL(total, 2).toDouble() > 0;
}
