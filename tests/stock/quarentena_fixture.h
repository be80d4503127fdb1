#pragma once

// Quarantine warehouses, the release's movement types, an assured supplier and its invoice, and
// invoice items received into quarantine, for the quarantine tests.

#include "tests/stock/estoque_fixture.h"

#include <functional>

namespace quarentena_teste {

using namespace estoque_teste;

inline const QString Q1 = u"Q1"_s;
inline const QString Q2 = u"Q2"_s;
inline const QString QSAI = u"QSAI"_s;
inline const QString QENT = u"QENT"_s;
inline const QString NF1 = u"{F1000000-0000-4000-8000-000000000001}"_s;
inline const QString IT1 = u"{F1100000-0000-4000-8000-000000000001}"_s;
inline const QString IT2 = u"{F1100000-0000-4000-8000-000000000002}"_s;
inline const QString PROM1 = u"{0C000000-0000-4000-8000-000000000001}"_s;

// Quarantine warehouses, the release's movement types, an assured supplier and its invoice.
inline void plantar_quarentena(const std::function<void(const QString&)>& exec)
{
    exec(u"INSERT INTO Almoxarifados (almx_pkey, almx_desc, almx_quarentena) VALUES ('Q1', 'QUARENTENA 1', 1), "
         u"('Q2', 'QUARENTENA 2', 1)"_s);
    exec(u"INSERT INTO Moviment_Type (moty_pkey, moty_desc, moty_tipo, moty_movi_esto, moty_quarentena_saida, "
         u"moty_quarentena_entrada) VALUES ('QSAI', 'SAIDA QUARENTENA', 'S', 1, 1, 0), ('QENT', 'ENTRADA "
         u"QUARENTENA', 'E', 1, 0, 1)"_s);
    exec(u"INSERT INTO Situacao_Fornecimento (sitfo_id, sitfo_codigo, sitfo_nome, sitfo_quarentena_livre) VALUES "
         u"(1, 'QA', 'QUALIDADE ASSEGURADA', 1), (2, 'IN', 'INSPECIONAR', 0)"_s);
    exec(u"INSERT INTO Distributor (dist_pkey, dist_desc, dist_sitfo_id) VALUES ('D1', 'FORNECEDOR', 1)"_s);
    exec(u"INSERT INTO Fiscal_Document_In (fiin_pkey, fiin_code, fiin_dist_fkey, fiin_almx_fkey) VALUES "
         u"('{F1000000-0000-4000-8000-000000000001}', '000123', 'D1', 'A1')"_s);
}

// An invoice item received into a warehouse, in lots (lot, quantity) or in none, at a unit
// cost and an instant, on the invoice NF1 or another one planted beside it.
inline QString receber(testsupport::SharedDatabase& db, const QString& item, const QList<QPair<QString, double>>& lotes,
                       double qtde_item, const QString& almx = Q1, const QString& produto = P1, double custo = 12.5,
                       const QDateTime& data = t0(), const QString& nota = NF1)
{
    // The quantity as the program writes numbers: every digit of 99999.999 kept.
    db.exec(u"INSERT INTO Fiscal_Document_In_Item (fiit_pkey, fiit_fiin_fkey, fiit_prod_fkey, fiit_prod_bar__code, "
            u"fiit_qty) VALUES ('%1', '%2', '%3', ' CH-01 ', %4)"_s.arg(item, nota, produto,
                                                                        mod_Coletor::value_text(qtde_item)));
    QString primeira;
    for (const auto& [lote, qtde] : lotes) {
        Cls_Stock estoque;
        QString kard;
        QString doc;
        QString l = lote;
        if (!estoque.Make_Moviment_New(data, ENT, produto, {}, {}, {}, {}, {}, {}, nota, {}, {}, {}, kard, qtde, doc,
                                       custo, u"NF"_s, almx, {}, {}, {}, item, l, {}, {}, false))
            qFatal("entrada recusada");
        if (primeira.isEmpty())
            primeira = kard;
        // One kardex row carries all the item's shares, as the receipt writes them.
        if (kard != primeira) {
            db.exec(u"UPDATE Kardex_Lote SET klot_kard_fkey = %1 WHERE klot_kard_fkey = %2"_s.arg(primeira, kard));
        }
    }
    db.exec(u"UPDATE Fiscal_Document_In_Item SET fiit_kard_fkey = %1 WHERE fiit_pkey = '%2'"_s.arg(primeira, item));
    return primeira;
}

} // namespace quarentena_teste
