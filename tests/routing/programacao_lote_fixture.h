/*
 * Inserts rows for the batch-programming tests through one connection: every helper binds its
 * arguments in order to the `?` placeholders of a single INSERT run by `executar`, and `plantar`
 * combines them into the standard order. The caller picks product, warehouse and type keys as
 * plain strings, so rows can point at keys no helper created. For example, `plantar` creates M1,
 * M2 and M3 but neither the order's product PA1 nor the warehouses MP01 and WIP01. Batch, item,
 * stock and sheet rows take their keys from NEWID(), so tests reach them through the order.
 */
#pragma once

// The orders, materials, stock and movement types of the batch-programming tests.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

namespace programacao_fixture {

using namespace Qt::Literals::StringLiterals;

// Fixed keys for tests to use; `plantar` builds only the order `kOrdem`.
inline const QString kOrdem = u"{B0000000-0000-4000-8000-000000000001}"_s;
inline const QString kOutra = u"{B0000000-0000-4000-8000-000000000002}"_s;
inline const QString kTerceira = u"{B0000000-0000-4000-8000-000000000003}"_s;
inline const QString kItem = u"{1D000000-0000-4000-8000-000000000001}"_s;
inline const QString kPai = u"{B0000000-0000-4000-8000-0000000000FF}"_s;

inline void executar(platform::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    // The nullptr second argument discards any result, and params bind in order to the `?`
    // placeholders.
    c.execute(sql, nullptr, params);
}

inline void ordem(platform::db::Connection& c, const QString& chave, const QString& numero, double qtde,
                  const QVariant& produto = u"PA1"_s, const QVariant& saida = u"S01"_s, const QVariant& mp = u"MP01"_s,
                  const QVariant& wip = u"WIP01"_s)
{
    // The bound list runs key, number, product, quantity, raw-material warehouse, WIP warehouse
    // and exit type, following the column list and not the signature. A null QVariant passed for
    // product, exit or a warehouse stores NULL.
    executar(c,
             u"INSERT INTO Production_Order (pror_pkey, pror_docu_numb, pror_prod_fkey, pror_qty, pror_mp_almx_fkey, "
             u"pror_wip_almx_fkey, pror_saida_moty_fkey, pror_custo_sugerido, pror_memo) "
             u"VALUES (?, ?, ?, ?, ?, ?, ?, 'M', NULL)"_s,
             { chave, numero, produto, qtde, mp, wip, saida });
}

inline void lote(platform::db::Connection& c, const QString& ordem, double qtde, double produzido = 0)
{
    // The batch key comes from NEWID(), and the produced quantity defaults to 0.
    executar(c,
             u"INSERT INTO Production_Order_Moviment (prom_pkey, prom_pror_fkey, prom_qty, prom_qty_produzido) "
             u"VALUES (NEWID(), ?, ?, ?)"_s,
             { ordem, qtde, produzido });
}

inline void material(platform::db::Connection& c, const QString& produto, bool servico = false)
{
    // The bar code is the key with two blanks on each side, and the description is "DESC " plus
    // the key. For example, M3 gives the bar code "  M3  " and the description "DESC M3".
    executar(c,
             u"INSERT INTO Product (prod_pkey, prod_bar__code, prod_desc, prod_unit, prod_service) "
             u"VALUES (?, ?, ?, 'PC', ?)"_s,
             { produto, u"  "_s + produto + u"  "_s, u"DESC "_s + produto, servico });
}

inline void item(platform::db::Connection& c, const QString& ordem, const QString& produto, double estrutura,
                 const QVariant& lote = QVariant(QMetaType(QMetaType::QString)))
{
    // The default batch is a null string QVariant, so the item row has a NULL `poit_prom_fkey`
    // unless a batch key is given.
    executar(c,
             u"INSERT INTO Production_Order_Moviment_Itens (poit_pkey, poit_pror_fkey, poit_prom_fkey, poit_prod_fkey, "
             u"poit_qty_estrutura) VALUES (NEWID(), ?, ?, ?, ?)"_s,
             { ordem, lote, produto, estrutura });
}

inline void estoque(platform::db::Connection& c, const QString& produto, const QString& almx, double livre,
                    double reservado)
{
    // Each call inserts one new row, with no check for an existing product and warehouse pair.
    executar(c,
             u"INSERT INTO Stock (stoc_pkey, stoc_prod_fkey, stoc_almx_fkey, stoc_actu_qty, stoc_lock_qty) "
             u"VALUES (NEWID(), ?, ?, ?, ?)"_s,
             { produto, almx, livre, reservado });
}

inline void tipo(platform::db::Connection& c, const QString& chave, const QString& sentido, bool transf_almx = true,
                 bool picking = false, bool movimenta = true, int status = 0, bool nota = false)
{
    // The key is also stored as the code, and the description is padded like a material's. The
    // bound list follows the column order: key, code, description, direction, moves stock, status,
    // note, warehouse transfer, picking.
    executar(c,
             u"INSERT INTO Moviment_Type (moty_pkey, moty_code, moty_desc, moty_tipo, moty_movi_esto, moty_stat, "
             u"moty_gera_nota, moty_transf_almx, moty_transf_picking) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
             { chave, chave, u"  TIPO "_s + chave + u"  "_s, sentido, movimenta, status, nota, transf_almx, picking });
}

inline void folha(platform::db::Connection& c, const QString& id, const QString& ordem,
                  const QVariant& lote = QVariant(QMetaType(QMetaType::QString)))
{
    // `flcr_order` is fixed at 1, and the batch is NULL by default.
    executar(c,
             u"INSERT INTO Process_Flow_Report (flcr_pkey, flcr_id, flcr_order, flcr_pror_fkey, flcr_prom_fkey) "
             u"VALUES (NEWID(), ?, 1, ?, ?)"_s,
             { id, ordem, lote });
}

// The order of the save tests: 50 units, three materials (the third a service), an exit type
// that moves stock and one entry and one exit transfer type.
inline void plantar(platform::db::Connection& c)
{
    // The order takes the defaults PA1, S01, MP01 and WIP01, so the S01 type created below is the
    // order's exit type.
    ordem(c, kOrdem, u"0000000123"_s, 50);
    tipo(c, u"E01"_s, u"E"_s);
    tipo(c, u"S01"_s, u"S"_s);
    for (const QString& p : { u"M1"_s, u"M2"_s })
        material(c, p);
    // M3 is the one material marked as a service.
    material(c, u"M3"_s, true);
    // All three items attach to the order without a batch, with structure quantities 2, 0.5 and 1.
    item(c, kOrdem, u"M1"_s, 2);
    item(c, kOrdem, u"M2"_s, 0.5);
    item(c, kOrdem, u"M3"_s, 1);
}

} // namespace programacao_fixture
