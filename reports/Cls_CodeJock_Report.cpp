/*
 * Collects the items of one grid record in m_items, and update turns them into a record of the
 * grid's body, header or footer records, or into a child of a given record. AddItem picks each
 * item's caption. update walks the grid's columns and takes the first item found for each, then
 * populates the grid and resets m_items. After that, AddItem and every Update go through items()
 * and raise error 91.
 */
#include "reports/Cls_CodeJock_Report.h"

#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/ui/ReportGrid.h"

using platform::ui::ReportGrid;
using platform::ui::ReportRecord;
using platform::ui::ReportRecords;

Cls_CodeJock_Report::Cls_CodeJock_Report()
    : m_items(std::in_place)
{
}

// m_items is engaged from construction until a successful update resets it. The operation name
// goes into the error's source, so a late AddItem reports "Cls_CodeJock_Report.AddItem()".
std::vector<Cls_CodeJock_Rpt_Item>& Cls_CodeJock_Report::items(const char* operation)
{
    if (!m_items)
        throw platform::Error(91,
                              QStringLiteral("Cls_CodeJock_Report.") + QLatin1String(operation) + QStringLiteral("()"),
                              QStringLiteral("A variável do objeto ou a variável do bloco With não foi definida"));
    return *m_items;
}

void Cls_CodeJock_Report::AddItem(qint16 iColuna, const QVariant& vValor, const QString& sCaption,
                                  const QString& sFormato)
{
    Cls_CodeJock_Rpt_Item item;
    item.Coluna = iColuna;
    item.Valor = vValor;
    // A format wins over a caption: AddItem(2, 5, "x", fmt) shows 5 formatted with fmt, not "x".
    if (!sFormato.isEmpty())
        item.Caption = platform::format_value(vValor, sFormato);
    else if (!sCaption.isEmpty())
        item.Caption = sCaption;
    else if (vValor.typeId() == QMetaType::QString)
        // A text shows as itself (text_form's own answer), with no locale to look up per cell.
        item.Caption = vValor.toString();
    else
        item.Caption = platform::text_form(vValor);
    items("AddItem").push_back(std::move(item));
}

// Linear search in insertion order, so with two items for column 3 the first one added is
// returned. It reads m_items without the items() check, which update has already made.
const Cls_CodeJock_Rpt_Item* Cls_CodeJock_Report::Get_Item_Coluna(int iColuna) const
{
    for (const Cls_CodeJock_Rpt_Item& item : *m_items)
        if (item.Coluna == iColuna)
            return &item;
    return nullptr;
}

ReportRecord* Cls_CodeJock_Report::update(ReportGrid& grid, ReportRecords& target, ReportRecord* parent,
                                          const char* operation)
{
    // An empty builder adds nothing and stays usable, because this path does not reset m_items.
    if (items(operation).empty())
        return nullptr;
    ReportRecord* record = parent ? parent->child_records().add() : target.add();
    const int columns = grid.columns().count();
    // Items whose Coluna is at or beyond the grid's column count never equal c and are dropped.
    for (int c = 0; c < columns; ++c) {
        if (const Cls_CodeJock_Rpt_Item* item = Get_Item_Coluna(c)) {
            record->add_item(item->Valor)->set_caption(item->Caption);
        } else {
            record->add_item();
        }
    }
    grid.populate();
    // Spends the builder; the returned record stays owned by the grid.
    m_items.reset();
    return record;
}

ReportRecord* Cls_CodeJock_Report::UpdateItem(ReportGrid& objReport, ReportRecord* objParent)
{
    return update(objReport, objReport.records(), objParent, "UpdateItem");
}

ReportRecord* Cls_CodeJock_Report::UpdateItemHeader(ReportGrid& objReport, ReportRecord* objParent)
{
    return update(objReport, objReport.header_records(), objParent, "UpdateItemHeader");
}

ReportRecord* Cls_CodeJock_Report::UpdateItemFooter(ReportGrid& objReport, ReportRecord* objParent)
{
    return update(objReport, objReport.footer_records(), objParent, "UpdateItemFooter");
}
