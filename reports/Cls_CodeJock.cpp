/*
 * Grid tools for report grids: footer totals from the data rows, group totals written into the
 * captions of grouped items, a per-user column layout kept in an INI settings file, and row tools
 * (copying, shading, ticking, merging, moving, CSV export). Footer totals need AddSubtotal calls
 * before DoSubtotal, which then forgets them; group totals need AddGroupSubTotal calls before
 * DoGroupSubtotal. The labels that group totals add are remembered per grid in one process-wide
 * map keyed by grid and item pointers, not per object, so any Cls_CodeJock can clear them.
 * DoSubtotal and Load_Layout hold mod_Coletor::gbAtualizando_Grid up while they work.
 */
#include "reports/Cls_CodeJock.h"

#include "core/mod_Coletor.h"
#include "core/mod_Coletor_Screen.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/ui/ReportGrid.h"
#include "platform/ui/modal.h"
#include "platform/whole_file.h"
#include "reports/Cls_CodeJock_Report.h"
#include "reports/exportacao_grid.h"
#include "reports/frmCodeJock_SubTotal.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QSettings>
#include <QStringEncoder>
#include <cmath>
#include <memory>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;
using platform::ui::ReportColumn;
using platform::ui::ReportGrid;
using platform::ui::ReportRecord;
using platform::ui::ReportRecordItem;
using platform::ui::ReportRecords;
using platform::ui::ReportRow;
using platform::ui::ReportRows;

namespace {

// The grid-busy flag is down again however the work ends.
class GridBusy
{
public:
    GridBusy() { mod_Coletor::gbAtualizando_Grid = true; }
    // The flag is a plain Boolean, not a count: this destructor lowers it even while another
    // GridBusy is still alive.
    ~GridBusy() { mod_Coletor::gbAtualizando_Grid = false; }
    GridBusy(const GridBusy&) = delete;
    GridBusy& operator=(const GridBusy&) = delete;
};

// The hourglass for long work; the arrow comes back however the work ends.
class Hourglass
{
public:
    Hourglass()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        mod_Coletor::Processar_Eventos();
    }
    ~Hourglass() { mod_Coletor::Cursor_Padrao(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// The number a text starts with, "." as the decimal point (what is left after a text that is
// not a number in either regional form).
double leading_number(const QString& text)
{
    QString digits;
    qsizetype i = 0;
    // Only ordinary spaces are skipped, not tabs or other white space.
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        digits += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit also accepts digits of other scripts; the code-point check keeps only ASCII 0 to
        // 9.
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == u'.' && !point) {
            point = true;
            digits += c;
        } else
            break;
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0.0;
}

// A cell's value as a number to total: numbers as they are; texts by the two-separator rule,
// so that "1.234,56" and "7,5" count in full; NULL, empty and other texts as their leading
// number (0 when none).
double numeric_value(const QVariant& value)
{
    // An invalid or NULL variant counts as 0 before any text conversion.
    if (!value.isValid() || value.isNull())
        return 0.0;
    if (platform::is_number(value))
        return value.toDouble();
    const QString text = platform::text_form(value).trimmed();
    // Texts parse_number rejects fall through to the leading number, so "12 kg" still counts as
    // 12.
    if (const auto number = platform::parse_number(text))
        return *number;
    return leading_number(text);
}

// A total without the binary noise of adding doubles (0.1234 + 0.2345 + 1.0001).
double without_noise(double value)
{
    // Fifteen significant digits drop the last-bit error: 0.1 + 0.2 is 0.30000000000000004, whose
    // 15-digit text "0.3" reads back as 0.3.
    return QString::number(value, 'g', 15).toDouble();
}

// A value in ten-thousandths, as the four-decimal currency keeps it: halves to even.
qint64 currency_units(double value)
{
    // nearbyint follows the current floating-point rounding mode; in the default mode a half unit
    // goes to the even neighbour (12.5 units becomes 12, 13.5 becomes 14).
    return qint64(std::nearbyint(value * 10000.0));
}

QString bool_text(bool value)
{
    // Layouts store Booleans in this text form; stored_bool reads it back, as well as numbers.
    return value ? u"True"_s : u"False"_s;
}

// A stored Boolean: "True"/"False" in any case, or a number (zero is false). Raises 13.
bool stored_bool(const QVariant& stored)
{
    // The trimmed text is compared without case, so " true " and "TRUE" both count as true.
    const QString text = stored.toString().trimmed();
    if (text.compare(u"True"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any number is accepted: "0" is false, "-1" and "2" are true; an empty or other text raises
    // error 13.
    const double number = text.toDouble(&ok);
    if (!ok)
        throw platform::Error(13, u"Cls_CodeJock.Load_Layout()"_s, u"Tipos incompatíveis"_s);
    return number != 0.0;
}

// A stored 16-bit number. Raises 13 (not a number) or 6 (out of range).
qint16 stored_int16(const QVariant& stored)
{
    bool ok = false;
    const double number = stored.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw platform::Error(13, u"Cls_CodeJock.Load_Layout()"_s, u"Tipos incompatíveis"_s);
    // Fractions are rounded before the range check: "3.6" gives 4, "40000" raises error 6.
    const double rounded = std::nearbyint(number);
    if (rounded < -32768.0 || rounded > 32767.0)
        throw platform::Error(6, u"Cls_CodeJock.Load_Layout()"_s, u"Estouro"_s);
    return qint16(rounded);
}

QString layout_section(const QWidget& form, const ReportGrid& grid, const QString& differentiator)
{
    // Example: form "frmA", grid "rptB" and differentiator "X" give
    // "frmA.rptB.<USUARIO_PADRAO>.A.X"; since object names are used, two grids with the same name
    // on one form share a section.
    return form.objectName() + u'.' + grid.objectName() + u'.' + mod_Coletor::USUARIO_PADRAO + u".A."_s
        + differentiator;
}

// ---- group labels -----------------------------------------------------------------------------

// What a labelled item held before its first label, and the caption the labels gave it; kept
// per grid, so that clearing gives each caption back exactly (an empty caption that showed the
// value stays empty) and leaves a caption someone else changed since alone.
struct Label
{
    // The caption before the first label, possibly empty; restore_labels puts it back.
    QString original;
    // The caption as the latest label left it; a caption that differs from this has been changed
    // since and is no longer treated as labelled.
    QString labelled;
};
using Labels = QHash<const ReportRecordItem*, Label>;

std::unordered_map<const ReportGrid*, Labels>& labels_by_grid()
{
    // Function-local static, created on first use and shared by every Cls_CodeJock object.
    static std::unordered_map<const ReportGrid*, Labels> labels;
    return labels;
}

Labels& labels_of(ReportGrid& grid)
{
    auto& all = labels_by_grid();
    auto found = all.find(&grid);
    if (found == all.end()) {
        const ReportGrid* key = &grid;
        // The entry goes when the grid is destroyed, so a later grid at the same address starts
        // without stale item pointers; the key is captured by value because the grid is being torn
        // down when the lambda runs. The connection is made once per grid, when its entry is
        // created.
        QObject::connect(&grid, &QObject::destroyed, [key] { labels_by_grid().erase(key); });
        found = all.emplace(key, Labels()).first;
    }
    return found->second;
}

void restore_labels(ReportRecords& records, Labels& labels)
{
    for (int r = 0; r < records.count(); ++r) {
        ReportRecord* record = records.record(r);
        for (int i = 0; i < record->item_count(); ++i) {
            ReportRecordItem* item = record->item(i);
            const auto found = labels.constFind(item);
            // A caption that no longer equals the remembered label was changed by other code and
            // is left as it is.
            if (found != labels.cend() && item->caption() == found->labelled)
                item->set_caption(found->original);
        }
        // Child records are walked too, so labels at every depth are restored.
        if (record->has_child_records())
            restore_labels(record->child_records(), labels);
    }
}

// The total of one column over rows, in ten-thousandths; a group row adds its own rows.
qint64 group_units(ReportRows& rows, int item_index)
{
    // Summing in integer ten-thousandths avoids the drift of adding doubles: 0.1 and 0.2 add up to
    // exactly 3000 units.
    qint64 total = 0;
    for (int i = 0; i < rows.count(); ++i) {
        ReportRow* row = rows.row(i);
        if (row->is_group_row()) {
            // A group row's own rows are summed recursively, so nested groups count in full.
            total += group_units(row->child_rows(), item_index);
        } else if (const ReportRecordItem* item = row->record()->item(item_index)) {
            total += currency_units(numeric_value(item->value()));
        }
    }
    return total;
}

// The path of group captions that leads to a group row, to find it again after a populate.
QString group_path(const ReportRow* row)
{
    QString path;
    for (; row; row = row->parent_row())
        path.prepend(row->group_caption() + QChar(0x1F));
    return path;
}

void remember_expansion(ReportRows& rows, QHash<QString, bool>& expanded)
{
    for (int i = 0; i < rows.count(); ++i) {
        ReportRow* row = rows.row(i);
        if (!row->is_group_row())
            continue;
        // A group met again under the same path overwrites the earlier entry.
        expanded.insert(group_path(row), row->expanded());
        remember_expansion(row->child_rows(), expanded);
    }
}

void restore_expansion(ReportRows& rows, const QHash<QString, bool>& expanded)
{
    for (int i = 0; i < rows.count(); ++i) {
        ReportRow* row = rows.row(i);
        if (!row->is_group_row())
            continue;
        // Children are handled before their parent is collapsed.
        restore_expansion(row->child_rows(), expanded);
        const auto found = expanded.constFind(group_path(row));
        // Only groups recorded as collapsed are collapsed; new groups and those that were expanded
        // stay as populate left them.
        if (found != expanded.cend() && !*found)
            row->set_expanded(false);
    }
}

void check_all(ReportRecords& records, int column, bool checked)
{
    for (int r = 0; r < records.count(); ++r) {
        ReportRecord* record = records.record(r);
        // A record without an item at this index is skipped, but its child records are still
        // visited.
        if (ReportRecordItem* item = record->item(column))
            item->set_checked(checked);
        if (record->has_child_records())
            check_all(record->child_records(), column, checked);
    }
}

// How often a CSV export lets events through.
constexpr qint64 kEventosMs = 20;

QString csv_field(const QString& text)
{
    QString field = text;
    // Quotes are doubled: a"b is written as "a""b"; and every field, the last of a line included,
    // ends with ";".
    field.replace(u'"', u"\"\""_s);
    return u'"' + field + u"\";"_s;
}

// A cell's text for the CSV file. A spreadsheet runs a text that begins like a formula when it
// opens the file, so such a text gets a leading apostrophe and shows as the text it is;
// numbers are written as they are, a minus sign included.
QString csv_cell(const QVariant& value)
{
    QString text = platform::text_form(value);
    // Only texts get the apostrophe: a text "-5" is written as '-5, while the number -5 stays as
    // it is.
    if (!platform::is_number(value) && !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    return csv_field(text);
}

} // namespace

// ---- footer totals ------------------------------------------------------------------------------

void Cls_CodeJock::AddSubtotal(qint16 iColuna, const QString& sFormato, const QString& sCustomValue)
{
    // Duplicate columns are accepted, but Get_SubTotal_Coluna returns the first match, so later
    // registrations for the same column have no effect.
    m_subtotais.push_back({ iColuna, sFormato, sCustomValue });
}

const Cls_CodeJock_Rpt_SubTotal* Cls_CodeJock::Get_SubTotal_Coluna(int iColuna) const
{
    for (const Cls_CodeJock_Rpt_SubTotal& subtotal : m_subtotais)
        if (subtotal.Coluna == iColuna)
            return &subtotal;
    return nullptr;
}

void Cls_CodeJock::DoSubtotal(ReportGrid& objReport)
{
    // Without registrations the footer is left as it is.
    if (m_subtotais.empty())
        return;
    GridBusy busy;
    objReport.set_footer_rows_visible(true);
    // Earlier footer rows are removed, so the footer holds only this one record.
    objReport.footer_records().delete_all();
    ReportRecord* footer = objReport.footer_records().add();
    ReportRows& rows = objReport.rows();
    const int columns = objReport.columns().count();
    // One footer item per grid column, in order. The registered column number is compared with the
    // position k, and the data item is read at index k.
    for (int k = 0; k < columns; ++k) {
        const Cls_CodeJock_Rpt_SubTotal* subtotal = Get_SubTotal_Coluna(k);
        if (!subtotal) {
            // An empty item keeps the later items aligned with their columns.
            footer->add_item();
            continue;
        }
        // A custom value replaces the sum and is shown as its own caption.
        if (!subtotal->CustomValue.isEmpty()) {
            ReportRecordItem* item = footer->add_item(subtotal->CustomValue);
            item->set_caption(subtotal->CustomValue);
            item->set_bold(true);
            continue;
        }
        double total = 0.0;
        for (int i = 0; i < rows.count(); ++i) {
            const ReportRow* row = rows.row(i);
            // Group rows are skipped and their child rows are not visited; only top-level data
            // rows add to the total.
            if (row->is_group_row())
                continue;
            if (const ReportRecordItem* item = row->record()->item(k))
                total += numeric_value(item->value());
        }
        total = without_noise(total);
        ReportRecordItem* item = footer->add_item(total);
        // Without a format the item keeps only the numeric value, and no caption is set.
        if (!subtotal->Formato.isEmpty())
            item->set_caption(platform::format_value(total, subtotal->Formato));
        item->set_bold(true);
    }
    objReport.populate();
    // The registrations are gone after the footer is built, so a new total needs new AddSubtotal
    // calls.
    m_subtotais.clear();
}

// ---- group totals -------------------------------------------------------------------------------

void Cls_CodeJock::AddGroupSubTotal(ReportGrid& objReport, qint16 iColuna, const QString& sFormato, qint32 eSubType)
{
    // The column is looked up by item index; an unknown column is ignored without a message.
    const ReportColumn* column = objReport.columns().find(iColuna);
    if (!column)
        return;
    // The caption is copied now; a later change of the column's caption is not seen by the dialog.
    m_grupos.push_back({ iColuna, column->caption(), sFormato, eSubType });
}

void Cls_CodeJock::DoGroupSubtotal(ReportGrid& objReport)
{
    ReportRows& rows = objReport.rows();
    bool any_group = false;
    // Only top-level rows are checked for a group row.
    for (int i = 0; i < rows.count() && !any_group; ++i)
        any_group = rows.row(i)->is_group_row();
    if (!any_group) {
        mod_Coletor::Exibir_TaskDialog(objReport.window(), u"Totalizar Agrupamentos"_s,
                                       u"Não há grupos disponíveis para totalização"_s, QString(),
                                       mod_Coletor::TITULO_SISTEMA, RODAPE_AVISOS, mod_Coletor::TD_OK, 1, 3);
        return;
    }

    frmCodeJock_SubTotal dialog(objReport.window());
    ReportGrid& choices = *dialog.rptColunas;
    choices.records().delete_all();
    choices.columns().delete_all();
    // Choice columns: 0 the check box, 1 the column name, 2 the operation, and 3 and 4 (zero
    // width) carry the column index and the format back out of the dialog.
    ReportColumn* column = choices.columns().add(0, u"S"_s, 25, false);
    column->set_alignment(ReportColumn::Centre);
    column->set_editable(true);
    column = choices.columns().add(1, u"Coluna"_s, 250, false);
    column->set_alignment(ReportColumn::Left);
    column->set_editable(false);
    column = choices.columns().add(2, u"Operação"_s, 80, false);
    column->set_alignment(ReportColumn::Centre);
    column->set_header_alignment(ReportColumn::Centre);
    column->set_editable(false);
    for (int hidden : { 3, 4 }) {
        column = choices.columns().add(hidden, QString(), 0, false);
        column->set_alignment(ReportColumn::Centre);
        column->set_editable(false);
    }
    choices.populate();
    for (const Cls_CodeJock_Grp_SubTotal& grupo : m_grupos) {
        Cls_CodeJock_Report builder;
        builder.AddItem(0, QVariant());
        builder.AddItem(1, grupo.ColumnName);
        // Only the sum type gets an operation item; for other types no item is added at position
        // 2.
        if (grupo.SubTotal_Type == SubTotalSoma)
            builder.AddItem(2, u"SOMA"_s);
        builder.AddItem(3, grupo.ColumnIndex);
        builder.AddItem(4, grupo.SubTotal_Format);
        builder.UpdateItem(choices);
    }
    // Every choice starts unticked, so the user picks the totals each time.
    for (int r = 0; r < choices.records().count(); ++r)
        if (ReportRecordItem* check = choices.records().record(r)->item(0)) {
            check->set_has_checkbox(true);
            check->set_checked(false);
        }
    choices.populate();
    platform::ui::run_modal(dialog);
    // When the dialog does not report success, the grid's labels stay untouched.
    if (!dialog.Sucess())
        return;

    Hourglass hourglass;
    // A separate object suffices because labels are kept per grid, not per object.
    Cls_CodeJock labels;
    // Earlier labels are removed first, so the ticked totals replace them instead of adding to
    // them.
    labels.Clear_ReportGroup_SubTotal(objReport);
    for (int r = 0; r < choices.records().count(); ++r) {
        const ReportRecord* record = choices.records().record(r);
        // Each choice record is expected to carry item 0, as the loop above gives every record its
        // check box.
        if (!record->item(0)->checked())
            continue;
        // The hidden columns give back the item index and the format; the name comes from column
        // 1.
        labels.Set_ReportGroup_SubTotal(objReport, qint16(record->item(3)->value().toInt()),
                                        record->item(4)->value().toString(), record->item(1)->value().toString());
    }
    // Collapsing at the end leaves the labelled group captions on view.
    labels.Report_CollapseGroups(objReport.rows());
}

void Cls_CodeJock::Set_ReportGroup_SubTotal(ReportGrid& objReport, qint16 iIndex_Column_To_Totalize,
                                            const QString& sFormat, const QString& sColumnName)
{
    Report_ExpandGroups(objReport);
    Labels& labels = labels_of(objReport);
    ReportRows& rows = objReport.rows();
    // The count is taken once, before the rows are labelled.
    const int count = rows.count();
    for (int i = 0; i < count; ++i) {
        ReportRow* group = rows.row(i);
        // Only top-level group rows are totalled; records in nested groups get the label of the
        // top-level group above them.
        if (!group || !group->is_group_row())
            continue;
        // Example: members holding 0.1 and 0.2 give 3000 units, which becomes a sum of 0.3.
        const double sum = double(group_units(group->child_rows(), iIndex_Column_To_Totalize)) / 10000.0;
        const QString label = u" | SOMA "_s + sColumnName + u": "_s + platform::format_value(sum, sFormat);
        // The label goes on the item of the column the group row is built from, so the rebuilt
        // group caption carries it.
        const int labelled_column = group->group_item_index();
        // Every record of the group (at any depth) gets the label on its grouped item; the group
        // row's caption is rebuilt from what that item shows.
        auto label_rows = [&](auto&& self, ReportRows& members) -> void {
            for (int m = 0; m < members.count(); ++m) {
                ReportRow* member = members.row(m);
                if (member->is_group_row()) {
                    self(self, member->child_rows());
                    continue;
                }
                ReportRecordItem* item = member->record()->item(labelled_column);
                if (!item)
                    continue;
                auto found = labels.find(item);
                QString shown;
                // An item still showing its label gets a second label appended after the first;
                // its original caption stays the one from before the first label.
                if (found != labels.end() && item->caption() == found->labelled) {
                    shown = item->caption();
                } else {
                    // A first label records the caption as it was (possibly empty) and starts from
                    // the item's text, so an empty caption that showed the value keeps that value
                    // before the label.
                    found = labels.insert(item, { item->caption(), QString() });
                    shown = item->text();
                }
                item->set_caption(shown + label);
                // The caption just set is remembered, to tell later on whether other code has
                // changed it.
                found->labelled = item->caption();
            }
        };
        label_rows(label_rows, group->child_rows());
    }
    // populate rebuilds the rows, so the group captions show the new item captions.
    objReport.populate();
}

void Cls_CodeJock::Clear_ReportGroup_SubTotal(ReportGrid& objReport)
{
    Report_ExpandGroups(objReport);
    Labels& labels = labels_of(objReport);
    // All records are walked, children included, whatever the grid shows at the moment.
    restore_labels(objReport.records(), labels);
    // Every entry is dropped, including those whose caption had been changed by other code and was
    // left alone.
    labels.clear();
    objReport.populate();
}

void Cls_CodeJock::Report_ExpandGroups(ReportGrid& objReport)
{
    ReportRows& rows = objReport.rows();
    // Only top-level rows are expanded here.
    for (int i = 0; i < rows.count(); ++i) {
        ReportRow* row = rows.row(i);
        if (row->is_group_row() && !row->expanded())
            row->set_expanded(true);
    }
    objReport.populate();
}

void Cls_CodeJock::Report_CollapseGroups(ReportRows& objRows)
{
    const int count = objRows.count();
    for (int i = 0; i < count; ++i) {
        ReportRow* row = objRows.row(i);
        // Any row with children counts as a group here; children are collapsed before their
        // parent. No populate follows.
        if (!row || row->child_rows().count() == 0)
            continue;
        Report_CollapseGroups(row->child_rows());
        row->set_expanded(false);
    }
}

// ---- layouts ------------------------------------------------------------------------------------

namespace {

std::unique_ptr<QSettings> layout_store()
{
    // A new settings object for each call, so each operation reads the INI file in the user's
    // scope afresh.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, u"Orvenar"_s, u"Orvenar"_s);
}

} // namespace

void Cls_CodeJock::Save_Layout(QWidget& objForm, ReportGrid& objReport, const QString& sDiferenciador)
{
    // Deleting first leaves no keys behind for columns or grouping levels the grid no longer has.
    Delete_Layout(objForm, objReport, sDiferenciador);
    auto store = layout_store();
    store->beginGroup(layout_section(objForm, objReport, sDiferenciador));
    for (int i = 0; i < objReport.columns().count(); ++i) {
        const ReportColumn* column = objReport.columns().column(i);
        // Per-column keys use the item index, so they stay valid when the column moves.
        const QString index = QString::number(column->item_index());
        store->setValue(u"Visible."_s + index, bool_text(column->visible()));
        store->setValue(u"SortAscending."_s + index, bool_text(column->sort_ascending()));
        // Order.<screen position> holds the item index: a column with item index 7 shown first
        // gives Order.0 = 7.
        store->setValue(u"Order."_s + QString::number(column->position()), index);
    }
    // Grouping levels are stored in order as Grouped.0, Grouped.1 and so on, each with its own
    // sort direction.
    for (int g = 0; g < objReport.group_order().count(); ++g) {
        const ReportColumn* column = objReport.group_order().column(g);
        const QString key = u"Grouped."_s + QString::number(g);
        store->setValue(key, QString::number(column->item_index()));
        store->setValue(key + u".SortAscending"_s, bool_text(column->sort_ascending()));
    }
    store->endGroup();
    store->sync();
    // sync writes the file; a failed write raises error -1 naming the file.
    if (store->status() != QSettings::NoError)
        throw platform::Error(-1, u"Cls_CodeJock.Save_Layout()"_s,
                              u"Não foi possível gravar o layout da grade em %1."_s.arg(store->fileName()));
}

void Cls_CodeJock::Load_Layout(QWidget& objForm, ReportGrid& objReport, const QString& sDiferenciador)
{
    // The busy flag stays up for the whole load, populate included.
    GridBusy busy;
    auto store = layout_store();
    store->beginGroup(layout_section(objForm, objReport, sDiferenciador));
    auto& columns = objReport.columns();
    const int n = columns.count();
    // The i-th column of the collection gives the defaults; the columns themselves stay in the
    // collection's order while they move on screen.
    for (int i = 0; i < n; ++i) {
        const ReportColumn* source = columns.column(i);
        // Without a stored order, the item index of the column at collection position i is the
        // default, which leaves that column where it is.
        const qint16 a = stored_int16(store->value(u"Order."_s + QString::number(i), source->item_index()));
        ReportColumn* target = columns.find(a);
        if (!target)
            continue; // a column the grid no longer has
        const QString index = QString::number(a);
        // Missing flags fall back to the source column's values, not the target's.
        target->set_visible(stored_bool(store->value(u"Visible."_s + index, bool_text(source->visible()))));
        target->set_sort_ascending(
            stored_bool(store->value(u"SortAscending."_s + index, bool_text(source->sort_ascending()))));
        // Example: Order.0 = 7 moves the column with item index 7 to the first screen position.
        target->move_to(i);
    }
    // The grid keeps its current grouping unless a first grouping level is stored.
    if (!store->value(u"Grouped.0"_s).toString().trimmed().isEmpty()) {
        objReport.group_order().clear();
        // At most 20 levels; the first missing, non-numeric or unknown index ends the list.
        for (int g = 0; g < 20; ++g) {
            const QString key = u"Grouped."_s + QString::number(g);
            const QString stored = store->value(key).toString().trimmed();
            bool ok = false;
            const int index = stored.toInt(&ok);
            ReportColumn* column = ok ? columns.find(index) : nullptr;
            if (!column)
                break;
            objReport.group_order().add(column);
            const QString ascending = store->value(key + u".SortAscending"_s).toString().trimmed();
            // Without a stored direction the column keeps its current sort order.
            if (!ascending.isEmpty())
                column->set_sort_ascending(stored_bool(ascending));
        }
    }
    store->endGroup();
    objReport.populate();
    // An empty grid has no first row, so nothing is selected.
    if (ReportRow* first = objReport.rows().row(0)) {
        objReport.selected_rows().add(first);
        first->ensure_visible();
    }
}

void Cls_CodeJock::Delete_Layout(QWidget& objForm, ReportGrid& objReport, const QString& sDiferenciador)
{
    // The whole section goes, grouping levels beyond today's too; a differentiator holding "/"
    // names a section of its own, which stays.
    auto store = layout_store();
    store->beginGroup(layout_section(objForm, objReport, sDiferenciador));
    // childKeys lists only the section's own keys, not those of sub-sections.
    const QStringList keys = store->childKeys();
    for (const QString& key : keys)
        store->remove(key);
    store->endGroup();
    // sync writes the removal now, before Save_Layout opens its own settings object.
    store->sync();
}

// ---- rows ---------------------------------------------------------------------------------------

void Cls_CodeJock::Copy_Text(ReportGrid& objReport)
{
    QString text;
    ReportRows& rows = objReport.rows();
    const auto& columns = objReport.columns();
    for (int r = 0; r < rows.count(); ++r) {
        const ReportRow* row = rows.row(r);
        if (!row->is_group_row()) {
            // Columns are walked in collection order, which may differ from the order on screen.
            for (int c = 0; c < columns.count(); ++c) {
                const ReportColumn* column = columns.column(c);
                if (!column->visible())
                    continue;
                const ReportRecordItem* item = row->record()->item(column->item_index());
                // Each cell, the last one included, is followed by a tab; a missing item gives an
                // empty cell.
                text += (item ? item->text() : QString()) + u'\t';
            }
        }
        text += u"\r\n"_s;
    }
    // Without a clipboard the text is dropped silently.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}

void Cls_CodeJock::Destacar_Colunas_Editaveis(ReportGrid& objReport, qint16 iColExcept, bool bForeColor,
                                              bool bOnlyIfNotBackColor)
{
    // One grey, used for both foreground and background.
    const int grey = int(mod_Coletor::gdCor_Cinza_Forte);
    ReportRows& rows = objReport.rows();
    const auto& columns = objReport.columns();
    for (int c = 0; c < columns.count(); ++c) {
        const ReportColumn* column = columns.column(c);
        // iColExcept is compared with the column's position in the collection, not with its item
        // index.
        if (!column->editable() || c == iColExcept)
            continue;
        for (int r = 0; r < rows.count(); ++r) {
            // Only top-level rows are visited; group rows are skipped, and their child rows are
            // not visited.
            const ReportRow* row = rows.row(r);
            if (row->is_group_row())
                continue;
            ReportRecordItem* item = row->record()->item(column->item_index());
            if (!item)
                continue;
            if (bForeColor)
                item->set_fore_colour(grey);
            else if (!(bOnlyIfNotBackColor && item->back_colour() != -1))
                item->set_back_colour(grey);
        }
    }
    objReport.populate();
}

void Cls_CodeJock::marcar_todos(ReportGrid& grid, int column, bool checked)
{
    Hourglass hourglass;
    QHash<QString, bool> expanded;
    // Expansion is recorded before populate, which rebuilds the rows.
    remember_expansion(grid.rows(), expanded);
    check_all(grid.records(), column, checked);
    grid.populate();
    // Restoring after populate collapses again the groups the user had collapsed.
    restore_expansion(grid.rows(), expanded);
}

void Cls_CodeJock::Marcar(ReportGrid& objReport, qint16 iColumn)
{
    marcar_todos(objReport, iColumn, true);
}

void Cls_CodeJock::Desmarcar(ReportGrid& objReport, qint16 iColumn)
{
    marcar_todos(objReport, iColumn, false);
}

void Cls_CodeJock::Merge_Rows(ReportGrid& objReport, qint16 iColumn, bool bMerge_Empty, const QList<qint16>& RelatedCol)
{
    ReportRows& rows = objReport.rows();
    ReportRecords& records = objReport.records();
    // Texts are read by row position while cells are merged by record position; the two agree only
    // in a grid neither sorted nor grouped.
    auto shown = [&](int r) {
        const ReportRow* row = rows.row(r);
        const ReportRecordItem* item = row && row->record() ? row->record()->item(iColumn) : nullptr;
        return item ? item->text() : QString();
    };
    auto merge = [&](int first, int last) {
        if (first == last)
            return;
        records.merge_cells(first, last, iColumn, iColumn);
        for (qint16 related : RelatedCol)
            records.merge_cells(first, last, related, related);
    };
    const int count = rows.count();
    int a = 0;
    int n = 0;
    QString previous = count > 0 ? shown(0) : QString();
    for (int i = 1; i < count; ++i) {
        const QString text = shown(i);
        // Example: texts A, A, B, "", "", B without bMerge_Empty merge only rows 0 and 1; the two
        // empty cells stay apart because an empty text always ends the run.
        if (text == previous && (bMerge_Empty || !text.isEmpty())) {
            n = i;
        } else {
            // A run of one row (first equal to last) merges nothing.
            merge(a, n);
            a = i;
            n = i;
        }
        previous = text;
    }
    // The last run is merged after the loop; with no rows this merges nothing either.
    merge(a, n);
    objReport.populate();
}

void Cls_CodeJock::trocar_linhas(ReportGrid& grid, int from, int to)
{
    ReportRecord* moved = grid.records().record(from);
    ReportRecord* other = grid.records().record(to);
    const int columns = grid.columns().count();
    // Items are exchanged by index up to the column count; colours, check states and other
    // attributes stay where they are.
    for (int c = 0; c < columns; ++c) {
        ReportRecordItem* x = moved->item(c);
        ReportRecordItem* y = other->item(c);
        if (!x || !y)
            continue;
        const QVariant value = x->value();
        const QString caption = x->caption();
        x->set_value(y->value());
        x->set_caption(y->caption());
        y->set_value(value);
        y->set_caption(caption);
    }
    grid.populate();
    // Only the row the record moved to ends up selected.
    grid.selected_rows().clear();
    if (ReportRow* row = grid.rows().row(to))
        row->set_selected(true);
    if (ReportRow* row = grid.rows().row(from))
        row->set_selected(false);
    grid.setFocus();
}

void Cls_CodeJock::RPT_Line_Up(ReportGrid& objReport, qint16 iRow)
{
    // Row 0 has nothing above it; out-of-range rows are ignored.
    if (iRow <= 0 || iRow >= objReport.records().count())
        return;
    trocar_linhas(objReport, iRow, iRow - 1);
}

void Cls_CodeJock::RPT_Line_Down(ReportGrid& objReport, qint16 iRow)
{
    // The last row has nothing below it.
    if (iRow < 0 || iRow >= objReport.records().count() - 1)
        return;
    trocar_linhas(objReport, iRow, iRow + 1);
}

// ---- export -------------------------------------------------------------------------------------

bool Cls_CodeJock::ExportCSV(ReportGrid& objReport, QString& sFilePath, const Progresso& progresso)
{
    // Any std::exception, the write failure included, is shown and turned into false.
    try {
        if (!exportacao_grid_permitida(mod_Coletor::USUARIO_PADRAO)) {
            platform::ui::message_box(
                QMessageBox::Warning, mod_Coletor::TITULO_SISTEMA,
                u"Acesso Negado. As configurações atuais não permitem que seu perfil de usuario realize "
                "exportações de resultados de consulta."_s,
                QMessageBox::Ok, objReport.window());
            return false;
        }
        ReportRows& body = objReport.rows();
        // A grid without body rows is not exported, even when it has header or footer rows.
        if (body.count() == 0) {
            mod_Coletor::Exibir_TaskDialog(objReport.window(), u"Exportação Cancelada!"_s,
                                           u"Não há registros a serem exportados."_s, QString(),
                                           mod_Coletor::TITULO_SISTEMA, RODAPE_AVISOS, mod_Coletor::TD_OK, 1, 3);
            return false;
        }
        mod_Coletor::Processar_Eventos(u"Gerando arquivo tipo csv..."_s);
        // The test ignores case: "dados.Csv" stays as it is, "dados.txt" becomes "dados.txt.csv";
        // the caller's path changes too.
        if (sFilePath.right(4).toUpper() != u".CSV"_s)
            sFilePath += u".csv"_s;

        // The maximum is the body row count, while the position starts again at zero in each
        // section.
        const int maximum = body.count();
        if (progresso)
            progresso(0, maximum);

        QList<const ReportColumn*> visible;
        for (int c = 0; c < objReport.columns().count(); ++c)
            if (objReport.columns().column(c)->visible())
                visible << objReport.columns().column(c);

        QElapsedTimer events;
        events.start();
        // The byte-order mark is written only with the first encoded text, the header line.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::WriteBom);
        // The lines are gathered here and the file written once at the end, whole or not at
        // all: a failure leaves the earlier file as it was.
        QByteArray csv;
        QString line;
        auto write_line = [&] {
            line += u"\r\n"_s;
            csv += utf8.encode(line);
            line.clear();
        };
        // The header line holds the captions of the visible columns in collection order.
        for (const ReportColumn* column : visible)
            line += csv_field(column->caption());
        write_line();
        for (ReportRows* section : { &objReport.header_rows(), &body, &objReport.footer_rows() }) {
            const int count = section->count();
            for (int r = 0; r < count; ++r) {
                if (progresso)
                    progresso(r, maximum);
                // Events run every few milliseconds rather than per row: the screen stays
                // painted and answers, and a long export is not spent in the event loop.
                if (events.hasExpired(kEventosMs)) {
                    mod_Coletor::Processar_Eventos();
                    events.restart();
                }
                const ReportRow* row = section->row(r);
                // Group rows and missing rows give no line.
                if (!row || row->is_group_row())
                    continue;
                for (const ReportColumn* column : visible) {
                    const ReportRecordItem* item = row->record()->item(column->item_index());
                    // A missing item is written from an empty value, which keeps the fields
                    // aligned with the header.
                    line += csv_cell(item ? item->value() : QVariant());
                }
                write_line();
            }
        }
        const platform::WholeFileResult written = platform::write_whole_file(sFilePath, csv);
        // A failed write raises error 75 with the file's message; the catch below shows it.
        if (!written)
            throw platform::Error(75, u"Cls_CodeJock.ExportCSV()"_s, written.message(sFilePath));
        mod_Coletor::Cursor_Padrao();
        return true;
    } catch (const std::exception& e) {
        mod_Coletor::Exibir_Erro(e);
        mod_Coletor::Cursor_Padrao();
        return false;
    }
}
