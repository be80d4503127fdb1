/*
 * Fills screen controls from the readers of Cls_Stock. Each grid loader binds a recordset, then
 * aligns and sizes columns by position, rewrites the captions of the cells that need a number or
 * date format, populates the grid, and only after that adds footer subtotals through Cls_CodeJock.
 * The combo loader keeps a list of keys in the same order as its entries, so the default can be
 * found by position.
 */
#include "stock/Estoque_Telas.h"

#include "core/valores.h"
#include "platform/Format.h"
#include "platform/ui/ReportColumn.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/ReportRecord.h"
#include "reports/Cls_CodeJock.h"
#include "stock/Cls_Stock.h"

#include <QComboBox>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ReportColumn;
using platform::ui::ReportGrid;

namespace stock {

namespace {

// The format for the quantity cells; the footer totals use the wider one below, with up to six
// decimals.
const QString kQuantidade = u"#,###,##0.00##"_s;
const QString kTotal = u"#,###,##0.00####"_s;

void alinhar(ReportGrid& grade, int coluna, int alinhamento)
{
    ReportColumn* c = grade.columns().column(coluna);
    c->set_alignment(alinhamento);
    c->set_header_alignment(alinhamento);
}

// Widths apply from column 0 onward in the order given.
void larguras(ReportGrid& grade, std::initializer_list<int> valores)
{
    int coluna = 0;
    for (const int largura : valores)
        grade.columns().column(coluna++)->set_width(largura);
}

// Only the caption changes, so the cell's value stays the raw number or date.
void formatar(platform::ui::ReportRecordItem* item, const QString& formato)
{
    item->set_caption(platform::format_value(item->value(), formato));
}

} // namespace

void Load_Lotes_Local(ReportGrid& objReport, const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey)
{
    objReport.bind(Cls_Stock().Lotes_Local(sProd_Pkey, sLote, sAlmx_Pkey));
    alinhar(objReport, 1, ReportColumn::Right);
    larguras(objReport, { 70, 30 });
    // Column 1 is Saldo by the SELECT order of Lotes_Local.
    for (int i = 0; i < objReport.records().count(); ++i)
        formatar(objReport.records().record(i)->item(1), kQuantidade);
    objReport.populate();
    Cls_CodeJock totais;
    totais.AddSubtotal(1, kTotal);
    totais.DoSubtotal(objReport);
}

void Load_Lotes_Det(ReportGrid& objReport, const QString& sProd_Pkey, const QString& sLote, const QString& sAlmx_Pkey,
                    const QString& sKlot_Fiit_Fkey, const QString& sKlot_Prom_Fkey)
{
    objReport.bind(Cls_Stock().Lotes_Det(sProd_Pkey, sLote, sAlmx_Pkey, sKlot_Fiit_Fkey, sKlot_Prom_Fkey));
    // Columns 1 and 2 are the kardex and lot dates and 6 is the document number; columns 3 and 4
    // are the entry and exit quantities.
    for (const int coluna : { 1, 2, 6 })
        alinhar(objReport, coluna, ReportColumn::Centre);
    for (const int coluna : { 3, 4 })
        alinhar(objReport, coluna, ReportColumn::Right);
    larguras(objReport, { 19, 8, 8, 8, 8, 20, 14, 15 });
    for (int i = 0; i < objReport.records().count(); ++i) {
        platform::ui::ReportRecord* registro = objReport.records().record(i);
        formatar(registro->item(3), kQuantidade);
        formatar(registro->item(4), kQuantidade);
        formatar(registro->item(2), u"dd/MM/yyyy"_s);
        formatar(registro->item(1), u"dd/MM/yyyy"_s);
        // This runs after the number format, so for a zero "-" replaces the formatted caption
        // while the value stays 0.
        for (const int coluna : { 3, 4 })
            if (core::numero(registro->item(coluna)->value()) == 0)
                registro->item(coluna)->set_caption(u"-"_s);
    }
    objReport.populate();
    Cls_CodeJock totais;
    totais.AddSubtotal(3, kTotal);
    totais.AddSubtotal(4, kTotal);
    totais.DoSubtotal(objReport);
}

void LoadCombo_Almoxarifados_New(QComboBox& objCombo, const QString& sAlmx_Pkey_Default, int eAlmx_Vendas,
                                 int eAlmx_Recebimento, int eAlmx_WIP, int eAlmx_Terceiros, int eAlmx_Quarentena,
                                 const QString& sFilial)
{
    auto almoxarifados = Cls_Stock().Almoxarifados_Para_Combo(eAlmx_Vendas, eAlmx_Recebimento, eAlmx_WIP,
                                                              eAlmx_Terceiros, eAlmx_Quarentena, sFilial);
    objCombo.clear();
    QStringList chaves;
    for (; !almoxarifados.eof(); almoxarifados.move_next()) {
        const QString chave = core::texto(almoxarifados.fields(u"almx_pkey"_s));
        objCombo.addItem(core::item_com_chave(core::texto(almoxarifados.fields(u"almx_desc"_s)), chave));
        chaves << chave;
    }
    // The index comes from the key list built in entry order; -1 leaves the combo with no
    // selection.
    objCombo.setCurrentIndex(item_padrao_almoxarifado(chaves, sAlmx_Pkey_Default));
}

} // namespace stock
