#pragma once

// What an operation and its undoing must leave as they found it: every stock row, the ledger's
// last balance and average of each product in each warehouse and every lot balance, at the four
// decimals their columns keep (the embedded database's sums of binary fractions rounded there, so
// that a row at 0 does not read "-0.0000").

#include "tests/support/TestDatabase.h"

#include <QString>

namespace estoque_teste {

inline QString retrato_do_estoque(testsupport::SharedDatabase& db)
{
    using namespace Qt::Literals::StringLiterals;
    return db.raw_text(
        u"SELECT group_concat(l, char(10)) FROM (SELECT l FROM ("
        u"SELECT 'Stock ' || stoc_prod_fkey || '/' || stoc_almx_fkey || ' ' || printf('%.4f', CAST(round(stoc_actu_qty "
        u"* 10000) AS INTEGER) / 10000.0) || ' reservado ' || printf('%.4f', CAST(round(stoc_lock_qty * 10000) AS "
        u"INTEGER) / 10000.0) AS l FROM Stock "
        u"UNION ALL SELECT 'Kardex ' || k.kard_prod_fkey || '/' || k.kard_almx_fkey || ' saldo ' || printf('%.4f', "
        u"k.kard_actu_qtde + k.kard_lock_qtde) || ' medio ' || printf('%.4f', k.kard_custo_medio) FROM Kardex k WHERE "
        u"k.kard_orde = (SELECT u.kard_orde FROM Kardex u WHERE u.kard_prod_fkey = k.kard_prod_fkey AND "
        u"u.kard_almx_fkey = k.kard_almx_fkey ORDER BY u.kard_data DESC, u.kard_orde DESC LIMIT 1) "
        u"UNION ALL SELECT 'Lote ' || lote_prod_fkey || '/' || lote_numero || ' ' || printf('%.4f', lote_saldo) FROM "
        u"Lote "
        u"UNION ALL SELECT 'Lote_Almoxarifado ' || loax_prod_fkey || '/' || loax_numero || '/' || loax_almx_fkey || ' "
        u"' || printf('%.4f', loax_saldo) FROM Lote_Almoxarifado) ORDER BY l)"_s);
}

// The ledger's average after the last row of a product in a warehouse.
inline double medio_do_kardex(testsupport::SharedDatabase& db, const QString& produto, const QString& almx)
{
    using namespace Qt::Literals::StringLiterals;
    return db
        .raw_text(u"SELECT kard_custo_medio FROM Kardex WHERE kard_prod_fkey = '%1' AND kard_almx_fkey = '%2' "
                  u"ORDER BY kard_data DESC, kard_orde DESC LIMIT 1"_s.arg(produto, almx))
        .toDouble();
}

} // namespace estoque_teste
