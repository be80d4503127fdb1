#pragma once

#include "platform/ui/ReportColumn.h"
#include "platform/ui/ReportRecord.h"

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <memory>
#include <vector>

class QHeaderView;
class QModelIndex;

namespace platform::db {
class Recordset;
}

namespace platform::ui {

class ReportRow;

namespace detail {
struct GridSection;
class GridModel;
class GridView;
class GridDelegate;
} // namespace detail

// The rows a grid shows for its body, header or footer records, in display order and without
// the rows under a collapsed row; or the child rows of one row, shown or not.
class ReportRows
{
public:
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    int count() const;
    // nullptr outside the collection.
    ReportRow* row(int position) const;

private:
    friend class ReportRow;
    friend struct detail::GridSection;
    explicit ReportRows(detail::GridSection* section);
    explicit ReportRows(ReportRow* parent);

    detail::GridSection* m_section = nullptr;
    ReportRow* m_parent = nullptr;
};

// One shown row: a record's row, or a group row that gathers the records sharing a value of a
// grouped column. Rows are made by populate() and live until the next one.
class ReportRow
{
public:
    ~ReportRow();
    ReportRow(const ReportRow&) = delete;
    ReportRow& operator=(const ReportRow&) = delete;

    // nullptr for a group row.
    ReportRecord* record() const { return m_record.get(); }
    // The position among the shown rows of its section (the record's position when nothing is
    // grouped and no record has children); -1 while it lies under a collapsed row.
    int index() const;
    bool is_group_row() const { return !m_record; }
    // "caption: value" for a group row; empty for a record's row.
    const QString& group_caption() const { return m_group_caption; }
    // The item index of the column a group row gathers its records by; -1 for a record's row.
    int group_item_index() const { return m_group_item_index; }
    ReportRows& child_rows() { return m_child_rows; }
    ReportRow* parent_row() const { return m_parent; }

    bool expanded() const { return m_expanded; }
    void set_expanded(bool expanded);
    bool selected() const;
    void set_selected(bool selected);
    // Scrolls the grid so that the row shows.
    void ensure_visible();

    // Merged cells of the row: for each column position that lies in a merged block, where.
    enum MergeEdge : unsigned char { MergedAbove = 1, MergedBelow = 2, MergedLeft = 4, MergedRight = 8 };
    unsigned char merge_edges(int column) const;

private:
    friend struct detail::GridSection;
    friend class detail::GridModel;
    friend class ReportRows;
    friend class ReportGrid;
    ReportRow(detail::GridSection* section, ReportRow* parent, int position);

    detail::GridSection* m_section;
    ReportRow* m_parent;
    std::shared_ptr<ReportRecord> m_record;
    QString m_group_caption;
    std::vector<std::unique_ptr<ReportRow>> m_children;
    std::vector<std::pair<int, unsigned char>> m_merges;
    ReportRows m_child_rows;
    int m_position; // among its parent's children
    int m_index = -1;
    int m_group_item_index = -1;
    bool m_expanded = true;
};

// The body rows the operator or the program selected, in display order.
class ReportSelectedRows
{
public:
    int count() const;
    ReportRow* row(int position) const;
    void add(ReportRow* row);
    void clear();

private:
    friend class ReportGrid;
    explicit ReportSelectedRows(ReportGrid* grid)
        : m_grid(grid)
    {
    }
    std::vector<ReportRow*> rows() const;
    ReportGrid* m_grid;
};

// A grid of records with columns, grouping, check boxes, icons, merged cells, header and
// footer records, for the screens that list database rows.
//
// Records are filled first (record by record, or bound from a recordset); populate() then
// builds the rows that show them. Changing records, items or the grouping shows only after the
// next populate(); column changes show at once.
class ReportGrid : public QFrame
{
    Q_OBJECT

public:
    explicit ReportGrid(QWidget* parent = nullptr);
    ~ReportGrid() override;

    ReportColumns& columns() { return *m_columns; }
    ReportRecords& records();
    ReportRecords& header_records();
    ReportRecords& footer_records();

    // Rebuilds the rows from the records, grouped by the group order; rows start expanded, and
    // the records selected before stay selected.
    void populate();

    ReportRows& rows();
    ReportRows& header_rows();
    ReportRows& footer_rows();
    ReportSelectedRows& selected_rows() { return m_selected_rows; }
    ReportGroupOrder& group_order() { return m_group_order; }

    bool footer_rows_visible() const { return m_footer_rows_visible; }
    void set_footer_rows_visible(bool visible);

    // Replaces the columns and records with the recordset's: one auto-sizing column per field
    // in field order (item index = field position, caption = field name) and one record per row.
    void bind(const platform::db::Recordset& recordset);

    // The pictures that items show by their icon number.
    void SetImageList(const QList<QIcon>& images);
    const QList<QIcon>& image_list() const { return m_images; }

    // A picture shown faintly behind the rows; alpha from 0 (invisible) to 255. A null picture
    // removes it.
    void set_watermark(const QPixmap& picture, int alpha);
    // 0 no lines between cells, 1 dotted lines, any other value solid lines.
    void set_grid_style(int style);
    int grid_style() const { return m_grid_style; }
    // 4 the flat look of the terminal's dialogs (plain header, shaded group and footer rows);
    // any other value the platform's own header.
    void set_paint_style(int style);
    int paint_style() const { return m_paint_style; }
    // Point sizes of the rows' text and of the column captions.
    void set_text_font_size(double points);
    void set_caption_font_size(double points);

    // Where the in-cell button of a record row's cell lies in the body's viewport; empty where
    // the cell shows none.
    QRect cell_button_rect(const ReportRow* row, int column) const;

signals:
    // Every key pressed in the grid, with the suite's key code and shift state (KeyCode.h).
    // Enter and Esc stop here: what they do is the screen's choice, not the dialog's default.
    void key_down(int key_code, int shift);
    // The operator ticked or cleared an item's check box.
    void item_check(platform::ui::ReportRow* row, platform::ui::ReportRecordItem* item);
    // The selected rows changed (by the operator or the program). A reload that empties the
    // selection does not tell: the screen that reloads runs its own handling after it.
    void selection_changed();
    // The operator clicked the in-cell button of a record row's cell (ReportColumn::cell_button).
    void cell_button_click(platform::ui::ReportRow* row, platform::ui::ReportColumn* column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ReportColumn;
    friend class ReportColumns;
    friend class ReportRow;
    friend class ReportSelectedRows;
    friend class detail::GridModel;
    friend class detail::GridView;
    friend class detail::GridDelegate;
    friend struct detail::GridSection;

    void column_caption_changed(int index);
    void column_layout_changed();
    void column_look_changed();
    void columns_about_to_change();
    void columns_changed();
    int column_position(int index) const;
    void move_column(int index, int position);

    void layout_columns();
    void apply_column_state();
    void update_section_heights();
    void header_section_moved(int logical, int from, int to);
    void header_section_resized(int logical, int old_size, int new_size);
    QRect cell_button_rect_at(const QModelIndex& index, const QRect& cell) const;

    std::unique_ptr<ReportColumns> m_columns;
    ReportGroupOrder m_group_order;
    std::unique_ptr<detail::GridSection> m_body;
    std::unique_ptr<detail::GridSection> m_header_section;
    std::unique_ptr<detail::GridSection> m_footer_section;
    ReportSelectedRows m_selected_rows { this };
    QHeaderView* m_header = nullptr;
    QList<QIcon> m_images;
    QPixmap m_watermark;
    int m_watermark_alpha = 0;
    int m_grid_style = 0;
    int m_paint_style = 0;
    bool m_footer_rows_visible = false;
    bool m_laying_out = false;
};

} // namespace platform::ui
