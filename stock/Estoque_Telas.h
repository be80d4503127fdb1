#pragma once

#include <QString>

class QComboBox;

namespace platform::ui {
class ReportGrid;
}

// The stock operations that fill a screen's controls, over the readers of Cls_Stock.
namespace stock {

// The lot's balance per warehouse in the grid, with a footer total.
void Load_Lotes_Local(platform::ui::ReportGrid& objReport, const QString& sProd_Pkey, const QString& sLote,
                      const QString& sAlmx_Pkey);
// The lot's movement lines in the grid ("-" for a zero quantity), with footer totals.
void Load_Lotes_Det(platform::ui::ReportGrid& objReport, const QString& sProd_Pkey, const QString& sLote,
                    const QString& sAlmx_Pkey, const QString& sKlot_Fiit_Fkey, const QString& sKlot_Prom_Fkey);
// The warehouses offered (Cls_Stock::Almoxarifados_Para_Combo), each entry carrying its key;
// the default selected, else the first entry when a default was given.
void LoadCombo_Almoxarifados_New(QComboBox& objCombo, const QString& sAlmx_Pkey_Default, int eAlmx_Vendas,
                                 int eAlmx_Recebimento, int eAlmx_WIP, int eAlmx_Terceiros, int eAlmx_Quarentena,
                                 const QString& sFilial);

} // namespace stock
