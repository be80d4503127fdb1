/*
 * Records are shown in three stacked tree views (header rows, body, footer rows) under one column
 * header that the grid owns. Each GridSection owns its records and, on populate(), builds a tree
 * of ReportRow objects from them: body records are grouped by the group order, child records
 * become child rows, and merged cells become edge bits. A GridModel exposes the tree, and each
 * model index carries a pointer to its ReportRow. Column changes pass through the column_* hooks
 * into apply_column_state and layout_columns, which keep the hidden state, order and widths of all
 * four headers in step. Display order (ReportRows) is worked out only when asked for, from each
 * row's expanded flag.
 */
#include "platform/ui/ReportGrid.h"

#include "platform/Format.h"
#include "platform/db/Recordset.h"
#include "platform/ui/KeyCode.h"
#include "platform/ui/terminal_look.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_set>

namespace platform::ui {

namespace {

// Private roles the delegate reads: merge edge bits of a cell, and whether the row is a group row.
constexpr int kMergeRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

const QColor kLineColour(0xD4, 0xD4, 0xD4);
const QColor kGroupBand(0xE6, 0xEC, 0xF5);
const QColor kGroupRule(0x7A, 0x96, 0xC2);
const QColor kFooterShade(0xEE, 0xEE, 0xEE);

// The suite writes colours as &H00BBGGRR.
QColor colour_of(int bgr)
{
    // The low byte is red and the third byte is blue. For example, 0x0000FF gives pure red and
    // 0xFF0000 gives pure blue.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

Qt::Alignment alignment_of(int alignment)
{
    // Only the two low bits choose the alignment: 6 (binary 110) & 3 is 2, which gives right
    // alignment. A value of 3 falls to the default, left.
    switch (alignment & 0x3) {
    case ReportColumn::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ReportColumn::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Groups are ordered NULL and Empty first, then numbers, then dates, then texts (case set
// aside first, so "abc" and "ABC" stand next to each other as two groups).
int value_rank(const QVariant& v)
{
    // Rank 0 is invalid or null. group_key also turns an item with no value and an empty caption
    // into an invalid value, so such items group with nulls.
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Bool || platform::is_number(v))
        return 1;
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return 2;
    default:
        return 3;
    }
}

QDateTime moment_of(const QVariant& v)
{
    // A date counts as its midnight. A time is placed on 30 December 1899, so that times compare
    // with one another by time of day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

int compare_values(const QVariant& a, const QVariant& b)
{
    const int ra = value_rank(a);
    const int rb = value_rank(b);
    // Different ranks settle the order without looking at the values, so any number sorts before
    // any date or text.
    if (ra != rb)
        return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        // All null and empty values form a single group.
        return 0;
    case 1: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 2: {
        const QDateTime x = moment_of(a);
        const QDateTime y = moment_of(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    default: {
        const QString x = a.toString();
        const QString y = b.toString();
        // The case-insensitive pass decides the order first. Only ties fall to the case-sensitive
        // pass, so "abc" and "ABC" stay two groups side by side.
        const int c = x.compare(y, Qt::CaseInsensitive);
        return c != 0 ? c : x.compare(y, Qt::CaseSensitive);
    }
    }
}

// What a record groups by in a column: the item's value, or its caption when it holds none.
QVariant group_key(const ReportRecord& record, int item_index)
{
    // A record with no item at that index groups with the null values.
    const ReportRecordItem* item = record.item(item_index);
    if (!item)
        return {};
    if (item->value().isValid() && !item->value().isNull())
        return item->value();
    // A non-empty caption stands in for a missing value, so items that only show text still group
    // by that text.
    return item->caption().isEmpty() ? QVariant() : QVariant(item->caption());
}

} // namespace

namespace detail {

enum class SectionKind { Body, Header, Footer };

// The rows of one part of the grid (body, header or footer records) and the view showing them.
struct GridSection
{
    GridSection(ReportGrid* owner, SectionKind section_kind)
        : grid(owner)
        , kind(section_kind)
    {
    }

    void rebuild(const ReportGroupOrder* grouping);
    bool append_rows(const ReportGroupOrder* grouping);
    void reselect(std::vector<const ReportRow*> selected, const ReportRow* current);
    void apply_view_state(const std::unordered_set<const ReportRecord*>& selected, const ReportRecord* current);
    const std::vector<ReportRow*>& shown_rows();
    QModelIndex index_of(const ReportRow* row, int column = 0) const;
    void attach_view();

    ReportGrid* grid;
    SectionKind kind;
    // The records this part shows. The rows keep shared pointers to them, so records removed from
    // here stay alive until the next rebuild.
    ReportRecords records;
    // The rows' tree, whose top level is the roots. Model indices point into it, so it may only be
    // replaced between a model reset's begin and end.
    std::vector<std::unique_ptr<ReportRow>> roots;
    // The rows in display order, skipping rows under a collapsed row. This list is valid only
    // while shown_dirty is false.
    std::vector<ReportRow*> shown;
    bool shown_dirty = true;
    // Set when any row has children (group rows or child records). It decides the expanding marks
    // and whether apply_view_state walks the tree.
    bool any_children = false;
    // The last rebuild made one row per record and nothing else (no grouping, no child rows, no
    // merged cells), from the records as they stood at built_shape.
    bool flat = false;
    // The records' shape() when last rebuilt; append_rows rebuilds instead of appending when it
    // differs.
    std::uint64_t built_shape = 0;
    // The handle returned by ReportGrid::rows() and similar, reading the shown rows of this part.
    ReportRows rows_handle { this };
    // Made by attach_view, parented to the grid, and deleted by the grid's destructor before the
    // rows.
    GridModel* model = nullptr;
    GridView* view = nullptr;

private:
    std::unique_ptr<ReportRow> record_row(const std::shared_ptr<ReportRecord>& record, ReportRow* parent, int position,
                                          std::vector<ReportRow*>* by_record);
    void group_rows(std::vector<std::shared_ptr<ReportRecord>>& records_of_group, int level,
                    const ReportGroupOrder& grouping, ReportRow* parent, std::vector<std::unique_ptr<ReportRow>>& out,
                    std::vector<ReportRow*>& by_record);
    static void mark_merges(const ReportRecords& source, const std::vector<ReportRow*>& by_record);
    void show(ReportRow& row, bool visible);
};

class GridModel : public QAbstractItemModel
{
public:
    GridModel(GridSection* section, QObject* parent)
        : QAbstractItemModel(parent)
        , m_section(section)
    {
    }

    void begin_reset() { beginResetModel(); }
    void end_reset() { endResetModel(); }
    void begin_append(int first, int last) { beginInsertRows(QModelIndex(), first, last); }
    void end_append() { endInsertRows(); }

    ReportRow* row_of(const QModelIndex& index) const
    {
        // The internal pointer is the ReportRow itself, so an index stays usable only while its
        // row lives.
        return index.isValid() ? static_cast<ReportRow*>(index.internalPointer()) : nullptr;
    }
    QModelIndex index_for(const ReportRow* row, int column) const
    {
        // The model row is the row's position among its siblings, so m_position must match the
        // row's slot in its parent's m_children or in the roots.
        return row ? createIndex(row->m_position, column, const_cast<ReportRow*>(row)) : QModelIndex();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // Every parent has the grid's full column count, so the column check does not depend on
        // the parent.
        if (row < 0 || column < 0 || column >= columnCount(parent))
            return {};
        // A valid parent gives that row's children; the invisible root gives the top-level rows.
        const auto& siblings = parent.isValid() ? row_of(parent)->m_children : m_section->roots;
        if (row >= int(siblings.size()))
            return {};
        return createIndex(row, column, siblings[std::size_t(row)].get());
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        const ReportRow* row = row_of(child);
        return row && row->m_parent ? index_for(row->m_parent, 0) : QModelIndex();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return int(m_section->roots.size());
        // Only column 0 carries children, as QTreeView expects.
        if (parent.column() != 0)
            return 0;
        return int(row_of(parent)->m_children.size());
    }

    // All three parts have one column per grid column, hidden ones included, which keeps their
    // headers' section numbers equal to column indices.
    int columnCount(const QModelIndex&) const override { return m_section->grid->columns().count(); }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QFont bold_font() const;

    GridSection* m_section;
};

class GridView : public QTreeView
{
public:
    GridView(GridSection* section, QWidget* parent)
        : QTreeView(parent)
        , m_section(section)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool has_watermark() const
    {
        // The watermark belongs to the body only, and needs a picture and a non-zero alpha.
        return m_section->kind == SectionKind::Body && !m_section->grid->m_watermark.isNull()
            && m_section->grid->m_watermark_alpha > 0;
    }
    GridSection* m_section;
};

// The column header above the three parts. Standing alone, a header would ask for a scroll
// area's minimum height; it needs only its captions' height.
class ColumnHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;
    // Width 0 lets the layout make the header as narrow as the grid.
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
};

class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(const ReportGrid* grid, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Edge bits mark cells inside a merged block. A cell merged with the cell above or to its
        // left is a continuation cell, so only the block's top-left cell keeps its text, icon and
        // check box.
        const unsigned edges = index.data(kMergeRole).toUInt();
        if (edges & (ReportRow::MergedAbove | ReportRow::MergedLeft)) {
            // A merged block shows its first cell's content once.
            opt.text.clear();
            opt.icon = QIcon();
            opt.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
        }
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The current row is framed only while it is selected: a framed row reads as chosen.
        if (!(opt.state & QStyle::State_Selected))
            opt.state &= ~QStyle::State_HasFocus;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        // The rectangle is empty unless the cell is a body record cell in a column with a cell
        // button that is editable.
        const QRect botao = m_grid->cell_button_rect_at(index, option.rect);
        if (!botao.isEmpty()) {
            QStyleOptionButton button;
            button.rect = botao;
            button.text = QStringLiteral("...");
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
        }

        painter->save();
        const QRect r = option.rect;
        // A group row gets a rule in the group colour along its bottom. Record rows get grid lines
        // only for a non-zero grid style: 1 is dotted and any other value is solid.
        if (index.data(kGroupRole).toBool()) {
            painter->setPen(QPen(kGroupRule, 1));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        } else if (m_grid->grid_style() != 0) {
            painter->setPen(QPen(kLineColour, 1, m_grid->grid_style() == 1 ? Qt::DotLine : Qt::SolidLine));
            // Lines between cells of one merged block are left out, so the block reads as one
            // cell.
            if (!(edges & ReportRow::MergedBelow))
                painter->drawLine(r.bottomLeft(), r.bottomRight());
            if (!(edges & ReportRow::MergedRight))
                painter->drawLine(r.topRight(), r.bottomRight());
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows a finger can hit on the terminal's touch screens.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Six pixels are added to the style's height on every row; with uniform row heights, the
        // view takes this as the height of every row.
        size.setHeight(size.height() + 6);
        return size;
    }

private:
    const ReportGrid* m_grid;
};

// ---- GridSection --------------------------------------------------------------------------

std::unique_ptr<ReportRow> GridSection::record_row(const std::shared_ptr<ReportRecord>& record, ReportRow* parent,
                                                   int position, std::vector<ReportRow*>* by_record)
{
    // The row's place among its siblings is fixed here, and GridModel uses it as the model row.
    std::unique_ptr<ReportRow> row(new ReportRow(this, parent, position));
    row->m_record = record;
    // by_record maps the index of a record in its list to the row made for it, for mark_merges.
    // append_rows passes nullptr because a flat list has no merges, and an out-of-range record
    // index is simply not mapped.
    if (by_record && record->index() >= 0 && record->index() < int(by_record->size()))
        (*by_record)[std::size_t(record->index())] = row.get();
    // Child records become child rows recursively. Each level has its own map, so the merges of a
    // child list mark only that list's rows.
    if (record->has_child_records()) {
        any_children = true;
        ReportRecords& children = record->child_records();
        std::vector<ReportRow*> child_by_record(std::size_t(children.count()), nullptr);
        row->m_children.reserve(std::size_t(children.count()));
        for (int i = 0; i < children.count(); ++i)
            row->m_children.push_back(record_row(children.shared(i), row.get(), i, &child_by_record));
        mark_merges(children, child_by_record);
    }
    return row;
}

void GridSection::group_rows(std::vector<std::shared_ptr<ReportRecord>>& records_of_group, int level,
                             const ReportGroupOrder& grouping, ReportRow* parent,
                             std::vector<std::unique_ptr<ReportRow>>& out, std::vector<ReportRow*>& by_record)
{
    // Past the last grouping column, the group's records become record rows under the current
    // parent, numbered after the rows already in out.
    if (level == grouping.count()) {
        for (const auto& record : records_of_group)
            out.push_back(record_row(record, parent, int(out.size()), &by_record));
        return;
    }
    const ReportColumn* column = grouping.column(level);
    const int item_index = column->item_index();
    const bool ascending = column->sort_ascending();
    std::vector<std::pair<QVariant, std::shared_ptr<ReportRecord>>> keyed;
    keyed.reserve(records_of_group.size());
    for (const auto& record : records_of_group)
        keyed.emplace_back(group_key(*record, item_index), record);
    // A stable sort keeps records with equal keys in their list order; descending only flips the
    // comparison.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        const int c = compare_values(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });

    any_children = true;
    std::size_t start = 0;
    // Runs of equal keys make one group each. For example, keys 1, 1, 2 give one group of records
    // [0, 2) and one of [2, 3).
    while (start < keyed.size()) {
        std::size_t end = start + 1;
        while (end < keyed.size() && compare_values(keyed[start].first, keyed[end].first) == 0)
            ++end;
        std::unique_ptr<ReportRow> group(new ReportRow(this, parent, int(out.size())));
        const ReportRecordItem* first = keyed[start].second->item(item_index);
        // The caption joins the column caption with the text of the group's first record. A record
        // with no such item gives the caption followed by an empty text.
        group->m_group_caption = column->caption() + QStringLiteral(": ") + (first ? first->text() : QString());
        group->m_group_item_index = item_index;
        std::vector<std::shared_ptr<ReportRecord>> members;
        members.reserve(end - start);
        for (std::size_t i = start; i < end; ++i)
            members.push_back(keyed[i].second);
        // by_record is shared by every level, so leaf rows map back to the top-level records and
        // the body's merges still reach them.
        group_rows(members, level + 1, grouping, group.get(), group->m_children, by_record);
        out.push_back(std::move(group));
        start = end;
    }
}

void GridSection::mark_merges(const ReportRecords& source, const std::vector<ReportRow*>& by_record)
{
    for (const ReportRecords::Merge& m : source.merges()) {
        // Merge rows that are out of range, or whose record has no row, are skipped.
        for (int r = m.first_row; r <= m.last_row; ++r) {
            if (r < 0 || r >= int(by_record.size()) || !by_record[std::size_t(r)])
                continue;
            ReportRow* row = by_record[std::size_t(r)];
            for (int c = m.first_column; c <= m.last_column; ++c) {
                // For a merge of rows 2 to 3 and columns 1 to 2, cell (2,1) gets MergedBelow and
                // MergedRight, and cell (3,2) gets MergedAbove and MergedLeft. A single-cell merge
                // gives no edges and stores nothing.
                const unsigned char edges = (r > m.first_row ? ReportRow::MergedAbove : 0)
                    | (r < m.last_row ? ReportRow::MergedBelow : 0) | (c > m.first_column ? ReportRow::MergedLeft : 0)
                    | (c < m.last_column ? ReportRow::MergedRight : 0);
                if (edges)
                    row->m_merges.emplace_back(c, edges);
            }
        }
    }
}

void GridSection::rebuild(const ReportGroupOrder* grouping)
{
    // Dropping the old rows can free records removed since the last rebuild; callers surround this
    // with the model's reset.
    roots.clear();
    shown.clear();
    shown_dirty = true;
    any_children = false;
    const int n = records.count();
    std::vector<ReportRow*> by_record(std::size_t(n), nullptr);
    // Grouping applies only when the caller passes a non-empty group order, which populate does
    // for the body alone.
    if (grouping && grouping->count() > 0 && n > 0) {
        std::vector<std::shared_ptr<ReportRecord>> all;
        all.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            all.push_back(records.shared(i));
        group_rows(all, 0, *grouping, nullptr, roots, by_record);
    } else {
        roots.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            roots.push_back(record_row(records.shared(i), nullptr, i, &by_record));
    }
    mark_merges(records, by_record);
    // Only a flat list lets append_rows keep rows: positions among the roots are then the record
    // indices and the display order.
    flat = !any_children && records.merges().empty() && !(grouping && grouping->count() > 0);
    built_shape = records.shape();
}

bool GridSection::append_rows(const ReportGroupOrder* grouping)
{
    // Records added at the end of a flat list (or none) are the one change that leaves every row
    // before them as a rebuild would make it again: they get their rows, the rest stay. A screen
    // that populates after each record it adds then pays for that record alone.
    const int built = int(roots.size());
    const int n = records.count();
    // Any of these cases means the rows kept would differ from a rebuild, and false sends the
    // caller to a full rebuild. For example, a flat list built with 10 records that now has 12,
    // with the same shape, gets two new rows at 10 and 11.
    if (!flat || n < built || records.shape() != built_shape || (grouping && grouping->count() > 0))
        return false;
    // A new record with child records would need child rows and make the list no longer flat.
    for (int i = built; i < n; ++i)
        if (records.record(i)->has_child_records())
            return false;
    if (n > built) {
        // The model is told of the new top-level rows, from the first new position to the last,
        // before they exist in roots.
        model->begin_append(built, n - 1);
        for (int i = built; i < n; ++i)
            roots.push_back(record_row(records.shared(i), nullptr, i, nullptr));
        model->end_append();
    }
    // A cached display order is extended in place: new flat rows have no children and follow the
    // old ones. A dirty cache is rebuilt later by shown_rows().
    if (!shown_dirty) {
        for (int i = built; i < n; ++i) {
            ReportRow* row = roots[std::size_t(i)].get();
            row->m_index = int(shown.size());
            shown.push_back(row);
        }
    }
    // Items of the rows that stay may have changed since; a rebuild would show them.
    const int columns = grid->columns().count();
    // The range covers every old row and every column.
    if (built > 0 && columns > 0)
        emit model->dataChanged(index_of(roots.front().get(), 0),
                                index_of(roots[std::size_t(built - 1)].get(), columns - 1));
    return true;
}

void GridSection::reselect(std::vector<const ReportRow*> selected, const ReportRow* current)
{
    // As after a rebuild: the selection model starts empty, then the rows kept are selected
    // whole, in display order, and the current row comes back on its first column.
    QItemSelectionModel* model_selection = view->selectionModel();
    if (!model_selection)
        return;
    // With no selection and no current index there is nothing to restore, so the selection model
    // is left alone.
    if (!model_selection->hasSelection() && !model_selection->currentIndex().isValid())
        return;
    // reset() clears both the selection and the current index, as a model reset would.
    model_selection->reset();
    // Only a flat list keeps its rows: the position among the roots is the display order.
    std::sort(selected.begin(), selected.end(),
              [](const ReportRow* a, const ReportRow* b) { return a->m_position < b->m_position; });
    // The selection runs over all columns to the last one; with no columns, column 0 is used.
    const int last_column = std::max(0, grid->columns().count() - 1);
    QItemSelection selection;
    for (const ReportRow* row : selected)
        selection.select(index_of(row, 0), index_of(row, last_column));
    if (current)
        model_selection->setCurrentIndex(index_of(current, 0), QItemSelectionModel::NoUpdate);
    if (!selection.isEmpty())
        model_selection->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void GridSection::apply_view_state(const std::unordered_set<const ReportRecord*>& selected, const ReportRecord* current)
{
    // Expanding marks appear only when some row has children.
    view->setRootIsDecorated(any_children);
    QItemSelection selection;
    QModelIndex current_index;
    const int last_column = std::max(0, grid->columns().count() - 1);
    auto walk
        = [&](auto&& self, const std::vector<std::unique_ptr<ReportRow>>& rows, const QModelIndex& parent) -> void {
        for (const auto& row : rows) {
            if (row->is_group_row())
                view->setFirstColumnSpanned(row->m_position, parent, true);
            if (!selected.empty() && row->m_record && selected.count(row->m_record.get()))
                selection.select(index_of(row.get(), 0), index_of(row.get(), last_column));
            if (current && row->m_record.get() == current)
                current_index = index_of(row.get(), 0);
            if (!row->m_children.empty()) {
                const QModelIndex index = index_of(row.get(), 0);
                // A model reset collapses every row in the view, so each row marked expanded is
                // opened again here.
                if (row->m_expanded)
                    view->expand(index);
                self(self, row->m_children, index);
            }
        }
    };
    // A flat list with nothing to restore needs no walk.
    if (any_children || !selected.empty() || current)
        walk(walk, roots, QModelIndex());
    if (QItemSelectionModel* model_selection = view->selectionModel()) {
        if (current_index.isValid())
            model_selection->setCurrentIndex(current_index, QItemSelectionModel::NoUpdate);
        if (!selection.isEmpty())
            model_selection->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void GridSection::show(ReportRow& row, bool visible)
{
    // Rows that are not shown keep index -1. A row's children are shown only when the row itself
    // is shown and expanded.
    row.m_index = visible ? int(shown.size()) : -1;
    if (visible)
        shown.push_back(&row);
    for (auto& child : row.m_children)
        show(*child, visible && row.m_expanded);
}

const std::vector<ReportRow*>& GridSection::shown_rows()
{
    // The display order is rebuilt only after an expand, a collapse or a rebuild has marked it
    // dirty.
    if (shown_dirty) {
        shown.clear();
        shown.reserve(roots.size());
        for (auto& row : roots)
            show(*row, true);
        shown_dirty = false;
    }
    return shown;
}

QModelIndex GridSection::index_of(const ReportRow* row, int column) const
{
    return model->index_for(row, column);
}

void GridSection::attach_view()
{
    // Both the model and the view are parented to the grid, and the grid's destructor deletes them
    // explicitly.
    model = new GridModel(this, grid);
    view = new GridView(this, grid);
    view->setModel(model);
    view->setItemDelegate(new GridDelegate(grid, view));
    view->setUniformRowHeights(true);
    // The parts' own headers stay hidden. The grid's shared header drives their order, widths and
    // hidden columns.
    view->setHeaderHidden(true);
    view->header()->setStretchLastSection(false);
    view->header()->setMinimumSectionSize(0);
    view->header()->setSectionResizeMode(QHeaderView::Fixed);
    view->setFrameShape(QFrame::NoFrame);
    // The row-wide focus frame would mark the current row as chosen before it is selected.
    view->setAllColumnsShowFocus(false);
    // No cell opens an editor. Check boxes still toggle through the delegate and
    // GridModel::setData.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setIndentation(18);
    view->setRootIsDecorated(false);
    // Only the body can be selected and take focus. The header and footer parts have no scroll
    // bars of their own and stay hidden until update_section_heights shows them.
    if (kind == SectionKind::Body) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->setFocusPolicy(Qt::NoFocus);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->hide();
    }
    // The operator opens and closes rows in the view; the rows follow.
    QObject::connect(view, &QTreeView::expanded, view, [this](const QModelIndex& index) {
        if (ReportRow* row = model->row_of(index)) {
            row->m_expanded = true;
            shown_dirty = true;
        }
    });
    QObject::connect(view, &QTreeView::collapsed, view, [this](const QModelIndex& index) {
        if (ReportRow* row = model->row_of(index)) {
            row->m_expanded = false;
            shown_dirty = true;
        }
    });
}

// ---- GridModel ----------------------------------------------------------------------------

QFont GridModel::bold_font() const
{
    // Bold follows the part's own font, so set_text_font_size carries over to bold cells.
    QFont font = m_section->view ? m_section->view->font() : QApplication::font();
    font.setBold(true);
    return font;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const ReportRow* row = row_of(index);
    if (!row)
        return {};
    const ReportGrid* grid = m_section->grid;
    // A group row answers only with its caption, a bold font, the band colour in paint style 4,
    // and the group mark.
    if (row->is_group_row()) {
        switch (role) {
        case Qt::DisplayRole:
            return row->group_caption();
        case Qt::FontRole:
            return bold_font();
        case Qt::BackgroundRole:
            return grid->paint_style() == 4 ? QVariant(QBrush(kGroupBand)) : QVariant();
        case kGroupRole:
            return true;
        default:
            return {};
        }
    }

    // The cell shows the item at the column's item index. A missing column or item gives an empty,
    // plain cell.
    const ReportColumn* column = grid->m_columns->column(index.column());
    const ReportRecordItem* item = column ? row->record()->item(column->item_index()) : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return item ? item->text() : QString();
    case Qt::CheckStateRole:
        if (item && item->has_checkbox())
            return item->checked() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        // An icon index outside the image list shows no icon.
        if (item && item->icon() >= 0 && item->icon() < grid->m_images.size())
            return grid->m_images.at(item->icon());
        return {};
    case Qt::FontRole:
        return item && item->bold() ? QVariant(bold_font()) : QVariant();
    case Qt::ForegroundRole:
        // A negative colour means that the item sets none.
        return item && item->fore_colour() >= 0 ? QVariant(QBrush(colour_of(item->fore_colour()))) : QVariant();
    case Qt::BackgroundRole:
        if (item && item->back_colour() >= 0)
            return QBrush(colour_of(item->back_colour()));
        // In paint style 4, the header and footer parts shade the cells whose items set no
        // background.
        if (m_section->kind != SectionKind::Body && grid->paint_style() == 4)
            return QBrush(kFooterShade);
        return {};
    case Qt::TextAlignmentRole:
        return column ? QVariant(int(alignment_of(column->alignment()))) : QVariant();
    case kMergeRole:
        // The delegate reads these bits to blank continuation cells and to leave out lines inside
        // a merged block.
        return unsigned(row->merge_edges(index.column()));
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ReportRow* row = row_of(index);
    // Only check states of record rows can be set.
    if (role != Qt::CheckStateRole || !row || row->is_group_row())
        return false;
    const ReportColumn* column = m_section->grid->m_columns->column(index.column());
    ReportRecordItem* item = column ? row->record()->item(column->item_index()) : nullptr;
    if (!item || !item->has_checkbox())
        return false;
    // The item changes first, then the view repaints the cell, then the screen hears of it through
    // item_check.
    item->set_checked(Qt::CheckState(value.toInt()) == Qt::Checked);
    emit dataChanged(index, index, { Qt::CheckStateRole });
    emit m_section->grid->item_check(row, item);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    const ReportRow* row = row_of(index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!row->is_group_row()) {
        const ReportColumn* column = m_section->grid->m_columns->column(index.column());
        const ReportRecordItem* item = column ? row->record()->item(column->item_index()) : nullptr;
        // A check box can be ticked only while its column is editable; otherwise it shows but does
        // not change.
        if (item && item->has_checkbox() && column->editable())
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const ReportColumn* column = m_section->grid->m_columns->column(section);
    // Captions and their alignment come from the columns. The shared header reads them from the
    // body model.
    if (orientation != Qt::Horizontal || !column)
        return {};
    if (role == Qt::DisplayRole)
        return column->caption();
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(alignment_of(column->header_alignment())));
    return {};
}

// ---- GridView -----------------------------------------------------------------------------

void GridView::paintEvent(QPaintEvent* event)
{
    if (has_watermark()) {
        // Drawn before the rows, so that the text stays on top.
        QPainter painter(viewport());
        QPixmap picture = m_section->grid->m_watermark;
        // The picture is scaled down only when it is larger than the viewport less an 8-pixel
        // margin on each side; it is never scaled up.
        const QSize room = viewport()->size() - QSize(16, 16);
        if (picture.width() > room.width() || picture.height() > room.height())
            picture = picture.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.setOpacity(m_section->grid->m_watermark_alpha / 255.0);
        // Dividing by the device pixel ratio gives the picture's size in logical pixels. For
        // example, a 100 by 50 picture at ratio 1 in a 400 by 300 viewport is drawn at (292, 242),
        // 8 pixels from the bottom-right corner.
        const int ratio = std::max(1, int(picture.devicePixelRatio()));
        const QPoint at(viewport()->width() - picture.width() / ratio - 8,
                        viewport()->height() - picture.height() / ratio - 8);
        painter.drawPixmap(at, picture);
    }
    // The rows are painted after the picture, over it.
    QTreeView::paintEvent(event);
}

void GridView::scrollContentsBy(int dx, int dy)
{
    // Scrolling moves the viewport's pixels, so the whole viewport is repainted to draw the
    // picture back in its fixed place.
    QTreeView::scrollContentsBy(dx, dy);
    // The watermark stays put while the rows scroll over it.
    if (has_watermark())
        viewport()->update();
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    // The screen sees every key first, the arrow that selects the first row included.
    emit m_section->grid->key_down(key_code(*event), shift_state(event->modifiers()));
    // When accept_enter_or_escape takes the key, the view does not handle it.
    if (accept_enter_or_escape(*event))
        return;
    // When select_on_arrow handles the key, the default tree navigation is skipped.
    if (select_on_arrow(*this, *event))
        event->accept();
    else
        QTreeView::keyPressEvent(event);
}

} // namespace detail

using detail::GridSection;
using detail::SectionKind;

// ---- ReportRows, ReportRow ----------------------------------------------------------------

ReportRows::ReportRows(detail::GridSection* section)
    : m_section(section)
{
}

ReportRows::ReportRows(ReportRow* parent)
    : m_parent(parent)
{
}

int ReportRows::count() const
{
    // The part's handle counts the shown rows, in display order. A row's handle counts its direct
    // children, expanded or not.
    return m_section ? int(m_section->shown_rows().size()) : int(m_parent->m_children.size());
}

ReportRow* ReportRows::row(int position) const
{
    // Out-of-range positions give nullptr.
    if (position < 0 || position >= count())
        return nullptr;
    return m_section ? m_section->shown_rows()[std::size_t(position)]
                     : m_parent->m_children[std::size_t(position)].get();
}

ReportRow::ReportRow(detail::GridSection* section, ReportRow* parent, int position)
    : m_section(section)
    , m_parent(parent)
    , m_child_rows(this)
    , m_position(position)
{
}

ReportRow::~ReportRow() = default;

int ReportRow::index() const
{
    // The display order is brought up to date first, so m_index is current: -1 for a row under a
    // collapsed row.
    m_section->shown_rows();
    return m_index;
}

void ReportRow::set_expanded(bool expanded)
{
    m_expanded = expanded;
    // The display order is marked stale. A row with no children only keeps the flag, which
    // apply_view_state uses when the row later has children.
    m_section->shown_dirty = true;
    if (!m_children.empty())
        m_section->view->setExpanded(m_section->index_of(this), expanded);
}

bool ReportRow::selected() const
{
    const QItemSelectionModel* selection = m_section->view->selectionModel();
    return selection && selection->isSelected(m_section->index_of(this));
}

void ReportRow::set_selected(bool selected)
{
    QItemSelectionModel* selection = m_section->view->selectionModel();
    // Only body rows can be selected; in the other parts the call does nothing.
    if (!selection || m_section->kind != SectionKind::Body)
        return;
    const QModelIndex index = m_section->index_of(this);
    selection->select(
        index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    // A newly selected row also becomes the current row, without changing the rest of the
    // selection.
    if (selected)
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void ReportRow::ensure_visible()
{
    m_section->view->scrollTo(m_section->index_of(this));
}

unsigned char ReportRow::merge_edges(int column) const
{
    // The search is linear over the row's merged cells. A column not in the list has no edges.
    for (const auto& [c, edges] : m_merges)
        if (c == column)
            return edges;
    return 0;
}

// ---- ReportSelectedRows -------------------------------------------------------------------

std::vector<ReportRow*> ReportSelectedRows::rows() const
{
    std::vector<ReportRow*> result;
    const GridSection& body = *m_grid->m_body;
    const QItemSelectionModel* selection = body.view->selectionModel();
    if (!selection)
        return result;
    // selectedRows(0) gives one index per fully selected row.
    for (const QModelIndex& index : selection->selectedRows(0))
        if (ReportRow* row = body.model->row_of(index))
            result.push_back(row);
    std::sort(result.begin(), result.end(), [](const ReportRow* a, const ReportRow* b) {
        // Casting to unsigned makes -1 the largest value, so rows under a collapsed row sort after
        // every shown row.
        const unsigned x = unsigned(a->index()); // rows under a collapsed row (-1) last
        const unsigned y = unsigned(b->index());
        return x < y;
    });
    return result;
}

int ReportSelectedRows::count() const
{
    // Each call builds and sorts the whole list again, as row() does.
    return int(rows().size());
}

ReportRow* ReportSelectedRows::row(int position) const
{
    const auto all = rows();
    return position >= 0 && position < int(all.size()) ? all[std::size_t(position)] : nullptr;
}

void ReportSelectedRows::add(ReportRow* row)
{
    // Adding selects the row and makes it current; other selected rows stay selected.
    if (row)
        row->set_selected(true);
}

void ReportSelectedRows::clear()
{
    if (QItemSelectionModel* selection = m_grid->m_body->view->selectionModel())
        selection->clearSelection();
}

// ---- ReportGrid ---------------------------------------------------------------------------

ReportGrid::ReportGrid(QWidget* parent)
    : QFrame(parent)
    , m_columns(std::make_unique<ReportColumns>(this))
    , m_body(std::make_unique<GridSection>(this, SectionKind::Body))
    , m_header_section(std::make_unique<GridSection>(this, SectionKind::Header))
    , m_footer_section(std::make_unique<GridSection>(this, SectionKind::Footer))
{
    setFrameShape(QFrame::StyledPanel);
    // The three parts are set up alike; attach_view then limits selection, focus and scroll bars
    // to the body.
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() })
        section->attach_view();

    // One column header for the three parts; the parts' own headers stay hidden and follow it.
    m_header = new detail::ColumnHeader(Qt::Horizontal, this);
    // The shared header reads captions from the body model. Every part has the same column count,
    // so its sections match theirs.
    m_header->setModel(m_body->model);
    m_header->setSectionsMovable(true);
    // Header clicks do nothing; moving sections by drag is allowed and is mirrored in
    // header_section_moved.
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setMinimumSectionSize(0);
    m_header->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_header, &QHeaderView::sectionMoved, this, &ReportGrid::header_section_moved);
    connect(m_header, &QHeaderView::sectionResized, this, &ReportGrid::header_section_resized);
    // Selection changes are reported for the body only.
    connect(m_body->view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit selection_changed(); });
    // The body's horizontal scroll bar leads: the shared header and the other two parts follow it,
    // since they have no scroll bars of their own.
    connect(m_body->view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_header->setOffset(value);
        m_header_section->view->horizontalScrollBar()->setValue(value);
        m_footer_section->view->horizontalScrollBar()->setValue(value);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_header_section->view);
    layout->addWidget(m_body->view, 1);
    layout->addWidget(m_footer_section->view);

    // The filter sees the body viewport's resizes, to lay out the columns, and its mouse releases,
    // for cell buttons.
    m_body->view->viewport()->installEventFilter(this);
    setFocusProxy(m_body->view);
}

ReportGrid::~ReportGrid()
{
    // The views go before the rows their model points into.
    delete m_header;
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() }) {
        delete section->view;
        delete section->model;
    }
}

ReportRecords& ReportGrid::records()
{
    return m_body->records;
}

ReportRecords& ReportGrid::header_records()
{
    return m_header_section->records;
}

ReportRecords& ReportGrid::footer_records()
{
    return m_footer_section->records;
}

ReportRows& ReportGrid::rows()
{
    return m_body->rows_handle;
}

ReportRows& ReportGrid::header_rows()
{
    return m_header_section->rows_handle;
}

ReportRows& ReportGrid::footer_rows()
{
    return m_footer_section->rows_handle;
}

namespace {

// What was selected in the body, kept across a populate.
struct BodySelection
{
    std::unordered_set<const ReportRecord*> records;
    const ReportRecord* current = nullptr;
    // The same as rows, in display order, for when the rows stay.
    std::vector<const ReportRow*> rows;
    const ReportRow* current_row = nullptr;
};

BodySelection remember_selection(GridSection& body)
{
    BodySelection kept;
    const QItemSelectionModel* selection = body.view->selectionModel();
    // With nothing selected and no current row, nothing is kept.
    if (!selection || (!selection->hasSelection() && !selection->currentIndex().isValid()))
        return kept;
    // Group rows have no record and are not kept.
    for (const QModelIndex& index : selection->selectedRows(0))
        if (const ReportRow* row = body.model->row_of(index); row && row->record()) {
            kept.records.insert(row->record());
            kept.rows.push_back(row);
        }
    if (const ReportRow* row = body.model->row_of(selection->currentIndex()); row && row->record()) {
        kept.current = row->record();
        kept.current_row = row;
    }
    return kept;
}

} // namespace

void ReportGrid::populate()
{
    // Records removed since the last populate stay alive through the old rows until here.
    const BodySelection kept = remember_selection(*m_body);
    // The header and footer parts are sized to their rows (whose look may have changed): again
    // unless both were empty and stay so.
    bool resize = false;
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() }) {
        const bool body = section == m_body.get();
        const std::size_t before = section->roots.size();
        // The append path keeps the old rows, so the selection is restored by row pointer.
        if (section->append_rows(body ? &m_group_order : nullptr)) {
            section->reselect(body ? kept.rows : std::vector<const ReportRow*>(), body ? kept.current_row : nullptr);
            // Header and footer heights are redone when the part had rows or has rows now.
            resize = resize || (!body && (before > 0 || !section->roots.empty()));
            continue;
        }
        // A rebuild of the header or footer part always redoes the heights.
        resize = resize || !body;
        // The reset brackets the rebuild because the view's indices point into the rows being
        // destroyed.
        section->model->begin_reset();
        section->rebuild(body ? &m_group_order : nullptr);
        section->model->end_reset();
        // The rows are new, so selection and current row are found again by record; records that
        // are gone are dropped.
        section->apply_view_state(body ? kept.records : std::unordered_set<const ReportRecord*>(),
                                  body ? kept.current : nullptr);
    }
    if (resize)
        update_section_heights();
}

void ReportGrid::set_footer_rows_visible(bool visible)
{
    m_footer_rows_visible = visible;
    update_section_heights();
}

void ReportGrid::bind(const platform::db::Recordset& recordset)
{
    // Every column is replaced, and the group order with it.
    m_columns->delete_all();
    m_body->records.delete_all();
    const int fields = recordset.field_count();
    for (int i = 0; i < fields; ++i)
        m_columns->add(i, recordset.field_name(i), 100, true);
    // Each recordset row becomes a body record with one item per value, in field order. Rows
    // appear only at the next populate().
    for (const QVariantList& values : recordset.rows()) {
        ReportRecord* record = m_body->records.add();
        for (const QVariant& value : values)
            record->add_item(value);
    }
}

void ReportGrid::SetImageList(const QList<QIcon>& images)
{
    m_images = images;
    // Icons are read at paint time, so a repaint is enough.
    column_look_changed();
}

void ReportGrid::set_watermark(const QPixmap& picture, int alpha)
{
    m_watermark = picture;
    // Alpha is clamped to 0 to 255; 0 hides the watermark and 255 draws it opaque.
    m_watermark_alpha = std::clamp(alpha, 0, 255);
    m_body->view->viewport()->update();
}

void ReportGrid::set_grid_style(int style)
{
    m_grid_style = style;
    column_look_changed();
}

void ReportGrid::set_paint_style(int style)
{
    m_paint_style = style;
    // Paint style 4 gives the shared header its own section look; any other style clears it.
    m_header->setStyleSheet(style == 4 ? QStringLiteral("QHeaderView::section { background: #DDE4EE; color: #1F2D3D;"
                                                        " border: none; border-right: 1px solid #B8C4D4;"
                                                        " border-bottom: 1px solid #7A96C2; padding: 3px 4px; }")
                                       : QString());
    m_header->updateGeometry();
    column_look_changed();
}

void ReportGrid::set_text_font_size(double points)
{
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() }) {
        QFont font = section->view->font();
        font.setPointSizeF(points);
        section->view->setFont(font);
    }
    // A new font size changes the row heights, so the header and footer parts are sized again.
    update_section_heights();
}

void ReportGrid::set_caption_font_size(double points)
{
    QFont font = m_header->font();
    font.setPointSizeF(points);
    m_header->setFont(font);
    m_header->updateGeometry();
}

bool ReportGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The auto-sizing columns share the viewport's width, so a resize lays them out again.
    if (watched == m_body->view->viewport() && event->type() == QEvent::Resize)
        layout_columns();
    // A left release over a cell button is reported and consumed, so the view does not act on it.
    if (watched == m_body->view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_body->view->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid()
            && cell_button_rect_at(index, m_body->view->visualRect(index)).contains(mouse->position().toPoint())) {
            ReportRow* row = m_body->model->row_of(index);
            emit cell_button_click(row, m_columns->column(index.column()));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- columns ------------------------------------------------------------------------------

// While the columns are being changed in one go, the parts are reset at the end, which shows
// every caption and applies the columns' state then.
void ReportGrid::column_caption_changed(int index)
{
    if (m_columns->updating())
        return;
    // The shared header reads the body model, so this signal alone refreshes the caption.
    emit m_body->model->headerDataChanged(Qt::Horizontal, index, index);
}

void ReportGrid::column_layout_changed()
{
    if (m_columns->updating())
        return;
    apply_column_state();
}

void ReportGrid::column_look_changed()
{
    // Look changes need only a repaint of each part; the models stay as they are.
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() })
        section->view->viewport()->update();
}

void ReportGrid::columns_about_to_change()
{
    // All three models reset together, because each one's column count follows the column
    // collection.
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() })
        section->model->begin_reset();
}

void ReportGrid::columns_changed()
{
    // The rows stay; the views take the new columns and get their state back.
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() }) {
        section->model->end_reset();
        // The rows stay, but the reset drops spans and expansion, so these are applied again.
        // Selection is not restored.
        section->apply_view_state({}, nullptr);
    }
    apply_column_state();
}

int ReportGrid::column_position(int index) const
{
    // Hidden columns keep their visual index.
    return m_header->visualIndex(index);
}

void ReportGrid::move_column(int index, int position)
{
    const int from = m_header->visualIndex(index);
    // The move is ignored when the column is unknown, the target is outside the header, or the
    // column is already there.
    if (from < 0 || position < 0 || position >= m_header->count() || from == position)
        return;
    m_header->moveSection(from, position);
}

// Invoked both for a drag by the operator and for move_column. Each part's own header repeats the
// move, then apply_column_state places the expanding marks again.
void ReportGrid::header_section_moved(int logical, int, int to)
{
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() }) {
        QHeaderView* header = section->view->header();
        const int from = header->visualIndex(logical);
        if (from >= 0 && from != to)
            header->moveSection(from, to);
    }
    apply_column_state();
}

void ReportGrid::header_section_resized(int logical, int, int new_size)
{
    // The operator dragged a column's edge: the column keeps that width and the parts follow.
    ReportColumn* column = m_columns->column(logical);
    // While layout_columns resizes sections, m_laying_out stops those resizes from being taken as
    // drags. Fixed and auto-sizing columns keep their stored width.
    if (m_laying_out || !column || column->fixed() || column->auto_size())
        return;
    // The width is stored directly rather than through set_width, so no new layout is started.
    column->m_width = new_size;
    for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() })
        if (logical < section->view->header()->count())
            section->view->header()->resizeSection(logical, new_size);
}

QRect ReportGrid::cell_button_rect_at(const QModelIndex& index, const QRect& cell) const
{
    const ReportColumn* column = m_columns->column(index.column());
    // Only editable body cells of a column with a cell button get one.
    if (!column || !column->cell_button() || !column->editable() || index.model() != m_body->model)
        return {};
    const ReportRow* row = m_body->model->row_of(index);
    if (!row || row->is_group_row())
        return {};
    // The button is 4 pixels wider than the cell's height, capped at the cell's width. For
    // example, a 120 by 26 cell gives a 30 by 24 button at its right edge, inset by 1 pixel top
    // and bottom.
    const int width = std::min(cell.width(), cell.height() + 4);
    return QRect(cell.right() - width + 1, cell.top() + 1, width, cell.height() - 2);
}

QRect ReportGrid::cell_button_rect(const ReportRow* row, int column) const
{
    // Only rows of the body have cell buttons.
    if (!row || row->m_section != m_body.get())
        return {};
    const QModelIndex index = m_body->index_of(row, column);
    return index.isValid() ? cell_button_rect_at(index, m_body->view->visualRect(index)) : QRect();
}

void ReportGrid::apply_column_state()
{
    const int n = m_columns->count();
    const std::array<QHeaderView*, 4> headers { m_header, m_body->view->header(), m_header_section->view->header(),
                                                m_footer_section->view->header() };
    // Each column's hidden state is set in all four headers.
    for (int i = 0; i < n; ++i)
        for (QHeaderView* header : headers)
            if (i < header->count())
                header->setSectionHidden(i, !m_columns->column(i)->visible());
    for (int i = 0; i < n && i < m_header->count(); ++i) {
        const ReportColumn* column = m_columns->column(i);
        // Only columns that are neither fixed nor auto-sizing can be dragged wider or narrower.
        m_header->setSectionResizeMode(
            i, column->fixed() || column->auto_size() ? QHeaderView::Fixed : QHeaderView::Interactive);
    }

    // Group rows and the expanding marks sit in the first column shown.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical)) {
            for (GridSection* section : { m_body.get(), m_header_section.get(), m_footer_section.get() })
                section->view->setTreePosition(logical);
            break;
        }
    }
    // The header's height follows its captions; the layout must ask again.
    m_header->updateGeometry();
    layout_columns();
}

void ReportGrid::layout_columns()
{
    const int n = m_columns->count();
    // The guard stops re-entry from the resizes that this method makes itself.
    if (n == 0 || m_laying_out)
        return;
    m_laying_out = true;
    // The body's viewport width is the room to share; the other parts follow its widths.
    const int available = m_body->view->viewport()->width();
    int fixed = 0;
    qint64 units = 0;
    for (int i = 0; i < n; ++i) {
        const ReportColumn* column = m_columns->column(i);
        if (!column->visible())
            continue;
        // Hidden columns take no room; negative widths count as 0.
        if (column->auto_size())
            units += std::max(0, column->width());
        else
            fixed += std::max(0, column->width());
    }
    // Auto-sizing columns share what the other visible columns leave, in proportion to their
    // widths; if nothing is left, they get 0.
    const qint64 remaining = std::max(0, available - fixed);
    const std::array<QHeaderView*, 4> headers { m_header, m_body->view->header(), m_header_section->view->header(),
                                                m_footer_section->view->header() };
    qint64 units_so_far = 0;
    int pixels_so_far = 0;
    for (int i = 0; i < n; ++i) {
        const ReportColumn* column = m_columns->column(i);
        if (!column->visible())
            continue;
        int pixels = std::max(0, column->width());
        if (column->auto_size()) {
            // Shares add up to exactly the room left, whatever the rounding.
            units_so_far += std::max(0, column->width());
            // Each column ends at the rounded running total. For example, 100 pixels over three
            // columns of weight 1 end at 33, 66 and 100, giving widths of 33, 33 and 34.
            const int end = units > 0 ? int(remaining * units_so_far / units) : 0;
            pixels = end - pixels_so_far;
            pixels_so_far = end;
        }
        for (QHeaderView* header : headers)
            if (i < header->count())
                header->resizeSection(i, pixels);
    }
    // Section resizes from here on count as the operator's again.
    m_laying_out = false;
}

void ReportGrid::update_section_heights()
{
    for (GridSection* section : { m_header_section.get(), m_footer_section.get() }) {
        const bool header = section == m_header_section.get();
        // The header part shows whenever it has rows. The footer part follows
        // set_footer_rows_visible, even with no rows.
        const bool show = header ? !section->roots.empty() : m_footer_rows_visible;
        const int rows = int(section->shown_rows().size());
        // With no rows, the row height is estimated from the font plus 8 pixels.
        const int row_height = rows > 0 ? section->view->sizeHintForRow(0) : section->view->fontMetrics().height() + 8;
        // A part is at least one row tall, plus one pixel. For example, 3 rows of 26 pixels give
        // 79.
        section->view->setFixedHeight(std::max(1, rows) * row_height + 1);
        section->view->setVisible(show);
    }
}

} // namespace platform::ui
