/*
 * Column settings reach the grid through three kinds of notice, chosen by what each setter
 * changes. Caption and header alignment notify the grid for that column's header caption.
 * Visibility, width, auto-size and fixed redo the column layout. Alignment, editable and the cell
 * button only repaint the views. ReportColumns owns the columns and counts nested
 * begin_update/end_update pairs, so the grid resets its parts once per batch. ReportGroupOrder
 * holds pointers to columns it does not own.
 */
#include "platform/ui/ReportColumn.h"

#include "platform/ui/ReportGrid.h"

namespace platform::ui {

ReportColumn::ReportColumn(ReportGrid* grid, int index, int item_index, const QString& caption, int width,
                           bool auto_size)
    : m_grid(grid)
    , m_caption(caption)
    , m_index(index)
    , m_item_index(item_index)
    , m_width(width)
    , m_auto_size(auto_size)
{
}

void ReportColumn::set_caption(const QString& caption)
{
    m_caption = caption;
    m_grid->column_caption_changed(m_index);
}

void ReportColumn::set_visible(bool visible)
{
    m_visible = visible;
    m_grid->column_layout_changed();
}

void ReportColumn::set_alignment(int alignment)
{
    m_alignment = alignment;
    m_grid->column_look_changed();
}

void ReportColumn::set_header_alignment(int alignment)
{
    m_header_alignment = alignment;
    m_grid->column_caption_changed(m_index);
}

void ReportColumn::set_width(int width)
{
    m_width = width;
    m_grid->column_layout_changed();
}

void ReportColumn::set_auto_size(bool auto_size)
{
    m_auto_size = auto_size;
    m_grid->column_layout_changed();
}

void ReportColumn::set_editable(bool editable)
{
    m_editable = editable;
    m_grid->column_look_changed();
}

void ReportColumn::set_fixed(bool fixed)
{
    m_fixed = fixed;
    m_grid->column_layout_changed();
}

void ReportColumn::set_cell_button(bool shown)
{
    m_cell_button = shown;
    m_grid->column_look_changed();
}

int ReportColumn::position() const
{
    // The shown position is the column's visual index in the grid's shared column header.
    return m_grid->column_position(m_index);
}

void ReportColumn::move_to(int position)
{
    // The grid ignores a target outside the header, a column the header does not know, or the
    // position the column already has.
    m_grid->move_column(m_index, position);
}

// ---- ReportColumns ------------------------------------------------------------------------

ReportColumns::ReportColumns(ReportGrid* grid)
    : m_grid(grid)
{
}

ReportColumns::~ReportColumns() = default;

ReportColumn* ReportColumns::column(int position) const
{
    return position >= 0 && position < count() ? m_columns[std::size_t(position)].get() : nullptr;
}

ReportColumn* ReportColumns::find(int item_index) const
{
    for (const auto& column : m_columns)
        if (column->item_index() == item_index)
            return column.get();
    return nullptr;
}

ReportColumn* ReportColumns::add(int item_index, const QString& caption, int width, bool auto_size)
{
    begin_update();
    // The index is taken from count() before the push, so it equals the column's slot in the
    // collection: the third column added gets index 2. The begin/end pair makes a lone add reset
    // the grid's parts once; inside an outer batch it only moves the counter.
    m_columns.push_back(
        std::unique_ptr<ReportColumn>(new ReportColumn(m_grid, count(), item_index, caption, width, auto_size)));
    end_update();
    return m_columns.back().get();
}

void ReportColumns::delete_all()
{
    begin_update();
    // The group order holds plain pointers to the columns, so it is emptied before the columns it
    // points to are destroyed.
    m_grid->group_order().clear();
    m_columns.clear();
    end_update();
}

void ReportColumns::begin_update()
{
    // Only the outermost begin_update, taking the counter from 0 to 1, warns the grid; nested
    // calls only count.
    if (m_updating++ == 0)
        m_grid->columns_about_to_change();
}

void ReportColumns::end_update()
{
    // An end_update with no begin_update open leaves the counter at 0 and does nothing; only the
    // call that brings the counter back to 0 tells the grid.
    if (m_updating > 0 && --m_updating == 0)
        m_grid->columns_changed();
}

// ---- ReportGroupOrder ---------------------------------------------------------------------

ReportColumn* ReportGroupOrder::column(int position) const
{
    // Out of range gives nullptr, as in ReportColumns::column.
    return position >= 0 && position < count() ? m_columns[std::size_t(position)] : nullptr;
}

void ReportGroupOrder::add(ReportColumn* column)
{
    // A null column is dropped, so every entry is a real column.
    if (column)
        m_columns.push_back(column);
}

} // namespace platform::ui
