#pragma once

#include "reports/Cls_CodeJock_Rpt_Item.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform::ui {
class ReportGrid;
class ReportRecord;
class ReportRecords;
} // namespace platform::ui

// Builds one record of a report grid column by column, then adds it to the grid's body, header
// or footer records, or as a child of a given record. One builder serves one record: after an
// Update it is spent, and using it again raises error 91.
class Cls_CodeJock_Report
{
public:
    Cls_CodeJock_Report();

    // The caption is vValor formatted with sFormato when a format is given, else sCaption when
    // it is not empty, else the value's text form (NULL showing as the empty text). Of several
    // items for one column the first counts.
    void AddItem(qint16 iColuna, const QVariant& vValor, const QString& sCaption = {}, const QString& sFormato = {});

    // Add the record, one item per grid column (empty where no item was given; items for columns
    // the grid lacks are left out), populate the grid and return the record; nullptr when no item
    // was added, and then the grid is left as it was.
    platform::ui::ReportRecord* UpdateItem(platform::ui::ReportGrid& objReport,
                                           platform::ui::ReportRecord* objParent = nullptr);
    platform::ui::ReportRecord* UpdateItemHeader(platform::ui::ReportGrid& objReport,
                                                 platform::ui::ReportRecord* objParent = nullptr);
    platform::ui::ReportRecord* UpdateItemFooter(platform::ui::ReportGrid& objReport,
                                                 platform::ui::ReportRecord* objParent = nullptr);

private:
    const Cls_CodeJock_Rpt_Item* Get_Item_Coluna(int iColuna) const;
    platform::ui::ReportRecord* update(platform::ui::ReportGrid& grid, platform::ui::ReportRecords& target,
                                       platform::ui::ReportRecord* parent, const char* operation);
    std::vector<Cls_CodeJock_Rpt_Item>& items(const char* operation);

    std::optional<std::vector<Cls_CodeJock_Rpt_Item>> m_items;
};
