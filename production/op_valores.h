#pragma once

// How the order engine reads values back from its queries, shared by its source files.

#include "core/mod_Coletor.h"
#include "core/valores.h"
#include "platform/Error.h"
#include "production/Cls_OP.h"
#include "stock/Cls_Stock.h"

#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

namespace production {

// A number read back for arithmetic: cut to two decimals, NULL as 0.
inline double duas_casas(const QVariant& v)
{
    return mod_Coletor::Numero_Texto_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), 2).toDouble();
}

// A quantity of goods read back: cut to three decimals as the ledger keeps it, NULL as 0.
inline double tres_casas(const QVariant& v)
{
    return mod_Coletor::Numero_Texto_SQL(v.isValid() && !v.isNull() ? v : QVariant(0.0), 3).toDouble();
}

// A three-decimal quantity as a whole number of thousandths, to compare without binary noise.
// Beyond what a 64-bit count of thousandths holds (or not a number) it raises error 6: the public
// operations refuse such quantities before they get here.
inline qint64 milesimos(double valor)
{
    return mod_Coletor::Inteiro_64(valor * 1000, QStringLiteral("milesimos()"));
}

inline QDateTime data_hora(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDateTime() : DATA_HORA_ZERO;
}

// The nearest whole number, halves to the even neighbour; beyond 16 bits it overflows.
inline qint16 inteiro_16(double valor, const QString& origem)
{
    const double inteiro = std::nearbyint(valor);
    if (!(inteiro >= std::numeric_limits<qint16>::min() && inteiro <= std::numeric_limits<qint16>::max()))
        throw platform::Error(6, origem, QStringLiteral("Estouro"));
    return qint16(inteiro);
}

// The first value of the first row; Empty when there is no row.
inline QVariant primeiro(const platform::db::Recordset& rs)
{
    return rs.is_open() && !rs.eof() ? rs.fields(0) : QVariant();
}

// The lot numbers of a programming's entries of a product, as a subquery taking the product and
// the programming: the lots its goods carry wherever a release takes them.
inline QString lotes_de_entrada()
{
    return QStringLiteral("SELECT e.klot_lote_numero_fkey FROM Kardex_Lote e WHERE e.klot_prod_fkey = ? AND "
                          "e.klot_prom_fkey = ? AND e.klot_tipo = 'E'");
}

// The goods of a programming still pending in quarantine, for a reversal or a deletion deciding
// whether and where they leave from: what its own entry lots still hold, net, in the quarantine
// warehouse its goods entered, never more than its shares there that name it. A release that
// names the lot but no programming (the automatic release, the wider suite's) lowers the lot and
// not those shares: by them alone such goods would still read as pending, and a reversal would
// take other programmings' goods out of the quarantine in their place. What received items still
// hold of those lots there, by their own shares, is theirs and not the programming's: their
// removal takes it out of the quarantine. Goods that entered in no lot are known by the shares
// that name the programming alone. The lot is read from its shares, not from its balance per
// warehouse, which only a lot refresh rebuilds.
// The release from quarantine reads the product's quarantine stock under the server's update and
// range locks before it moves anything; reading it the same way first here, and the lots' shares
// under the same hints, keeps a release from moving part of the goods between this answer and
// the reversal's writes.
inline double pendente_quarentena_travado(Cls_Stock& estoque, const QString& produto, const QString& programacao,
                                          const QString& quarentena)
{
    mod_Coletor::Executar_SQL(QStringLiteral("SELECT COUNT(0) AS Total FROM Stock WITH (UPDLOCK, HOLDLOCK) "
                                             "INNER JOIN Almoxarifados ON stoc_almx_fkey = almx_pkey "
                                             "WHERE stoc_prod_fkey = ? AND almx_quarentena = 1"),
                              nullptr, mod_Coletor::adOptionUnspecified, { produto });
    const double nomeado = estoque.Get_Saldo_Pendente_Quarentena(produto, {}, {}, programacao);
    // Every share of its entry lots is counted, so that an entry lot is known even where it holds
    // nothing in that warehouse; only those of that warehouse add to the balances.
    const QString parte_aqui = QStringLiteral("WHEN klot_tipo = 'E' THEN klot_qtde WHEN klot_tipo = 'S' THEN "
                                              "-klot_qtde ELSE 0 END), 0)");
    const platform::db::Recordset lotes = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT COUNT(0) AS Partes, ISNULL(SUM(CASE WHEN kard_pkey IS NULL THEN 0 ") + parte_aqui
            + QStringLiteral(" AS Saldo, ISNULL(SUM(CASE WHEN kard_pkey IS NULL OR klot_fiit_fkey IS NULL THEN 0 ")
            + parte_aqui
            + QStringLiteral(" AS Recebido FROM Kardex_Lote WITH (UPDLOCK, HOLDLOCK) LEFT JOIN Kardex ON "
                             "klot_kard_fkey = kard_pkey AND kard_almx_fkey = ? WHERE klot_prod_fkey = ? AND "
                             "klot_lote_numero_fkey IN (")
            + lotes_de_entrada() + QStringLiteral(")"),
        nullptr, mod_Coletor::adOptionUnspecified, { quarentena, produto, produto, programacao });
    if (!lotes.is_open() || lotes.eof() || !(core::numero(lotes.fields(0)) > 0))
        return nomeado;
    const double proprio
        = double(milesimos(tres_casas(lotes.fields(1))) - std::max<qint64>(milesimos(tres_casas(lotes.fields(2))), 0))
        / 1000;
    return std::min(proprio, nomeado);
}

// Where a programming's finished goods entered: the entry row its record links, or, once a
// reversal has cleared that link, its latest entry of the product that is no transfer (a
// release's entry names the programming too) when `procurar_sem_ligacao`, so that goods a
// partial reversal left in quarantine are still known to lie there.
struct EntradaAcabado
{
    bool quarentena = false;
    QString almoxarifado;
};

inline EntradaAcabado entrada_acabado(const QString& programacao, const QString& produto,
                                      bool procurar_sem_ligacao = true)
{
    platform::db::Recordset rs = mod_Coletor::Executar_SQL(
        QStringLiteral("SELECT almx_quarentena, kard_almx_fkey FROM Production_Order_Moviment "
                       "INNER JOIN Kardex ON prom_kard_fkey = kard_pkey "
                       "INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey WHERE prom_pkey = ?"),
        nullptr, mod_Coletor::adOptionUnspecified, { programacao });
    if ((!rs.is_open() || rs.eof()) && procurar_sem_ligacao)
        rs = mod_Coletor::Executar_SQL(
            QStringLiteral("SELECT TOP 1 almx_quarentena, kard_almx_fkey FROM Kardex "
                           "INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey "
                           "WHERE kard_prom_fkey = ? AND kard_prod_fkey = ? AND kard_tipo = 'E' "
                           "AND kard_transf_almx_chave IS NULL ORDER BY kard_pkey DESC"),
            nullptr, mod_Coletor::adOptionUnspecified, { programacao, produto });
    if (!rs.is_open() || rs.eof())
        return {};
    return { core::sim(rs.fields(0)), core::aparar(core::texto(rs.fields(1))) };
}

} // namespace production
