#pragma once

// An issued fiscal document and its items, planted as the issue writes them, for the tests that
// cancel it.

#include "core/mod_Coletor.h"
#include "tests/support/TestDatabase.h"

#include <QString>

namespace documento_saida_teste {

using namespace Qt::Literals::StringLiterals;

// The document number 000777, not cancelled, of a movement type and a series.
inline void plantar_documento(testsupport::SharedDatabase& db, const QString& fiou, const QString& moty,
                              const QString& serie = u"1"_s)
{
    db.exec(u"INSERT INTO Fiscal_Document_Out (fiou_pkey, fiou_docu_numb, fiou_moty_fkey, fiou_seri, fiou_stat, "
            u"fiou_expo_date) VALUES ('%1', '000777', '%2', '%3', '1', '2026-03-09')"_s.arg(fiou, moty, serie));
}

// An item of the document: its product and quantity, its ledger exit row and, when shipped to
// another party, the shipment's row and warehouse; the service-order item it billed.
inline void plantar_item(testsupport::SharedDatabase& db, const QString& fiou, const QString& fiot,
                         const QString& produto, double qtde, const QString& kard, const QString& remessa_kard = {},
                         const QString& remessa_almx = {}, const QString& osit = {})
{
    const auto ou_null = [](const QString& v) { return v.isEmpty() ? u"NULL"_s : u"'"_s + v + u"'"_s; };
    db.exec(u"INSERT INTO Fiscal_Document_Out_Item (fiot_pkey, fiot_fiou_fkey, fiot_prod_fkey, fiot_qty, "
            u"fiot_kard_fkey, fiot_remessa_kard_fkey, fiot_remessa_almx_fkey, fiot_osit_fkey) VALUES ('%1', '%2', "
            u"'%3', %4, %5, %6, %7, %8)"_s.arg(
                fiot, fiou, produto, mod_Coletor::value_text(qtde), kard.isEmpty() ? u"NULL"_s : kard,
                remessa_kard.isEmpty() ? u"NULL"_s : remessa_kard, ou_null(remessa_almx), ou_null(osit)));
}

} // namespace documento_saida_teste
