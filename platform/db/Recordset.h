#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace platform::db {

// NULL as the database gives it: a valid QVariant whose isNull() is true. Empty (nothing
// found) is the invalid QVariant(); the two are kept apart everywhere.
QVariant null_of(QMetaType type);
inline bool is_null(const QVariant& v)
{
    return v.isValid() && v.isNull();
}
inline bool is_empty(const QVariant& v)
{
    return !v.isValid();
}

// A client-side result: every row read at once, then walked with a cursor. Copies share
// the rows and keep their own position. A default-made recordset is closed, as the result
// of a statement that returns no rows.
class Recordset
{
public:
    // The names of a result's fields with their index by name. The embedded backend builds
    // them once per kept statement and shares them among that statement's results.
    class Fields
    {
    public:
        explicit Fields(QStringList names);
        const QStringList& names() const { return m_names; }
        // -1 when no field has that name (compared without regard to case).
        int index_of(const QString& name) const;

    private:
        static constexpr qsizetype kSearched = 32; // up to this many names, no hashes
        QStringList m_names;
        QHash<QString, int> m_folded; // case-folded name -> first column of that name
        // Each name as the statement wrote it -> the same answer, so that the usual lookup,
        // spelled as in the statement, folds nothing.
        QHash<QString, int> m_written;
        // By column: the answer for its name as written (the first column of that name).
        QList<int> m_first;
    };

    Recordset() = default;
    Recordset(QStringList names, QList<QMetaType> types, QList<QVariantList> rows);
    Recordset(std::shared_ptr<const Fields> fields, QList<QMetaType> types, QList<QVariantList> rows);

    bool is_open() const { return static_cast<bool>(m_data); }
    void close();

    bool eof() const;
    bool bof() const;
    void move_first();
    void move_last();
    void move_next();
    void move_previous();
    int position() const { return m_position; }

    int record_count() const;
    int field_count() const;
    QString field_name(int index) const;
    QMetaType field_type(int index) const;
    const QStringList& field_names() const;
    // -1 when no field has that name (compared without regard to case).
    int field_index(const QString& name) const;

    // The current row's value; raises when the cursor is outside the rows or the field
    // does not exist.
    QVariant fields(const QString& name) const;
    QVariant fields(int index) const;

    // All rows, for binding a whole result to a grid.
    const QList<QVariantList>& rows() const;

private:
    struct Data
    {
        std::shared_ptr<const Fields> fields;
        QList<QMetaType> types;
        QList<QVariantList> rows;
    };
    void require_open() const;
    void require_row() const;

    std::shared_ptr<const Data> m_data;
    int m_position = 0;
};

} // namespace platform::db
