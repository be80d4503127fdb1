#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace platform::ui {

class ReportGrid;

// One column of a report grid. It shows, in every record, the item whose index is its item
// index. Widths are in pixels for a column that does not auto-size; the widths of auto-sizing
// columns are shares of the width the fixed columns leave.
class ReportColumn
{
public:
    ReportColumn(const ReportColumn&) = delete;
    ReportColumn& operator=(const ReportColumn&) = delete;

    enum Alignment { Left = 0, Centre = 1, Right = 2 };

    int item_index() const { return m_item_index; }
    const QString& caption() const { return m_caption; }
    void set_caption(const QString& caption);
    bool visible() const { return m_visible; }
    void set_visible(bool visible);
    // 0 left, 1 centre, 2 right; further flag bits are accepted and do not change the look.
    int alignment() const { return m_alignment; }
    void set_alignment(int alignment);
    int header_alignment() const { return m_header_alignment; }
    void set_header_alignment(int alignment);
    int width() const { return m_width; }
    void set_width(int width);
    bool auto_size() const { return m_auto_size; }
    void set_auto_size(bool auto_size);
    bool sort_ascending() const { return m_sort_ascending; }
    void set_sort_ascending(bool ascending) { m_sort_ascending = ascending; }
    // Whether the operator may tick the check boxes of the column's items.
    bool editable() const { return m_editable; }
    void set_editable(bool editable);
    // A fixed column keeps its width: the operator cannot drag its edge. Other columns that do
    // not auto-size can be widened or narrowed by dragging.
    bool fixed() const { return m_fixed; }
    void set_fixed(bool fixed);
    // A small button at the right of the column's cells, on record rows, while the column is
    // editable; a click on it gives ReportGrid::cell_button_click.
    bool cell_button() const { return m_cell_button; }
    void set_cell_button(bool shown);

    // The position in the grid's column collection.
    int index() const { return m_index; }
    // Where the column is shown, counted from the left among all columns, hidden ones too.
    int position() const;
    void move_to(int position);

private:
    friend class ReportColumns;
    friend class ReportGrid;
    ReportColumn(ReportGrid* grid, int index, int item_index, const QString& caption, int width, bool auto_size);

    ReportGrid* m_grid;
    QString m_caption;
    int m_index;
    int m_item_index;
    int m_alignment = Left;
    int m_header_alignment = Left;
    int m_width;
    bool m_auto_size;
    bool m_visible = true;
    bool m_sort_ascending = true;
    bool m_editable = true;
    bool m_fixed = false;
    bool m_cell_button = false;
};

class ReportColumns
{
public:
    explicit ReportColumns(ReportGrid* grid);
    ~ReportColumns();
    ReportColumns(const ReportColumns&) = delete;
    ReportColumns& operator=(const ReportColumns&) = delete;

    int count() const { return int(m_columns.size()); }
    // nullptr outside the collection.
    ReportColumn* column(int position) const;
    // The first column with that item index; nullptr when there is none.
    ReportColumn* find(int item_index) const;
    ReportColumn* add(int item_index, const QString& caption, int width, bool auto_size);
    // Removes every column, and with them the grid's grouping.
    void delete_all();
    // Columns added, removed or set up between the two reach the grid's parts once, at the
    // outermost end_update(), rather than resetting every part at each change; they may nest.
    void begin_update();
    void end_update();
    bool updating() const { return m_updating > 0; }

private:
    ReportGrid* m_grid;
    int m_updating = 0;
    std::vector<std::unique_ptr<ReportColumn>> m_columns;
};

// The columns the grid groups its records by, outermost first.
class ReportGroupOrder
{
public:
    int count() const { return int(m_columns.size()); }
    ReportColumn* column(int position) const;
    void add(ReportColumn* column);
    void clear() { m_columns.clear(); }

private:
    std::vector<ReportColumn*> m_columns;
};

} // namespace platform::ui
