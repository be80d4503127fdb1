#include "platform/db/Recordset.h"

#include "platform/Error.h"

namespace platform::db {

namespace {
const QString kSource = QStringLiteral("platform.db.Recordset");
}

QVariant null_of(QMetaType type)
{
    if (!type.isValid())
        type = QMetaType::fromType<QString>();
    return QVariant(type);
}

Recordset::Recordset(QStringList names, QList<QMetaType> types, QList<QVariantList> rows)
{
    // Built once: a screen reads the same few fields by name row after row.
    QHash<QString, int> index;
    index.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString key = names[i].toCaseFolded();
        if (!index.contains(key))
            index.insert(key, i);
    }
    m_data
        = std::make_shared<const Data>(Data { std::move(names), std::move(types), std::move(rows), std::move(index) });
    Q_ASSERT(m_data->names.size() == m_data->types.size());
}

void Recordset::close()
{
    m_data.reset();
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
    if (m_position < 0 || m_position >= m_data->rows.size())
        throw Error(3021, kSource, QStringLiteral("BOF ou EOF é verdadeiro, ou o registro atual foi excluído."));
}

bool Recordset::eof() const
{
    require_open();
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
    m_position = m_data->rows.isEmpty() ? 0 : int(m_data->rows.size()) - 1;
}

void Recordset::move_next()
{
    require_row();
    ++m_position;
}

void Recordset::move_previous()
{
    require_row();
    --m_position;
}

int Recordset::record_count() const
{
    require_open();
    return int(m_data->rows.size());
}

int Recordset::field_count() const
{
    return m_data ? int(m_data->names.size()) : 0;
}

QString Recordset::field_name(int index) const
{
    require_open();
    return m_data->names.value(index);
}

QMetaType Recordset::field_type(int index) const
{
    require_open();
    return m_data->types.value(index);
}

const QStringList& Recordset::field_names() const
{
    static const QStringList none;
    return m_data ? m_data->names : none;
}

int Recordset::field_index(const QString& name) const
{
    if (!m_data)
        return -1;
    return m_data->index.value(name.toCaseFolded(), -1);
}

QVariant Recordset::fields(const QString& name) const
{
    require_open();
    const int index = field_index(name);
    if (index < 0)
        throw Error(3265, kSource, QStringLiteral("O item '%1' não foi encontrado na coleção de campos.").arg(name));
    return fields(index);
}

QVariant Recordset::fields(int index) const
{
    require_row();
    if (index < 0 || index >= m_data->names.size())
        throw Error(3265, kSource, QStringLiteral("O item %1 não foi encontrado na coleção de campos.").arg(index));
    return m_data->rows[m_position][index];
}

const QList<QVariantList>& Recordset::rows() const
{
    require_open();
    return m_data->rows;
}

} // namespace platform::db
