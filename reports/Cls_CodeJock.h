#pragma once

#include "reports/Cls_CodeJock_Grp_SubTotal.h"
#include "reports/Cls_CodeJock_Rpt_SubTotal.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace platform::ui {
class ReportGrid;
class ReportRows;
} // namespace platform::ui

// The footer notice's closing line of the grid tools' task dialogs.
inline const QString RODAPE_AVISOS = QStringLiteral("KYX Sistemas - Orvenar® 5.0");

// Tools for any report grid: footer and group totals, the layout a user gave a grid, and the
// row tools (copy, shading, ticks, merging, moving a row, CSV export). An object serves one
// operation; its registrations live until it is dropped.
class Cls_CodeJock
{
public:
    // ---- totals --------------------------------------------------------------------------

    void AddSubtotal(qint16 iColuna, const QString& sFormato, const QString& sCustomValue = {});
    // Writes one footer row holding, per registered column, its custom value or the sum of the
    // column over the data rows (numbers as they are, texts read by the two-separator rule of
    // platform::parse_number); then forgets the registrations. Without one it does nothing.
    void DoSubtotal(platform::ui::ReportGrid& objReport);

    // Registers a group total of a column the grid has (by item index); otherwise nothing.
    void AddGroupSubTotal(platform::ui::ReportGrid& objReport, qint16 iColuna, const QString& sFormato,
                          qint32 eSubType = SubTotalSoma);
    // Lets the user tick the registered totals in frmCodeJock_SubTotal and labels the group rows
    // with them, earlier labels removed. A grid without group rows gets a notice instead.
    void DoGroupSubtotal(platform::ui::ReportGrid& objReport);
    // Appends " | SOMA <name>: <sum>" to what the grouped item of every record of each group
    // shows, so that each group row's caption carries its own sum (at four decimals).
    void Set_ReportGroup_SubTotal(platform::ui::ReportGrid& objReport, qint16 iIndex_Column_To_Totalize,
                                  const QString& sFormat, const QString& sColumnName);
    // Removes exactly those labels: each labelled caption gets back what it held before.
    void Clear_ReportGroup_SubTotal(platform::ui::ReportGrid& objReport);
    void Report_ExpandGroups(platform::ui::ReportGrid& objReport);
    void Report_CollapseGroups(platform::ui::ReportRows& objRows);

    // ---- layouts, kept in the user's settings under "Orvenar" ------------------------------

    // Section: "<screen>.<grid>.0000000000.A.<differentiator>" (object names).
    void Save_Layout(QWidget& objForm, platform::ui::ReportGrid& objReport, const QString& sDiferenciador);
    // Raises error 13 for a stored order or flag that is not a number or a Boolean.
    void Load_Layout(QWidget& objForm, platform::ui::ReportGrid& objReport, const QString& sDiferenciador);
    void Delete_Layout(QWidget& objForm, platform::ui::ReportGrid& objReport, const QString& sDiferenciador);

    // ---- rows ----------------------------------------------------------------------------

    // The text each visible column shows, tab after each cell, one line per body row (a group
    // row gives an empty line), onto the clipboard.
    void Copy_Text(platform::ui::ReportGrid& objReport);
    void Destacar_Colunas_Editaveis(platform::ui::ReportGrid& objReport, qint16 iColExcept, bool bForeColor,
                                    bool bOnlyIfNotBackColor);
    // Tick or clear the check box of item iColumn in every data record; groups keep their
    // expansion.
    void Marcar(platform::ui::ReportGrid& objReport, qint16 iColumn);
    void Desmarcar(platform::ui::ReportGrid& objReport, qint16 iColumn);
    // Merges runs of rows showing the same text in column iColumn (and the related columns
    // alike); empty cells only with bMerge_Empty. For a grid neither sorted nor grouped.
    void Merge_Rows(platform::ui::ReportGrid& objReport, qint16 iColumn, bool bMerge_Empty,
                    const QList<qint16>& RelatedCol = {});
    // Exchange the values and captions of row iRow and the one above (below) it; the moved row
    // ends selected. For a grid neither sorted nor grouped.
    void RPT_Line_Up(platform::ui::ReportGrid& objReport, qint16 iRow);
    void RPT_Line_Down(platform::ui::ReportGrid& objReport, qint16 iRow);

    // Progress of an export: the row's position within its section, and the body row count.
    using Progresso = std::function<void(int position, int maximum)>;
    // Writes the visible columns of the header, body and footer rows to a CSV file (UTF-8 with
    // a byte-order mark, CRLF, every field quoted and ended by ";", values in the regional text
    // form). sFilePath gets ".csv" when it does not end so. False, after a message, when the
    // user may not export, the grid is empty or the writing failed.
    bool ExportCSV(platform::ui::ReportGrid& objReport, QString& sFilePath, const Progresso& progresso = {});

private:
    const Cls_CodeJock_Rpt_SubTotal* Get_SubTotal_Coluna(int iColuna) const;
    void marcar_todos(platform::ui::ReportGrid& grid, int column, bool checked);
    void trocar_linhas(platform::ui::ReportGrid& grid, int from, int to);

    std::vector<Cls_CodeJock_Rpt_SubTotal> m_subtotais;
    std::vector<Cls_CodeJock_Grp_SubTotal> m_grupos;
};
