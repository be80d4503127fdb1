#include "platform/ui/ReportRecord.h"

#include "platform/Error.h"
#include "platform/Format.h"

#include <algorithm>

namespace platform::ui {

ReportRecordItem::ReportRecordItem(ReportRecord* record, int index, const QVariant& value)
    : m_value(value)
    , m_record(record)
    , m_index(index)
{
}

QString ReportRecordItem::text() const
{
    return m_caption.isEmpty() ? platform::text_form(m_value) : m_caption;
}

// ---- ReportRecords ------------------------------------------------------------------------

ReportRecords::ReportRecords(ReportRecord* owner)
    : m_owner(owner)
{
}

ReportRecords::~ReportRecords()
{
    // Records that a grid row still holds outlive the collection; they must not point back.
    for (auto& record : m_records)
        detach(*record);
}

void ReportRecords::detach(ReportRecord& record)
{
    record.m_collection = nullptr;
    record.m_index = -1;
}

void ReportRecords::reshaped()
{
    // Up through the records that own child records, to the grid's own collection; a record
    // taken out of its collection ends the walk. A loop, however deep the nesting.
    for (ReportRecords* records = this; records;) {
        ++records->m_shape;
        ReportRecord* owner = records->m_owner;
        records = owner ? owner->m_collection : nullptr;
    }
}

ReportRecord* ReportRecords::add()
{
    m_records.push_back(std::make_shared<ReportRecord>(ReportRecord::Key {}, this, count()));
    // A record added at the end of the grid's own records leaves the rows before it as they
    // are; a child record changes its parent's row.
    if (m_owner)
        reshaped();
    return m_records.back().get();
}

void ReportRecords::delete_all()
{
    reshaped();
    for (auto& record : m_records)
        detach(*record);
    m_records.clear();
    m_merges.clear();
}

void ReportRecords::remove_at(int position)
{
    if (position < 0 || position >= count())
        throw platform::Error(9, QStringLiteral("ReportRecords.RemoveAt"),
                              QStringLiteral("Subscrito fora do intervalo"));
    reshaped();
    detach(*m_records[std::size_t(position)]);
    m_records.erase(m_records.begin() + position);
    for (int i = position; i < count(); ++i)
        m_records[std::size_t(i)]->m_index = i;

    // Merged blocks keep covering the same records.
    for (Merge& merge : m_merges) {
        if (merge.first_row > position)
            --merge.first_row;
        if (merge.last_row >= position)
            --merge.last_row;
    }
    std::erase_if(m_merges, [](const Merge& m) {
        return m.last_row < m.first_row || (m.last_row == m.first_row && m.last_column == m.first_column);
    });
}

ReportRecord* ReportRecords::record(int position) const
{
    return position >= 0 && position < count() ? m_records[std::size_t(position)].get() : nullptr;
}

void ReportRecords::merge_cells(int first_row, int last_row, int first_column, int last_column)
{
    if (first_row > last_row)
        std::swap(first_row, last_row);
    if (first_column > last_column)
        std::swap(first_column, last_column);
    reshaped();
    m_merges.push_back({ first_row, last_row, first_column, last_column });
}

// ---- ReportRecord -------------------------------------------------------------------------

ReportRecord::ReportRecord(Key, ReportRecords* collection, int index)
    : m_collection(collection)
    , m_index(index)
{
}

ReportRecord::~ReportRecord() = default;

ReportRecordItem* ReportRecord::add_item(const QVariant& value)
{
    m_items.push_back(std::unique_ptr<ReportRecordItem>(new ReportRecordItem(this, item_count(), value)));
    return m_items.back().get();
}

ReportRecordItem* ReportRecord::item(int index) const
{
    return index >= 0 && index < item_count() ? m_items[std::size_t(index)].get() : nullptr;
}

ReportRecords& ReportRecord::child_records()
{
    if (!m_children)
        m_children = std::make_unique<ReportRecords>(this);
    return *m_children;
}

} // namespace platform::ui
