#pragma once

// What the stock rows must show whatever order the operations ran in, for the road's sequences
// and for terminals running them at once: every stock row the ledger's last balance; every lot's
// balance rows what its shares sum to; no lot below 0, and a warehouse's lots of a product within
// its stock, wherever goods only move with their lots; no received item and no programming
// released from quarantine, by its name, beyond what it put there, by the ledger's exits or by
// the release history. And the end of a plant's day: whatever each lot still holds in a
// quarantine, released by the lot, then each owner's goods outside lots by its name, then the
// rest by nobody's, empties it.

#include "tests/stock/quarentena_fixture.h"
#include "tests/stock/sequencia_estoque.h"

#include <cmath>
#include <map>
#include <tuple>

namespace sequencias_teste {

// No received item and no programming with more released from quarantine by its name on record
// (the release history) than it put in there: an item what it received, a programming its
// postings into quarantine less what its reversals took back out of it. Read through the
// program's own connection, so that a terminal can ask it too, before a step that deletes the
// record (a programming's deletion, an invoice's cancellation). Empty when it holds.
inline QString historico_acima_do_posto()
{
    QString texto;
    const auto milesimos = [](const QVariant& v) { return std::llround(v.toDouble() * 1000); };
    const QString liberado
        = u"(SELECT ISNULL(SUM(hsqr_qtde), 0) FROM Historico_Quarentena WHERE hsqr_%1_fkey = %1_pkey) AS Liberado"_s;
    for (platform::db::Recordset rs
         = mod_Coletor::Executar_SQL(u"SELECT fiit_pkey, fiit_qty - ISNULL(fiit_qtde_pend, 0) AS Entrou, "_s
                                     + liberado.arg(u"fiit"_s) + u" FROM Fiscal_Document_In_Item"_s);
         rs.is_open() && !rs.eof(); rs.move_next())
        if (milesimos(rs.fields(2)) > milesimos(rs.fields(1)))
            texto += u"o item %1 recebeu %2 e o histórico lhe dá %3 liberados\n"_s.arg(
                rs.fields(0).toString(), q3(milesimos(rs.fields(1))), q3(milesimos(rs.fields(2))));
    const QString na_quarentena
        = u"(SELECT ISNULL(SUM(k.kard_qtde), 0) FROM Kardex k INNER JOIN Almoxarifados a ON k.kard_almx_fkey = "
          u"a.almx_pkey WHERE a.almx_quarentena = 1 AND k.kard_prom_fkey = prom_pkey AND %1)"_s;
    for (platform::db::Recordset rs = mod_Coletor::Executar_SQL(
             u"SELECT prom_pkey, "_s + na_quarentena.arg(u"k.kard_tipo = 'E' AND k.kard_transf_almx_chave IS NULL"_s)
             + u" - "_s + na_quarentena.arg(u"k.kard_tipo = 'C'"_s) + u" AS Posto, "_s + liberado.arg(u"prom"_s)
             + u" FROM Production_Order_Moviment"_s);
         rs.is_open() && !rs.eof(); rs.move_next())
        if (milesimos(rs.fields(2)) > milesimos(rs.fields(1)))
            texto += u"a programação %1 pôs %2 na quarentena e o histórico lhe dá %3 liberados\n"_s.arg(
                rs.fields(0).toString(), q3(milesimos(rs.fields(1))), q3(milesimos(rs.fields(2))));
    return texto;
}

// Whole thousandths of an expression, as the rows compare.
inline QString em_milesimos(const QString& expressao)
{
    return u"CAST(round(("_s + expressao + u") * 1000) AS INTEGER)"_s;
}

// Empty when they hold; else a line for each that does not. `estritos`: the warehouses, beside
// the quarantines, where no exit moves goods without their lot.
inline QString invariantes(testsupport::SharedDatabase& db, const QStringList& estritos)
{
    QString texto;
    // The stock rows against the ledger's last balance of each product in each warehouse.
    const QString ultimo = u"(SELECT u.kard_actu_qtde + u.kard_lock_qtde FROM Kardex u WHERE u.kard_prod_fkey = "
                           u"s.stoc_prod_fkey AND u.kard_almx_fkey = s.stoc_almx_fkey ORDER BY u.kard_data DESC, "
                           u"u.kard_orde DESC LIMIT 1)"_s;
    for (const QStringList& c : ler(db,
                                    u"SELECT stoc_prod_fkey || '|' || stoc_almx_fkey || '|' || "_s
                                        + em_milesimos(u"SUM(stoc_actu_qty + stoc_lock_qty)"_s) + u" || '|' || "_s
                                        + em_milesimos(u"IFNULL("_s + ultimo + u", 0)"_s)
                                        + u" AS l FROM Stock s GROUP BY stoc_prod_fkey, stoc_almx_fkey"_s))
        if (c[2] != c[3])
            texto += u"o estoque de %1 em %2 é %3, o kardex diz %4\n"_s.arg(c[0], c[1], q3(c[2].toLongLong()),
                                                                            q3(c[3].toLongLong()));

    // Each lot's balance rows against its shares: per warehouse where they sum above 0, and over
    // all.
    const QString soma = u"SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END)"_s;
    QStringList esperado;
    for (const QStringList& c :
         ler(db,
             u"SELECT klot_prod_fkey || '|' || klot_lote_numero_fkey || '|' || kard_almx_fkey || '|' || "_s
                 + em_milesimos(soma)
                 + u" AS l FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey GROUP BY "
                   u"klot_prod_fkey, klot_lote_numero_fkey, kard_almx_fkey"_s))
        if (c[3].toLongLong() > 0)
            esperado << u"%1/%2/%3 %4"_s.arg(c[0], c[1], c[2], q3(c[3].toLongLong()));
    for (const QStringList& c :
         ler(db,
             u"SELECT klot_prod_fkey || '|' || klot_lote_numero_fkey || '|' || "_s + em_milesimos(soma)
                 + u" AS l FROM Kardex_Lote GROUP BY klot_prod_fkey, klot_lote_numero_fkey"_s))
        esperado << u"%1/%2 %3"_s.arg(c[0], c[1], q3(c[2].toLongLong()));
    QStringList lido;
    for (const QStringList& c : ler(db,
                                    u"SELECT loax_prod_fkey || '|' || loax_numero || '|' || loax_almx_fkey || '|' || "_s
                                        + em_milesimos(u"loax_saldo"_s) + u" AS l FROM Lote_Almoxarifado"_s))
        lido << u"%1/%2/%3 %4"_s.arg(c[0], c[1], c[2], q3(c[3].toLongLong()));
    for (const QStringList& c : ler(db,
                                    u"SELECT lote_prod_fkey || '|' || lote_numero || '|' || "_s
                                        + em_milesimos(u"lote_saldo"_s) + u" AS l FROM Lote"_s))
        lido << u"%1/%2 %3"_s.arg(c[0], c[1], q3(c[2].toLongLong()));
    texto += diferenca(u"Saldos de lote contra as partes"_s, esperado, lido);

    // No lot below 0 nor above the stock, where goods only move with their lots.
    QStringList aspas;
    for (const QString& almx : estritos)
        aspas << u"'%1'"_s.arg(almx);
    const QString estrito = u"(kard_almx_fkey IN (SELECT almx_pkey FROM Almoxarifados WHERE almx_quarentena = 1)"_s
        + (aspas.isEmpty() ? QString() : u" OR kard_almx_fkey IN (%1)"_s.arg(aspas.join(u", "_s))) + u")"_s;
    for (const QStringList& c :
         ler(db,
             u"SELECT klot_prod_fkey || '|' || klot_lote_numero_fkey || '|' || kard_almx_fkey || '|' || "_s
                 + em_milesimos(soma) + u" || '|' || "_s
                 + em_milesimos(u"IFNULL((SELECT SUM(stoc_actu_qty + stoc_lock_qty) FROM Stock WHERE stoc_prod_fkey = "
                                u"klot_prod_fkey AND stoc_almx_fkey = kard_almx_fkey), 0)"_s)
                 + u" AS l FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE "_s + estrito
                 + u" GROUP BY klot_prod_fkey, klot_lote_numero_fkey, kard_almx_fkey"_s)) {
        const qint64 lote = c[3].toLongLong();
        if (lote < 0 || lote > c[4].toLongLong())
            texto += u"o lote %1 de %2 tem %3 em %4, que tem %5 do produto\n"_s.arg(c[1], c[0], q3(lote), c[2],
                                                                                    q3(c[4].toLongLong()));
    }
    for (const QStringList& c :
         ler(db,
             u"SELECT p || '|' || a || '|' || "_s + em_milesimos(u"SUM(saldo)"_s) + u" || '|' || "_s
                 + em_milesimos(u"IFNULL((SELECT SUM(stoc_actu_qty + stoc_lock_qty) FROM Stock WHERE stoc_prod_fkey "
                                u"= p AND stoc_almx_fkey = a), 0)"_s)
                 + u" AS l FROM (SELECT klot_prod_fkey AS p, kard_almx_fkey AS a, "_s + soma
                 + u" AS saldo FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey WHERE "_s + estrito
                 + u" GROUP BY klot_prod_fkey, klot_lote_numero_fkey, kard_almx_fkey) GROUP BY p, a"_s))
        if (c[2].toLongLong() > c[3].toLongLong())
            texto += u"os lotes de %1 em %2 somam %3, acima do estoque de %4\n"_s.arg(c[0], c[1], q3(c[2].toLongLong()),
                                                                                      q3(c[3].toLongLong()));

    // No received item released by its name beyond what it brought in.
    const QString saida_da_quarentena = u"SELECT IFNULL(SUM(k.kard_qtde), 0) FROM Kardex k INNER JOIN Moviment_Type "
                                        u"ON k.kard_moty_fkey = moty_pkey WHERE moty_quarentena_saida = 1 AND "
                                        u"k.kard_tipo = 'S' AND "_s;
    for (const QStringList& c :
         ler(db,
             u"SELECT fiit_pkey || '|' || "_s + em_milesimos(u"fiit_qty - IFNULL(fiit_qtde_pend, 0)"_s)
                 + u" || '|' || "_s + em_milesimos(u"("_s + saida_da_quarentena + u"k.kard_fiit_fkey = fiit_pkey)"_s)
                 + u" AS l FROM Fiscal_Document_In_Item"_s))
        if (c[2].toLongLong() > c[1].toLongLong())
            texto += u"o item %1 trouxe %2 e foi liberado em %3\n"_s.arg(c[0], q3(c[1].toLongLong()),
                                                                         q3(c[2].toLongLong()));
    // No programming released by its name beyond what it put into quarantine and did not take
    // back out of it.
    const QString na_quarentena = u"SELECT IFNULL(SUM(k.kard_qtde), 0) FROM Kardex k INNER JOIN Almoxarifados ON "
                                  u"k.kard_almx_fkey = almx_pkey WHERE almx_quarentena = 1 AND k.kard_prom_fkey = "
                                  u"prom_pkey AND "_s;
    for (const QStringList& c :
         ler(db,
             u"SELECT prom_id || '|' || "_s
                 + em_milesimos(u"("_s + na_quarentena
                                + u"k.kard_tipo = 'E' AND k.kard_transf_almx_chave IS NULL) - ("_s + na_quarentena
                                + u"k.kard_tipo = 'C')"_s)
                 + u" || '|' || "_s + em_milesimos(u"("_s + saida_da_quarentena + u"k.kard_prom_fkey = prom_pkey)"_s)
                 + u" AS l FROM Production_Order_Moviment"_s))
        if (c[2].toLongLong() > c[1].toLongLong())
            texto += u"a programação %1 pôs %2 na quarentena e foi liberada em %3\n"_s.arg(c[0], q3(c[1].toLongLong()),
                                                                                           q3(c[2].toLongLong()));
    return texto + historico_acima_do_posto();
}

// Releases into `destino`, by the lot and naming nothing else, whatever each lot still holds in
// each quarantine; then, by its name and no lot, each item's and programming's goods outside
// lots there; then what is left, naming nobody and no lot: each must go through, and then no
// quarantine may hold anything. Empty when so.
inline QString esvaziar_quarentenas(testsupport::SharedDatabase& db, const QString& destino)
{
    QString texto;
    const QString soma = u"SUM(CASE WHEN klot_tipo = 'E' THEN klot_qtde ELSE -klot_qtde END)"_s;
    const QList<QStringList> lotes
        = ler(db,
              u"SELECT klot_prod_fkey || '|' || klot_lote_numero_fkey || '|' || kard_almx_fkey || '|' || "_s
                  + em_milesimos(soma)
                  + u" AS l FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey INNER JOIN Almoxarifados "
                    u"ON kard_almx_fkey = almx_pkey WHERE almx_quarentena = 1 GROUP BY klot_prod_fkey, "
                    u"klot_lote_numero_fkey, kard_almx_fkey"_s);
    const auto liberar
        = [&](const QString& almx, const QString& produto, qint64 q, const QString& lote, const QString& item,
              const QString& programacao, const QString& ordem, const QString& quem) {
              if (!Cls_Stock().Liberar_Quarentena(quarentena_teste::QENT, quarentena_teste::QSAI, almx, destino,
                                                  u"000999"_s, produto, unidades(q), 1, lote, item, programacao, ordem,
                                                  u"LIBERADO"_s, u"0000000007"_s))
                  texto += u"a liberação dos %1 de %2 em %3 %4 foi recusada\n"_s.arg(q3(q), produto, almx, quem);
          };
    for (const QStringList& c : lotes)
        if (c[3].toLongLong() > 0)
            liberar(c[2], c[0], c[3].toLongLong(), c[1], {}, {}, {}, u"do lote "_s + c[1]);

    // Each owner's goods outside lots: its ledger rows in the quarantine less its shares there.
    const QString efeito = u"SUM(CASE kard_tipo WHEN 'E' THEN kard_qtde WHEN 'S' THEN -kard_qtde ELSE CASE WHEN "
                           u"moty_tipo = 'E' THEN -kard_qtde ELSE kard_qtde END END)"_s;
    const QString quarentena = u"INNER JOIN Almoxarifados ON kard_almx_fkey = almx_pkey WHERE almx_quarentena = 1"_s;
    for (const auto& [coluna_kardex, coluna_lote, dono, ordem] :
         { std::tuple { u"kard_prom_fkey"_s, u"klot_prom_fkey"_s, u"Production_Order_Moviment ON %1 = prom_pkey"_s,
                        u"prom_pror_fkey"_s },
           std::tuple { u"kard_fiit_fkey"_s, u"klot_fiit_fkey"_s, u"Fiscal_Document_In_Item ON %1 = fiit_pkey"_s,
                        u"''"_s } }) {
        std::map<std::tuple<QString, QString, QString, QString>, qint64> fora; // owner, order, warehouse, product
        for (const QStringList& c :
             ler(db,
                 u"SELECT %1 || '|' || IFNULL(%2, '') || '|' || kard_almx_fkey || '|' || kard_prod_fkey || '|' || "_s
                         .arg(coluna_kardex, ordem)
                     + em_milesimos(efeito) + u" AS l FROM Kardex INNER JOIN "_s + dono.arg(coluna_kardex)
                     + u" LEFT JOIN Moviment_Type ON kard_moty_fkey = moty_pkey "_s + quarentena + u" GROUP BY "_s
                     + coluna_kardex + u", kard_almx_fkey, kard_prod_fkey"_s))
            fora[{ c[0], c[1], c[2], c[3] }] += c[4].toLongLong();
        for (const QStringList& c :
             ler(db,
                 u"SELECT %1 || '|' || IFNULL(%2, '') || '|' || kard_almx_fkey || '|' || klot_prod_fkey || '|' || "_s
                         .arg(coluna_lote, ordem)
                     + em_milesimos(soma)
                     + u" AS l FROM Kardex_Lote INNER JOIN Kardex ON klot_kard_fkey = kard_pkey "
                       u"INNER JOIN "_s
                     + dono.arg(coluna_lote) + u" "_s + quarentena + u" GROUP BY "_s + coluna_lote
                     + u", kard_almx_fkey, klot_prod_fkey"_s))
            fora[{ c[0], c[1], c[2], c[3] }] -= c[4].toLongLong();
        const bool item = coluna_kardex == u"kard_fiit_fkey"_s;
        for (const auto& [k, q] : fora)
            if (q > 0)
                liberar(std::get<2>(k), std::get<3>(k), q, {}, item ? std::get<0>(k) : QString(),
                        item ? QString() : std::get<0>(k), std::get<1>(k), u"fora de lotes, de "_s + std::get<0>(k));
    }
    // What is left is nobody's; then nothing may be left.
    const QString em_quarentena = u"SELECT stoc_prod_fkey || '|' || stoc_almx_fkey || '|' || "_s
        + em_milesimos(u"SUM(stoc_actu_qty + stoc_lock_qty)"_s)
        + u" AS l FROM Stock INNER JOIN Almoxarifados ON stoc_almx_fkey = almx_pkey WHERE almx_quarentena = 1 GROUP "
          u"BY stoc_prod_fkey, stoc_almx_fkey"_s;
    for (const QStringList& c : ler(db, em_quarentena))
        if (c[2].toLongLong() > 0)
            liberar(c[1], c[0], c[2].toLongLong(), {}, {}, {}, {}, u"de ninguém"_s);
    for (const QStringList& c : ler(db, em_quarentena))
        if (c[2].toLongLong() != 0)
            texto += u"liberados os lotes, %1 ainda tem %2 de %3\n"_s.arg(c[1], q3(c[2].toLongLong()), c[0]);
    return texto;
}

} // namespace sequencias_teste
