#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {

class ReportRecord;
class ReportRecords;

// One cell's content in a report grid record. What it shows is its caption, or the text form of
// its value when the caption is empty. Colours are written the suite's way (&H00BBGGRR); -1 is
// "none" (the grid's own colour). Changes show after the grid's next populate().
class ReportRecordItem
{
public:
    ReportRecordItem(const ReportRecordItem&) = delete;
    ReportRecordItem& operator=(const ReportRecordItem&) = delete;

    const QVariant& value() const { return m_value; }
    void set_value(const QVariant& value) { m_value = value; }
    const QString& caption() const { return m_caption; }
    void set_caption(const QString& caption) { m_caption = caption; }
    // The text shown: the caption, or the value's text form (platform::text_form).
    QString text() const;

    bool bold() const { return m_bold; }
    void set_bold(bool bold) { m_bold = bold; }
    int fore_colour() const { return m_fore_colour; }
    void set_fore_colour(int colour) { m_fore_colour = colour; }
    int back_colour() const { return m_back_colour; }
    void set_back_colour(int colour) { m_back_colour = colour; }

    bool has_checkbox() const { return m_has_checkbox; }
    void set_has_checkbox(bool has) { m_has_checkbox = has; }
    bool checked() const { return m_checked; }
    void set_checked(bool checked) { m_checked = checked; }

    // 0-based index into the grid's image list; -1 for no icon.
    int icon() const { return m_icon; }
    void set_icon(int icon) { m_icon = icon; }

    // The item's index in its record (the item index of the column that shows it).
    int index() const { return m_index; }
    ReportRecord* record() const { return m_record; }

private:
    friend class ReportRecord;
    ReportRecordItem(ReportRecord* record, int index, const QVariant& value);

    QVariant m_value;
    QString m_caption;
    ReportRecord* m_record;
    int m_index;
    int m_fore_colour = -1;
    int m_back_colour = -1;
    int m_icon = -1;
    bool m_bold = false;
    bool m_has_checkbox = false;
    bool m_checked = false;
};

// The records of a grid (body, header or footer) or the child records of one record, in order.
// Records live as long as the collection holds them or the grid still shows a row for them, so a
// row taken before a change stays readable until the next populate().
class ReportRecords
{
public:
    explicit ReportRecords(ReportRecord* owner = nullptr);
    ~ReportRecords();
    ReportRecords(const ReportRecords&) = delete;
    ReportRecords& operator=(const ReportRecords&) = delete;

    // A new empty record at the end.
    ReportRecord* add();
    void delete_all();
    // Raises platform::Error 9 when there is no record at that position.
    void remove_at(int position);
    int count() const { return int(m_records.size()); }
    // nullptr outside the collection.
    ReportRecord* record(int position) const;
    // The record that owns this collection of child records; nullptr for a grid's own.
    ReportRecord* owner() const { return m_owner; }

    // Shows the cells of records first_row..last_row and columns (positions in the grid's
    // column collection) first_column..last_column as one cell: one background, the top-left
    // text, no lines inside.
    struct Merge
    {
        int first_row;
        int last_row;
        int first_column;
        int last_column;
    };
    void merge_cells(int first_row, int last_row, int first_column, int last_column);
    const std::vector<Merge>& merges() const { return m_merges; }

    const std::shared_ptr<ReportRecord>& shared(int position) const { return m_records[std::size_t(position)]; }

    // Changes whenever these records change otherwise than by records added at the end: one
    // removed, cells merged, or child records added or removed anywhere below. A grid compares
    // it to know whether the rows it built still stand and only new ones are due.
    std::uint64_t shape() const { return m_shape; }

private:
    void detach(ReportRecord& record);
    void reshaped();

    std::vector<std::shared_ptr<ReportRecord>> m_records;
    std::vector<Merge> m_merges;
    ReportRecord* m_owner;
    std::uint64_t m_shape = 0;
};

// One record of a report grid: its items, one per column it fills, and its child records.
class ReportRecord
{
    struct Key
    {
        explicit Key() = default;
    };

public:
    ReportRecord(Key, ReportRecords* collection, int index);
    ~ReportRecord();
    ReportRecord(const ReportRecord&) = delete;
    ReportRecord& operator=(const ReportRecord&) = delete;

    // A new item at the end, holding the value; its index is the number of items before it.
    ReportRecordItem* add_item(const QVariant& value = {});
    // nullptr when the record has no item with that index.
    ReportRecordItem* item(int index) const;
    int item_count() const { return int(m_items.size()); }

    ReportRecords& child_records();
    bool has_child_records() const { return m_children && m_children->count() > 0; }

    // The position in its collection; -1 once the record was removed from it.
    int index() const { return m_index; }
    ReportRecords* collection() const { return m_collection; }
    // The record whose child this is; nullptr for a top-level record.
    ReportRecord* parent_record() const { return m_collection ? m_collection->owner() : nullptr; }

private:
    friend class ReportRecords;

    std::vector<std::unique_ptr<ReportRecordItem>> m_items;
    std::unique_ptr<ReportRecords> m_children;
    ReportRecords* m_collection;
    int m_index;
};

} // namespace platform::ui
