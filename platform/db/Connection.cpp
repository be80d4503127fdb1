#include "platform/db/Connection.h"

#include "platform/Error.h"
#include "platform/db/ConnectionText.h"
#include "platform/db/connection_odbc.h"
#include "platform/db/connection_sqlite.h"

namespace platform::db {

namespace {
const QString kEmbeddedPrefix = QStringLiteral("embedded:");
}

Connection::Connection(int connection_timeout_seconds)
    : m_connection_timeout(connection_timeout_seconds)
    , m_procedures(ProcedureRegistry::defaults())
{
}

Connection::~Connection() = default;

std::unique_ptr<Connection> Connection::open(const QString& connection_text,
                                             int connection_timeout_seconds)
{
    const ConnectionText text = ConnectionText::parse(connection_text);
    const QString source = text.value(QStringLiteral("Data Source"));
    if (source.startsWith(kEmbeddedPrefix, Qt::CaseInsensitive))
        return open_embedded(source.mid(kEmbeddedPrefix.size()), EmbeddedOpen::Existing,
                             connection_timeout_seconds);
    return open_odbc(text, connection_timeout_seconds);
}

Recordset Connection::execute(const QString& sql, qint64* rows_affected, const QVariantList& params)
{
    return do_execute(sql, rows_affected, params, m_command_timeout);
}

Recordset Connection::call_procedure(const QString& name, QList<Parameter>& parameters,
                                     int timeout_seconds)
{
    // A procedure may write; the barrier cannot look inside it.
    check_write_barrier(true);
    return do_call_procedure(name, parameters, timeout_seconds);
}

void Connection::begin()
{
    do_begin();
}

void Connection::commit()
{
    do_commit();
}

void Connection::rollback()
{
    do_rollback();
}

void Connection::check_write_barrier(bool changes_data) const
{
    if (changes_data && !m_write_barrier.isEmpty())
        throw Error(-1, QStringLiteral("platform.db.Connection"), m_write_barrier);
}

} // namespace platform::db
