/*
 * Implements the recordset declared in Recordset.h. Fields works out once, per name list, which
 * column each name resolves to, and index_of answers from that. Every Recordset shares one
 * immutable Data block (fields, types and rows) and keeps its own cursor. close drops only this
 * copy's share. Each read checks first that the recordset is open, or that the cursor is on a row,
 * and raises an Error with a fixed code when it is not.
 */
#include "platform/db/Recordset.h"

#include "platform/Error.h"

namespace platform::db {

namespace {
const QString kSource = QStringLiteral("platform.db.Recordset");
}

// An invalid type falls back to QString, because QVariant(invalid type) would be the invalid
// variant that is_empty reads as "nothing found"; the result is a valid variant whose isNull() is
// true.
QVariant null_of(QMetaType type)
{
    if (!type.isValid())
        type = QMetaType::fromType<QString>();
    return QVariant(type);
}

Recordset::Fields::Fields(QStringList names)
    : m_names(std::move(names))
{
    // m_first[i] is the first column whose name equals column i's name. For example, names {"Id",
    // "NOME", "nome"} give m_first {0, 1, 1}, so a duplicated name always answers with its
    // leftmost column.
    m_first.reserve(m_names.size());
    // A result of a few dozen columns (a stored procedure's is built on every call) is searched
    // name by name: comparing the names, lengths first, costs less than hashing them.
    if (m_names.size() <= kSearched) {
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            int first = int(i);
            for (qsizetype j = 0; j < i; ++j)
                if (m_names[j].compare(m_names[i], Qt::CaseInsensitive) == 0) {
                    first = m_first[j];
                    break;
                }
            m_first << first;
        }
        return;
    }
    // Built once: a screen reads the same few fields by name row after row.
    m_folded.reserve(m_names.size());
    // Only the first column of each folded name is inserted, which keeps duplicates resolving to
    // the leftmost one, as the linear search does.
    for (int i = 0; i < m_names.size(); ++i) {
        const QString key = m_names[i].toCaseFolded();
        if (!m_folded.contains(key))
            m_folded.insert(key, i);
    }
    m_written.reserve(m_names.size());
    for (const QString& name : std::as_const(m_names)) {
        // m_written maps the name as written to the same first column. An exact spelling is then
        // answered without folding the name.
        m_first << m_folded.value(name.toCaseFolded());
        if (!m_written.contains(name))
            m_written.insert(name, m_first.back());
    }
}

int Recordset::Fields::index_of(const QString& name) const
{
    // The small path tries an exact match over all names before a case-insensitive pass, so "nome"
    // finds column 2 by spelling but still answers m_first[2] = 1.
    if (m_names.size() <= kSearched) {
        // Usually spelled as the statement wrote it.
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return m_first[i];
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
                return m_first[i];
        return -1;
    }
    // A name as the statement spelled it is found in m_written; any other spelling is folded and
    // looked up in m_folded, and -1 comes back when neither holds it.
    if (const auto written = m_written.constFind(name); written != m_written.constEnd())
        return *written;
    return m_folded.value(name.toCaseFolded(), -1);
}

Recordset::Recordset(QStringList names, QList<QMetaType> types, QList<QVariantList> rows)
    : Recordset(std::make_shared<const Fields>(std::move(names)), std::move(types), std::move(rows))
{
}

Recordset::Recordset(std::shared_ptr<const Fields> fields, QList<QMetaType> types, QList<QVariantList> rows)
{
    // There must be exactly one type per field name. The rows themselves are not checked against
    // the column count.
    Q_ASSERT(fields && fields->names().size() == types.size());
    m_data = std::make_shared<const Data>(Data { std::move(fields), std::move(types), std::move(rows) });
}

void Recordset::close()
{
    m_data.reset();
    // The next open recordset assigned to this object starts at row 0.
    m_position = 0;
}

void Recordset::require_open() const
{
    if (!m_data)
        throw Error(3704, kSource, QStringLiteral("A operação não é permitida quando o objeto está fechado."));
}

void Recordset::require_row() const
{
    require_open();
    // A current row means 0 ≤ position < row count, so it is never true on an empty result.
    if (m_position < 0 || m_position >= m_data->rows.size())
        throw Error(3021, kSource, QStringLiteral("BOF ou EOF é verdadeiro, ou o registro atual foi excluído."));
}

bool Recordset::eof() const
{
    require_open();
    // On an empty result, position 0 makes eof and bof both true.
    return m_position >= m_data->rows.size();
}

bool Recordset::bof() const
{
    require_open();
    return m_position < 0 || m_data->rows.isEmpty();
}

void Recordset::move_first()
{
    require_open();
    m_position = 0;
}

void Recordset::move_last()
{
    require_open();
    // An empty result keeps position 0, which already reads as eof.
    m_position = m_data->rows.isEmpty() ? 0 : int(m_data->rows.size()) - 1;
}

void Recordset::move_next()
{
    require_row();
    // This requires a current row, so a second move_next after reaching eof raises instead of
    // moving further. From the last row it lands on position = count, which is eof.
    ++m_position;
}

void Recordset::move_previous()
{
    require_row();
    // From row 0 this goes to -1, which bof reports and require_row rejects.
    --m_position;
}

int Recordset::record_count() const
{
    require_open();
    return int(m_data->rows.size());
}

int Recordset::field_count() const
{
    // Unlike most members, this answers 0 on a closed recordset instead of raising.
    return m_data ? int(m_data->fields->names().size()) : 0;
}

QString Recordset::field_name(int index) const
{
    require_open();
    return m_data->fields->names().value(index);
}

QMetaType Recordset::field_type(int index) const
{
    require_open();
    return m_data->types.value(index);
}

const QStringList& Recordset::field_names() const
{
    // A static empty list lets a closed recordset return a reference that stays valid.
    static const QStringList none;
    return m_data ? m_data->fields->names() : none;
}

int Recordset::field_index(const QString& name) const
{
    if (!m_data)
        return -1;
    // The closed case answers -1 above instead of raising; the callers that need an open recordset
    // check for it themselves.
    return m_data->fields->index_of(name);
}

QVariant Recordset::fields(const QString& name) const
{
    // This is checked first, so a closed recordset raises the closed error and not "field not
    // found", which the -1 from field_index would give.
    require_open();
    const int index = field_index(name);
    if (index < 0)
        throw Error(3265, kSource, QStringLiteral("O item '%1' não foi encontrado na coleção de campos.").arg(name));
    return fields(index);
}

QVariant Recordset::fields(int index) const
{
    require_row();
    if (index < 0 || index >= m_data->fields->names().size())
        throw Error(3265, kSource, QStringLiteral("O item %1 não foi encontrado na coleção de campos.").arg(index));
    // Both bounds were checked above, so this indexing is within range for rows as wide as the
    // names.
    return m_data->rows[m_position][index];
}

const QList<QVariantList>& Recordset::rows() const
{
    require_open();
    return m_data->rows;
}

} // namespace platform::db
